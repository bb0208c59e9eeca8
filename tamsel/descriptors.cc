#include "tamsel/descriptors.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cli/files.h"
#include "tamsel/snapshot.h"

namespace {

// One read or write call moves at most this much on Linux; stay below it.
constexpr std::size_t kMaxCall = std::size_t{1} << 30;

}  // namespace

std::int64_t DescriptorEnds::KernelCopy(std::size_t n) {
  ssize_t moved;
  do {
    // Null offsets advance both descriptors' own positions, so a later Read or Write carries on
    // from there.
    moved = copy_file_range(in_, nullptr, out_, nullptr, std::min(n, kMaxCall), 0);
  } while (moved < 0 && errno == EINTR);
  return moved;
}

std::int64_t DescriptorEnds::Read(std::uint8_t* to, std::size_t n) {
  ssize_t got;
  do {
    got = read(in_, to, std::min(n, kMaxCall));
  } while (got < 0 && errno == EINTR);
  return got;
}

bool DescriptorEnds::Write(const std::uint8_t* from, std::size_t n) {
  return cli::WriteAll(out_, std::span(from, n));
}

std::int64_t FileSize(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0)
    return -1;
  if (S_ISREG(st.st_mode))
    return st.st_size;
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0 || lseek(fd, 0, SEEK_SET) != 0)
    return -1;
  return end;
}

std::optional<std::vector<std::uint8_t>> ReadAt(int fd, std::int64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got,
                            static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return std::nullopt;
    if (n == 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

std::vector<std::uint8_t> ReadHead(int fd, std::int64_t size, std::int64_t offset) {
  auto head =
      ReadAt(fd, offset, static_cast<std::size_t>(std::clamp<std::int64_t>(size, 0, P_HEAD_SIZE)));
  return head ? std::move(*head) : std::vector<std::uint8_t>();
}
