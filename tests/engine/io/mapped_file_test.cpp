// Whole files read through a mapping: the bytes are the file's, an empty file is empty, a
// missing one says why, and opening another file lets the first go.
#include "engine/io/mapped_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace {

std::string bytesOf(const engine::MappedFile& file) {
  return {reinterpret_cast<const char*>(file.data()), file.size()};
}

TEST(MappedFile, HoldsTheWholeFileAndFailsWithAReason) {
  testing_support::TempDir dir;
  std::string big(3 * 4096 + 17, '\0');
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 31 + 7);
  dir.write("big.bin", big);
  dir.write("empty.bin", "");

  engine::MappedFile file;
  ASSERT_TRUE(file.open(dir.file("big.bin")));
  EXPECT_EQ(bytesOf(file), big);

  ASSERT_TRUE(file.open(dir.file("empty.bin")));
  EXPECT_EQ(file.size(), 0u);

  std::string error;
  EXPECT_FALSE(file.open(dir.file("missing.bin"), &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_EQ(file.size(), 0u);
  EXPECT_EQ(file.data(), nullptr);
  // A folder opens but is no file to read.
  EXPECT_FALSE(file.open(dir.path().string(), &error));
}

}  // namespace
