// Guarded files are removed when the process is interrupted.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "docx_builder.h"
#include "platform/removal_on_interrupt.h"

namespace fs = std::filesystem;

namespace {

struct Interruption {
  const char* name;
  int signal;
};

void PrintTo(const Interruption& interruption, std::ostream* out) { *out << interruption.name; }

class RemovalOnInterruptTest : public testing::TestWithParam<Interruption> {
 protected:
  testsupport::TempDir folder_;
};

TEST_P(RemovalOnInterruptTest, RemovesTheGuardedFileAndEndsByTheSignal) {
  const fs::path guarded = folder_ / "half-written";
  const fs::path released = folder_ / "released";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::ofstream(guarded) << "partial";
    std::ofstream(released) << "done";
    { platform::RemovalOnInterrupt done(released.string()); }
    platform::RemovalOnInterrupt guard(guarded.string());
    ::raise(GetParam().signal);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), GetParam().signal);
  EXPECT_FALSE(fs::exists(guarded));
  EXPECT_TRUE(fs::exists(released)) << "a guard that went forgets its file";
}

INSTANTIATE_TEST_SUITE_P(Signals, RemovalOnInterruptTest,
                         testing::Values(Interruption{"Interrupt", SIGINT}, Interruption{"Terminate", SIGTERM}),
                         [](const testing::TestParamInfo<Interruption>& test) { return std::string(test.param.name); });

volatile std::sig_atomic_t previousHandlerRan = 0;

TEST(RemovalOnInterrupt, APreviousHandlerStillRuns) {
  const testsupport::TempDir folder;
  const fs::path guarded = folder / "half-written";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGTERM, [](int) { previousHandlerRan = 1; });
    std::ofstream(guarded) << "partial";
    platform::RemovalOnInterrupt guard(guarded.string());
    ::raise(SIGTERM);
    ::_exit(previousHandlerRan == 1 && !fs::exists(guarded) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
