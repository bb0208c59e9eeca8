#include "platform/host_names.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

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

// Makes sure `path` is a private folder of ours: creates it (0700) when
// missing, refuses a link, a non-folder or a folder of another user, and
// tightens our own folder's mode to 0700.
bool EnsurePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return false;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return false;
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
    return false;
  if (st.st_uid != geteuid())
    return false;
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
    return false;
  return true;
}

// A base folder from the environment, if it names an existing folder.
std::optional<std::string> UsableBase(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || value[0] != '/')
    return std::nullopt;
  struct stat st;
  if (stat(value, &st) != 0 || !S_ISDIR(st.st_mode))
    return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<std::string> TemporaryFolder() {
  if (auto runtime = UsableBase("XDG_RUNTIME_DIR")) {
    std::string path = *runtime + "/zxtools-t";
    if (EnsurePrivateFolder(path))
      return path;
  }
  std::string base = UsableBase("TMPDIR").value_or("/tmp");
  std::string path = base + "/zxtools-t-" + std::to_string(geteuid());
  if (EnsurePrivateFolder(path))
    return path;
  return std::nullopt;
}

std::optional<std::string> HostFileName(std::string_view name) {
  if (IsNil(name))
    return std::string(NULL_DEVICE);
  if (IsTemporary(name)) {
    auto folder = TemporaryFolder();
    if (!folder)
      return std::nullopt;
    std::string_view rest = name.substr(2);
    if (rest.empty())
      return *folder;
    return *folder + "/" + std::string(rest);
  }
  return std::string(name);
}

}  // namespace platform
