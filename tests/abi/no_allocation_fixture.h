// Shared set-up of the no-allocation tests: logging started once with the
// Android-log mirror off, against the non-allocating stand-ins.
#ifndef ZV_TESTS_ABI_NO_ALLOCATION_FIXTURE_H
#define ZV_TESTS_ABI_NO_ALLOCATION_FIXTURE_H

#include <android/log.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/abi/allocation_counter.h"
#include "zvutils.h"

struct NamedCall {
  std::string name;
  std::function<void()> call;
};

class NoAllocation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // liblog's stderr logger stamps each line with localtime_r, and the C
    // library loads the time zone (allocating) on its very first use in the
    // process; later lines allocate nothing. That one-time load is the C
    // library's, so it happens here, outside every counting window.
    __android_log_print(ANDROID_LOG_ERROR, "zv-test", "time zone loaded before counting");
    zvLogInit(0x12);
  }
  static void TearDownTestSuite() { zvLogDeInit(); }

  // Every call must run without a single malloc, calloc, realloc or free.
  static void ExpectNoAllocation(const std::vector<NamedCall> &calls) {
    for (const auto &c : calls) {
      // Copy out of the std::function first: invoking it allocates nothing.
      EXPECT_EQ(alloc_count::During(c.call), 0) << c.name;
    }
  }
};

#endif  // ZV_TESTS_ABI_NO_ALLOCATION_FIXTURE_H
