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
// The sanitizers' allocators answer a request this large by ending the process, not by throwing.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif
#else
constexpr bool kSanitizerAllocator = false;
#endif

void allocateThePetabyte() {
  std::vector<char> huge(std::size_t{1} << 50);
  huge.back() = 1;
}

TEST(OutOfMemoryDeathTest, AllocationFailureInAHelperThreadEndsTheProcessWithExitCode1) {
  if (kSanitizerAllocator) GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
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
