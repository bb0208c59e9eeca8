/*
 * Reads a drawer into a sorted list and takes drawer and file names apart for a file requester.
 * Listing and the drawer test go through HostFileName to the disk, with an empty name standing for
 * the current directory. Joining, splitting and finding the parent work on the text alone, so they
 * accept names that do not exist.
 */
#include "platform/gui/requester_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/gui/file_patterns.h"
#include "platform/host_names.h"

namespace platform::gui {
namespace {

// Closes a folder stream when it goes.
struct FolderCloser {
  void operator()(DIR* folder) const { closedir(folder); }
};

// Names that differ only in case fall back to byte order, so "Apple.p" comes before "apple.p"
// whatever order the folder gave them in.
bool NameBefore(const RequesterEntry& a, const RequesterEntry& b) {
  if (a.drawer != b.drawer)
    return a.drawer;
  const int folded = strcasecmp(a.name.c_str(), b.name.c_str());
  return folded != 0 ? folded < 0 : a.name < b.name;
}

}  // namespace

std::optional<std::vector<RequesterEntry>> ListDrawer(
    std::string_view drawer, const std::function<bool(const std::string&)>& matches,
    bool rejectIcons) {
  std::optional<std::string> host =
      drawer.empty() ? std::optional<std::string>(".") : HostFileName(drawer);
  if (!host)
    return std::nullopt;
  std::unique_ptr<DIR, FolderCloser> folder(opendir(host->c_str()));
  if (!folder)
    return std::nullopt;
  std::vector<RequesterEntry> entries;
  while (const dirent* entry = readdir(folder.get())) {
    std::string name = entry->d_name;
    // This drops the "." and ".." entries of the folder as well.
    if (name.empty() || name[0] == '.')
      continue;
    struct stat st;
    // Flags of 0 follow symbolic links. A link to nothing makes the call fail and is listed as a
    // file.
    const bool isDrawer =
        fstatat(dirfd(folder.get()), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    // Drawers skip both filters, so the user can still enter one whose name does not match.
    if (!isDrawer && ((rejectIcons && IsIconName(name)) || !matches(name)))
      continue;
    entries.push_back({std::move(name), isDrawer});
  }
  std::sort(entries.begin(), entries.end(), NameBefore);
  return entries;
}

bool IsDrawer(std::string_view name) {
  std::optional<std::string> host =
      name.empty() ? std::optional<std::string>(".") : HostFileName(name);
  struct stat st;
  return host && stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string JoinDrawer(std::string_view drawer, std::string_view name) {
  std::string path(drawer);
  if (!path.empty() && path.back() != ':' && path.back() != '/' && !name.empty())
    path += '/';
  path += name;
  return path;
}

std::string ParentDrawer(std::string_view drawer) {
  // Strips trailing slashes but keeps a lone "/" and the one in "T:/".
  while (drawer.size() > 1 && drawer.back() == '/' && drawer[drawer.size() - 2] != ':')
    drawer.remove_suffix(1);
  const std::size_t slash = drawer.rfind('/');
  if (slash != std::string_view::npos) {
    if (slash == 0)
      return "/";
    if (slash + 1 == drawer.size())
      return std::string(drawer);  // "T:/" and the like: the top
    return std::string(drawer.substr(0, slash));
  }
  const std::size_t colon = drawer.rfind(':');
  if (colon != std::string_view::npos)
    return std::string(drawer.substr(0, colon + 1));
  return "";
}

RequesterChoice ChoiceFromTypedName(std::string_view drawer, std::string_view typed) {
  const std::size_t slash = typed.find('/');
  const std::size_t colon = typed.find(':');
  if (slash == std::string_view::npos && colon == std::string_view::npos)
    return {std::string(drawer), std::string(typed)};
  // With no slash, npos is larger than any colon position, so "T:frog.p" is full; in "./a:b" the
  // slash comes first, so it is relative.
  const bool full = slash == 0 || (colon != std::string_view::npos && colon < slash);
  const std::string path = full ? std::string(typed) : JoinDrawer(drawer, typed);
  const std::size_t last = path.rfind('/');
  if (last != std::string::npos)
    return {last == 0 ? "/" : path.substr(0, last), path.substr(last + 1)};
  const std::size_t device = path.find(':');
  return {path.substr(0, device + 1), path.substr(device + 1)};
}

}  // namespace platform::gui
