/*
 * Runs the game as a child process without a window and gathers its exit code, output and trace
 * from files in the test's folder. startHeadless only launches; the test can then act on the
 * process before finishHeadless waits for it up to a limit. runHeadless does both in one call and
 * waits without a limit. A pid of 0 means there is no process to wait for.
 */
#include "support/headless_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "support/json_lines.h"

extern char** environ;

namespace testing_support {

namespace {
HeadlessRun collect(int status, const TempDir& dir) {
  HeadlessRun run;
  // A run ended by a signal is reported as a shell does it, 128 plus the signal's number: SIGKILL,
  // 9, gives 137.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readFile(dir.file("stdout.txt"));
  run.err = readFile(dir.file("stderr.txt"));
  run.trace = readJsonLines(dir.file("trace.jsonl"));
  return run;
}
}  // namespace

HeadlessProcess startHeadless(const std::string& program, const std::string& assets,
                              const TempDir& dir, const std::vector<std::string>& args,
                              const std::string& writable) {
  std::vector<std::string> all = {program,
                                  "--headless",
                                  "--fixed-step",
                                  "--assets",
                                  assets,
                                  "--writable",
                                  dir.file(writable),
                                  "--trace",
                                  dir.file("trace.jsonl"),
                                  "--screenshot-dir",
                                  dir.file("shots")};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of `all`, which must neither change nor go away until the
  // spawn is done. The list has to end with a null pointer.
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
  // A test run in the background of a script inherits SIGINT ignored; the game starts as it
  // would from a terminal.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  HeadlessProcess process;
  process.traceFile = dir.file("trace.jsonl");
  const int spawned = posix_spawn(&process.pid, argv[0], &files, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  // posix_spawn returns the error number itself, so anything but 0 is a failure.
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program;
    process.pid = 0;
  }
  return process;
}

HeadlessRun finishHeadless(HeadlessProcess& process, const TempDir& dir, double seconds) {
  if (process.pid == 0) return {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  // With WNOHANG the call returns 0 while the child still runs, which lets the loop check the
  // deadline between polls.
  while (waitpid(process.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the run did not end within " << seconds << " s; killed";
      kill(process.pid, SIGKILL);
      // The killed child still has to be reaped; this also fills in the status, so the run reports
      // 137.
      waitpid(process.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The child is reaped and its pid may be given to another process, so it is forgotten; a second
  // call returns an empty run.
  process.pid = 0;
  return collect(status, dir);
}

HeadlessRun runHeadless(const std::string& program, const std::string& assets, const TempDir& dir,
                        const std::vector<std::string>& args, const std::string& writable) {
  HeadlessProcess process = startHeadless(program, assets, dir, args, writable);
  if (process.pid == 0) return {};
  int status = 0;
  waitpid(process.pid, &status, 0);
  return collect(status, dir);
}

}  // namespace testing_support
