#include "platform/shell/shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/file_claims.h"
#include "platform/host_names.h"

extern char** environ;

namespace platform {
namespace {

bool HasNul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A regular file that this process may execute.
bool IsExecutable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// `folder` joined with `name`; an empty folder is the current directory.
std::string InFolder(std::string_view folder, std::string_view name) {
  std::string path(folder.empty() ? "." : folder);
  if (path.back() != '/')
    path.push_back('/');
  path += name;
  return path;
}

// Looks for `name`, then its lower-case form, in `folder`.
std::optional<std::string> FindIn(std::string_view folder, std::string_view name) {
  std::string path = InFolder(folder, name);
  if (IsExecutable(path))
    return path;
  std::string lower = LowerCase(name);
  if (lower != name) {
    path = InFolder(folder, lower);
    if (IsExecutable(path))
      return path;
  }
  return std::nullopt;
}

// Looks for the "T:" name `word`, then with its last part in lower case,
// inside the temporary folder: reached beneath the folder's descriptor, never
// through a link or "..", so a link planted there is not run.
std::optional<std::string> FindTemporary(std::string_view word) {
  const std::size_t last = word.find_last_of(":/") + 1;
  std::string lower(word.substr(0, last));
  lower += LowerCase(word.substr(last));
  for (const std::string& name : {std::string(word), lower}) {
    const std::optional<HostPlace> place = HostPlaceOf(name);
    if (!place)
      return std::nullopt;
    const UniqueFd fd(OpenHostPlace(*place, O_PATH));
    struct stat st;
    if (fd.valid() && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        faccessat(place->folder, place->name.c_str(), X_OK, AT_SYMLINK_NOFOLLOW) == 0)
      return HostFileName(name);
  }
  return std::nullopt;
}

// The folders of PATH in order (an empty entry is the current directory).
std::vector<std::string> SearchPath() {
  std::vector<std::string> folders;
  const char* path = std::getenv("PATH");
  if (path == nullptr)
    return folders;
  std::string_view rest(path);
  while (true) {
    std::size_t colon = rest.find(':');
    folders.emplace_back(rest.substr(0, colon));
    if (colon == std::string_view::npos)
      break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

std::optional<std::string> FindOnPath(std::string_view name) {
  for (const std::string& folder : SearchPath()) {
    if (auto found = FindIn(folder, name))
      return found;
  }
  return std::nullopt;
}

// The folder of the running executable, or nothing when it cannot be read.
std::optional<std::string> ExecutableFolder() {
  std::vector<char> buffer(4096);
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
    return std::nullopt;
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return std::nullopt;
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::optional<std::string> FindMultiView() {
  if (auto folder = ExecutableFolder()) {
    std::string path = InFolder(*folder, MULTIVIEW_PROGRAM);
    if (IsExecutable(path))
      return path;
  }
  return FindOnPath(MULTIVIEW_PROGRAM);
}

// Opens a redirection target; -1 (errno set) when it cannot be opened. The
// target is reached through its host place, so a "T:" name is opened
// through the temporary folder's descriptor and never follows a link
// planted in it. An output target is claimed for writing once it is open
// and emptied only after the claim holds, so one that this process holds
// open - the command's input, the program itself, or a file another layer
// of the process has open - is refused with EBUSY before anything is
// truncated, as the platform refuses to write a file that is open for
// reading. An input is claimed for reading once it is open. The claims are
// held in `claims` until the command has been started.
int OpenTarget(const Redirection& redirection, std::vector<FileClaim>& claims) {
  const std::optional<HostPlace> place = HostPlaceOf(redirection.target);
  if (!place) {
    errno = EACCES;
    return -1;
  }
  const bool input = redirection.kind == RedirectionKind::kInput;
  int flags = O_CLOEXEC;
  switch (redirection.kind) {
    case RedirectionKind::kOutput:
      flags |= O_WRONLY | O_CREAT;
      break;
    case RedirectionKind::kAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
    case RedirectionKind::kInput:
      flags |= O_RDONLY;
      break;
  }
  UniqueFd fd(OpenHostPlace(*place, flags, 0666));
  if (!fd.valid())
    return -1;
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  std::optional<FileClaim> claim =
      ClaimDescriptor(fd.get(), input ? ClaimAccess::kRead : ClaimAccess::kWrite);
  if (!claim)
    return -1;
  if (redirection.kind == RedirectionKind::kOutput && S_ISREG(st.st_mode) &&
      ftruncate(fd.get(), 0) != 0)
    return -1;
  claims.push_back(std::move(*claim));
  return fd.release();
}

// Closes a descriptor when it goes.
class FdCloser {
 public:
  FdCloser() = default;
  ~FdCloser() {
    if (fd_ >= 0)
      close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  void reset(int fd) { fd_ = fd; }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

void SetWhy(std::string* why, const std::string& text) {
  if (why != nullptr)
    *why = text;
}

// The return code that a wait status stands for.
int ReturnCode(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  return SHELL_SIGNAL_RETURN;
}

void SleepFor(std::chrono::milliseconds interval) {
  if (interval.count() <= 0)
    interval = std::chrono::milliseconds(1);
  struct timespec pause;
  pause.tv_sec = static_cast<time_t>(interval.count() / 1000);
  pause.tv_nsec = static_cast<long>(interval.count() % 1000) * 1000000L;
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

std::optional<std::string> FindCommand(std::string_view command_word) {
  if (command_word.empty() || HasNul(command_word))
    return std::nullopt;
  if (command_word.size() == std::strlen(MULTIVIEW_COMMAND) &&
      strncasecmp(command_word.data(), MULTIVIEW_COMMAND, command_word.size()) == 0)
    return FindMultiView();
  if (IsTemporaryName(command_word))
    return FindTemporary(command_word);
  std::optional<std::string> host = HostFileName(command_word);
  if (!host)
    return std::nullopt;
  std::size_t slash = host->rfind('/');
  if (slash != std::string::npos) {
    std::string_view folder = std::string_view(*host).substr(0, slash == 0 ? 1 : slash);
    return FindIn(folder, std::string_view(*host).substr(slash + 1));
  }
  // Beside the running program first, then on PATH; never in the current
  // folder for its own sake (only when that is the program's folder, as in a
  // Workbench start, and then it has been searched already).
  if (auto folder = ExecutableFolder()) {
    if (auto found = FindIn(*folder, *host))
      return found;
  }
  return FindOnPath(*host);
}

std::unique_ptr<RunningCommand> RunningCommand::Start(std::string_view command_line,
                                                      std::string* why) {
  SetWhy(why, "");
  ParseResult parsed = ParseCommandLine(command_line);
  if (!parsed.ok()) {
    SetWhy(why, ParseErrorText(parsed.error));
    return nullptr;
  }
  const ParsedCommand& command = parsed.command;
  if (command.command.empty())
    return nullptr;  // an empty line: nothing to start
  bool nul = HasNul(command.command);
  for (const std::string& argument : command.arguments)
    nul = nul || HasNul(argument);
  if (command.input)
    nul = nul || HasNul(command.input->target);
  if (command.output)
    nul = nul || HasNul(command.output->target);
  if (nul) {
    SetWhy(why, "a NUL byte cannot be passed to a command");
    return nullptr;
  }

  std::optional<std::string> program = FindCommand(command.command);
  if (!program) {
    SetWhy(why, command.command + ": unknown command");
    return nullptr;
  }

  // The program is read while it starts: no output may go over it.
  std::vector<FileClaim> claims;
  std::optional<FileClaim> program_claim = ClaimPath(*program, ClaimAccess::kRead);
  if (!program_claim) {
    SetWhy(why, command.command + ": " + std::strerror(errno));
    return nullptr;
  }
  claims.push_back(std::move(*program_claim));
  FdCloser input;
  FdCloser output;
  if (command.input) {
    input.reset(OpenTarget(*command.input, claims));
    if (input.get() < 0) {
      SetWhy(why, command.input->target + ": " + std::strerror(errno));
      return nullptr;
    }
  }
  if (command.output) {
    output.reset(OpenTarget(*command.output, claims));
    if (output.get() < 0) {
      SetWhy(why, command.output->target + ": " + std::strerror(errno));
      return nullptr;
    }
  }

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program->c_str()));
  for (const std::string& argument : command.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input.get() >= 0)
    posix_spawn_file_actions_adddup2(&actions, input.get(), STDIN_FILENO);
  if (output.get() >= 0)
    posix_spawn_file_actions_adddup2(&actions, output.get(), STDOUT_FILENO);

  // The command starts with no signal blocked and every signal at its
  // default action, whatever the caller (a GUI toolkit, say) has set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  sigdelset(&signals, SIGKILL);
  sigdelset(&signals, SIGSTOP);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // The argument text as written goes along, so that the program's ReadArgs
  // keeps quoted items values (a quoted "P" is a name, not the switch P).
  std::string written =
      std::string(PLATFORM_ARGUMENTS_VARIABLE) + "=" + WrittenArgumentText(parsed);
  const std::string_view variable_prefix = std::string_view(written).substr(
      0, std::char_traits<char>::length(PLATFORM_ARGUMENTS_VARIABLE) + 1);
  std::vector<char*> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with(variable_prefix))
      environment.push_back(*entry);
  }
  environment.push_back(written.data());
  environment.push_back(nullptr);

  pid_t pid = -1;
  int error =
      posix_spawn(&pid, program->c_str(), &actions, &attributes, argv.data(), environment.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    SetWhy(why, command.command + ": " + std::strerror(error));
    return nullptr;
  }
  return std::unique_ptr<RunningCommand>(new RunningCommand(pid));
}

RunningCommand::~RunningCommand() {
  Wait();
}

std::optional<int> RunningCommand::Poll() {
  if (code_)
    return code_;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0)
    return std::nullopt;
  // A child that cannot be waited for (someone else reaped it) counts as
  // ended with a failure rather than waited for for ever.
  code_ = done == pid_ ? ReturnCode(status) : SHELL_SIGNAL_RETURN;
  return code_;
}

int RunningCommand::Wait() {
  if (code_)
    return *code_;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, 0);
  } while (done < 0 && errno == EINTR);
  code_ = done == pid_ ? ReturnCode(status) : SHELL_SIGNAL_RETURN;
  return *code_;
}

int SystemTagList(std::string_view command_line, const ShellWaitCallback& while_waiting,
                  std::chrono::milliseconds interval) {
  std::string why;
  std::unique_ptr<RunningCommand> running = RunningCommand::Start(command_line, &why);
  if (!running)
    return why.empty() ? 0 : SHELL_NOT_STARTED;
  if (!while_waiting)
    return running->Wait();
  // Between calls the wait ends as soon as the command does (its process
  // descriptor becomes readable), so the caller learns of the end at once,
  // not up to an interval later; without process descriptors it sleeps.
  FdCloser ended;
  ended.reset(static_cast<int>(syscall(SYS_pidfd_open, running->pid(), 0)));
  while (true) {
    if (std::optional<int> code = running->Poll())
      return *code;
    while_waiting();
    if (ended.get() >= 0) {
      struct pollfd process = {ended.get(), POLLIN, 0};
      poll(&process, 1, static_cast<int>(std::max<std::int64_t>(interval.count(), 1)));
    } else {
      SleepFor(interval);
    }
  }
}

}  // namespace platform
