// The host side of the platform's file names. The platform names devices
// and assigns with a colon ("NIL:", "T:"); on Linux these map to host paths.
// Every other name is a host path and is used as given.
#ifndef PLATFORM_HOST_NAMES_H_
#define PLATFORM_HOST_NAMES_H_

#include <fcntl.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The null device: "NIL:" in any case.
inline constexpr char NULL_DEVICE[] = "/dev/null";

// A descriptor this code owns: closed when the owner goes. Move-only; -1
// holds nothing.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up to the caller, who closes it.
  int release();

 private:
  int fd_ = -1;
};

// Maps a platform file name to the host path that stands for it:
//   "NIL:" (any case)           -> "/dev/null"
//   "T:" (any case) and "T:rest" -> the private temporary folder, and rest inside it
//   anything else               -> the name unchanged
// Returns nothing when the name needs the temporary folder and no safe one can
// be had (see TemporaryFolder). The path is for showing and for callers that
// only have paths; a file is best opened through HostPlaceOf, which reaches
// the temporary folder through its descriptor.
std::optional<std::string> HostFileName(std::string_view name);

// The private per-user folder behind "T:": $XDG_RUNTIME_DIR/zxtools-t when
// that variable names a usable folder, else zxtools-t-<uid> under the system
// temporary folder ($TMPDIR or /tmp). A base folder that others may write to
// without the sticky bit (so that they could swap our folder for theirs) is
// not usable. The folder is created with mode 0700 when missing, and opened
// once: every later use goes through that descriptor (checked each time to
// be ours and 0700, and found again only when it has been removed). A folder
// that is a symbolic link, not a folder, or owned by another user is refused
// (nothing is returned); one whose mode is not 0700 is refused too, with a
// message on the error stream, and is left as it is.
std::optional<std::string> TemporaryFolder();

// True for a name in the temporary folder: "T:" or "T:rest", in any case.
bool IsTemporaryName(std::string_view name);

// Where a platform name is on the host, for the *at calls: `name` relative
// to the folder open on `folder` (AT_FDCWD for an ordinary host path, which
// is used as given). A name inside the temporary folder stays inside it: it
// is resolved beneath the folder's descriptor, never through a symbolic link
// and never through "..": a link planted there is refused, not followed
// (ELOOP for the last part of the name, ENOTDIR for a folder on the way), and
// a name that would leave the folder ("T:../x", "T:a/../../x", "T:/abs") is
// refused with EACCES. For such a name `folder` holds the name's last part,
// `name` is that one part (no "/"; "." when the name is the folder itself,
// "T:" or "T:a/"), and `follow_links` is false.
struct HostPlace {
  int folder = AT_FDCWD;
  std::string name;
  bool follow_links = true;
  // The folder walked to inside the temporary folder (an O_PATH
  // descriptor), when `name` lies in the temporary folder.
  UniqueFd walked;
  // Set when the walk failed or the name was refused: OpenHostPlace then
  // fails with this errno.
  int error = 0;
};

// The place of a platform name; nothing when it needs the temporary folder
// and no safe one can be had.
std::optional<HostPlace> HostPlaceOf(std::string_view name);

// Opens the place as open(2) does with `flags` and `mode` (close-on-exec
// added; inside the temporary folder O_NOFOLLOW added, and the last part
// opened with openat2's RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the
// kernel has it). Returns the descriptor, or -1 with errno set.
int OpenHostPlace(const HostPlace& place, int flags, mode_t mode = 0);

// A "T:" name made safe for a caller that creates the file itself (a
// temporary file beside it, then a rename): the folder that holds the name's
// last part, open with O_PATH beneath the temporary folder, and that part.
// `leaf` is one name: never empty, ".", ".." and with no "/". A `leaf` that
// exists as a symbolic link has been refused, so a rename onto it replaces
// no planted link's target; the folder is private to this user, so nothing
// else can plant one later.
struct TemporaryPlace {
  UniqueFd folder;
  std::string leaf;
};

// Resolves the "T:" name `name` as HostPlaceOf does. Nothing, with errno
// set, when it cannot be had: ENOENT when no safe temporary folder can be
// had or a folder on the way is missing, EACCES for a name that would leave
// the folder, ENOTDIR for a link on the way, ELOOP when the last part is a
// link, EISDIR for a name of the folder itself ("T:", "T:a/"), EINVAL for a
// name that is not a "T:" name.
std::optional<TemporaryPlace> ResolveTemporaryName(std::string_view name);

}  // namespace platform

#endif  // PLATFORM_HOST_NAMES_H_
