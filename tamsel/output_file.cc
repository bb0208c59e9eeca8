#include "tamsel/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/host_names.h"

namespace {

// The signals that end a run and must take the temporary file with them.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// At most this many links are followed from the name given to the file.
constexpr int kMaxLinks = 40;
// Looks at an output that keeps being replaced before giving up.
constexpr int kMaxLooks = 10;
// Names tried for the temporary file before giving up.
constexpr int kMaxTemporaryNames = 100;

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

// The temporary file a handler removes: the folder's descriptor and the
// name in it (short: ".tamsel-" and 16 hex digits). A process writes one
// output at a time.
volatile std::sig_atomic_t pending = 0;
int pending_folder = -1;
char pending_name[32];
// The actions in place before the handlers were set, restored afterwards.
struct sigaction saved_ending[kEndingSignalCount];
bool handled[kEndingSignalCount];
struct sigaction saved_file_size;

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

// Records the temporary file and sets the handlers (an ignored signal stays
// ignored, as under nohup). A write past the file-size limit fails with
// EFBIG instead of ending the run. Call with the ending signals blocked.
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
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &saved_file_size);
}

// Forgets the temporary file and restores the actions. Call with the
// ending signals blocked.
void DisarmCleanUp() {
  pending = 0;
  for (int i = 0; i < kEndingSignalCount; ++i) {
    if (handled[i])
      sigaction(kEndingSignals[i], &saved_ending[i], nullptr);
  }
  sigaction(SIGXFSZ, &saved_file_size, nullptr);
}

// The file a path finally names once every symbolic link on its end is
// followed (links in the folders on the way are left to the system). A
// path that does not exist is its own end: a dangling link ends at the
// file it names. Nothing for a loop of links or an unreadable link.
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
    if (target.empty())
      return std::nullopt;
    if (target[0] == '/') {
      path = target;
    } else {
      const std::size_t slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + target;
    }
  }
  return std::nullopt;
}

// A name for the temporary file: ".tamsel-" and 16 random hex digits.
std::string TemporaryName() {
  std::uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    bits ^= static_cast<std::uint64_t>(now.tv_nsec) << 20 ^ static_cast<std::uint64_t>(getpid());
  }
  char name[32];
  std::snprintf(name, sizeof name, ".tamsel-%016llx", static_cast<unsigned long long>(bits));
  return name;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What writing to a host path reaches: a file that is not regular, written
// in place, or the regular file (or the name of a new one) at the end of
// the path's links, replaced.
struct Destination {
  bool direct = false;
  std::string end;
  std::optional<struct stat> existing;
};

// Nothing when the path names a folder, cannot be examined, or has links
// that cannot be followed. The file the path reaches and the file its links
// end at are looked at one after the other; when they differ because the
// file was replaced in between (another run writing the same output), they
// are looked at again.
std::optional<Destination> FindDestination(const std::string& host) {
  for (int look = 0; look < kMaxLooks; ++look) {
    struct stat st;
    const bool exists = stat(host.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
      return std::nullopt;
    if (exists && S_ISDIR(st.st_mode))
      return std::nullopt;
    if (exists && !S_ISREG(st.st_mode))
      return Destination{true, "", std::nullopt};
    auto end = FollowLinks(host);
    if (!end)
      return std::nullopt;
    struct stat end_st;
    const bool end_exists = lstat(end->c_str(), &end_st) == 0;
    if (end_exists == exists && (!exists || SameFile(st, end_st)))
      return Destination{false, *end, exists ? std::optional(end_st) : std::nullopt};
  }
  return std::nullopt;
}

}  // namespace

OutputFile::~OutputFile() {
  Abandon();
  if (folder_ >= 0)
    close(folder_);
}

bool OutputFile::Open(const std::string& name) {
  const auto host = platform::HostFileName(name);
  if (!host || host->empty())
    return false;
  const auto destination = FindDestination(*host);
  if (!destination)
    return false;
  if (destination->direct) {
    fd_ = open(host->c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    struct stat opened;
    if (fd_ >= 0 &&
        (fstat(fd_, &opened) != 0 || S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode)))
      Abandon();
    return fd_ >= 0;
  }

  // A regular file, or a new one: its folder and its name there.
  const std::string& end = destination->end;
  const bool exists = destination->existing.has_value();
  const std::size_t slash = end.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : end.substr(0, slash));
  final_ = slash == std::string::npos ? end : end.substr(slash + 1);
  if (final_.empty() || final_ == "." || final_ == "..")
    return false;
  // Never the input: a file this process holds open refuses the claim.
  claim_ = platform::ClaimPath(end, platform::ClaimAccess::kWrite);
  if (!claim_)
    return false;
  folder_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0)
    return false;
  // An existing output that may not be written is not replaced either.
  if (exists && faccessat(folder_, final_.c_str(), W_OK, AT_EACCESS) != 0)
    return false;
  EndingSignalsBlocked blocked;
  for (int attempt = 0; attempt < kMaxTemporaryNames && fd_ < 0; ++attempt) {
    temporary_ = TemporaryName();
    fd_ = openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 0666);
    if (fd_ < 0 && errno != EEXIST)
      break;
  }
  if (fd_ < 0) {
    temporary_.clear();
    return false;
  }
  ArmCleanUp(folder_, temporary_);
  replaced_ = destination->existing;
  return true;
}

bool OutputFile::Commit() {
  if (fd_ < 0)
    return false;
  if (temporary_.empty()) {
    const int closed = close(fd_);
    fd_ = -1;
    return closed == 0;
  }
  bool ok = true;
  if (replaced_) {
    // The owner first: a change of owner clears the set-user-ID bits.
    // Where neither can be had the replacement stays ours, as a new file
    // would be.
    if ((replaced_->st_uid != geteuid() || replaced_->st_gid != getegid()) &&
        fchown(fd_, replaced_->st_uid, replaced_->st_gid) != 0 &&
        fchown(fd_, static_cast<uid_t>(-1), replaced_->st_gid) != 0) {
    }
    ok = fchmod(fd_, replaced_->st_mode & 07777) == 0;
  }
  const int closed = close(fd_);
  fd_ = -1;
  ok = ok && closed == 0;
  if (ok) {
    EndingSignalsBlocked blocked;
    ok = renameat(folder_, temporary_.c_str(), folder_, final_.c_str()) == 0;
    if (ok) {
      DisarmCleanUp();
      temporary_.clear();
    }
  }
  if (!ok)
    Abandon();
  return ok;
}

void OutputFile::Abandon() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    EndingSignalsBlocked blocked;
    unlinkat(folder_, temporary_.c_str(), 0);
    DisarmCleanUp();
    temporary_.clear();
  }
}
