#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "docx_builder.h"
#include "platform/failure.h"
#include "platform/temp_files.h"
#include "scoped_environment.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

using ScopedVariable = testsupport::ScopedEnvironment;

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 0777;
}

int failureNumber(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& f) {
    return f.number();
  }
  return 0;
}

}  // namespace

TEST(TemporaryDirectory, FallsBackFromTempToTmpdirToTmp) {
  struct Case {
    std::optional<std::string> temp, tmpdir;
    std::string expected;
  };
  const Case cases[] = {
      {"/data/t", "/other", "/data/t"},     {"", "/other", "/other"}, {std::nullopt, "/other", "/other"},
      {std::nullopt, std::nullopt, "/tmp"}, {"", "", "/tmp"},
  };
  for (const auto& c : cases) {
    ScopedVariable temp("TEMP", c.temp);
    ScopedVariable tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(temporaryDirectory(), c.expected) << c.temp.value_or("(unset)") << " / " << c.tmpdir.value_or("(unset)");
  }
}

TEST(WritePrivateFile, CreatesAndReplacesFilesReadableByTheOwnerAlone) {
  testsupport::TempDir dir;
  mode_t oldMask = ::umask(0);
  writePrivateFile(dir / "new.doc", std::string("a\0b", 3));
  ::umask(oldMask);
  EXPECT_EQ(testsupport::readFile(dir / "new.doc"), std::string("a\0b", 3));
  EXPECT_EQ(modeOf(dir / "new.doc"), 0600u);

  testsupport::writeFile(dir / "old.xml", "a much longer previous content");
  fs::permissions(dir / "old.xml", fs::perms(0644));
  writePrivateFile(dir / "old.xml", "short");
  EXPECT_EQ(testsupport::readFile(dir / "old.xml"), "short");
  EXPECT_EQ(modeOf(dir / "old.xml"), 0600u);
}

TEST(WritePrivateFile, RefusesAPlantedLinkOrFifoAndLeavesTheirTargetsAlone) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "victim", "precious");
  fs::create_symlink(dir / "victim", dir / "linked.doc");
  fs::create_symlink(dir / "nowhere", dir / "dangling.doc");
  ASSERT_EQ(::mkfifo((dir / "fifo.xml").c_str(), 0600), 0);

  EXPECT_EQ(failureNumber([&] { writePrivateFile(dir / "linked.doc", "evil"); }), 75);
  EXPECT_EQ(failureNumber([&] { writePrivateFile(dir / "dangling.doc", "evil"); }), 75);
  EXPECT_EQ(failureNumber([&] { writePrivateFile(dir / "fifo.xml", "evil"); }), 75);
  EXPECT_EQ(testsupport::readFile(dir / "victim"), "precious");
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST(WritePrivateFile, AMissingFolderIsPathNotFound) {
  testsupport::TempDir dir;
  EXPECT_EQ(failureNumber([&] { writePrivateFile(dir / "missing" / "x.doc", "x"); }), 76);
}

// A new file or nothing: whatever is at the path stays as it was.
TEST(WriteNewPrivateFile, WritesOnlyAFileItCreates) {
  testsupport::TempDir dir;
  writeNewPrivateFile(dir / "new.doc", "bytes");
  EXPECT_EQ(testsupport::readFile(dir / "new.doc"), "bytes");
  EXPECT_EQ(modeOf(dir / "new.doc"), 0600u);

  testsupport::writeFile(dir / "victim", "precious");
  fs::create_symlink(dir / "victim", dir / "linked.doc");
  fs::create_symlink(dir / "nowhere", dir / "dangling.doc");
  for (const char* name : {"new.doc", "victim", "linked.doc", "dangling.doc"}) {
    EXPECT_EQ(failureNumber([&] { writeNewPrivateFile(dir / name, "evil"); }), 58) << name;
  }
  EXPECT_EQ(testsupport::readFile(dir / "new.doc"), "bytes");
  EXPECT_EQ(testsupport::readFile(dir / "victim"), "precious");
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST(PrivateFolder, IsTheOwnersAloneInTheTemporaryDirectoryAndGoesWithItsContent) {
  testsupport::TempDir temp;
  ScopedVariable variable("TEMP", temp.path().string());
  std::string path;
  {
    PrivateFolder folder("talvero-job-");
    path = folder.path();
    EXPECT_EQ(fs::path(path).parent_path(), temp.path());
    EXPECT_EQ(fs::path(path).filename().string().rfind("talvero-job-", 0), 0u) << path;
    EXPECT_EQ(modeOf(path), 0700u);
    writePrivateFile(folder / "document.docx", "bytes");
    fs::create_directory(folder / "profile");
    writePrivateFile(folder / "profile/settings.xml", "bytes");
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(PrivateFolder, AMoveHandsTheFolderOver) {
  PrivateFolder first("talvero-job-");
  const std::string path = first.path();
  {
    PrivateFolder second(std::move(first));
    EXPECT_TRUE(first.path().empty());
    EXPECT_EQ(second.path(), path);
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(PrivateFolder, AMissingTemporaryDirectoryIsAnAccessError) {
  testsupport::TempDir temp;
  ScopedVariable variable("TEMP", (temp / "missing").string());
  EXPECT_EQ(failureNumber([] { PrivateFolder folder("talvero-job-"); }), 75);
}
