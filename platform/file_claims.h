// The one record of which regular files this process holds open, by file
// identity (device and inode), so that a program can never open its own
// input for writing and truncate it. The DOS files layer, the stdio streams,
// the listers' check of standard output and the shell's redirections all
// claim through it, so each sees the files the others hold.
#ifndef PLATFORM_FILE_CLAIMS_H_
#define PLATFORM_FILE_CLAIMS_H_

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What a claim allows: a read claim is shared, a write claim exclusive.
enum class ClaimAccess { kRead, kWrite };

// A claim this process holds on one regular file's identity (device and
// inode) while it has the file open. Move-only; released when destroyed. An
// empty claim (for a device, pipe, terminal or missing file) holds nothing
// and conflicts with nothing.
class FileClaim {
 public:
  // An empty claim.
  FileClaim();
  FileClaim(FileClaim&& other) noexcept;
  // Releases the claim held, then takes over `other`'s.
  FileClaim& operator=(FileClaim&& other) noexcept;
  FileClaim(const FileClaim&) = delete;
  FileClaim& operator=(const FileClaim&) = delete;
  ~FileClaim();

  // True when the claim holds nothing.
  bool empty() const;

 private:
  friend std::optional<FileClaim> ClaimDescriptor(int fd, ClaimAccess access);
  friend std::optional<FileClaim> ClaimPath(const std::string& host_path, ClaimAccess access);
  // Claims the regular file with this identity (the ground of both calls).
  static std::optional<FileClaim> Take(std::uint64_t device, std::uint64_t inode,
                                       ClaimAccess access);
  explicit FileClaim(std::uint64_t ticket);
  void Release();

  // The registry entry this claim holds; 0 for an empty claim.
  std::uint64_t ticket_;
};

// Claims the file open on descriptor `fd`. Fails (std::nullopt, errno =
// EBUSY) when the file is a regular file on which this process already holds
// a conflicting claim (any claim against kWrite; a kWrite claim against
// kRead). Anything but a regular file gets an empty claim. A descriptor that
// cannot be examined fails with fstat's errno (EBADF for a closed one).
std::optional<FileClaim> ClaimDescriptor(int fd, ClaimAccess access);

// The same for a host path before it is opened (symbolic links followed, as
// an open follows them), so that a conflicting open for writing fails before
// the file is truncated: a path that does not exist (yet) or is no regular
// file gets an empty claim; the open that follows then reports why it fails.
std::optional<FileClaim> ClaimPath(const std::string& host_path, ClaimAccess access);

}  // namespace platform

#endif  // PLATFORM_FILE_CLAIMS_H_
