// The diagnostic service's sends leave the caller's errno alone, whatever
// the service does to it; a packet's length decides whether it is sent, and
// its payload is copied whole behind the header.
#include "outlets/diag_service.h"

#include <errno.h>
#include <stdint.h>

#include <vector>

#include "tests/fakes/library_fixture.h"

namespace {

using fake::DiagKind;

class DiagServiceTest : public LibraryTest {};

const DiagMsgDesc kRecord = {1, 51, 4, "%d %d %d %d", "src/x.cpp"};
const DiagMsgDesc kText = {2, 51, 4, "%s", "src/x.cpp"};

TEST_F(DiagServiceTest, EverySendKeepsTheCallersErrno) {
  namespace diag = zv::diag;
  const struct {
    const char *what;
    void (*send)();
    DiagKind last;  // the service call the send ends with
  } sends[] = {
      {"two ids", [] { diag::SendIds(&kRecord, 1, 2); }, DiagKind::kSend2},
      {"ids and a value", [] { diag::SendIds(&kRecord, 1, 2, 3); }, DiagKind::kSend3},
      {"wide", [] { diag::SendWide(&kRecord, 1, 2, 3, 4); }, DiagKind::kSendVar},
      {"formatted", [] { diag::SendFormatted(&kRecord, 1, 2, 3, 4); }, DiagKind::kSprintf},
      {"text", [] { diag::SendText(&kText, "t"); }, DiagKind::kSprintf},
      {"packet", [] { diag::SendPacket(7, "abc", 3); }, DiagKind::kCommit},
  };
  for (const auto &s : sends) {
    SCOPED_TRACE(s.what);
    fake::Reset();
    fake::SetErrnoAfterEveryCall(EBADF);
    errno = EINTR;
    s.send();
    EXPECT_EQ(errno, EINTR);
    const auto calls = fake::DiagCalls();
    ASSERT_FALSE(calls.empty());  // the premise: the service was called
    EXPECT_EQ(calls.back().kind, s.last);
  }
}

// The packet's length decides its fate at log_alloc: sent with the header
// added while the sum fits in 32 bits, dropped before any call once it
// would wrap. The fake's allocation is refused, so a length near 4 GiB is
// decided without a buffer of that size or a byte of the payload read.
TEST_F(DiagServiceTest, PacketLengthIsSentWhileTheTotalFitsIn32Bits) {
  const struct {
    uint32_t length;
    bool sent;  // log_alloc called with length + 12
  } cases[] = {
      {0, true},
      {UINT32_MAX - 13, true},
      {UINT32_MAX - 12, true},  // the total is UINT32_MAX exactly
      {UINT32_MAX - 11, false},
      {UINT32_MAX, false},
  };
  const uint8_t byte = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.length);
    fake::Reset();
    fake::SetAllocFails(true);
    zv::diag::SendPacket(9, &byte, c.length);
    const auto calls = fake::DiagCalls();
    if (!c.sent) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);  // the refused alloc; nothing to commit
    EXPECT_EQ(calls[0].kind, DiagKind::kAlloc);
    EXPECT_EQ(calls[0].code, 9u);
    EXPECT_EQ(calls[0].length, c.length + 12u);
  }
}

// Every small payload is copied whole behind the header, which is left as
// the service gave it: one byte, a few, and lengths about the header's.
TEST_F(DiagServiceTest, PacketCopiesEveryPayloadLengthBehindTheHeader) {
  uint8_t payload[40];
  for (size_t i = 0; i < sizeof payload; ++i) payload[i] = static_cast<uint8_t>(i + 1);
  for (const uint32_t length : {1u, 2u, 3u, 11u, 12u, 13u, 40u}) {
    SCOPED_TRACE(length);
    fake::Reset();
    zv::diag::SendPacket(7, payload, length);
    const auto calls = fake::DiagCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].length, length + 12u);
    ASSERT_EQ(calls[1].kind, DiagKind::kCommit);
    std::vector<uint8_t> want(12 + length, 0xA5);
    for (uint32_t i = 0; i < length; ++i) want[12 + i] = payload[i];
    EXPECT_EQ(calls[1].bytes, want);
  }
}

}  // namespace
