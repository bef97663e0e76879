#include "driver/out_of_memory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zeph {
namespace {

// An allocation no address space can hold: the standard library throws std::bad_alloc for it.
void allocateThePetabyte() {
  std::vector<char> huge(std::size_t{1} << 50);
  huge.back() = 1;
}

TEST(OutOfMemoryDeathTest, AllocationFailureInAHelperThreadEndsTheProcessWithExitCode1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        endProcessOnStrayAllocationFailure();
        std::thread(allocateThePetabyte).join();
      },
      ::testing::ExitedWithCode(1), "^zeph: out of memory\n$");
}

TEST(OutOfMemoryDeathTest, OtherUncaughtExceptionsStillAbort) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        endProcessOnStrayAllocationFailure();
        std::thread([] { throw std::runtime_error("not memory"); }).join();
      },
      ::testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
}  // namespace zeph
