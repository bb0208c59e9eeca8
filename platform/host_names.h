// The host side of the platform's file names. The original platform names
// devices and assigns with a colon ("NIL:", "T:"); on Linux these map to host
// paths. Every other name is a host path and is used as given.
#ifndef PLATFORM_HOST_NAMES_H_
#define PLATFORM_HOST_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The null device: "NIL:" in any case.
inline constexpr char NULL_DEVICE[] = "/dev/null";

// Maps a platform file name to the host path that stands for it:
//   "NIL:" (any case)           -> "/dev/null"
//   "T:" (any case) and "T:rest" -> the private temporary folder, and rest inside it
//   anything else               -> the name unchanged
// Returns nothing when the name needs the temporary folder and no safe one can
// be had (see TemporaryFolder).
std::optional<std::string> HostFileName(std::string_view name);

// The private per-user folder behind "T:": $XDG_RUNTIME_DIR/zxtools-t when
// that variable names a usable folder, else zxtools-t-<uid> under the system
// temporary folder ($TMPDIR or /tmp). It is created with mode 0700 when
// missing. A folder that is a symbolic link, not a folder, or owned by
// another user is refused (nothing is returned); one of ours with looser
// permissions is tightened to 0700.
std::optional<std::string> TemporaryFolder();

}  // namespace platform

#endif  // PLATFORM_HOST_NAMES_H_
