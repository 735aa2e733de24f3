/*
 * Checks which drive a path belongs to and that createFolder makes a single level. Failures are
 * told apart by number.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "docx_builder.h"
#include "generator/detail/folders.h"
#include "platform/failure.h"

using namespace generator;

TEST(Folders, AbsolutePathsLieOnTheRootDriveRelativeOnesOnNone) {
  EXPECT_EQ(driveName("/srv/out"), "/");
  EXPECT_EQ(driveName("out/docs"), "");
  EXPECT_EQ(driveName(""), "");
  EXPECT_TRUE(driveExists("/"));
  EXPECT_FALSE(driveExists(""));
}

TEST(Folders, CreatesOnlyTheLastFolder) {
  testsupport::TempDir dir;
  createFolder((dir / "out").string());
  EXPECT_TRUE(folderExists((dir / "out").string()));
  createFolder((dir / "out" / "trailing/").string());
  EXPECT_TRUE(folderExists((dir / "out" / "trailing").string()));

  // Gives 0 when nothing is thrown. Below, 76 stands for a missing parent and 58 for a folder that
  // already exists, which relies on "out" having been created above.
  auto number = [](const std::string& path) {
    try {
      createFolder(path);
    } catch (const platform::Failure& f) {
      return f.number();
    }
    return 0;
  };
  EXPECT_EQ(number((dir / "missing" / "out").string()), 76);
  EXPECT_EQ(number((dir / "out").string()), 58);
  EXPECT_FALSE(folderExists((dir / "missing").string()));
}
