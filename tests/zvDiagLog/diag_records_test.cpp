// Every diagnostic record the library sends names its own sending statement:
// the record's `file` is that statement's source file below the source tree
// and its `line` is the statement's line, which holds the sending macro (and,
// for a trace, the very text the record quotes).
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/library_fixture.h"

#ifndef ZV_SOURCE_DIR
#error "ZV_SOURCE_DIR must name the source tree"
#endif

namespace {

class DiagRecordsTest : public LibraryTest {};

// Counts lines from 1. A missing file or one with too few lines gives an empty string, because the
// failed read leaves the stream in a failed state. A last line without a newline still counts,
// since reaching the end alone is no failure.
std::string SourceLine(const std::string &file, int line) {
  std::ifstream in(std::string(ZV_SOURCE_DIR) + "/" + file);
  std::string text;
  for (int i = 0; i < line && std::getline(in, text); ++i) {
  }
  return in ? text : "";
}

// One action expected to send at least one record that no earlier trigger has sent; the name
// labels it in failure messages.
struct Trigger {
  const char *name;
  std::function<void()> run;
};

TEST_F(DiagRecordsTest, EveryRecordNamesTheFileAndLineOfItsSend) {
  uint8_t src[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  uint8_t dst[16] = {};
  // Describes a 2x2 frame inside src: luma in bytes 0 to 3, Cr from byte 8, and Cb at the given
  // distance from Cr. Pixel stride and distance together select the chroma layout: (1, 4) is
  // planar, (2, 1) has each Cb right after its Cr, and (2, -1) right before it.
  const auto chroma = [&](int32_t ps, int cbMinusCr) {
    RotateFrameDesc d{};
    d.height = 2;
    d.width = 2;
    d.pDstChroma = dst;
    d.dstChromaRowStride = 2;
    d.pSrcY = src;
    d.yPixelStride = 1;
    d.yRowStride = 2;
    d.pSrcCr = src + 8;
    d.pSrcCb = src + 8 + cbMinusCr;
    d.crPixelStride = d.cbPixelStride = ps;
    d.crRowStride = d.cbRowStride = 4;
    return d;
  };
  // The order matters: zvLogInit comes first because it registers the channel, without which the
  // sends after it would be dropped. Its mask 0x12 stays in force for the traces of the later
  // triggers.
  const Trigger triggers[] = {
      {"initialisation report", [] { zvLogInit(0x12); }},
      {"print", [] { zvLogDiagPrint("p"); }},
      {"error print", [] { zvLogDiagErrorPrint("e"); }},
      {"planar chroma",
       [&] {
         const RotateFrameDesc d = chroma(1, 4);
         RotateUVPlane(&d, 0);
       }},
      {"NV21 chroma",
       [&] {
         const RotateFrameDesc d = chroma(2, 1);
         RotateUVPlane(&d, 0);
       }},
      {"other chroma",
       [&] {
         const RotateFrameDesc d = chroma(2, -1);
         RotateUVPlane(&d, 0);
       }},
      {"half turn",
       [&] {
         const RotateFrameDesc d = chroma(2, -1);
         RotateUVPlaneBy180Degrees(&d);
       }},
      {"mount angle",
       [&] {
         RotateFrameDesc d = chroma(1, 4);
         // Room for a 2x2 frame with 4:2:0 chroma: 4 luma bytes and 2 chroma bytes.
         uint8_t frame[6];
         RotateYUVPlanesByMountAngle(frame, &d, 0);
       }},
      {"failed frame wait",
       [] {
         ASSERT_EQ(sem_init_videoplay(), 0);
         EXPECT_EQ(sem_timedwait_videoplay(), -1);  // nothing posted: 300 ms, then the trace
         sem_destroy_videoplay();
       }},
      {"recorder wait",
       [] {
         ASSERT_EQ(recorder_mutex_timedlock(0), 0);
         recorder_mutex_unlock();
       }},
      {"quality figure", [] { videoPlaybackDecider(3, 1, 16, 16); }},
  };

  // Each record by address, with the first trigger that sent it.
  std::map<const DiagMsgDesc *, std::string> records;
  // The fake is reset before each trigger but the library is not, so the registration lasts
  // through the loop. A trigger may also repeat records of earlier ones; emplace then keeps the
  // first name, and only a new address makes the map grow.
  for (const auto &t : triggers) {
    SCOPED_TRACE(t.name);
    const size_t before = records.size();
    fake::Reset();
    t.run();
    for (const auto &send : fake::DiagSends()) records.emplace(send.desc, t.name);
    EXPECT_GT(records.size(), before) << "no record of its own";
  }
  // There are 11 triggers and each must add at least one record, so a total of 11 means that each
  // added exactly one.
  EXPECT_EQ(records.size(), 11u);

  std::set<std::pair<std::string, int>> places;
  for (const auto &[desc, name] : records) {
    SCOPED_TRACE(name);
    const std::string file = desc->file;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // path begins with "src/".
    EXPECT_EQ(file.rfind("src/", 0), 0u) << file;
    EXPECT_EQ(desc->subsystemId, 51);
    const std::string format = desc->format;
    const std::string line = SourceLine(file, desc->line);
    SCOPED_TRACE(file + ":" + std::to_string(desc->line) + ": " + line);
    EXPECT_TRUE(places.emplace(file, desc->line).second) << "two records, one place";
    // The format has to be tested before the mask: the error print also carries mask 8 and would
    // otherwise be taken for the initialisation report.
    if (format == "%s") {
      // The channel's prints.
      EXPECT_EQ(file, "src/zvDiagLog/diag_channel.cpp");
      EXPECT_NE(line.find("SendText(ZV_DIAG_RECORD("), std::string::npos);
      EXPECT_NE(line.find(desc->mask == 8 ? "kMaskError" : "kMaskPrint"), std::string::npos);
    } else if (desc->mask == 8) {
      // The initialisation report.
      EXPECT_EQ(format, "[REVIZE] %d %d \"enableImsADB %d, log_priority value %d\"");
      EXPECT_EQ(file, "src/zvlog/lifecycle.cpp");
      EXPECT_NE(line.find("SendFormatted(ZV_DIAG_RECORD("), std::string::npos);
    } else {
      // A gated trace: its statement quotes the text its record quotes.
      EXPECT_EQ(desc->mask, 4u);
      // Only the descriptor is filled in, as the quoted text is taken from the record's format and
      // no real send is at hand here.
      fake::DiagCall call{};
      call.desc = desc;
      const std::string text = fake::QuotedText(call);
      // An empty text would reduce the last search below to a bare pair of quotes, which proves
      // nothing about the statement.
      ASSERT_FALSE(text.empty()) << format;
      EXPECT_NE(line.find("ZV_TRACE("), std::string::npos);
      EXPECT_NE(line.find("\"" + text + "\""), std::string::npos);
    }
  }
}

}  // namespace
