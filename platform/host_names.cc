#include "platform/host_names.h"

#include <linux/openat2.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

// The modes that matter for the temporary folder and the folder it lies in.
constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kPermissionBits = 0777;

bool StartsWithNoCase(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() &&
         strncasecmp(name.data(), prefix.data(), prefix.size()) == 0;
}

bool IsNil(std::string_view name) {
  return name.size() == 4 && StartsWithNoCase(name, "NIL:");
}

bool IsTemporary(std::string_view name) {
  return StartsWithNoCase(name, "T:");
}

// True when the part of a "T:" name after the colon would leave the folder:
// a ".." anywhere, or a "/" first with a name after it ("T:/abs"; "T:/" alone
// is the folder itself).
bool LeavesFolder(std::string_view rest) {
  if (!rest.empty() && rest.front() == '/' && rest.find_first_not_of('/') != std::string_view::npos)
    return true;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    if (rest.substr(0, slash) == "..")
      return true;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return false;
}

// Whether openat2 is to be tried: cleared once the kernel (or a filter in
// front of it) has answered that it has no such call.
std::atomic<bool> have_openat2{true};

// Opens `name` beneath the folder open on `folder` as openat does with
// O_NOFOLLOW, with no symbolic link and no ".." at any step: openat2 with
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel has it, else openat
// (the callers pass names of one part, or parts already checked).
int OpenBeneath(int folder, const char* name, int flags, mode_t mode) {
  flags |= O_NOFOLLOW | O_CLOEXEC;
  if (have_openat2.load(std::memory_order_relaxed)) {
    struct open_how how = {};
    how.flags = static_cast<std::uint64_t>(static_cast<unsigned>(flags));
    // O_TMPFILE holds O_DIRECTORY's bit: it is there only when all its bits are.
    const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    how.mode = creates ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = syscall(SYS_openat2, folder, name, &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
      return static_cast<int>(fd);
    if (errno == ENOSYS)
      have_openat2.store(false, std::memory_order_relaxed);
  }
  return openat(folder, name, flags, mode);
}

// The folder behind "T:" while this process uses it, and the environment it
// was found from.
struct HeldFolder {
  std::mutex mutex;
  std::optional<std::string> runtime;  // $XDG_RUNTIME_DIR when it was found
  std::optional<std::string> tmpdir;   // $TMPDIR when it was found
  std::string path;
  UniqueFd fd;
  // The last folder refused for its mode, and that mode, so that it is
  // reported once.
  std::string reported;
};

HeldFolder& Held() {
  static HeldFolder* const held = new HeldFolder;
  return *held;
}

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// A base folder from the environment opened, if it is an existing folder
// that others cannot use to swap ours: not writable by others, or sticky.
UniqueFd OpenBase(const std::optional<std::string>& path) {
  if (!path || path->empty() || (*path)[0] != '/')
    return UniqueFd();
  UniqueFd fd(::open(path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode))
    return UniqueFd();
  if ((st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0)
    return UniqueFd();
  return fd;
}

// True when the folder open on `fd` is ours and private; says why not on the
// error stream (once a folder) when only its mode is wrong.
bool IsPrivate(HeldFolder& held, int fd, const std::string& path) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || st.st_nlink == 0)
    return false;
  if (const mode_t mode = st.st_mode & kPermissionBits; mode != kPrivateMode) {
    const std::string fault = path + " " + std::to_string(mode);
    if (held.reported != fault) {
      std::fprintf(stderr, "T: the folder %s has mode %04o, not 0700: it is not used\n",
                   path.c_str(), static_cast<unsigned>(mode));
      held.reported = fault;
    }
    return false;
  }
  return true;
}

// Opens (creating it when missing) the private folder `leaf` in the base
// folder open on `base`; an empty owner when it is refused.
UniqueFd OpenPrivate(HeldFolder& held, int base, const std::string& leaf, const std::string& path) {
  const bool created = mkdirat(base, leaf.c_str(), kPrivateMode) == 0;
  if (!created && errno != EEXIST)
    return UniqueFd();
  UniqueFd fd(openat(base, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid())
    return UniqueFd();
  // A folder just made has 0700 whatever the umask took away.
  if (created)
    fchmod(fd.get(), kPrivateMode);
  if (!IsPrivate(held, fd.get(), path))
    return UniqueFd();
  return fd;
}

// Finds and opens the folder behind "T:" afresh into `held`.
bool FindFolder(HeldFolder& held) {
  held.fd = UniqueFd();
  held.path.clear();
  held.runtime = Variable("XDG_RUNTIME_DIR");
  held.tmpdir = Variable("TMPDIR");
  if (UniqueFd base = OpenBase(held.runtime); base.valid()) {
    const std::string path = *held.runtime + "/zxtools-t";
    if (UniqueFd fd = OpenPrivate(held, base.get(), "zxtools-t", path); fd.valid()) {
      held.fd = std::move(fd);
      held.path = path;
      return true;
    }
  }
  std::string base_path = "/tmp";
  UniqueFd base = OpenBase(held.tmpdir);
  if (base.valid())
    base_path = *held.tmpdir;
  else
    base = OpenBase(base_path);
  if (!base.valid())
    return false;
  const std::string leaf = "zxtools-t-" + std::to_string(geteuid());
  const std::string path = base_path + "/" + leaf;
  UniqueFd fd = OpenPrivate(held, base.get(), leaf, path);
  if (!fd.valid())
    return false;
  held.fd = std::move(fd);
  held.path = path;
  return true;
}

// The held folder while the environment names it and it is still ours,
// 0700 and not removed; else the folder found afresh. False when none can be
// had. Called with the mutex held.
bool UseFolder(HeldFolder& held) {
  if (held.fd.valid() && held.runtime == Variable("XDG_RUNTIME_DIR") &&
      held.tmpdir == Variable("TMPDIR") && IsPrivate(held, held.fd.get(), held.path)) {
    return true;
  }
  return FindFolder(held);
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0)
    ::close(fd_);
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::optional<std::string> TemporaryFolder() {
  HeldFolder& held = Held();
  std::lock_guard<std::mutex> lock(held.mutex);
  if (!UseFolder(held))
    return std::nullopt;
  return held.path;
}

bool IsTemporaryName(std::string_view name) {
  return IsTemporary(name);
}

std::optional<std::string> HostFileName(std::string_view name) {
  if (IsNil(name))
    return std::string(NULL_DEVICE);
  if (IsTemporary(name)) {
    std::string_view rest = name.substr(2);
    if (LeavesFolder(rest))
      return std::nullopt;
    auto folder = TemporaryFolder();
    if (!folder)
      return std::nullopt;
    if (rest.empty())
      return *folder;
    return *folder + "/" + std::string(rest);
  }
  return std::string(name);
}

std::optional<HostPlace> HostPlaceOf(std::string_view name) {
  HostPlace place;
  if (!IsTemporary(name)) {
    place.name = IsNil(name) ? std::string(NULL_DEVICE) : std::string(name);
    return place;
  }
  HeldFolder& held = Held();
  std::lock_guard<std::mutex> lock(held.mutex);
  if (!UseFolder(held))
    return std::nullopt;
  // The place holds a descriptor of its own, whatever becomes of the held one.
  place.walked = UniqueFd(fcntl(held.fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!place.walked.valid()) {
    place.error = errno;
    return place;
  }
  place.folder = place.walked.get();
  place.follow_links = false;
  const std::string_view rest = name.substr(2);
  place.name = ".";
  if (LeavesFolder(rest)) {
    place.error = EACCES;
    return place;
  }
  // The folders on the way are walked one by one, never through a link (a
  // link is no folder to walk through); a name that ends in "/" names a
  // folder, walked to whole.
  std::string_view way;
  std::string_view leaf;
  if (rest.empty() || rest.back() == '/') {
    way = rest;
  } else if (const std::size_t last = rest.rfind('/'); last == std::string_view::npos) {
    leaf = rest;
  } else {
    way = rest.substr(0, last);
    leaf = rest.substr(last + 1);
  }
  while (!way.empty()) {
    const std::size_t slash = way.find('/');
    const std::string part(way.substr(0, slash));
    way = slash == std::string_view::npos ? std::string_view() : way.substr(slash + 1);
    if (part.empty() || part == ".")
      continue;
    UniqueFd next(OpenBeneath(place.folder, part.c_str(), O_PATH | O_DIRECTORY, 0));
    if (!next.valid()) {
      place.error = errno == ELOOP ? ENOTDIR : errno;
      return place;
    }
    place.walked = std::move(next);
    place.folder = place.walked.get();
  }
  if (!leaf.empty())
    place.name = std::string(leaf);
  return place;
}

int OpenHostPlace(const HostPlace& place, int flags, mode_t mode) {
  if (place.error != 0) {
    errno = place.error;
    return -1;
  }
  if (!place.follow_links)
    return OpenBeneath(place.folder, place.name.c_str(), flags, mode);
  return openat(place.folder, place.name.c_str(), flags | O_CLOEXEC, mode);
}

std::optional<TemporaryPlace> ResolveTemporaryName(std::string_view name) {
  if (!IsTemporary(name)) {
    errno = EINVAL;
    return std::nullopt;
  }
  std::optional<HostPlace> place = HostPlaceOf(name);
  if (!place) {
    errno = ENOENT;
    return std::nullopt;
  }
  if (place->error != 0) {
    errno = place->error;
    return std::nullopt;
  }
  if (place->name == ".") {
    errno = EISDIR;
    return std::nullopt;
  }
  struct stat st;
  if (fstatat(place->folder, place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    errno = ELOOP;
    return std::nullopt;
  }
  TemporaryPlace resolved;
  resolved.folder = std::move(place->walked);
  resolved.leaf = std::move(place->name);
  return resolved;
}

}  // namespace platform
