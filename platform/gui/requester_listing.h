// What the desktop's file requester shows and what a typed name chooses,
// without the toolkit: the entries of a drawer, the drawer above another,
// and the drawer and file that the text typed into the File field stands
// for. Drawers are platform names (a host path, or "T:..."), read through
// HostFileName.
#ifndef PLATFORM_GUI_REQUESTER_LISTING_H_
#define PLATFORM_GUI_REQUESTER_LISTING_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gui {

// One entry of a requester's list.
struct RequesterEntry {
  std::string name;
  bool drawer = false;
  bool operator==(const RequesterEntry&) const = default;
};

// The entries the requester lists for `drawer`: every drawer in it and the
// other files whose names `matches` accepts, leaving out names that start
// with "." (hidden on the host) and, with `rejectIcons`, the platform's icon
// files. Drawers come first; each group is sorted by name without regard to
// case, equal names in byte order. Symbolic links count as what they point
// to. Nothing when the drawer cannot be read.
std::optional<std::vector<RequesterEntry>> ListDrawer(
    std::string_view drawer, const std::function<bool(const std::string&)>& matches,
    bool rejectIcons);

// True when `name` (a platform name) is an existing drawer, symbolic links
// followed.
bool IsDrawer(std::string_view name);

// `drawer` joined with `name` as the platform joins them: a "/" between
// them unless the drawer is empty or ends in ":" or "/".
std::string JoinDrawer(std::string_view drawer, std::string_view name);

// The drawer above `drawer`: "/a/b" -> "/a", "/a" -> "/", "T:x/y" -> "T:x",
// "T:x" -> "T:", "a" -> "". The top ("/", "T:", "") stays where it is. A
// trailing "/" is ignored ("/a/b/" -> "/a").
std::string ParentDrawer(std::string_view drawer);

// The drawer and file a requester is left with when `typed` is entered in
// its File field while its Drawer field holds `drawer`:
//  - a name without "/" or ":" is the file, in the same drawer;
//  - a full path (one that starts with "/", or a platform name such as
//    "T:frog.p") is split into its drawer and its last part;
//  - a relative path such as "games/frog.p" is taken inside the drawer,
//    then split.
// A path that ends in "/" leaves the file empty.
struct RequesterChoice {
  std::string drawer;
  std::string file;
  bool operator==(const RequesterChoice&) const = default;
};
RequesterChoice ChoiceFromTypedName(std::string_view drawer, std::string_view typed);

}  // namespace platform::gui

#endif  // PLATFORM_GUI_REQUESTER_LISTING_H_
