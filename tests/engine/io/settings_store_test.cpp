/*
 * A key-value store kept as a JSON object on disk is driven through its typed setters and getters,
 * and its file is then read independently. Each set or delete changes the values in memory and
 * goes to disk at once; flush retries a write that failed, and reset drops the memory so that the
 * next access loads the file again, as a new start would. The store is a singleton, so the fixture
 * points it at a temporary folder before each test and away from it afterwards. The later tests
 * cover damaged files, rewrites that can be skipped, failed writes and a process killed while
 * writing.
 */
#include "engine/io/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "engine/io/file_utils.h"
#include "engine/trace/trace.h"
#include "io_test_support.h"
#include "support/json_lines.h"
#include "support/temp_dir.h"

using engine::FileUtils;
using engine::SettingsStore;
using io_test::FileUtilsState;
using io_test::listFolder;
using nlohmann::json;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

// Gives each test an empty temporary folder and a store that has forgotten the previous test. The
// file itself is not created here: it appears with the first set, or when a test writes it by
// hand.
class SettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    FileUtils::getInstance().setWritablePath(dir.file("writable"));
    path = dir.file("writable/settings.json");
    store.setFilePath(path);
    // The singleton may still hold values from an earlier test; dropping them makes the next
    // access look at the new path.
    store.reset();
  }
  // Runs before the members are destroyed, so the store has let go of the temporary file by the
  // time dir goes away.
  void TearDown() override {
    store.setFilePath("");
    store.reset();
  }

  // Reads the disk without going through the store, so it shows what was written and not what is
  // in memory. Parsing throws on invalid JSON, which gtest reports as a failure.
  json fileJson() const { return json::parse(readFile(path)); }

  // Declared first, so it is destroyed last: FileUtils is restored after dir is gone, and its
  // saved search paths are those from before SetUp.
  FileUtilsState state;
  TempDir dir;
  SettingsStore& store = SettingsStore::getInstance();
  std::string path;
};

// Counts newline characters, so a last line without one is not counted.
size_t lineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(SettingsStoreTest, MissingKeysGiveTheDefaults) {
  EXPECT_EQ(store.getStringForKey("LANG"), "");
  EXPECT_EQ(store.getStringForKey("LANG", "EN"), "EN");
  EXPECT_FALSE(store.getBoolForKey("SHOW_TUTORIAL"));
  EXPECT_TRUE(store.getBoolForKey("SHOW_TUTORIAL", true));
  EXPECT_EQ(store.getIntegerForKey("PHOTOSHARE_AGE"), 0);
  EXPECT_EQ(store.getIntegerForKey("PHOTOSHARE_AGE", 7), 7);
  EXPECT_EQ(store.getFloatForKey("volume"), 0.0f);
  EXPECT_EQ(store.getFloatForKey("volume", 0.5f), 0.5f);
  // With no change pending, flush succeeds without creating a file.
  EXPECT_TRUE(store.flush());
  EXPECT_FALSE(FileUtils::getInstance().isFileExist(path));  // reading alone writes nothing
}

TEST_F(SettingsStoreTest, TypedValuesRoundTripAndKeepTheirTypeAcrossReset) {
  store.setStringForKey("LANG", "BR");
  store.setStringForKey("SOUND_ON_OFF", "!");
  store.setBoolForKey("SHOW_TUTORIAL", false);
  store.setIntegerForKey("PHOTOSHARE_AGE", 5);
  store.setIntegerForKey("PHOTOSHARE_COLOR_START", -3);
  store.setFloatForKey("ratio", 0.1f);
  store.setFloatForKey("whole", 2.0f);
  // Two-, three- and four-byte characters aside, the quotes and the backslash need escaping in
  // JSON, so this checks both encoding and escaping on the way out and back.
  store.setStringForKey("PHOTOSHARE_NAME", "Åsa \"Ю\" \\ 😀");

  // Every set is on disk at once, with its type.
  json onDisk = fileJson();
  EXPECT_TRUE(onDisk["LANG"].is_string());
  EXPECT_TRUE(onDisk["SHOW_TUTORIAL"].is_boolean());
  EXPECT_TRUE(onDisk["PHOTOSHARE_AGE"].is_number_integer());
  EXPECT_TRUE(onDisk["ratio"].is_number_float());
  // 2.0f has to be written with its fraction part; written as a bare 2 it would come back as an
  // integer.
  EXPECT_TRUE(onDisk["whole"].is_number_float());

  // Without this the getters below could answer from memory and prove nothing about the file.
  store.reset();
  EXPECT_EQ(store.getStringForKey("LANG"), "BR");
  EXPECT_EQ(store.getStringForKey("SOUND_ON_OFF"), "!");
  EXPECT_FALSE(store.getBoolForKey("SHOW_TUTORIAL", true));
  EXPECT_EQ(store.getIntegerForKey("PHOTOSHARE_AGE"), 5);
  EXPECT_EQ(store.getIntegerForKey("PHOTOSHARE_COLOR_START"), -3);
  EXPECT_EQ(store.getFloatForKey("ratio"), 0.1f);  // exact: float → double → float
  EXPECT_EQ(store.getFloatForKey("whole"), 2.0f);
  EXPECT_EQ(store.getStringForKey("PHOTOSHARE_NAME"), "Åsa \"Ю\" \\ 😀");

  // Overwriting changes the type with the value.
  store.setIntegerForKey("LANG", 1);
  store.reset();
  EXPECT_EQ(store.getIntegerForKey("LANG"), 1);
  // The key now holds the integer 1, and a number is not turned into a string, so the default
  // comes back.
  EXPECT_EQ(store.getStringForKey("LANG", "none"), "none");
}

TEST_F(SettingsStoreTest, DeleteRemovesAKeyOnDisk) {
  store.setStringForKey("a", "x");
  store.setStringForKey("b", "y");
  store.deleteValueForKey("a");
  // Compares the whole object: a is gone and b is untouched.
  EXPECT_EQ(fileJson(), json({{"b", "y"}}));
  store.reset();
  EXPECT_EQ(store.getStringForKey("a", "gone"), "gone");
}

TEST_F(SettingsStoreTest, NonFiniteFloatsAreNotStored) {
  store.setFloatForKey("f", 1.5f);
  // JSON has no infinity. The set does not just leave the old value in place: 1.5 is removed as
  // well, so the getter falls back to its default of -1.
  store.setFloatForKey("f", std::numeric_limits<float>::infinity());
  EXPECT_EQ(store.getFloatForKey("f", -1), -1);
  EXPECT_FALSE(fileJson().contains("f"));
}

// One row of the conversion table: a key of the file below, the getter to read it with, and the
// outcome as text, where "default" means that the getter refused the conversion.
struct ConversionCase {
  const char* key;
  enum Getter { String, Bool, Integer, Float } getter;
  const char* expected;  // the getter's result as text
};

// A file written by someone else (or by an older version) holds values of other types.
TEST_F(SettingsStoreTest, ReadingAKeyOfAnotherTypeConvertsOnlyTheObviousCases) {
  // The file is written past the store, so the store has had no occasion to create the folder.
  ASSERT_TRUE(FileUtils::getInstance().createDirectory(dir.file("writable")));
  ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(R"({
    "int1": 1, "int0": 0, "int2": 2, "intBig": 5000000000, "intNeg": -4,
    "boolT": true, "boolF": false,
    "floatWhole": 3.0, "floatFrac": 2.5,
    "strTrue": "true", "strFalse": "false", "strNum": "12", "str": "text",
    "null": null, "array": [1], "object": {"a": 1}
  })",
                                                         path));
  // Makes the store load the file just written by hand.
  store.reset();
  // Defaults: "" / true (for bools, so a conversion to false shows) / -99 / -99.
  const std::vector<ConversionCase> cases = {
      {"int1", ConversionCase::Bool, "true"},
      {"int0", ConversionCase::Bool, "false"},
      {"int2", ConversionCase::Bool, "default"},
      {"strTrue", ConversionCase::Bool, "true"},
      {"strFalse", ConversionCase::Bool, "false"},
      {"str", ConversionCase::Bool, "default"},
      {"floatWhole", ConversionCase::Bool, "default"},
      {"boolT", ConversionCase::Integer, "1"},
      {"boolF", ConversionCase::Integer, "0"},
      {"floatWhole", ConversionCase::Integer, "3"},
      {"floatFrac", ConversionCase::Integer, "default"},
      {"intBig", ConversionCase::Integer, "default"},
      {"intNeg", ConversionCase::Integer, "-4"},
      {"strNum", ConversionCase::Integer, "default"},
      {"int2", ConversionCase::Float, "2"},
      {"floatFrac", ConversionCase::Float, "2.5"},
      {"boolT", ConversionCase::Float, "default"},
      {"strNum", ConversionCase::Float, "default"},
      {"int2", ConversionCase::String, "default"},
      {"boolT", ConversionCase::String, "default"},
      {"str", ConversionCase::String, "text"},
      {"null", ConversionCase::String, "default"},
      {"null", ConversionCase::Integer, "default"},
      {"array", ConversionCase::Integer, "default"},
      {"object", ConversionCase::Bool, "default"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " getter " + std::to_string(c.getter));
    std::string got;
    switch (c.getter) {
      case ConversionCase::String:
        got = store.getStringForKey(c.key, "default");
        break;
      case ConversionCase::Bool: {
        // A bool has no spare value to mark a default, so the key is read with both defaults.
        // Differing answers mean that the default came through: int2 gives true, then false, hence
        // "default", while int0 gives false twice, hence "false".
        bool asTrue = store.getBoolForKey(c.key, true);
        bool asFalse = store.getBoolForKey(c.key, false);
        got = asTrue != asFalse ? "default" : (asTrue ? "true" : "false");
        break;
      }
      case ConversionCase::Integer: {
        // -99 is not a value in the file, so it can mark the default. intBig lands here too:
        // 5000000000 is above the int maximum of 2147483647 and is refused, not truncated.
        int value = store.getIntegerForKey(c.key, -99);
        got = value == -99 ? "default" : std::to_string(value);
        break;
      }
      case ConversionCase::Float: {
        float value = store.getFloatForKey(c.key, -99);
        // A stream prints 2 and 2.5 as the table has them; std::to_string would give 2.000000.
        std::ostringstream text;
        text << value;
        got = value == -99 ? "default" : text.str();
        break;
      }
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(SettingsStoreTest, DefaultFileIsInTheWritableDirectory) {
  // An empty path selects the default file, which is derived from FileUtils' writable path.
  store.setFilePath("");
  EXPECT_EQ(store.getFilePath(), FileUtils::getInstance().getWritablePath() + "settings.json");
  EXPECT_EQ(store.getFilePath(), dir.file("writable/settings.json"));
  store.setBoolForKey("SHOW_TUTORIAL", false);
  EXPECT_EQ(json::parse(readFile(dir.file("writable/settings.json"))),
            json({{"SHOW_TUTORIAL", false}}));

  // The host's --writable moves the default file.
  FileUtils::getInstance().setWritablePath(dir.file("other"));
  // Neither setFilePath nor reset is called in between: the store has to notice the new writable
  // path by itself. The false saved in the old folder must not show through, which is why the next
  // line asks with the default true.
  EXPECT_EQ(store.getFilePath(), dir.file("other/settings.json"));
  EXPECT_TRUE(store.getBoolForKey("SHOW_TUTORIAL", true));  // a new, empty store
}

TEST_F(SettingsStoreTest, AnExplicitFileInAMissingFolderCreatesTheFolder) {
  // Two folder levels are missing, so creating just the last one would not be enough.
  std::string nested = dir.file("deep/er/prefs.json");
  store.setFilePath(nested);
  store.setIntegerForKey("x", 4);
  EXPECT_EQ(json::parse(readFile(nested)), json({{"x", 4}}));
}

// The trace records calls, not file changes: setting an equal value leaves the file alone, yet it
// still gives a record.
TEST_F(SettingsStoreTest, EverySetWritesATraceRecord) {
  std::string tracePath = dir.file("trace.jsonl");
  ASSERT_TRUE(engine::Trace::getInstance().open(tracePath));
  store.setStringForKey("LANG", "RU");
  store.setBoolForKey("SHOW_TUTORIAL", false);
  store.setIntegerForKey("PHOTOSHARE_AGE", 6);
  // 0.25 is exact in binary, so the float equals the double 0.25 expected below; 0.1f would not
  // equal 0.1.
  store.setFloatForKey("ratio", 0.25f);
  store.setStringForKey("LANG", "RU");  // the same value again is still a write
  // Closed before reading, so that the records are complete in the file.
  engine::Trace::getInstance().close();

  const std::vector<json> records = testing_support::readJsonLines(tracePath);
  ASSERT_EQ(records.size(), 5u);
  const std::vector<std::pair<std::string, json>> expected = {{"LANG", "RU"},
                                                              {"SHOW_TUTORIAL", false},
                                                              {"PHOTOSHARE_AGE", 6},
                                                              {"ratio", 0.25},
                                                              {"LANG", "RU"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(records[i]["kind"], "settings");
    EXPECT_EQ(records[i]["key"], expected[i].first);
    EXPECT_EQ(records[i]["value"], expected[i].second);
  }
}

// contents is a std::string because one case starts with a zero byte; a plain C string would end
// there and be empty.
struct CorruptCase {
  const char* what;
  std::string contents;
};

TEST_F(SettingsStoreTest, ACorruptFileStartsFromDefaultsAndIsKeptAsBadOnTheNextSet) {
  // Several cases hold a readable LANG, so getting the default below shows that the whole file is
  // refused, not just its bad part. The last two are valid JSON, turned down for nesting and for
  // size: the text around the x characters adds 11 bytes, which puts the file 11 bytes over
  // kMaxFileBytes.
  const std::vector<CorruptCase> cases = {
      {"broken JSON", "{\"LANG\": \"EN\", broken"},
      {"not an object", "[1, 2, 3]"},
      {"empty file", ""},
      {"invalid UTF-8", "{\"LANG\": \"\xff\xfe\"}"},
      {"binary junk", std::string("\0\x01\x02garbage", 10)},
      // Rewriting this one recursed 80,000 levels deep and crashed every start.
      {"80,000 levels of nesting",
       "{\"a\":" + std::string(80000, '[') + std::string(80000, ']') + "}"},
      {"small but nested past the limit",
       "{\"LANG\":\"EN\",\"a\":" + std::string(9, '[') + std::string(9, ']') + "}"},
      {"larger than a settings file can be",
       "{\"LANG\":\"" + std::string(SettingsStore::kMaxFileBytes, 'x') + "\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the copy left by the previous case, or the check that reading creates none would
    // fail.
    std::filesystem::remove(path + ".bad");
    dir.write("writable/settings.json", c.contents);
    store.reset();

    testing::internal::CaptureStderr();
    EXPECT_EQ(store.getStringForKey("LANG", "default"), "default");
    EXPECT_EQ(store.getIntegerForKey("PHOTOSHARE_AGE", 3), 3);
    EXPECT_TRUE(store.flush());
    std::string output = testing::internal::GetCapturedStderr();
    // The capture spans two reads and a flush, yet there is one line: the failed load is
    // remembered, not repeated for each access.
    EXPECT_EQ(lineCount(output), 1u) << output;
    EXPECT_NE(output.find(path), std::string::npos) << output;

    // Reading and flushing leave the bad file alone.
    EXPECT_EQ(readFile(path), c.contents);
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));

    // The next set keeps it as settings.json.bad and writes a good file.
    store.setStringForKey("LANG", "PT");
    // The old contents must survive byte for byte, zero bytes and invalid UTF-8 included.
    EXPECT_EQ(readFile(path + ".bad"), c.contents);
    EXPECT_EQ(fileJson(), json({{"LANG", "PT"}}));
    store.reset();
    EXPECT_EQ(store.getStringForKey("LANG"), "PT");
  }
}

// Unlike a corrupt file, this one loads: the nesting is shallow, and just the entries that are
// arrays or objects are left out, while LANG and AGE stay usable.
TEST_F(SettingsStoreTest, ValuesThatAreNotSettingsAreIgnoredAndNeverWrittenBack) {
  const std::string original =
      R"({"LANG": "DE", "list": [1, [2, {"x": 3}]], "group": {"a": 1}, "AGE": 4})";
  dir.write("writable/settings.json", original);
  testing::internal::CaptureStderr();
  EXPECT_EQ(store.getStringForKey("LANG"), "DE");
  EXPECT_EQ(store.getIntegerForKey("AGE"), 4);
  EXPECT_EQ(store.getStringForKey("list", "none"), "none");
  std::string output = testing::internal::GetCapturedStderr();
  // Two entries are ignored, list and group, but they share one diagnostic.
  EXPECT_EQ(lineCount(output), 1u) << output;
  EXPECT_NE(output.find(path), std::string::npos) << output;

  store.setStringForKey("SOUND_ON_OFF", "!");
  // The rewrite holds the loaded settings plus the new one and drops list and group, so the
  // original is kept beside it.
  EXPECT_EQ(fileJson(), json({{"LANG", "DE"}, {"AGE", 4}, {"SOUND_ON_OFF", "!"}}));
  EXPECT_EQ(readFile(path + ".bad"), original);  // nothing is lost
}

TEST_F(SettingsStoreTest, SettingTheStoredValueAgainLeavesTheFileAlone) {
  // The inode number identifies the file behind the path. An atomic write puts a new file in its
  // place, so an unchanged number means that nothing was written, which comparing contents could
  // not show.
  auto inode = [&] {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_ino;
  };
  store.setStringForKey("LANG", "EN");
  store.setIntegerForKey("AGE", 5);
  const auto written = inode();
  store.reset();  // as at the next start

  store.setStringForKey("LANG", "EN");
  store.setIntegerForKey("AGE", 5);
  EXPECT_EQ(inode(), written);  // an atomic write would have replaced the file

  // The order matters: each change starts from the file left by the one before, and the last
  // removes the key that the third added.
  const struct {
    const char* what;
    std::function<void()> set;
  } changes[] = {
      {"another value", [&] { store.setStringForKey("LANG", "BR"); }},
      {"the same number as another type", [&] { store.setFloatForKey("AGE", 5.0f); }},
      {"a new key", [&] { store.setBoolForKey("SHOW_TUTORIAL", false); }},
      {"a removed key", [&] { store.deleteValueForKey("SHOW_TUTORIAL"); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    // Taken anew for each change, since the change before has already replaced the file.
    const auto before = inode();
    change.set();
    EXPECT_NE(inode(), before);
  }
  // nlohmann compares 5 and 5.0 as equal, so the change of type shows in the inode check above and
  // not here.
  EXPECT_EQ(fileJson(), json({{"LANG", "BR"}, {"AGE", 5.0}}));
}

TEST_F(SettingsStoreTest, AFailedWriteIsRetriedByFlush) {
  // A regular file stands where the store needs a folder, so the folder cannot be created and the
  // write fails.
  std::string blocker = dir.write("blocker", "a file where the folder should be");
  store.setFilePath(blocker + "/settings.json");
  testing::internal::CaptureStderr();
  store.setStringForKey("LANG", "EN");
  // The change is still pending, so flush tries again, fails again and says so.
  EXPECT_FALSE(store.flush());
  std::string output = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(output.empty());
  EXPECT_EQ(store.getStringForKey("LANG"), "EN");  // still in memory

  // With the file out of the way, flush can create a folder of the same name and write the value
  // kept in memory.
  std::filesystem::remove(blocker);
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(json::parse(readFile(blocker + "/settings.json")), json({{"LANG", "EN"}}));
  EXPECT_TRUE(store.flush());  // nothing left to write
}

// Reads one whole int from a pipe. Returns false at the end of the data or on an error; value may
// then be partly overwritten, so callers must not use it.
bool readInt(int fd, int& value) {
  char* bytes = reinterpret_cast<char*>(&value);
  size_t got = 0;
  // A read may return fewer bytes than asked for, so it goes on behind those it already has.
  while (got < sizeof value) {
    ssize_t n = ::read(fd, bytes + got, sizeof value - got);
    // A signal interrupted the read before any data came; this is no failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// The child writes settings in a tight loop and reports every completed write through a pipe;
// it is killed with SIGKILL at a random moment. The file must always parse and hold at least
// the last values reported.
TEST_F(SettingsStoreTest, SurvivesSigkillAtRandomMoments) {
  const unsigned seed = std::random_device{}();
  // Prints the seed with a failure, so that the same delays can be used again, though the
  // scheduling will still differ.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMicros(0, 20000);
  // One below the first counter, 0, so the check for growth holds in the first round too.
  int previousCounter = -1;

  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // The child gets a copy of the stdio buffer, so what is still in it could be printed twice.
    std::fflush(stdout);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves this block by _exit or by the signal, so it does not run on into the rest
    // of the test.
    if (child == 0) {
      ::close(report[0]);
      SettingsStore& childStore = SettingsStore::getInstance();
      // The fork copied the parent's store with its values; dropping them makes the child start
      // from the file.
      childStore.reset();
      // Goes on from the counter on disk: a file with 7 makes it start at 8, and no file makes it
      // start at 0.
      for (int next = childStore.getIntegerForKey("counter", -1) + 1;; ++next) {
        childStore.setIntegerForKey("counter", next);
        childStore.setStringForKey("name", "name " + std::to_string(next));
        childStore.setFloatForKey("half", static_cast<float>(next) * 0.5f);
        childStore.setBoolForKey("odd", next % 2 == 1);
        // Reports a number after all four sets are on disk, so the parent may rely on it. The exit
        // codes show up in the parent's status check, as the child then did not die by the signal.
        if (!childStore.flush()) ::_exit(3);
        if (::write(report[1], &next, sizeof next) != sizeof next) ::_exit(4);
      }
    }
    ::close(report[1]);
    int lastReported = -1;
    // Waits for the first complete round before the random delay starts, so there is a file to
    // check however early the kill comes.
    ASSERT_TRUE(readInt(report[0], lastReported)) << "the child never completed a write";
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(child, SIGKILL);
    // Drains what was reported before the kill. The parent has closed its own writing end, so the
    // pipe ends once the child is dead. Reading into a separate variable keeps lastReported intact
    // when the final read fails.
    for (int value; readInt(report[0], value);)
      lastReported = value;
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Makes sure that the kill ended the child, and not a failed write with code 3 or 4.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    // With exceptions off, bad JSON gives a discarded value, which is no object, so the next line
    // fails and prints the file.
    json onDisk = json::parse(readFile(path), nullptr, false);
    ASSERT_TRUE(onDisk.is_object()) << readFile(path);
    int counter = onDisk["counter"].get<int>();
    // It may be greater, as the child goes on writing after its last report.
    EXPECT_GE(counter, lastReported);
    // Each child starts one above the stored counter and completes at least one round, so the
    // number must grow; an equal one would mean lost writes.
    EXPECT_GT(counter, previousCounter);
    // The file holds the state after one of the four sets of some round: every key of round
    // `counter` or later ones of round `counter - 1`.
    std::string name = onDisk.value("name", "");
    // counter is set before name, so a kill between the two leaves, for example, counter 8 with
    // "name 7".
    EXPECT_TRUE(name == "name " + std::to_string(counter) ||
                name == "name " + std::to_string(counter - 1))
        << name << " with counter " << counter;
    previousCounter = counter;

    // The parent's own store reads the same state, and no temporary file is left behind.
    store.reset();
    EXPECT_EQ(store.getIntegerForKey("counter", -1), counter);
    // The exact match also rules out a settings.json.bad, which would mean that a store had found
    // the file corrupt.
    EXPECT_EQ(listFolder(dir.file("writable")), (std::set<std::string>{"settings.json"}));
  }
}

}  // namespace
