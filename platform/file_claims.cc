/*
 * Keeps a process-wide list of claimed files and refuses a claim that conflicts with one already
 * held. ClaimDescriptor and ClaimPath look up a file's device and inode and pass them to Take,
 * which adds an entry under the registry's mutex. The FileClaim returned carries only the entry's
 * ticket, which moves hand on and Release uses to remove the entry.
 */
#include "platform/file_claims.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// One claim held: its ticket, the file's identity and what it allows.
struct Entry {
  // Tells apart several read claims on the same file, so that releasing one leaves the others.
  std::uint64_t ticket;
  std::uint64_t device;
  std::uint64_t inode;
  ClaimAccess access;
};

// The claims of this process. Never destroyed, so that a claim released
// while static objects are torn down still finds it.
struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;
  // Raised before use, so the first ticket is 1 and 0 stays free to mean an empty claim.
  std::uint64_t last_ticket = 0;
};

Registry& TheRegistry() {
  static Registry* const registry = new Registry;
  return *registry;
}

}  // namespace

FileClaim::FileClaim() : ticket_(0) {}

FileClaim::FileClaim(std::uint64_t ticket) : ticket_(ticket) {}

FileClaim::FileClaim(FileClaim&& other) noexcept : ticket_(other.ticket_) {
  // Without this both objects would hold the ticket, and the first one destroyed would release the
  // other's claim.
  other.ticket_ = 0;
}

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept {
  // Moving a claim onto itself would otherwise release it.
  if (this != &other) {
    Release();
    ticket_ = other.ticket_;
    other.ticket_ = 0;
  }
  return *this;
}

FileClaim::~FileClaim() {
  Release();
}

bool FileClaim::empty() const {
  return ticket_ == 0;
}

void FileClaim::Release() {
  if (ticket_ == 0)
    return;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto& entries = registry.entries;
  const std::uint64_t ticket = ticket_;
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [ticket](const Entry& e) { return e.ticket == ticket; }),
                entries.end());
  ticket_ = 0;
}

std::optional<FileClaim> FileClaim::Take(std::uint64_t device, std::uint64_t inode,
                                         ClaimAccess access) {
  Registry& registry = TheRegistry();
  // One lock covers both the check and the insertion, so two threads can't both be granted a write
  // claim.
  std::lock_guard<std::mutex> lock(registry.mutex);
  for (const Entry& held : registry.entries) {
    if (held.device == device && held.inode == inode &&
        (access == ClaimAccess::kWrite || held.access == ClaimAccess::kWrite)) {
      errno = EBUSY;
      return std::nullopt;
    }
  }
  const std::uint64_t ticket = ++registry.last_ticket;
  registry.entries.push_back({ticket, device, inode, access});
  return FileClaim(ticket);
}

std::optional<FileClaim> ClaimDescriptor(int fd, ClaimAccess access) {
  struct stat st;
  if (fstat(fd, &st) != 0)
    return std::nullopt;
  if (!S_ISREG(st.st_mode))
    return FileClaim();
  return FileClaim::Take(static_cast<std::uint64_t>(st.st_dev),
                         static_cast<std::uint64_t>(st.st_ino), access);
}

std::optional<FileClaim> ClaimPath(const std::string& host_path, ClaimAccess access) {
  struct stat st;
  // Unlike ClaimDescriptor, a failed lookup is no failure here.
  if (stat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return FileClaim();
  return FileClaim::Take(static_cast<std::uint64_t>(st.st_dev),
                         static_cast<std::uint64_t>(st.st_ino), access);
}

}  // namespace platform
