#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cli/files.h"
#include "platform/host_names.h"

namespace cli {
namespace {

// The signals that end a run and must take a named temporary file with
// them.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// At most this many links are followed from the name given to the file.
constexpr int kMaxLinks = 40;
// Looks at an output that keeps being replaced before giving up.
constexpr int kMaxLooks = 10;
// Names tried for the temporary file before giving up.
constexpr int kMaxTemporaryNames = 100;
// The longest program name put into a temporary file's name.
constexpr std::size_t kMaxProgramInName = 32;
// The mode of the temporary file while it is written.
constexpr mode_t kTemporaryMode = 0600;

// Blocks the ending signals while it lives, so that the record of the
// temporary file below never changes under a handler.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t block;
    sigemptyset(&block);
    for (int sig : kEndingSignals)
      sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &saved_);
  }
  ~EndingSignalsBlocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

// The named temporary file a handler removes: the folder's descriptor and
// the name in it. A process writes one such output at a time.
volatile std::sig_atomic_t pending = 0;
int pending_folder = -1;
char pending_name[kMaxProgramInName + 32];
// The actions in place before the handlers were set, restored afterwards.
struct sigaction saved_ending[kEndingSignalCount];
bool handled[kEndingSignalCount];
// SIGXFSZ's action while an output is open (ignored), and the count of
// outputs open.
struct sigaction saved_file_size;
int file_size_holds = 0;

// Removes the temporary file, then ends the run as the signal would have.
extern "C" void RemoveTemporaryAndRaise(int sig) {
  const int saved_errno = errno;
  if (pending != 0)
    unlinkat(pending_folder, pending_name, 0);
  pending = 0;
  for (int i = 0; i < kEndingSignalCount; ++i) {
    if (kEndingSignals[i] == sig)
      sigaction(sig, &saved_ending[i], nullptr);
  }
  // Delivered again once this handler returns.
  raise(sig);
  errno = saved_errno;
}

// A write past the file-size limit fails with EFBIG instead of ending the
// run while an output is open. Call with the ending signals blocked.
void HoldFileSizeSignal() {
  if (file_size_holds++ > 0)
    return;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &saved_file_size);
}

void ReleaseFileSizeSignal() {
  if (--file_size_holds == 0)
    sigaction(SIGXFSZ, &saved_file_size, nullptr);
}

// Records the named temporary file and sets the handlers (an ignored signal
// stays ignored, as under nohup). Call with the ending signals blocked.
void ArmCleanUp(int folder, const std::string& name) {
  pending_folder = folder;
  std::snprintf(pending_name, sizeof pending_name, "%s", name.c_str());
  pending = 1;
  for (int i = 0; i < kEndingSignalCount; ++i) {
    sigaction(kEndingSignals[i], nullptr, &saved_ending[i]);
    handled[i] = saved_ending[i].sa_handler != SIG_IGN;
    if (handled[i]) {
      struct sigaction action = {};
      action.sa_handler = RemoveTemporaryAndRaise;
      sigemptyset(&action.sa_mask);
      for (int sig : kEndingSignals)
        sigaddset(&action.sa_mask, sig);
      sigaction(kEndingSignals[i], &action, nullptr);
    }
  }
}

// Forgets the temporary file and restores the actions. Call with the
// ending signals blocked.
void DisarmCleanUp() {
  pending = 0;
  for (int i = 0; i < kEndingSignalCount; ++i) {
    if (handled[i])
      sigaction(kEndingSignals[i], &saved_ending[i], nullptr);
  }
}

std::string Reason(int error) {
  return std::strerror(error);
}

// The file a path finally names once every symbolic link on its end is
// followed (links in the folders on the way are left to the system). A
// path that does not exist is its own end: a dangling link ends at the
// file it names. Nothing for a loop of links or an unreadable link (errno
// set).
std::optional<std::string> FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
      return errno == ENOENT ? std::optional<std::string>(path) : std::nullopt;
    if (!S_ISLNK(st.st_mode))
      return path;
    std::string target(256, '\0');
    for (;;) {
      const ssize_t got = readlink(path.c_str(), target.data(), target.size());
      if (got < 0)
        return std::nullopt;
      if (static_cast<std::size_t>(got) < target.size()) {
        target.resize(static_cast<std::size_t>(got));
        break;
      }
      target.resize(target.size() * 2);
    }
    if (target.empty()) {
      errno = ENOENT;
      return std::nullopt;
    }
    if (target[0] == '/') {
      path = target;
    } else {
      const std::size_t slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + target;
    }
  }
  errno = ELOOP;
  return std::nullopt;
}

// A name for a temporary file: "." + program + "-" and 16 random hex
// digits.
std::string TemporaryName(const std::string& program) {
  std::uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    bits ^= static_cast<std::uint64_t>(now.tv_nsec) << 20 ^ static_cast<std::uint64_t>(getpid());
  }
  char tail[20];
  std::snprintf(tail, sizeof tail, "%016llx", static_cast<unsigned long long>(bits));
  return "." + program + "-" + tail;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The mode a new file gets: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// What writing to a host path reaches: a file that is not regular, written
// in place, or the regular file (or the name of a new one) at the end of
// the path's links, replaced.
struct Destination {
  bool direct = false;
  std::string end;
  std::optional<struct stat> existing;
};

// The destination of a host path, or the reason it has none. The file the
// path reaches and the file its links end at are looked at one after the
// other; when they differ because the file was replaced in between
// (another run writing the same output), they are looked at again.
std::optional<Destination> FindDestination(const std::string& host, std::string& error) {
  for (int look = 0; look < kMaxLooks; ++look) {
    struct stat st;
    const bool exists = stat(host.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
      error = Reason(errno);
      return std::nullopt;
    }
    if (exists && S_ISDIR(st.st_mode)) {
      error = "it is a folder";
      return std::nullopt;
    }
    if (exists && !S_ISREG(st.st_mode))
      return Destination{true, "", std::nullopt};
    if (!exists) {
      struct stat link;
      if (lstat(host.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        error = "it is a link to a missing file";
        return std::nullopt;
      }
    }
    auto end = FollowLinks(host);
    if (!end) {
      error = Reason(errno);
      return std::nullopt;
    }
    struct stat end_st;
    const bool end_exists = lstat(end->c_str(), &end_st) == 0;
    if (end_exists == exists && (!exists || SameFile(st, end_st)))
      return Destination{false, *end, exists ? std::optional(end_st) : std::nullopt};
  }
  error = "it keeps being replaced";
  return std::nullopt;
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr)
    *error = std::move(text);
}

}  // namespace

OutputFile::OutputFile() : OutputFile(program_invocation_short_name) {}

OutputFile::OutputFile(std::string_view program) : program_(program.substr(0, kMaxProgramInName)) {
  if (program_.empty() || program_.find('/') != std::string::npos)
    program_ = "zxtools";
}

OutputFile::~OutputFile() {
  Abandon();
  if (folder_ >= 0)
    close(folder_);
}

bool OutputFile::Open(const std::string& name, std::string* error) {
  if (fd_ >= 0 || folder_ >= 0) {
    SetError(error, "it is opened a second time");
    return false;
  }
  if (name.empty()) {
    SetError(error, "the name is empty");
    return false;
  }
  if (name == "-") {
    fd_ = STDOUT_FILENO;
    standard_output_ = true;
    return true;
  }
  std::optional<struct stat> existing;
  if (platform::IsTemporaryName(name)) {
    std::optional<platform::TemporaryPlace> place = platform::ResolveTemporaryName(name);
    if (!place) {
      SetError(error, errno == EISDIR ? std::string("it is a folder") : Reason(errno));
      return false;
    }
    struct stat st;
    if (fstatat(place->folder.get(), place->leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(st.st_mode)) {
        SetError(error, "it is a folder");
        return false;
      }
      if (!S_ISREG(st.st_mode)) {
        fd_ = openat(place->folder.get(), place->leaf.c_str(),
                     O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) {
          SetError(error, Reason(errno));
          return false;
        }
        return true;
      }
      existing = st;
    } else if (errno != ENOENT) {
      SetError(error, Reason(errno));
      return false;
    }
    folder_ = place->folder.release();
    final_ = place->leaf;
  } else {
    const std::optional<std::string> host = platform::HostFileName(name);
    if (!host || host->empty()) {
      SetError(error, Reason(ENOENT));
      return false;
    }
    std::string why;
    const std::optional<Destination> destination = FindDestination(*host, why);
    if (!destination) {
      SetError(error, why);
      return false;
    }
    if (destination->direct) {
      fd_ = open(host->c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) {
        SetError(error, Reason(errno));
        return false;
      }
      struct stat opened;
      if (fstat(fd_, &opened) != 0 || S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode)) {
        // Replaced by a file or folder since it was looked at.
        close(fd_);
        fd_ = -1;
        SetError(error, "it keeps being replaced");
        return false;
      }
      return true;
    }
    // A regular file, or a new one: its folder and its name there.
    const std::string& end = destination->end;
    const std::size_t slash = end.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : end.substr(0, slash));
    final_ = slash == std::string::npos ? end : end.substr(slash + 1);
    if (final_.empty() || final_ == "." || final_ == "..") {
      SetError(error, "it is a folder");
      return false;
    }
    folder_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
      SetError(error, Reason(errno));
      return false;
    }
  }

  // The file now at the final name (another run may have replaced it
  // since it was looked at). Never the input: a file this process holds
  // open refuses the claim.
  UniqueFd held(openat(folder_, final_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  existing.reset();
  if (held.valid()) {
    struct stat st;
    if (fstat(held.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      SetError(error, "it keeps being replaced");
      return false;
    }
    existing = st;
    claim_ = platform::ClaimDescriptor(held.get(), platform::ClaimAccess::kWrite);
    if (!claim_) {
      SetError(error, errno == EBUSY ? std::string("it is the input file") : Reason(errno));
      return false;
    }
    // An existing output that may not be written is not replaced either.
    if (faccessat(folder_, final_.c_str(), W_OK, AT_EACCESS) != 0) {
      SetError(error, errno == EACCES ? std::string("the file may not be written") : Reason(errno));
      return false;
    }
  } else if (errno != ENOENT) {
    SetError(error, Reason(errno));
    return false;
  }
  replaced_ = existing;
  final_mode_ = existing ? (existing->st_mode & 07777) : NewFileMode();

  EndingSignalsBlocked blocked;
  // An unnamed file where the file system makes one (and /proc, through
  // which it is linked in at the end, is there).
  if (access("/proc/self/fd", X_OK) == 0)
    fd_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kTemporaryMode);
  else
    errno = EOPNOTSUPP;
  if (fd_ >= 0) {
    anonymous_ = true;
    HoldFileSizeSignal();
    holds_size_signal_ = true;
    return true;
  }
  if (errno == EACCES || errno == EROFS || errno == ENOSPC || errno == EDQUOT) {
    SetError(error, Reason(errno));
    return false;
  }
  for (int attempt = 0; attempt < kMaxTemporaryNames && fd_ < 0; ++attempt) {
    temporary_ = TemporaryName(program_);
    fd_ = openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 kTemporaryMode);
    if (fd_ < 0 && errno != EEXIST)
      break;
  }
  if (fd_ < 0) {
    SetError(error, Reason(errno));
    temporary_.clear();
    return false;
  }
  ArmCleanUp(folder_, temporary_);
  HoldFileSizeSignal();
  holds_size_signal_ = true;
  return true;
}

bool OutputFile::Commit(std::string* error) {
  if (fd_ < 0) {
    SetError(error, "it is not open");
    return false;
  }
  if (standard_output_) {
    fd_ = -1;
    standard_output_ = false;
    return true;
  }
  if (temporary_.empty() && !anonymous_) {
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0)
      SetError(error, Reason(errno));
    return closed == 0;
  }
  int failure = 0;
  if (replaced_) {
    // The owner first: a change of owner clears the set-user-ID bits.
    // Where neither can be had the replacement stays ours, as a new file
    // would be.
    if ((replaced_->st_uid != geteuid() || replaced_->st_gid != getegid()) &&
        fchown(fd_, replaced_->st_uid, replaced_->st_gid) != 0 &&
        fchown(fd_, static_cast<uid_t>(-1), replaced_->st_gid) != 0) {
    }
  }
  if (fchmod(fd_, final_mode_) != 0)
    failure = errno;
  if (failure == 0 && anonymous_) {
    // The file gets a name, then the output's: a file of that name would
    // refuse the link itself.
    EndingSignalsBlocked blocked;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd_);
    for (int attempt = 0; attempt < kMaxTemporaryNames; ++attempt) {
      temporary_ = TemporaryName(program_);
      if (linkat(AT_FDCWD, path, folder_, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0)
        break;
      failure = errno;
      temporary_.clear();
      if (failure != EEXIST)
        break;
    }
    if (!temporary_.empty()) {
      failure = 0;
      ArmCleanUp(folder_, temporary_);
    }
    anonymous_ = false;
  }
  const int closed = close(fd_);
  fd_ = -1;
  if (failure == 0 && closed != 0)
    failure = errno;
  if (failure == 0) {
    EndingSignalsBlocked blocked;
    if (renameat(folder_, temporary_.c_str(), folder_, final_.c_str()) == 0) {
      DisarmCleanUp();
      temporary_.clear();
      ReleaseFileSizeSignal();
      holds_size_signal_ = false;
      return true;
    }
    failure = errno;
  }
  SetError(error, Reason(failure));
  Abandon();
  return false;
}

void OutputFile::Abandon() {
  if (standard_output_) {
    fd_ = -1;
    standard_output_ = false;
    return;
  }
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  anonymous_ = false;
  if (!temporary_.empty()) {
    EndingSignalsBlocked blocked;
    unlinkat(folder_, temporary_.c_str(), 0);
    DisarmCleanUp();
    temporary_.clear();
  }
  if (holds_size_signal_)
    ReleaseFileSizeSignal();
  holds_size_signal_ = false;
}

bool WriteWholeFile(const std::string& name, std::span<const std::uint8_t> bytes,
                    std::string* error) {
  OutputFile out;
  if (!out.Open(name, error))
    return false;
  if (!WriteAll(out.fd(), bytes)) {
    SetError(error, Reason(errno));
    return false;
  }
  return out.Commit(error);
}

}  // namespace cli
