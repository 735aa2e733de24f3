// The main of every screen test: one QApplication on the offscreen platform
// (unless the environment chooses another, such as xcb under Xvfb).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
