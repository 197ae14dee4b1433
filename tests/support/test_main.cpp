// Nothing but a hook point: GoogleTest's own main is used (gtest_main is not linked so that
// test executables may add global environments here later).
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
