#include "support/headless_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/json_lines.h"

extern char** environ;

namespace testing_support {

HeadlessRun runHeadless(const std::string& program, const std::string& assets, const TempDir& dir,
                        const std::vector<std::string>& args, const std::string& writable) {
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
  HeadlessRun run;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readFile(dir.file("stdout.txt"));
  run.err = readFile(dir.file("stderr.txt"));
  run.trace = readJsonLines(dir.file("trace.jsonl"));
  return run;
}

}  // namespace testing_support
