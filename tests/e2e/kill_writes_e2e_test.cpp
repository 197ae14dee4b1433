// kill -9 at random moments while harness/write_loop rewrites the settings and the photo card
// export 100 times: after every kill each file must be the one before the interrupted write or
// the one it wrote, whole — the settings parse and hold one of those two values, the card
// decodes at its full size in one of those two colours.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 20;
constexpr int kWrites = 100;

// What a run of write_loop left: the last value it said it had written (nullopt for none) and
// whether it ran to its end.
struct LoopRun {
  std::optional<int> lastWritten;
  bool finished = false;
  int signal = 0;
};

// Starts write_loop at `start`; kills it with SIGKILL after `delay` unless it ended before.
LoopRun writeLoop(const testing_support::TempDir& dir, int start,
                  std::optional<std::chrono::milliseconds> delay) {
  std::vector<std::string> all = {GLEBNIK_WRITE_LOOP,   "--headless", "--fixed-step",
                                  "--seconds",          "5",          "--writable",
                                  dir.file("writable"), "--start",    std::to_string(start)};
  std::vector<char*> argv;
  for (std::string& arg : all)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, dir.file("stdout.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, dir.file("stderr.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  LoopRun run;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << GLEBNIK_WRITE_LOOP;
    return run;
  }
  int status = 0;
  if (delay) {
    const auto until = std::chrono::steady_clock::now() + *delay;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= until) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  } else {
    waitpid(pid, &status, 0);
  }
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ifstream out(dir.file("stdout.txt"));
  for (std::string line; std::getline(out, line);)
    if (!line.empty()) run.lastWritten = std::stoi(line);
  return run;
}

std::optional<int> settingsValue(const std::string& path, std::string* problem) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  const nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
  if (settings.is_discarded() || !settings.is_object()) {
    *problem = "settings.json is not whole JSON";
    return std::nullopt;
  }
  if (!settings.contains("WRITE_LOOP") || !settings["WRITE_LOOP"].is_number_integer()) {
    *problem = "settings.json has no WRITE_LOOP";
    return std::nullopt;
  }
  return settings["WRITE_LOOP"].get<int>();
}

// The card's red channel, or nullopt when there is no card; a card that does not decode at its
// full size is a problem.
std::optional<int> cardRed(const std::string& path, std::string* problem) {
  if (!fs::exists(path)) return std::nullopt;
  engine::Image image;
  if (!image.initWithImageFile(path) || image.getWidth() != 320 || image.getHeight() != 240) {
    *problem = "tobrik.png is not a whole 320x240 picture";
    return std::nullopt;
  }
  const std::vector<uint8_t> rgba = image.toRGBA();
  const int red = rgba[0];
  for (size_t i = 0; i < rgba.size(); i += 4)
    if (rgba[i] != red) {
      *problem = "tobrik.png mixes two cards";
      return std::nullopt;
    }
  return red;
}

TEST(KillWhileWriting, EveryFileIsTheOldOrTheNewOneWhole) {
  testing_support::TempDir dir;
  fs::create_directories(dir.file("writable"));
  std::mt19937 random(std::random_device{}());
  // How long a whole run takes here decides where the kills fall.
  const auto began = std::chrono::steady_clock::now();
  const LoopRun whole = writeLoop(dir, 0, std::nullopt);
  const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - began);
  ASSERT_TRUE(whole.finished) << testing_support::readFile(dir.file("stderr.txt"));
  ASSERT_EQ(whole.lastWritten, kWrites);

  // What the files hold before the next run: a kill between the two writes of one value leaves
  // the settings one value ahead of the card.
  std::optional<int> settingsOnDisk = kWrites, cardOnDisk = kWrites;
  int interrupted = 0;
  for (int round = 1; round <= kRounds; ++round) {
    const int start = round * 1000;
    // Within the first four fifths of a whole run: on a busy machine a run's length varies, and
    // kills drawn up to its full measured length often came after a quicker run's end.
    const auto delay = std::chrono::milliseconds(
        std::uniform_int_distribution<long>(0, length.count() * 4 / 5)(random));
    const LoopRun run = writeLoop(dir, start, delay);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " +
                 std::to_string(delay.count()) + " ms");
    // The old file is the last whole write; the new one, the write that may have been under way
    // when the kill came.
    const int next = run.lastWritten ? *run.lastWritten + 1 : start + 1;
    std::set<int> allowed = {next}, cardsAllowed = {next};
    allowed.insert(run.lastWritten ? *run.lastWritten : *settingsOnDisk);
    cardsAllowed.insert(run.lastWritten ? *run.lastWritten : *cardOnDisk);

    std::string problem;
    const std::optional<int> stored = settingsValue(dir.file("writable/settings.json"), &problem);
    EXPECT_EQ(problem, "");
    ASSERT_TRUE(stored) << "the settings file is gone";
    EXPECT_TRUE(allowed.count(*stored)) << "settings hold " << *stored;
    const std::optional<int> red = cardRed(dir.file("writable/tobrik.png"), &problem);
    EXPECT_EQ(problem, "");
    ASSERT_TRUE(red) << "the card is gone";
    std::optional<int> card;
    for (int value : cardsAllowed)
      if (value % 256 == *red) card = value;
    ASSERT_TRUE(card) << "the card's red is " << *red;
    if (!run.finished) ++interrupted;
    settingsOnDisk = *stored;
    cardOnDisk = *card;
  }
  // Kills that all came after the end would prove nothing; a quarter of them mid-run is plenty.
  EXPECT_GT(interrupted, kRounds / 4) << "a whole run took " << length.count() << " ms";
}

}  // namespace
