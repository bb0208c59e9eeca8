// Tamsel's input and the ends of its copy, on host descriptors: the
// descriptor of the input's DOS file handle (nothing is buffered on it, as
// nothing has been read through the handle) and that of the output file.
#ifndef TAMSEL_DESCRIPTORS_H_
#define TAMSEL_DESCRIPTORS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The ends of a copy (CopyEnds in tamsel/copy.h) between two descriptors,
// each at its current position: the kernel copy is copy_file_range (refused
// by the system for devices, pipes and some pairs of file systems), Read
// and Write are read and write, retried when a signal interrupts them.
class DescriptorEnds {
 public:
  DescriptorEnds(int in, int out) : in_(in), out_(out) {}
  std::int64_t KernelCopy(std::size_t n);
  std::int64_t Read(std::uint8_t* to, std::size_t n);
  bool Write(const std::uint8_t* from, std::size_t n);

 private:
  int in_;
  int out_;
};

// The size of the file open on `fd` as a seek to its end finds it: a
// regular file's size, any other file's end as a seek finds it (the
// position is put back at the start), or -1 when it cannot be sought.
std::int64_t FileSize(int fd);

// The first min(size, P_HEAD_SIZE) bytes from `offset` on of the file open
// on `fd`, read without moving its position: fewer when the file holds
// fewer, none when the read fails.
std::vector<std::uint8_t> ReadHead(int fd, std::int64_t size, std::int64_t offset = 0);

// Up to `count` bytes of the file open on `fd` from `offset` on, read
// without moving its position: fewer when the file holds fewer; nothing
// when a read fails (a pipe cannot be read this way).
std::optional<std::vector<std::uint8_t>> ReadAt(int fd, std::int64_t offset, std::size_t count);

#endif  // TAMSEL_DESCRIPTORS_H_
