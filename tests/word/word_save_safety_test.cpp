// What a save may replace, the mode it gives, and the temporary files it
// leaves to nobody.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

#include "word_engine_fixture.h"

using wordtest::failureNumber;
using wordtest::run;

namespace fs = std::filesystem;

namespace {

// Saves a one-paragraph document to paths in a scratch folder and then looks at the file system
// itself. Refused targets must stay what they were, temporary files named after the output must go
// unless a lock is held on them, and the mode of the result depends on the folder. SetUp opens the
// document before each test, so the tests go straight to SaveAs.
class SaveSafetyTest : public wordtest::EngineTest {
 protected:
  void SetUp() override { open("<w:p>" + run("text") + "</w:p>"); }

  int modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // Keeps the nine permission bits and drops the file type, so the result compares directly with
    // octal modes.
    return static_cast<int>(info.st_mode & 0777);
  }
};

struct Occupant {
  const char* name;
  void (*make)(const fs::path& at, const fs::path& aside);
};

void PrintTo(const Occupant& occupant, std::ostream* out) { *out << occupant.name; }

class SaveOverNonRegularFile : public SaveSafetyTest, public testing::WithParamInterface<Occupant> {};

TEST_P(SaveOverNonRegularFile, IsRefusedAndLeavesItInPlace) {
  const fs::path target = dir / "out.docx";
  const fs::path aside = dir / "aside.txt";
  // Target of the link in "SymbolicLinkToAFile": a save that wrote through the link would change
  // this text.
  testsupport::writeFile(aside, "kept");
  GetParam().make(target, aside);
  // symlink_status does not follow links, so a link replaced by a regular file would show as a
  // changed type.
  const fs::file_type before = fs::symlink_status(target).type();

  EXPECT_EQ(failureNumber([&] { document->SaveAs(target.string()); }), 5487);
  EXPECT_EQ(fs::symlink_status(target).type(), before);
  EXPECT_EQ(testsupport::readFile(aside), "kept");
  // A refused save must not leave its own temporary file behind either.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_THAT(entry.path().filename().string(), testing::Not(testing::StartsWith(".out.docx.")));
  }
}

// Lambdas without captures convert to the function pointer in Occupant. The assertion inside one
// leaves just that lambda, not the test.
INSTANTIATE_TEST_SUITE_P(
    Occupants, SaveOverNonRegularFile,
    testing::Values(Occupant{"Fifo",
                             [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
                    Occupant{"SymbolicLinkToAFile",
                             [](const fs::path& at, const fs::path& aside) { fs::create_symlink(aside, at); }},
                    Occupant{"SymbolicLinkToADevice",
                             [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/null", at); }},
                    Occupant{"DanglingSymbolicLink",
                             [](const fs::path& at, const fs::path&) { fs::create_symlink("nowhere", at); }}),
    [](const testing::TestParamInfo<Occupant>& test) { return std::string(test.param.name); });

TEST_F(SaveSafetyTest, ADeviceIsNeverReplaced) {
  struct stat before {};
  ASSERT_EQ(::stat("/dev/null", &before), 0);
  EXPECT_EQ(failureNumber([&] { document->SaveAs("/dev/null"); }), 5487);
  struct stat after {};
  ASSERT_EQ(::stat("/dev/null", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  // The same inode shows that the device node is still the one from before the save, not a new
  // node at the same path.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(SaveSafetyTest, StaleTemporaryFilesOfTheSameOutputAreRemoved) {
  const fs::path stale = dir / ".out.docx.a1B2c3";
  // Differs from the stale name only in the output it belongs to, so a clean-up matching on the
  // suffix alone would be caught.
  const fs::path otherOutput = dir / ".other.docx.a1B2c3";
  testsupport::writeFile(stale, "left by a killed save");
  testsupport::writeFile(otherOutput, "another output's");
  document->SaveAs((dir / "out.docx").string());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(otherOutput));
  EXPECT_EQ(testsupport::visibleText(dir / "out.docx"), "text\n");
}

TEST_F(SaveSafetyTest, ATemporaryFileOfASaveStillRunningIsKept) {
  const fs::path running = dir / ".out.docx.Zz9Yy8";
  testsupport::writeFile(running, "being written");
  // flock belongs to the open file description, so the lock also holds against another open in the
  // same process. The descriptor has to stay open until SaveAs is done, since closing it releases
  // the lock.
  const int fd = ::open(running.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  document->SaveAs((dir / "out.docx").string());
  EXPECT_TRUE(fs::exists(running));
  ::close(fd);
}

// Points TEMP at a folder for one scope and puts the old value back in the destructor, also when a
// failed assertion leaves the test early.
class ScopedTemp {
 public:
  explicit ScopedTemp(const fs::path& folder) {
    if (const char* old = std::getenv("TEMP")) saved_ = old;
    ::setenv("TEMP", folder.c_str(), 1);
  }
  ~ScopedTemp() {
    // An empty saved_ stands for a TEMP that was not set.
    if (saved_.empty()) ::unsetenv("TEMP");
    else ::setenv("TEMP", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
};

TEST_F(SaveSafetyTest, ADocumentSavedInTheTemporaryFolderIsPrivate) {
  const fs::path temp = dir / "temp";
  fs::create_directory(temp);
  ScopedTemp scoped(temp);
  // Fixes the mask so the result does not depend on the caller's: 0666 without 022 gives 0644. The
  // 0600 in the temporary folder therefore cannot come from the mask.
  const mode_t mask = ::umask(022);
  document->SaveAs((temp / "out.docx").string());
  document->SaveAs((dir / "chosen.docx").string());
  ::umask(mask);
  EXPECT_EQ(modeOf(temp / "out.docx"), 0600);
  EXPECT_EQ(modeOf(dir / "chosen.docx"), 0644) << "a folder of the user's keeps the umask's mode";
}

}  // namespace
