// Refused registration, refused packet buffers and missing or unreadable
// properties, through libzvutils.so and the real host adapters: the library
// goes on, later calls work, and only the failed item is lost.
#include <android/log.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/faults/log_alloc_switch.h"
#include "zvutils.h"

namespace {

struct Line {
  std::string tag;
  std::string message;
};

std::mutex g_lines_mutex;
std::vector<Line> g_lines;

void CaptureLogger(const struct __android_logger_data *data, const char *message) {
  std::lock_guard<std::mutex> lock(g_lines_mutex);
  g_lines.push_back({data->tag != nullptr ? data->tag : "", message});
}

class HostFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    __android_log_set_logger(CaptureLogger);
    char dir[] = "/tmp/zv-faults-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    sink_ = dir_ + "/diag.log";
    props_ = dir_ + "/props";
    setenv("ZV_DIAG_SINK", sink_.c_str(), 1);
    unsetenv("ZV_DIAG_REFUSE");
    unsetenv("ZV_PROPERTIES_FILE");
    faults::SetLogAllocRefuses(false);
    ClearLines();
  }
  void TearDown() override {
    faults::SetLogAllocRefuses(false);
    unsetenv("ZV_DIAG_REFUSE");
    unsetenv("ZV_PROPERTIES_FILE");
    unlink(sink_.c_str());
    unlink(props_.c_str());
    unlink((dir_ + "/fifo").c_str());
    rmdir(dir_.c_str());
  }

  static void ClearLines() {
    std::lock_guard<std::mutex> lock(g_lines_mutex);
    g_lines.clear();
  }
  static std::vector<Line> Lines(const std::string &tag) {
    std::lock_guard<std::mutex> lock(g_lines_mutex);
    std::vector<Line> out;
    for (const auto &l : g_lines) {
      if (l.tag == tag) out.push_back(l);
    }
    return out;
  }
  // The diagnostic stand-in's sink, one message a line.
  std::vector<std::string> SinkLines() const {
    std::ifstream in(sink_);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  static bool EndsWith(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }
  void WriteProps(const std::string &text) const { std::ofstream(props_) << text; }

  std::string dir_, sink_, props_;
};

TEST_F(HostFaults, RefusedRegistrationLosesOnlyTheDiagnosticMessages) {
  setenv("ZV_DIAG_REFUSE", "1", 1);
  zvLogInit(0x10);
  EXPECT_EQ(bInit_Success, 0);
  const auto diagLib = Lines("Diag_Lib");
  ASSERT_EQ(diagLib.size(), 3u);
  EXPECT_EQ(diagLib[1].message,
            " Couldn't register with Diag LSM, errno: " + std::to_string(ECONNREFUSED) + "\n");
  ASSERT_EQ(Lines("REVIZE").size(), 1u);  // the report is still written

  // Everything else goes on: error lines reach the Android log, packets and
  // prints are dropped without a word, the call-id parser is untouched.
  zvLogEventSimple(8, "E", 1, "while refused %d", 1);
  const uint8_t payload[4] = {1, 2, 3, 4};
  zvLogPacketSend(0x10, payload, sizeof payload);
  zvLogDiagPrint("dropped");
  const auto zarer = Lines("ZARer");
  ASSERT_EQ(zarer.size(), 1u);
  EXPECT_TRUE(EndsWith(zarer[0].message, "|while refused 1")) << zarer[0].message;
  EXPECT_EQ(faults::LogAllocCalls(), 0);
  EXPECT_TRUE(SinkLines().empty());
  EXPECT_EQ(zvLogEquipCallId("42"), 42u);
  zvLogDeInit();

  // Once the service accepts again, the next start registers and sends.
  unsetenv("ZV_DIAG_REFUSE");
  ClearLines();
  zvLogInit(0x10);
  EXPECT_NE(bInit_Success, 0);
  zvLogEventSimple(8, "E", 2, "after retry");
  zvLogDeInit();
  const auto sink = SinkLines();
  ASSERT_EQ(sink.size(), 2u);  // the report, then the error line
  EXPECT_NE(sink[0].find("enableImsADB 0, log_priority value 16"), std::string::npos) << sink[0];
  EXPECT_TRUE(EndsWith(sink[1], "|after retry")) << sink[1];
  EXPECT_NE(sink[1].find("mask=8"), std::string::npos) << sink[1];
}

TEST_F(HostFaults, PacketWithoutABufferIsTheOnlyOneLost) {
  zvLogInit(0);
  ASSERT_NE(bInit_Success, 0);
  const uint8_t a[3] = {0xaa, 0x01, 0x02};
  const uint8_t b[3] = {0xbb, 0x01, 0x02};
  const uint8_t c[3] = {0xcc, 0x01, 0x02};
  const int before = faults::LogAllocCalls();
  zvLogPacketSend(0x101, a, sizeof a);
  faults::SetLogAllocRefuses(true);
  zvLogPacketSend(0x102, b, sizeof b);
  faults::SetLogAllocRefuses(false);
  zvLogPacket(nullptr, 0x103, c, sizeof c);
  zvLogEventSimple(32, "P", 3, "after the refused buffer");
  zvLogDeInit();

  EXPECT_EQ(faults::LogAllocCalls() - before, 3);  // b was asked for, and refused
  std::vector<std::string> packets, texts;
  for (const auto &line : SinkLines()) {
    (line.rfind("diag packet", 0) == 0 ? packets : texts).push_back(line);
  }
  EXPECT_EQ(packets, (std::vector<std::string>{"diag packet code=0x101 length=3 payload=aa0102",
                                               "diag packet code=0x103 length=3 payload=cc0102"}));
  ASSERT_EQ(texts.size(), 2u);  // the report and the event line
  EXPECT_TRUE(EndsWith(texts[1], "|after the refused buffer")) << texts[1];
}

// Whatever stops the properties file from being read, every property takes
// its default; a later zvLogInit reads a good file again.
TEST_F(HostFaults, MissingOrUnreadablePropertiesGiveDefaultsAndLaterStartsReadAgain) {
  struct Case {
    const char *what;
    std::string path;
  };
  const Case cases[] = {
      {"missing file", dir_ + "/no-such.prop"},
      {"missing folder", "/nonexistent-zv/props"},
      {"a folder, not a file", dir_},
      // Neither waits for a writer nor reads without end.
      {"a FIFO without a writer", dir_ + "/fifo"},
      {"a device that never ends", "/dev/zero"},
      {"empty variable", ""},
  };
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    WriteProps(
        "persist.vendor.ims.vt.enableadb=1\n"
        "persist.vendor.ims.quality_threshold=75\n"
        "persist.vendor.ims.quality_prop_factor=0.25\n");
    setenv("ZV_PROPERTIES_FILE", c.path.c_str(), 1);
    ClearLines();
    zvLogInit(0x10);
    EXPECT_EQ(adbLogPropertyValue, 0);
    EXPECT_EQ(m_Tqd, 50u);
    EXPECT_EQ(m_Alpha, 0.1f);
    const auto report = Lines("REVIZE");
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].message, "enableImsADB 0, log_priority value 16");
    zvLogEventSimple(8, "X", 0, "works without properties");
    EXPECT_EQ(Lines("ZARer").size(), 1u);
    zvLogDeInit();

    setenv("ZV_PROPERTIES_FILE", props_.c_str(), 1);
    zvLogInit(0x10);
    EXPECT_EQ(adbLogPropertyValue, 1);
    EXPECT_EQ(m_Tqd, 75u);
    EXPECT_EQ(m_Alpha, 0.25f);
    zvLogDeInit();
    unlink(sink_.c_str());
  }
}

}  // namespace
