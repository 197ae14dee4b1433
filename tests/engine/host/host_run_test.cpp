// The host run for real: the render-demo program started as a separate process, headless and
// in a window under Xvfb, driven by input scripts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/image.h"
#include "support/render_fixture.h"
#include "support/temp_dir.h"

// POSIX leaves the declaration of environ to the program. spawn() hands this array to the child,
// so a setenv made in the test process reaches programs started afterwards.
extern char** environ;

namespace {

using namespace render_testing;

// What is left of a finished child. exitCode stays -1 when the program could not be started, a
// value that neither a normal exit (0 to 255) nor a signal (128 and up) yields.
struct Outcome {
  int exitCode = -1;
  std::string stderrText;
};

// Runs args[0] with the rest as its arguments and blocks until it ends. args must not be empty.
// Runs that share a dir reuse the same stderr.txt, so the text is read back before returning.
Outcome spawn(const std::vector<std::string>& args, const testing_support::TempDir& dir) {
  const std::string errPath = dir.file("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Stderr goes to a file rather than a pipe, because nobody reads while waitpid blocks and a full
  // pipe would stall the child. O_TRUNC drops the text of an earlier run in the same directory.
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // argv borrows the characters of args, which outlives the call. The cast is there because
  // posix_spawnp takes non-const pointers, and the closing null marks the end of the list.
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  Outcome run;
  // The p variant searches PATH, which lets a bare name such as xvfb-run work. Failure comes back
  // as a non-zero return value, and then there is no child to wait for.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    ADD_FAILURE() << "cannot start " << args[0];
    return run;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal is reported the shell's way: SIGABRT, number 6, gives 134. A crash
  // therefore cannot pass for the exit codes 0, 1 or 2 that the tests expect.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.stderrText = testing_support::readFile(errPath);
  return run;
}

std::vector<std::string> demo(std::vector<std::string> args) {
  args.insert(args.begin(), GLEBNIK_RENDER_DEMO);
  return args;
}

// Looks for an executable file in each PATH entry in turn. An unset PATH becomes an empty stream,
// so the loop never runs and the answer is false.
bool onPath(const char* program) {
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  std::string dir;
  while (std::getline(path, dir, ':'))
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// getline drops the newline and a trailing one adds no element: "a\n" gives one line, an empty
// text none. The checks for exactly one line of stderr rely on this.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    out.push_back(line);
  return out;
}

// EXPECT is used since ASSERT needs a function returning void. A failed load is therefore
// recorded, but the caller carries on with whatever pixels the image has.
Pixels load(const std::string& path) {
  engine::Image image;
  EXPECT_TRUE(image.initWithImageFile(path)) << path;
  return pixelsOf(&image);
}

// The colour that counts as empty: pixels not near it are taken as something drawn.
const engine::Color4B BACKGROUND{30, 34, 48, 255};

TEST(HostRun, WindowAndHeadlessHostsDrawTheSameFrame) {
  // Both are needed, as xvfb-run is a wrapper that starts the Xvfb server itself.
  if (!onPath("xvfb-run") || !onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  testing_support::TempDir dir;
  const std::string script = dir.write("s.txt", "wait 0.1\nshot frame.png\nquit\n");
  // Under the sanitizer build the X11, D-Bus and GL driver libraries of a real window leak at
  // exit; those reports are theirs, not the host's, so the windowed child does not check leaks.
  const char* asanBefore = std::getenv("ASAN_OPTIONS");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string asanSaved = asanBefore ? asanBefore : "";
  // Options are joined with a colon: "a=1" becomes "a=1:detect_leaks=0", and an unset variable
  // becomes just "detect_leaks=0".
  setenv("ASAN_OPTIONS",
         (asanSaved.empty() ? "" : asanSaved + ":").append("detect_leaks=0").c_str(), 1);
  // -a picks a free display number, and -s passes the server a 640x480 screen of 24-bit depth,
  // large enough for the 160x96 window.
  const Outcome windowed =
      spawn({"xvfb-run", "-a", "-s", "-screen 0 640x480x24", GLEBNIK_RENDER_DEMO, "--fixed-step",
             "--size", "160x96", "--script", script, "--screenshot-dir", dir.file("window")},
            dir);
  // Restored before the assertion, which may leave the test, and before the headless run, which
  // must keep its own leak setting. A variable that was unset is removed again, not left empty.
  if (asanBefore) {
    setenv("ASAN_OPTIONS", asanSaved.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
  ASSERT_EQ(windowed.exitCode, 0) << windowed.stderrText;
  const Outcome headless = spawn(demo({"--headless", "--fixed-step", "--size", "160x96", "--script",
                                       script, "--screenshot-dir", dir.file("headless")}),
                                 dir);
  ASSERT_EQ(headless.exitCode, 0) << headless.stderrText;

  const Pixels a = load(dir.file("window/frame.png"));
  const Pixels b = load(dir.file("headless/frame.png"));
  ASSERT_EQ(a.width, 160);
  ASSERT_EQ(a.height, 96);
  ASSERT_EQ(b.width, a.width);
  ASSERT_EQ(b.height, a.height);
  size_t same = 0, notBackground = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      same += near(a.at(x, y), b.at(x, y));
      notBackground += !near(b.at(x, y), BACKGROUND);
    }
  // The frame has 15360 pixels, so at least 15284 must match and up to 76 may differ between the
  // two hosts.
  EXPECT_GE(double(same) / (a.width * a.height), 0.995);
  EXPECT_TRUE(near(b.at(2, 2), BACKGROUND)) << describe(b.at(2, 2));
  // Without this, two blank frames would agree perfectly and the comparison above would prove
  // nothing.
  EXPECT_GT(notBackground, 1000u) << "the sprites and shapes are on the frame";
}

TEST(HostRun, ScriptTouchesKeysAndShotsAreTraced) {
  testing_support::TempDir dir;
  // The until line waits up to 2 seconds for DEMO_READY with payload 5, so the tap comes after the
  // demo has reported itself ready.
  const std::string script =
      dir.write("s.txt", "until event DEMO_READY 5 2\ntap 40 30\nkey back\nshot one.png\nquit\n");
  const Outcome run =
      spawn(demo({"--headless", "--fixed-step", "--size", "160x96", "--script", script,
                  "--screenshot-dir", dir.file("shots"), "--trace", dir.file("trace.jsonl")}),
            dir);
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const std::vector<std::string> trace = lines(testing_support::readFile(dir.file("trace.jsonl")));
  // Counts trace lines holding both fragments. The default empty b is found in any line, so with
  // one argument a alone decides.
  auto count = [&](const std::string& a, const std::string& b = "") {
    size_t n = 0;
    for (const std::string& line : trace)
      n += line.find(a) != std::string::npos && line.find(b) != std::string::npos;
    return n;
  };
  EXPECT_EQ(count("\"kind\":\"event\"", "DEMO_READY"), 1u);
  EXPECT_EQ(count("\"kind\":\"touch\"", "\"x\":40.0"), 2u) << "began and ended";
  EXPECT_EQ(count("\"kind\":\"key\""), 2u) << "pressed and released";
  EXPECT_EQ(count("\"kind\":\"shot\"", "one.png"), 1u);
  // The demo moves its dot to the touch.
  const Pixels shot = load(dir.file("shots/one.png"));
  EXPECT_FALSE(near(shot.at(40, 30), BACKGROUND)) << describe(shot.at(40, 30));
}

TEST(HostRun, UntilThatTimesOutExitsNonZeroNamingTheLine) {
  testing_support::TempDir dir;
  const std::string script =
      dir.write("s.txt", "until scene DemoLayer 1\nwait 0.1\nuntil scene Clay 0.5\nquit\n");
  const Outcome run =
      spawn(demo({"--headless", "--fixed-step", "--size", "64x64", "--script", script}), dir);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(lines(run.stderrText).size(), 1u) << run.stderrText;
  EXPECT_NE(run.stderrText.find(script + ":3: until scene Clay timed out"), std::string::npos)
      << run.stderrText;
}

// One command line to refuse, without the program path that demo() puts in front, and a fragment
// its error line must contain.
struct BadRun {
  std::vector<std::string> args;
  const char* mentions;
};

class HostRunRejects : public ::testing::TestWithParam<BadRun> {};

// Bad options and unreadable or malformed scripts exit with 2, unlike a script that starts and
// then times out, which exits with 1.
TEST_P(HostRunRejects, ExitsWithTwoAndOneLine) {
  testing_support::TempDir dir;
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args)
    if (a == "BAD_SCRIPT") a = dir.write("bad.txt", "wait 1\nfly away\n");
  const Outcome run = spawn(demo(args), dir);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(lines(run.stderrText).size(), 1u) << run.stderrText;
  EXPECT_NE(run.stderrText.find(GetParam().mentions), std::string::npos) << run.stderrText;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostRunRejects,
                         ::testing::Values(BadRun{{"--headless", "--bogus"}, "unknown option"},
                                           BadRun{{"--headless", "--size", "big"}, "--size"},
                                           BadRun{{"--headless", "--script", "BAD_SCRIPT"},
                                                  "bad.txt:2: unknown command 'fly'"},
                                           BadRun{{"--headless", "--script", "/no/such/file"},
                                                  "cannot read the script"}));

TEST(HostRun, FrameLimitsAndFrameStats) {
  testing_support::TempDir dir;
  const Outcome byFrames = spawn(demo({"--headless", "--fixed-step", "--size", "64x64", "--frames",
                                       "5", "--frame-stats", dir.file("frames.csv")}),
                                 dir);
  ASSERT_EQ(byFrames.exitCode, 0) << byFrames.stderrText;
  const std::vector<std::string> rows = lines(testing_support::readFile(dir.file("frames.csv")));
  // One header row and five frames, so frame n is found in rows[n + 1].
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], "frame,update_cpu_ms,draw_cpu_ms,gpu_wait_ms,draw_calls,vertices,drawn");
  // Frame 0: colour layer + sprites batch, the tinted sprite, the draw node: three calls. The
  // demo stands still after it, so frames 1 to 4 keep that picture and draw nothing.
  EXPECT_EQ(rows[1].substr(0, 2), "0,");
  // Comparing just the end of the row skips the timing columns, which vary from run to run. The
  // suffix reads 3 draw calls, 54 vertices, drawn.
  EXPECT_TRUE(rows[1].ends_with(",3,54,1")) << rows[1];
  EXPECT_EQ(rows[5].substr(0, 2), "4,");
  EXPECT_TRUE(rows[5].ends_with(",0,0,0")) << rows[5];

  const Outcome always =
      spawn(demo({"--headless", "--fixed-step", "--size", "64x64", "--frames", "5",
                  "--redraw-always", "--frame-stats", dir.file("always.csv")}),
            dir);
  ASSERT_EQ(always.exitCode, 0) << always.stderrText;
  const std::vector<std::string> drawn = lines(testing_support::readFile(dir.file("always.csv")));
  ASSERT_EQ(drawn.size(), 6u);
  // With redrawing forced, still frame 4 costs the same 3 calls and 54 vertices as frame 0.
  EXPECT_TRUE(drawn[5].ends_with(",3,54,1")) << drawn[5];

  const Outcome bySeconds =
      spawn(demo({"--headless", "--fixed-step", "--size", "64x64", "--seconds", "0.5",
                  "--frame-stats", dir.file("seconds.csv")}),
            dir);
  ASSERT_EQ(bySeconds.exitCode, 0) << bySeconds.stderrText;
  // 0.5 s times 60 frames is 30 rows, plus the header.
  EXPECT_EQ(lines(testing_support::readFile(dir.file("seconds.csv"))).size(), 31u)
      << "half a second of 1/60 s frames";
}

// Frames kept because nothing changed read back exactly as frames drawn again, before and
// after a touch moves the demo's dot.
TEST(HostRun, KeptFramesShowWhatRedrawnFramesShow) {
  testing_support::TempDir dir;
  // Shots b and e follow a still wait, where kept frames are expected; c and d follow a tap and a
  // drag, where an outdated kept frame would show the dot in its old place.
  const std::string script = dir.write(
      "s.txt",
      "until event DEMO_READY 5 2\nshot a.png\nwait 0.2\nshot b.png\ntap 40 30\nwait 0.1\n"
      "shot c.png\ndrag 40 30 120 70 0.3\nshot d.png\nwait 0.2\nshot e.png\nquit\n");
  for (const char* mode : {"kept", "always"}) {
    std::vector<std::string> args = {"--headless",       "--fixed-step", "--size",
                                     "160x96",           "--script",     script,
                                     "--screenshot-dir", dir.file(mode)};
    if (std::string(mode) == "always") args.push_back("--redraw-always");
    const Outcome run = spawn(demo(args), dir);
    ASSERT_EQ(run.exitCode, 0) << mode << ": " << run.stderrText;
  }
  for (const char* shot : {"a.png", "b.png", "c.png", "d.png", "e.png"}) {
    const Pixels kept = load(dir.file(std::string("kept/") + shot));
    const Pixels always = load(dir.file(std::string("always/") + shot));
    ASSERT_EQ(kept.width, 160) << shot;
    // Exact equality, with no tolerance as between window and headless: both runs are headless and
    // differ just in --redraw-always.
    EXPECT_TRUE(kept.rgba == always.rgba) << shot;
  }
}

}  // namespace
