// The diagnostic service's sends leave the caller's errno alone, whatever
// the service does to it.
#include "outlets/diag_service.h"

#include <errno.h>

#include "fakes/library_fixture.h"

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

}  // namespace
