// Every exported function of logging, control log, call identifiers and the
// clock and status runs without touching the heap, once logging is started.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "tests/abi/no_allocation_fixture.h"
#include "tests/abi/quiet_platform.h"
#include "zvlog/trace.h"

namespace {

// Without this the test could pass vacuously: allocations from this program
// and from inside the C library must both be counted.
TEST_F(NoAllocation, CounterSeesDirectAndLibraryInternalAllocations) {
  void *(*volatile allocate)(size_t) = malloc;
  EXPECT_EQ(alloc_count::During([&] { free(allocate(16)); }), 2);
  EXPECT_GE(alloc_count::During([] { free(strdup("counted inside the C library")); }), 2);
  EXPECT_GE(alloc_count::During([] { std::string s(200, 'x'); }), 2);  // operator new
}

TEST_F(NoAllocation, LifecycleAndDiagnosticChannel) {
  const unsigned char payload[64] = {1, 2, 3};
  const int sends = quiet::g_sends;
  const int commits = quiet::g_commits;
  ExpectNoAllocation({
      {"zvLogInit (again)", [] { zvLogInit(0x12); }},
      {"zvLogDiagInit (registered)", [] { zvLogDiagInit(); }},
      {"zvLogDiagPrint", [] { zvLogDiagPrint("text with % signs %s %n"); }},
      {"zvLogDiagErrorPrint", [] { zvLogDiagErrorPrint("error text"); }},
      {"zvLogPacketSend", [&] { zvLogPacketSend(0x1234, payload, sizeof payload); }},
      {"zvLogPacket", [&] { zvLogPacket(nullptr, 0x1234, payload, sizeof payload); }},
  });
  EXPECT_GE(quiet::g_sends - sends, 3);  // report, print, error print
  EXPECT_EQ(quiet::g_commits - commits, 2);
}

TEST_F(NoAllocation, RoutingAndEventLinesAtEveryPriority) {
  const std::string longText(600, 'y');
  std::vector<NamedCall> calls;
  for (int priority : {0, 1, 2, 3, 4, 8, 16, 32, 64, 65, -1}) {
    const std::string p = std::to_string(priority);
    calls.push_back({"zvLogPrint " + p, [=] { zvLogPrint(priority, "routed"); }});
    calls.push_back({"zvLogEventSimple " + p, [=, &longText] {
                       zvLogEventSimple(priority, "PREFIX", -5, "%s %d", longText.c_str(), 7);
                     }});
  }
  calls.push_back({"zvLogEventSimple null format", [] { zvLogEventSimple(8, "P", 1, nullptr); }});
  calls.push_back({"zvLogEventRecord", [] { zvLogEventRecord(); }});
  const int sends = quiet::g_sends;
  ExpectNoAllocation(calls);
  // Priorities 4, 8, 16, 32, 64 reach the service whatever the switch.
  EXPECT_EQ(quiet::g_sends - sends, 2 * 5);
}

TEST_F(NoAllocation, GatedTraces) {
  const int sends = quiet::g_sends;
  ExpectNoAllocation({
      {"trace, no value", [] { ZV_TRACE(16, "no value"); }},
      {"trace, one value", [] { ZV_TRACE(16, "one value %d", int32_t{90}); }},
      {"trace, 64-bit value", [] { ZV_TRACE(2, "64-bit value %lu", uint64_t{1} << 40); }},
      {"trace, two values", [] { ZV_TRACE(16, "two values %d %d", int32_t{640}, int32_t{480}); }},
  });
  EXPECT_EQ(quiet::g_sends - sends, 4);
}

TEST_F(NoAllocation, ControlLogCallIdentifiersClockAndStatus) {
  // The stream is the caller's, and so is its buffer: given here, so that
  // the C library has nothing to allocate on the first write.
  static char streamBuffer[4096];
  FILE *stream = tmpfile();
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(setvbuf(stream, streamBuffer, _IOFBF, sizeof streamBuffer), 0);
  fpControlLogs = stream;
  struct timespec ts;
  ExpectNoAllocation({
      {"zvControlLogging", [] { zvControlLogging(1, 2, 3, 4, 5); }},
      {"Dplatoi64", [] { (void)Dplatoi64("18446744073709551616"); }},
      {"zvLogEquipCallId", [] { (void)zvLogEquipCallId("4294967296"); }},
      {"getCurrentSystemTime", [&] { (void)getCurrentSystemTime(&ts); }},
      {"setImageSendStatus", [] { setImageSendStatus(7); }},
      {"getImageSendStatus", [] { (void)getImageSendStatus(); }},
  });
  fpControlLogs = nullptr;
  EXPECT_EQ(ftell(stream), 32);
  fclose(stream);
}

TEST_F(NoAllocation, DeInitAndInitAgain) {
  ExpectNoAllocation({
      {"zvLogDeInit", [] { zvLogDeInit(); }},
      {"zvLogDiagDeInit (not registered)", [] { zvLogDiagDeInit(); }},
      {"zvLogInit after zvLogDeInit", [] { zvLogInit(0x12); }},
  });
  EXPECT_EQ(bInit_Success, 1);
}

}  // namespace
