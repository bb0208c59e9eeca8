#include "multiview/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace multiview {
namespace {

// Writes all of `text` to the file descriptor `fd`; false on an error
// (EPIPE included, with SIGPIPE ignored by the caller).
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Ignores SIGPIPE while it lives, so a pager that quits early makes writes
// fail with EPIPE instead of ending the program.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~IgnoreSigpipe() { sigaction(SIGPIPE, &saved_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction saved_ {};
};

// True when `program` is an executable file in one of the folders of $PATH.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const std::string candidate =
        (dir.empty() ? std::string(".") : std::string(dir)) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0)
      return true;
    if (colon == std::string_view::npos)
      return false;
    dirs.remove_prefix(colon + 1);
  }
}

}  // namespace

std::string PagerCommand(const char* pager_variable) {
  if (pager_variable != nullptr) {
    std::string_view pager(pager_variable);
    if (pager.find_first_not_of(" \t") != std::string_view::npos)
      return std::string(pager);
  }
  return VIEWER_DEFAULT_PAGER;
}

std::optional<TerminalSize> TerminalSizeOf(std::FILE* stream) {
  const int fd = fileno(stream);
  if (fd < 0 || !isatty(fd))
    return std::nullopt;
  struct winsize size {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0)
    return std::nullopt;
  return TerminalSize{size.ws_row, size.ws_col == 0 ? 80u : size.ws_col};
}

bool NeedsPager(std::size_t listing_rows, std::optional<TerminalSize> terminal) {
  return terminal && listing_rows > terminal->rows;
}

std::optional<int> WriteThroughCommand(const std::string& command, std::string_view text,
                                       std::FILE* out) {
  std::fflush(out);
  const int out_fd = fileno(out);
  if (out_fd < 0)
    return std::nullopt;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0)
    return std::nullopt;
  IgnoreSigpipe ignore_sigpipe;
  const pid_t child = fork();
  if (child < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    // dup2 clears close-on-exec on the copies.
    if (dup2(pipe_fds[0], STDIN_FILENO) < 0 ||
        (out_fd != STDOUT_FILENO && dup2(out_fd, STDOUT_FILENO) < 0)) {
      _exit(127);
    }
    if (out_fd == STDOUT_FILENO)
      fcntl(STDOUT_FILENO, F_SETFD, 0);
    signal(SIGPIPE, SIG_DFL);
    if (std::getenv("LESS") == nullptr)
      setenv("LESS", "R", 1);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[0]);
  WriteAll(pipe_fds[1], text);  // a pager that quits early is no failure
  close(pipe_fds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      return std::nullopt;
  }
  if (!WIFEXITED(status))
    return std::nullopt;
  return WEXITSTATUS(status);
}

bool ShowInTerminal(std::string_view bytes, ViewerFont font, ViewerGlyphs glyphs, std::FILE* out) {
  const std::string text = TerminalText(bytes, font, glyphs);
  const auto terminal = TerminalSizeOf(out);
  if (terminal) {
    const std::size_t rows = TerminalRows(RenderListing(bytes, font), terminal->columns);
    const std::string pager = PagerCommand(std::getenv("PAGER"));
    // Without a pager of the user's choosing and without less, straight out.
    if (NeedsPager(rows, terminal) && (pager != VIEWER_DEFAULT_PAGER || OnPath("less"))) {
      const auto status = WriteThroughCommand(pager, text, out);
      if (status && *status != 127)
        return true;
    }
  }
  std::fwrite(text.data(), 1, text.size(), out);
  return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace multiview
