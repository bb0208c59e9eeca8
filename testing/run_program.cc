#include "testing/run_program.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "testing/test_files.h"

extern char** environ;

namespace zxtest {

std::string ProgramPath(const std::string& name) {
  return std::string(ZX_BIN_DIR) + "/" + name;
}

bool HaveProgram(const std::string& name) {
  // X_OK asks for execute permission, so a file that is present but cannot be executed counts as
  // not built.
  return access(ProgramPath(name).c_str(), X_OK) == 0;
}

Run RunProgram(const std::string& name, const std::vector<std::string>& args,
               const std::string& cwd) {
  RunOptions options;
  options.cwd = cwd;
  return RunProgram(name, args, options);
}

Run RunProgram(const std::string& name, const std::vector<std::string>& args,
               const RunOptions& options) {
  const std::string& cwd = options.cwd;
  zxtest::TempDir streams;
  const std::string out_path = streams.Path("stdout");
  const std::string err_path = streams.Path("stderr");
  // A raw pseudo-terminal for standard output and error, when asked for.
  int master = -1;
  int slave = -1;
  if (options.terminal) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error("cannot open a pseudo-terminal");
    termios mode;
    tcgetattr(slave, &mode);
    cfmakeraw(&mode);
    tcsetattr(slave, TCSANOW, &mode);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(
      &actions, 0, options.stdin_path.empty() ? "/dev/null" : options.stdin_path.c_str(), O_RDONLY,
      0);
  if (options.terminal) {
    posix_spawn_file_actions_adddup2(&actions, slave, 1);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, slave);
    posix_spawn_file_actions_addclose(&actions, master);
  } else if (options.close_stdout) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else if (!options.stdout_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, options.stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | (options.append ? O_APPEND : O_TRUNC),
                                     0600);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  if (!options.terminal)
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  if (!cwd.empty())
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  const std::string path = name.find('/') == std::string::npos ? ProgramPath(name) : name;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  std::vector<std::string> env_text;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string variable = text.substr(0, text.find('='));
    bool replaced = false;
    for (const std::string& change : options.env) {
      if (change.substr(0, change.find('=')) == variable)
        replaced = true;
    }
    if (!replaced)
      env_text.push_back(text);
  }
  for (const std::string& change : options.env) {
    if (change.find('=') != std::string::npos)
      env_text.push_back(change);
  }
  std::vector<char*> envp;
  for (std::string& text : env_text)
    envp.push_back(text.data());
  envp.push_back(nullptr);
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  std::string terminal_output;
  if (options.terminal) {
    close(slave);
    if (failed == 0) {
      // The master reads until the last holder of the slave side is gone.
      char block[4096];
      for (;;) {
        const ssize_t got = read(master, block, sizeof block);
        if (got > 0)
          terminal_output.append(block, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
          break;
      }
    }
    close(master);
  }
  if (failed != 0)
    throw std::runtime_error("cannot start " + path);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  Run run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = options.terminal ? terminal_output : zxtest::ReadFile(out_path).value_or("");
  run.err = zxtest::ReadFile(err_path).value_or("");
  return run;
}

bool HaveCorpus() {
  return std::filesystem::is_directory(ZX_CORPUS_DIR);
}

std::vector<std::string> CorpusFiles(const std::string& sub) {
  std::vector<std::string> files;
  const std::filesystem::path folder = std::filesystem::path(ZX_CORPUS_DIR) / sub;
  std::error_code error;
  // The error_code form returns false instead of throwing, so an absent folder gives an empty
  // list.
  if (!std::filesystem::is_directory(folder, error))
    return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file())
      files.push_back(entry.path().string());
  }
  // The iterator's order is unspecified; sorting makes it repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace zxtest
