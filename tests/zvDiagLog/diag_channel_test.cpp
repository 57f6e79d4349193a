/*
 * Drives registration, deregistration, text prints and packet sends of the diagnostic channel
 * against a fake service, then compares the log lines and service calls it recorded. The channel
 * remembers between calls whether it is registered, and sends made while it is not registered
 * reach no service call. fake::Reset drops the recordings and the programmed results but leaves
 * that memory alone. A test therefore registers first, resets, and then sees just what the next
 * call did.
 */
#include <errno.h>
#include <string.h>

#include "tests/fakes/library_fixture.h"

namespace {

using fake::DiagKind;

class DiagChannelTest : public LibraryTest {};

// Checks the priority of each line on the way, 6 being ANDROID_LOG_ERROR, so that callers need
// compare only the texts and their order.
std::vector<std::string> DiagLibLines() {
  std::vector<std::string> out;
  for (auto &l : fake::LogLinesWithTag("Diag_Lib")) {
    EXPECT_EQ(l.priority, 6);
    out.push_back(l.message);
  }
  return out;
}

int CallsOf(DiagKind kind) {
  int n = 0;
  for (auto &c : fake::DiagCalls()) n += c.kind == kind;
  return n;
}

TEST_F(DiagChannelTest, RegistersOnceAndAnswersTheSameFlagAfterwards) {
  // 0x37 is 55 in the result line. It differs from the fake's default answer of 1, so the second
  // call below can only return it from memory.
  fake::SetRegisterResult(0x37);
  EXPECT_EQ(zvLogDiagInit(), 0x37);
  EXPECT_EQ(DiagLibLines(), (std::vector<std::string>{
                                "zvLogDiagInit ==>",
                                "zvLogDiagInit <== result : 55; log_write_mutex is Initialized"}));
  ASSERT_EQ(CallsOf(DiagKind::kInit), 1);
  EXPECT_EQ(fake::DiagCalls()[0].text, "null");  // registered with a null argument

  fake::Reset();
  EXPECT_EQ(zvLogDiagInit(), 0x37);
  EXPECT_EQ(DiagLibLines(), std::vector<std::string>{"zvLogDiagInit already initialized"});
  EXPECT_EQ(CallsOf(DiagKind::kInit), 0);
}

TEST_F(DiagChannelTest, OnlyTheLowEightBitsOfTheResultCount) {
  fake::SetRegisterResult(0x1FF);
  EXPECT_EQ(zvLogDiagInit(), 0xFF);
  EXPECT_EQ(DiagLibLines().back(),
            "zvLogDiagInit <== result : 255; log_write_mutex is Initialized");
  // Without this the channel would still count as registered, and the next call would return 255
  // without asking the service.
  fake::ResetLibraryState();

  // 0x100 is nonzero as an int, but its low 8 bits are 0, so it counts as a refusal and the print
  // that follows is dropped.
  fake::SetRegisterResult(0x100, ECONNREFUSED);
  EXPECT_EQ(zvLogDiagInit(), 0);
  zvLogDiagPrint("dropped");
  EXPECT_TRUE(fake::DiagSends().empty());
}

TEST_F(DiagChannelTest, RefusedRegistrationReportsErrnoAndIsRetried) {
  fake::SetRegisterResult(0, ECONNREFUSED);
  EXPECT_EQ(zvLogDiagInit(), 0);
  const std::string errnoLine =
      " Couldn't register with Diag LSM, errno: " + std::to_string(ECONNREFUSED) + "\n";
  EXPECT_EQ(DiagLibLines(), (std::vector<std::string>{
                                "zvLogDiagInit ==>", errnoLine,
                                "zvLogDiagInit <== result : 0; log_write_mutex is Initialized"}));

  // Puts the register result back to the fake's default of 1. The refusal was not remembered, so
  // this call asks the service again and runs through the full opening line.
  fake::Reset();
  EXPECT_EQ(zvLogDiagInit(), 1);
  EXPECT_EQ(CallsOf(DiagKind::kInit), 1);
  EXPECT_EQ(DiagLibLines().front(), "zvLogDiagInit ==>");
}

TEST_F(DiagChannelTest, DeregistrationWithoutRegistrationDoesNothing) {
  EXPECT_EQ(zvLogDiagDeInit(), 0);
  EXPECT_TRUE(fake::LogLines().empty());
  EXPECT_TRUE(fake::DiagCalls().empty());
}

TEST_F(DiagChannelTest, FailedDeregistrationStillUnregisters) {
  ASSERT_EQ(zvLogDiagInit(), 1);
  fake::Reset();
  fake::SetDeregisterResult(0x300, EIO);  // low 8 bits 0: failure
  EXPECT_EQ(zvLogDiagDeInit(), 0);
  EXPECT_EQ(DiagLibLines(), (std::vector<std::string>{"zvLogDiagDeInit ==>",
                                                      " Couldn't able to deinit Diag LSM, errno: " +
                                                          std::to_string(EIO) + "\n",
                                                      "zvLogDiagDeInit <=="}));
  // The registration is forgotten even though the service reported failure: this print sends
  // nothing, and the next zvLogDiagInit makes a fresh service call instead of answering "already
  // initialized".
  zvLogDiagPrint("after deinit");
  EXPECT_TRUE(fake::DiagSends().empty());

  fake::Reset();
  EXPECT_EQ(zvLogDiagInit(), 1);
  EXPECT_EQ(CallsOf(DiagKind::kInit), 1);
}

TEST_F(DiagChannelTest, PrintsCarryTheTextVerbatimThroughPercentS) {
  zvLogDiagPrint("before registration");
  zvLogDiagErrorPrint("before registration");
  EXPECT_TRUE(fake::DiagCalls().empty());

  ASSERT_EQ(zvLogDiagInit(), 1);
  fake::Reset();
  // The conversions in these texts must arrive as plain characters. Used as a format, "%s" and
  // "%n" would fetch arguments that were never passed, and "%n" would write through one.
  zvLogDiagPrint("100% %s %n");
  zvLogDiagErrorPrint("error %d");
  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 2u);
  for (const auto &s : sends) {
    EXPECT_EQ(s.kind, DiagKind::kSprintf);
    EXPECT_STREQ(s.desc->format, "%s");
    EXPECT_EQ(s.desc->subsystemId, 51);
    EXPECT_TRUE(s.values.empty());  // no process or thread id
  }
  // The two prints differ in their mask alone, 4 for the plain one and 8 for the error one; record
  // format and subsystem are the same.
  EXPECT_EQ(sends[0].desc->mask, 4u);
  EXPECT_EQ(sends[0].text, "100% %s %n");
  EXPECT_EQ(sends[1].desc->mask, 8u);
  EXPECT_EQ(sends[1].text, "error %d");
  EXPECT_TRUE(fake::LogLines().empty());
}

TEST_F(DiagChannelTest, PacketCopiesThePayloadBehindTheUntouchedHeader) {
  const uint8_t payload[] = {1, 2, 3, 4, 5, 6, 7, 8};
  zvLogPacketSend(100, payload, sizeof payload);
  EXPECT_TRUE(fake::DiagCalls().empty());  // not registered

  ASSERT_EQ(zvLogDiagInit(), 1);
  fake::Reset();
  zvLogPacketSend(100, payload, sizeof payload);
  const auto calls = fake::DiagCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, DiagKind::kAlloc);
  EXPECT_EQ(calls[0].code, 100u);
  // The total is the 12 header bytes plus the 8 of payload. The fake fills its allocation with
  // 0xA5, so a header byte written by the library would show up in the committed packet.
  EXPECT_EQ(calls[0].length, 20u);
  ASSERT_EQ(calls[1].kind, DiagKind::kCommit);
  const std::vector<uint8_t> expected = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5,
                                         0xA5, 0xA5, 1,    2,    3,    4,    5,    6,    7,    8};
  EXPECT_EQ(calls[1].bytes, expected);
}

TEST_F(DiagChannelTest, PacketEdgeCases) {
  ASSERT_EQ(zvLogDiagInit(), 1);
  fake::Reset();

  zvLogPacketSend(7, nullptr, 0);  // data is not read at length 0
  auto calls = fake::DiagCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].bytes, std::vector<uint8_t>(12, 0xA5));

  fake::Reset();
  fake::SetAllocFails(true);
  zvLogPacketSend(7, "abc", 3);
  calls = fake::DiagCalls();
  ASSERT_EQ(calls.size(), 1u);  // the alloc only, no commit
  EXPECT_EQ(calls[0].kind, DiagKind::kAlloc);

  fake::Reset();
  // 4294967284 + 12 is exactly 2^32, which is 0 in 32 bits. The length must be refused before the
  // allocation, since a tiny block would otherwise take a copy of nearly 4 GiB.
  zvLogPacketSend(7, "abc", UINT32_MAX - 11);  // total would wrap 32 bits
  EXPECT_TRUE(fake::DiagCalls().empty());
}

TEST_F(DiagChannelTest, PacketForwardsToPacketSend) {
  ASSERT_EQ(zvLogDiagInit(), 1);
  const uint8_t payload[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  fake::Reset();
  // The first argument is no valid address, so reading through it would fault. The recordings of
  // both calls must match, which shows that it has no influence on the packet.
  zvLogPacket(reinterpret_cast<const void *>(5), 100, payload, 8);
  const auto viaPacket = fake::DiagCalls();
  fake::Reset();
  zvLogPacketSend(100, payload, 8);
  const auto viaSend = fake::DiagCalls();
  ASSERT_EQ(viaPacket.size(), viaSend.size());
  for (size_t i = 0; i < viaSend.size(); ++i) {
    EXPECT_EQ(viaPacket[i].code, viaSend[i].code);
    EXPECT_EQ(viaPacket[i].length, viaSend[i].length);
    EXPECT_EQ(viaPacket[i].bytes, viaSend[i].bytes);
  }
}

}  // namespace
