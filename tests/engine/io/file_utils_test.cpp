/*
 * Exercises FileUtils on real files in a temporary folder: finding names through search paths,
 * reading, atomic writing, cleaning up and choosing the writable directory. FileUtils is a single
 * shared instance, so the fixture resets its search paths before each test and the tests set up
 * the rest of what they need. Most checks look at the disk itself, through folder listings, file
 * modes and direct reads, rather than only at return values. The last test resolves files on one
 * thread while another changes the search paths.
 */
#include "engine/io/file_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "io_test_support.h"
#include "support/temp_dir.h"

using engine::FileUtils;
using io_test::FileUtilsState;
using io_test::listFolder;
using io_test::ScopedEnv;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

class FileUtilsTest : public testing::Test {
 protected:
  // Lays out the files so that the text or path found tells which folder won: both.txt is in all
  // three folders, later.txt and sub/deep.txt only in second, and folder.txt is a directory in
  // first but a file in second.
  void SetUp() override {
    first = dir.file("first");
    second = dir.file("second");
    third = dir.file("third");
    dir.write("first/both.txt", "from first");
    dir.write("second/both.txt", "from second");
    dir.write("second/later.txt", "only in second");
    dir.write("third/both.txt", "from third");
    dir.write("second/sub/deep.txt", "deep");
    dir.write("second/folder.txt", "a file in second, a folder in first");
    std::filesystem::create_directories(dir.path() / "first" / "folder.txt");
    files.setSearchPaths({});
  }

  FileUtilsState state;
  TempDir dir;
  FileUtils& files = FileUtils::getInstance();
  std::string first, second, third;
};

// One lookup: how to build the path list, what to ask for and what should come back.
struct ResolutionCase {
  const char* what;
  // Builds the search-path list from the three folders (first, second, third).
  std::function<void(FileUtils&, const std::string&, const std::string&, const std::string&)> setup;
  // The name to look up; "@" at the start stands for the temp dir (an absolute path).
  std::string name;
  // The expected full path with the same "@" shorthand, or "" for not found.
  std::string expected;
};

TEST_F(FileUtilsTest, SearchPathResolutionOrder) {
  auto firstThenSecond = [](FileUtils& f, const std::string& a, const std::string& b,
                            const std::string&) {
    f.setSearchPaths({a, b});
  };
  auto secondThenFirst = [](FileUtils& f, const std::string& a, const std::string& b,
                            const std::string&) {
    f.setSearchPaths({b, a});
  };
  const std::vector<ResolutionCase> cases = {
      {"same file in two paths: the first path wins", firstThenSecond, "both.txt",
       "@/first/both.txt"},
      {"same file in two paths, other order", secondThenFirst, "both.txt", "@/second/both.txt"},
      {"file only in the later path", firstThenSecond, "later.txt", "@/second/later.txt"},
      {"relative name with a folder", firstThenSecond, "sub/deep.txt", "@/second/sub/deep.txt"},
      {"absolute path that exists is returned as is", firstThenSecond, "@/third/both.txt",
       "@/third/both.txt"},
      {"absolute path that does not exist", firstThenSecond, "@/third/none.txt", ""},
      {"missing file", firstThenSecond, "none.txt", ""},
      {"empty name", firstThenSecond, "", ""},
      {"a directory is not a file: the later path's file wins", firstThenSecond, "folder.txt",
       "@/second/folder.txt"},
      {"a path appended at the end loses to earlier ones",
       [](FileUtils& f, const std::string& a, const std::string& b, const std::string& c) {
         // The resulting order is second, first, third, so second wins although all three have the
         // file.
         f.setSearchPaths({b});
         f.addSearchPath(a);
         f.addSearchPath(c);
       },
       "both.txt", "@/second/both.txt"},
      {"a path added at the front wins",
       [](FileUtils& f, const std::string& a, const std::string& b, const std::string& c) {
         // The resulting order is third, second, first.
         f.setSearchPaths({b, a});
         f.addSearchPath(c, /*front=*/true);
       },
       "both.txt", "@/third/both.txt"},
      {"an appended path still serves files the others lack",
       [](FileUtils& f, const std::string& a, const std::string& b, const std::string&) {
         f.setSearchPaths({a});
         f.addSearchPath(b);
       },
       "later.txt", "@/second/later.txt"},
      {"trailing slashes make no difference",
       [](FileUtils& f, const std::string& a, const std::string& b, const std::string&) {
         f.setSearchPaths({a + "/", b + "/"});
       },
       "later.txt", "@/second/later.txt"},
      {"no search paths: a relative name is not found",
       [](FileUtils& f, const std::string&, const std::string&, const std::string&) {
         f.setSearchPaths({});
       },
       "both.txt", ""},
  };
  const std::string root = dir.path().string();
  auto expand = [&](const std::string& text) {
    // "@/first/both.txt" becomes the root followed by "/first/both.txt". Empty text is left alone:
    // as a name it is a case of its own, and as a result it means not found.
    return !text.empty() && text[0] == '@' ? root + text.substr(1) : text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each setup begins with setSearchPaths, which replaces the whole list, so the cases do not
    // depend on one another.
    c.setup(files, first, second, third);
    std::string expected = expand(c.expected);
    EXPECT_EQ(files.fullPathForFilename(expand(c.name)), expected);
    // isFileExist must agree with the lookup: true exactly when a path was found.
    EXPECT_EQ(files.isFileExist(expand(c.name)), !expected.empty());
  }
}

TEST_F(FileUtilsTest, GetAndAddSearchPathsKeepOrder) {
  files.setSearchPaths({"a", "b"});
  files.addSearchPath("c");
  files.addSearchPath("z", true);
  // The entries come back as they were given, although no such folders exist here.
  EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{"z", "a", "b", "c"}));
}

TEST_F(FileUtilsTest, DirectoriesResolveThroughSearchPaths) {
  files.setSearchPaths({first, second});
  // Only second has this folder, so the search has to go on past first.
  EXPECT_TRUE(files.isDirectoryExist("sub"));
  // Despite its name this is a directory in first; the file of the same name in second does not
  // matter.
  EXPECT_TRUE(files.isDirectoryExist("folder.txt"));
  EXPECT_FALSE(files.isDirectoryExist("both.txt"));
  EXPECT_FALSE(files.isDirectoryExist("nowhere"));
  EXPECT_TRUE(files.isDirectoryExist(dir.path().string()));
  EXPECT_FALSE(files.isDirectoryExist(dir.file("nowhere")));
}

TEST_F(FileUtilsTest, ReadsTextAndBytes) {
  // The length is given because the text contains a zero byte, where a plain C string would end.
  std::string binary("a\0b\xff\n", 5);
  dir.write("second/binary.bin", binary);
  files.setSearchPaths({first, second});
  EXPECT_EQ(files.getStringFromFile("both.txt"), "from first");
  EXPECT_EQ(files.getStringFromFile("later.txt"), "only in second");
  EXPECT_EQ(files.getStringFromFile("binary.bin"), binary);
  EXPECT_EQ(files.getDataFromFile("binary.bin"), (std::vector<uint8_t>{'a', 0, 'b', 0xff, '\n'}));
  // A missing file reads as empty, so the result alone does not tell it from an empty file.
  EXPECT_EQ(files.getStringFromFile("missing.txt"), "");
  EXPECT_TRUE(files.getDataFromFile("missing.txt").empty());
  EXPECT_EQ(files.getStringFromFile(dir.file("third/both.txt")), "from third");
}

TEST_F(FileUtilsTest, ReadsALargeFileWhole) {
  // 196625 bytes: three times 65536 plus 17, so reading in blocks of that size would end with a
  // partial one.
  std::string large(3 * 65536 + 17, 'x');
  // Marks every 101st byte with a value that depends on its position, such as 101 at 101 and 52 at
  // 303. A lost or swapped part then changes the content, even if the length is right.
  for (size_t i = 0; i < large.size(); i += 101)
    large[i] = static_cast<char>(i % 251);
  std::string path = dir.write("large.bin", large);
  EXPECT_EQ(files.getStringFromFile(path), large);
}

TEST_F(FileUtilsTest, AtomicWriteCreatesAndReplacesWithoutLeavingTemporaryFiles) {
  std::string folder = dir.file("out");
  ASSERT_TRUE(files.createDirectory(folder));
  std::string target = folder + "/saved.json";

  ASSERT_TRUE(files.writeStringToFile("first version", target));
  EXPECT_EQ(readFile(target), "first version");
  // The listing includes names that start with a dot, so a leftover temporary file would show up.
  EXPECT_EQ(listFolder(folder), (std::set<std::string>{"saved.json"}));

  ASSERT_TRUE(files.writeStringToFile("second, longer version", target));
  EXPECT_EQ(readFile(target), "second, longer version");
  // Writing nothing is a success and leaves an empty file, with no remains of the longer text.
  ASSERT_TRUE(files.writeStringToFile("", target));
  EXPECT_EQ(readFile(target), "");

  ASSERT_TRUE(files.writeDataToFile({1, 2, 0, 255}, target));
  // The explicit length 4 keeps the zero byte and what follows it.
  EXPECT_EQ(readFile(target), std::string("\x01\x02\x00\xff", 4));
  EXPECT_EQ(listFolder(folder), (std::set<std::string>{"saved.json"}));

  struct stat info;
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask drops the file-type bits and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(FileUtilsTest, AtomicWriteKeepsTheModeOfTheFileItReplaces) {
  std::string target = dir.write("mode.txt", "old");
  // Differs from the 0644 that a newly written file gets in the test above, so the check can tell
  // whether the old mode was carried over.
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ASSERT_TRUE(files.writeStringToFile("new", target));
  struct stat info;
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileUtilsTest, FailedWriteReportsOneLineAndLeavesNothingBehind) {
  // The folder does not exist.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(files.writeStringToFile("data", dir.file("missing/file.txt")));
  std::string output = testing::internal::GetCapturedStderr();
  EXPECT_NE(output.find("missing/file.txt"), std::string::npos) << output;
  // One newline means one line of output, so a failure is not reported twice.
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;

  // The target is a directory: rename fails after the temporary file was written.
  std::string folder = dir.file("blocked");
  // Creates "blocked" as well, which does not exist yet.
  ASSERT_TRUE(files.createDirectory(folder + "/target"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(files.writeStringToFile("data", folder + "/target"));
  output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  // The directory is still there, and the temporary file written beside it is gone.
  EXPECT_EQ(listFolder(folder), (std::set<std::string>{"target"}));
}

TEST_F(FileUtilsTest, StaleTemporaryFilesOfAKilledWriteAreRemoved) {
  std::string target = dir.write("store/settings.json", "{}");
  dir.write("store/.settings.json.tmp-AbC123", "half");
  // Has the same beginning as a temporary file of this target but a different kind of ending, so
  // matching the beginning alone would delete too much.
  dir.write("store/.settings.json.tmp-other-name", "not ours");
  dir.write("store/.other.json.tmp-AbC123", "another file's");
  // Takes the path of the target file, not its folder, and removes only leftovers that belong to
  // that name.
  files.removeStaleTemporaryFiles(target);
  EXPECT_EQ(listFolder(dir.file("store")),
            (std::set<std::string>{"settings.json", ".settings.json.tmp-other-name",
                                   ".other.json.tmp-AbC123"}));
}

TEST_F(FileUtilsTest, RemoveFileAndCreateDirectory) {
  std::string nested = dir.file("a/b/c");
  EXPECT_TRUE(files.createDirectory(nested));
  EXPECT_TRUE(files.isDirectoryExist(nested));
  // Success means that the directory exists afterwards, not that this call made it.
  EXPECT_TRUE(files.createDirectory(nested));  // already there
  std::string file = dir.write("a/b/c/file.txt", "x");
  EXPECT_TRUE(files.removeFile(file));
  EXPECT_FALSE(files.isFileExist(file));
  // The first call already removed it, and removing nothing counts as a failure.
  EXPECT_FALSE(files.removeFile(file));
  EXPECT_FALSE(files.removeFile(nested));  // not a file
  EXPECT_TRUE(files.isDirectoryExist(nested));
  dir.write("blocker", "a file");
  // A path cannot lead through a regular file, so nothing can be created below it.
  EXPECT_FALSE(files.createDirectory(dir.file("blocker/below")));
}

TEST_F(FileUtilsTest, WritableDirectoryDefaultsToXdgDataHome) {
  ScopedEnv xdg("XDG_DATA_HOME", dir.file("xdg"));
  // An empty path clears any override, so the environment decides.
  files.setWritablePath("");
  files.setWritableFolder("game");
  EXPECT_EQ(files.getWritablePath(), dir.file("xdg") + "/game/");
  EXPECT_TRUE(files.isDirectoryExist(dir.file("xdg/game")));  // created on demand
  // With no folder given, the executable's name.
  files.setWritableFolder("");
  // program_invocation_short_name is the glibc variable that holds the program's name without its
  // directory.
  EXPECT_EQ(files.getWritablePath(),
            dir.file("xdg") + "/" + std::string(program_invocation_short_name) + "/");
}

TEST_F(FileUtilsTest, WritableDirectoryFallsBackToHome) {
  ScopedEnv home("HOME", dir.file("home"));
  files.setWritableFolder("game");
  // An unset, an empty and a relative XDG_DATA_HOME are treated alike: each falls back to
  // .local/share under HOME.
  for (std::optional<std::string> xdgValue :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/xdg")}) {
    SCOPED_TRACE(xdgValue.value_or("(unset)"));
    ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
    EXPECT_EQ(files.getWritablePath(), dir.file("home") + "/.local/share/game/");
  }
  EXPECT_TRUE(files.isDirectoryExist(dir.file("home/.local/share/game")));
}

TEST_F(FileUtilsTest, WritableDirectoryOverride) {
  ScopedEnv xdg("XDG_DATA_HOME", dir.file("xdg"));
  files.setWritableFolder("game");
  files.setWritablePath(dir.file("chosen"));
  // The result ends in a slash even if the given path did not, so a file name can be appended
  // directly.
  EXPECT_EQ(files.getWritablePath(), dir.file("chosen") + "/");
  EXPECT_TRUE(files.isDirectoryExist(dir.file("chosen")));
  files.setWritablePath(dir.file("slash") + "/");
  // A slash that is already there is not doubled.
  EXPECT_EQ(files.getWritablePath(), dir.file("slash") + "/");
  // Dropping the override brings back the default with the folder name set earlier.
  files.setWritablePath("");
  EXPECT_EQ(files.getWritablePath(), dir.file("xdg") + "/game/");
}

TEST_F(FileUtilsTest, RelativeWritableDirectoryIsTakenFromTheCurrentDirectory) {
  auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  files.setWritablePath("relative/out");
  // The old directory is restored before the path is read, so the expected result holds only if
  // the relative path was made absolute when it was set. The restore also matters to later tests,
  // since the current directory belongs to the whole process.
  std::filesystem::current_path(previous);
  EXPECT_EQ(files.getWritablePath(), dir.file("relative/out") + "/");
  EXPECT_TRUE(files.isDirectoryExist(dir.file("relative/out")));
}

// The host extends the search paths from another thread while the engine thread resolves files.
// Every list the writer publishes starts with `first`, so every lookup must find first/both.txt
// and a lookup must never see a torn list (which would crash or miss it).
TEST_F(FileUtilsTest, SearchPathsChangeSafelyWhileAnotherThreadResolves) {
  // Set before the thread starts, so that even the first lookup has a list beginning with `first`.
  files.setSearchPaths({first});
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int round = 0; round < 2000; ++round) {
      // The names cycle through extra0 to extra6. None of these folders is created, so they
      // lengthen the search without changing its result.
      files.addSearchPath(dir.file("extra" + std::to_string(round % 7)));
      // Replaces the list in rounds 49, 99 and so on, which keeps it at 52 entries or fewer and
      // mixes whole replacements with additions.
      if (round % 50 == 49) files.setSearchPaths({first, second});
    }
    stop = true;
  });
  const std::string expected = first + "/both.txt";
  int lookups = 0, wrong = 0;
  // Goes on until the writer has finished and at least 1000 lookups are done, so a writer that
  // finishes early does not cut the test short.
  while (!stop || lookups < 1000) {
    // Mismatches are counted and reported once after the loop, instead of one failure per lookup.
    if (files.fullPathForFilename("both.txt") != expected) ++wrong;
    if (files.getSearchPaths().front() != first) ++wrong;
    ++lookups;
  }
  // The writer uses locals of this test and has to finish before they go away; destroying a
  // std::thread that is still joinable would also end the program.
  writer.join();
  EXPECT_EQ(wrong, 0) << "of " << lookups << " lookups";
}

}  // namespace
