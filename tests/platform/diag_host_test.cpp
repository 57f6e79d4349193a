// The host stand-in of the diagnostic service client: registration as the
// environment asks, the sink's lifetime, and the exact lines it writes.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "zv_platform/diag_lsm.h"

namespace {

// The fields reappear in the expected lines: 17 is the line after the file name, 51 the ssid and 4
// the mask.
const DiagMsgDesc kRecord = {17, 51, 4, "v %d %d %d", "src/zvlog/x.cpp"};
const DiagMsgDesc kWide = {300, 51, 8, "w %d %d %d %d", "src/zvlog/y.cpp"};
const DiagMsgDesc kText = {9, 51, 4, "%s", "src/zvDiagLog/diag_channel.cpp"};

// Gives each test its own directory and sink path. The environment must be set before
// Diag_LSM_Init, which opens the sink named at that moment.
class DiagHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/zv-diag-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    sink_ = dir_ + "/sink";
    setenv("ZV_DIAG_SINK", sink_.c_str(), 1);
    unsetenv("ZV_DIAG_REFUSE");
  }
  void TearDown() override {
    // Closes the sink before its file is removed, also when a test stopped early. Both files must
    // go before rmdir, which takes only an empty directory; unlinking an "other" that was never
    // made merely fails.
    Diag_LSM_DeInit();
    unsetenv("ZV_DIAG_SINK");
    unsetenv("ZV_DIAG_REFUSE");
    unlink(sink_.c_str());
    unlink((dir_ + "/other").c_str());
    rmdir(dir_.c_str());
  }
  static std::string Read(const std::string &path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_, sink_;
};

TEST_F(DiagHost, RefusesOnlyWhenAskedTo) {
  struct Case {
    const char *refuse;  // nullptr: unset
    bool registers;
  };
  const Case cases[] = {{nullptr, true}, {"", true}, {"0", true}, {"1", false}, {"yes", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.refuse != nullptr ? c.refuse : "(unset)");
    if (c.refuse != nullptr) {
      setenv("ZV_DIAG_REFUSE", c.refuse, 1);
    } else {
      unsetenv("ZV_DIAG_REFUSE");
    }
    // Cleared so that ECONNREFUSED can only come from this call. The low byte of the result tells
    // whether registration succeeded.
    errno = 0;
    const int result = Diag_LSM_Init(nullptr);
    if (c.registers) {
      EXPECT_NE(result & 0xFF, 0);
    } else {
      EXPECT_EQ(result & 0xFF, 0);
      EXPECT_EQ(errno, ECONNREFUSED);
    }
    // Ends this round's registration so that the next value is judged by a fresh Init.
    Diag_LSM_DeInit();
  }
}

TEST_F(DiagHost, WritesOneExactLinePerMessage) {
  // The temporary stream closes at the end of the statement, so the line is in the file before
  // Init opens it; it must still be there afterwards.
  std::ofstream(sink_) << "from an earlier run\n";
  ASSERT_NE(Diag_LSM_Init(nullptr), 0);
  // The format has three %d but only two values are sent; the third prints as 0.
  msg_send_2(&kRecord, 100, 0xFFFFFFFFu);  // 32-bit values are shown signed
  msg_send_3(&kRecord, 100, 101, 0x80000000u);
  // 64-bit values are not narrowed: 4294967295 stays positive here, while the same 32 bits through
  // msg_send_2 print as -1.
  msg_send_var(&kWide, 4, int64_t{100}, int64_t{101}, int64_t{4294967295}, int64_t{-2});
  // The text is the argument of "%s", so the %d inside it is printed, not expanded.
  msg_sprintf(&kText, "a text with %d in it");
  msg_sprintf(&kText, static_cast<const char *>(nullptr));
  void *empty = log_alloc(0x7, 12);  // a packet with no payload still counts
  ASSERT_NE(empty, nullptr);
  log_commit(empty);
  // The length counts the 12-byte header: 15 leaves three payload bytes, starting at offset 12.
  auto *packet = static_cast<uint8_t *>(log_alloc(0x1234, 15));
  ASSERT_NE(packet, nullptr);
  packet[12] = 0x00;
  packet[13] = 0xAB;
  packet[14] = 0xFF;
  log_commit(packet);
  EXPECT_EQ(log_alloc(0x1, 11), nullptr);  // shorter than the header
  Diag_LSM_DeInit();
  EXPECT_EQ(Read(sink_),
            "from an earlier run\n"
            "diag ssid=51 mask=4 src/zvlog/x.cpp:17: v 100 -1 0\n"
            "diag ssid=51 mask=4 src/zvlog/x.cpp:17: v 100 101 -2147483648\n"
            "diag ssid=51 mask=8 src/zvlog/y.cpp:300: w 100 101 4294967295 -2\n"
            "diag ssid=51 mask=4 src/zvDiagLog/diag_channel.cpp:9: a text with %d in it\n"
            "diag ssid=51 mask=4 src/zvDiagLog/diag_channel.cpp:9: (null)\n"
            "diag packet code=0x7 length=0 payload=\n"
            "diag packet code=0x1234 length=3 payload=00abff\n");
}

// A message line is cut to 1,022 bytes before its newline; packets of any
// length stay on one line.
TEST_F(DiagHost, CutsLongMessagesAndKeepsLongPacketsWhole) {
  ASSERT_NE(Diag_LSM_Init(nullptr), 0);
  const std::string head = "diag ssid=51 mask=4 src/zvDiagLog/diag_channel.cpp:9: ";
  // Exactly fills the 1,022 bytes together with the head. The extra 'g' below is therefore cut
  // off, and the same line is expected twice.
  const std::string fits(1022 - head.size(), 'f');
  msg_sprintf(&kText, fits.c_str());
  msg_sprintf(&kText, (fits + "g").c_str());
  msg_sprintf(&kText, std::string(5000, 'h').c_str());
  auto *packet = static_cast<uint8_t *>(log_alloc(0x2, 12 + 3000));
  ASSERT_NE(packet, nullptr);
  for (int i = 0; i < 3000; ++i) packet[12 + i] = static_cast<uint8_t>(i);
  log_commit(packet);
  Diag_LSM_DeInit();

  std::string payload;
  static const char kHex[] = "0123456789abcdef";
  // The stored bytes wrap at 256, so the high digit needs the mask: i = 300 is stored as 44 and
  // must print as "2c".
  for (int i = 0; i < 3000; ++i) {
    payload += kHex[(i & 0xFF) >> 4];
    payload += kHex[i & 15];
  }
  EXPECT_EQ(Read(sink_), head + fits + "\n" + head + fits + "\n" + head +
                             std::string(1022 - head.size(), 'h') + "\n" +
                             "diag packet code=0x2 length=3000 payload=" + payload + "\n");
}

// Diag_LSM_DeInit closes the sink: later sends go nowhere, and the next
// registration opens the sink the environment names then.
TEST_F(DiagHost, DeInitClosesTheSinkAndTheNextInitOpensItAfresh) {
  ASSERT_NE(Diag_LSM_Init(nullptr), 0);
  msg_send_2(&kRecord, 1, 2);
  ASSERT_NE(Diag_LSM_DeInit() & 0xFF, 0);
  msg_send_2(&kRecord, 3, 4);  // not registered: dropped

  const std::string other = dir_ + "/other";
  setenv("ZV_DIAG_SINK", other.c_str(), 1);
  ASSERT_NE(Diag_LSM_Init(nullptr), 0);
  msg_send_2(&kRecord, 5, 6);
  Diag_LSM_DeInit();
  // The values 3 and 4 must appear in neither file, and 5 and 6 only in the second.
  EXPECT_EQ(Read(sink_), "diag ssid=51 mask=4 src/zvlog/x.cpp:17: v 1 2 0\n");
  EXPECT_EQ(Read(other), "diag ssid=51 mask=4 src/zvlog/x.cpp:17: v 5 6 0\n");

  // Back to the first sink: appended to, never emptied.
  setenv("ZV_DIAG_SINK", sink_.c_str(), 1);
  ASSERT_NE(Diag_LSM_Init(nullptr), 0);
  msg_send_2(&kRecord, 7, 8);
  Diag_LSM_DeInit();
  EXPECT_EQ(Read(sink_),
            "diag ssid=51 mask=4 src/zvlog/x.cpp:17: v 1 2 0\n"
            "diag ssid=51 mask=4 src/zvlog/x.cpp:17: v 7 8 0\n");
}

}  // namespace
