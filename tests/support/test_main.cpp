// GoogleTest's main, with the environment every test executable shares.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // ctest runs many test executables, and the games they start, side by side: a software
  // rasterizer with a thread per core in each of them only makes them wait for one another.
  // The pictures do not depend on the count; a value already set is kept.
  setenv("LP_NUM_THREADS", "2", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
