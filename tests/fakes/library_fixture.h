// A test fixture that starts and ends every test with the library in its
// load state and the recording fakes empty.
#ifndef ZV_TESTS_FAKES_LIBRARY_FIXTURE_H
#define ZV_TESTS_FAKES_LIBRARY_FIXTURE_H

#include <gtest/gtest.h>

#include "tests/fakes/fake_platform.h"
#include "zvutils.h"

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::ResetLibraryState(); }
  void TearDown() override { fake::ResetLibraryState(); }

  // zvLogInit with the mirror switch on or off, then forget what it logged.
  static void StartLogging(int32_t priorityMask, bool mirror) {
    fake::SetProperty("persist.vendor.ims.vt.enableadb", mirror ? "1" : "0");
    zvLogInit(priorityMask);
    fake::Reset();
  }
};

#endif  // ZV_TESTS_FAKES_LIBRARY_FIXTURE_H
