#include "fuzz/faults/fault_helpers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "testing/test_files.h"

extern char** environ;

namespace zxfault {

std::string ProgramPath(const std::string& name) {
  return std::string(ZX_BIN_DIR) + "/" + name;
}

bool HaveProgram(const std::string& name) {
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
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (options.close_stdout) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else if (!options.stdout_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, options.stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | (options.append ? O_APPEND : O_TRUNC),
                                     0600);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (!cwd.empty())
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  const std::string path = ProgramPath(name);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0)
    throw std::runtime_error("cannot start " + path);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  Run run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = zxtest::ReadFile(out_path).value_or("");
  run.err = zxtest::ReadFile(err_path).value_or("");
  return run;
}

std::string Checksum(const std::string& path) {
  const auto bytes = zxtest::ReadFile(path);
  if (!bytes)
    return "missing";
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : *bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%016llx:%zu", static_cast<unsigned long long>(hash),
                bytes->size());
  return text;
}

std::map<std::string, std::string> FolderChecksums(const std::string& folder) {
  std::map<std::string, std::string> sums;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.is_symlink())
      sums[std::filesystem::relative(entry.path(), folder).string()] =
          Checksum(entry.path().string());
  }
  return sums;
}

bool HaveCorpus() {
  return std::filesystem::is_directory(ZX_CORPUS_DIR);
}

std::vector<std::string> CorpusFiles(const std::string& sub) {
  std::vector<std::string> files;
  const std::filesystem::path folder = std::filesystem::path(ZX_CORPUS_DIR) / sub;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file())
      files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const std::string& path) {
  auto bytes = zxtest::ReadFile(path);
  if (!bytes)
    throw std::runtime_error("cannot read " + path);
  return *bytes;
}

}  // namespace zxfault
