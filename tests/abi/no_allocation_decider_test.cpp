// The quality decider on every branch without the heap (traced ones too).
#include "tests/abi/no_allocation_fixture.h"

namespace {

TEST_F(NoAllocation, QualityDecider) {
  ExpectNoAllocation({
      {"videoPlaybackDecider caller verdict", [] { (void)videoPlaybackDecider(1, 5, 176, 144); }},
      {"videoPlaybackDecider reset", [] { (void)videoPlaybackDecider(2, 5, 176, 144); }},
      {"videoPlaybackDecider judged (traced)", [] { (void)videoPlaybackDecider(3, 99, 176, 144); }},
      {"videoPlaybackDecider zero size", [] { (void)videoPlaybackDecider(3, 99, 0, 144); }},
  });
}

}  // namespace
