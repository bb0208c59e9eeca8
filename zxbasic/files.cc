/*
 * Reads a whole input into memory and writes a whole output through POSIX calls. Failures come
 * back as message strings, mostly made from errno. Descriptor and TemporaryName clean up on every
 * early return, so the functions can leave at the first error. ReadInputFile also records the
 * device and inode, which IsSameFile later compares with another path.
 */
#include "zxbasic/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Call it straight after the failed call, before another one can change errno.
std::string Reason() {
  return std::strerror(errno);
}

// A descriptor that is closed when its owner goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now; false (errno set) when closing failed.
  bool Close() {
    const int fd = fd_;
    // Cleared before closing, so the destructor does not close the same number again, even when
    // this close fails.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A temporary file that is removed unless it was renamed into place.
class TemporaryName {
 public:
  explicit TemporaryName(std::string name) : name_(std::move(name)) {}
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() {
    if (!name_.empty())
      ::unlink(name_.c_str());
  }
  const std::string& name() const { return name_; }
  void Keep() { name_.clear(); }

 private:
  std::string name_;
};

// A write may take only part of the bytes, so the loop goes on from where the last one stopped;
// one interrupted by a signal is tried again.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

std::variant<InputFile, std::string> ReadInputFile(const std::string& path) {
  const bool standard_input = path == "-";
  // For standard input the owner holds -1, so descriptor 0 stays open afterwards.
  Descriptor owned(standard_input ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const int fd = standard_input ? STDIN_FILENO : owned.get();
  if (fd < 0)
    return Reason();
  InputFile input;
  struct stat info;
  if (::fstat(fd, &info) != 0)
    return Reason();
  if (S_ISDIR(info.st_mode))
    return "it is a folder";
  if (S_ISREG(info.st_mode)) {
    input.has_identity = true;
    input.device = info.st_dev;
    input.inode = info.st_ino;
  }
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return Reason();
    }
    if (got == 0)
      break;
    // Tested before appending, so the bytes held never pass the limit; exactly 64 MiB is still
    // accepted.
    if (input.bytes.size() + static_cast<std::size_t>(got) > ZXBASIC_MAX_INPUT)
      return "it is larger than " + std::to_string(ZXBASIC_MAX_INPUT >> 20) + " MiB";
    input.bytes.insert(input.bytes.end(), buffer, buffer + got);
  }
  return input;
}

bool IsSameFile(const std::string& path, const InputFile& input) {
  struct stat info;
  return input.has_identity && ::stat(path.c_str(), &info) == 0 && info.st_dev == input.device &&
         info.st_ino == input.inode;
}

std::optional<std::string> WriteOutputFile(const std::string& path,
                                           std::span<const std::uint8_t> bytes) {
  std::string target = path;
  struct stat info;
  // Renaming over a link would replace the link itself, so the file it leads to becomes the
  // target.
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode))
    return "it is a folder";
  if (exists && !S_ISREG(info.st_mode)) {
    // A device or a pipe: there is nothing to rename over.
    Descriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0 || !WriteAll(fd.get(), bytes) || !fd.Close())
      return Reason();
    return std::nullopt;
  }

  // "out.p" gives ".", "/out.p" gives "/", and "a/b/out.p" gives "a/b". The temporary file goes
  // there because a rename cannot cross file systems.
  const std::size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string name = folder + "/.zxbasic-XXXXXX";
  // Fills in the X characters of the name in place, so TemporaryName must take it afterwards.
  Descriptor fd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.get() < 0)
    return Reason();
  TemporaryName temporary(name);
  mode_t mode;
  if (exists) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this gives 0644. The mode is set explicitly because mkostemp creates
    // files as 0600.
    mode = 0666 & ~mask;
  }
  // Closing comes before the rename, so an error reported only at closing still leaves the old
  // file untouched.
  if (!WriteAll(fd.get(), bytes) || ::fchmod(fd.get(), mode) != 0 || !fd.Close())
    return Reason();
  if (::rename(temporary.name().c_str(), target.c_str()) != 0)
    return Reason();
  temporary.Keep();
  return std::nullopt;
}
