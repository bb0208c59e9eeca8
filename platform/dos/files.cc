// Files with the platform's locks and buffered byte I/O, and memory blocks.
#include "cli/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>

#include "platform/dos/dos.h"
#include "platform/host_names.h"

namespace platform {
namespace {

// The secondary error code for a failed system call.
LONG ErrorFor(int error, bool writing) {
  switch (error) {
    case ENOENT:
      return writing ? ERROR_DIR_NOT_FOUND : ERROR_OBJECT_NOT_FOUND;
    case ENOTDIR:
      return ERROR_DIR_NOT_FOUND;
    case EISDIR:
    case ELOOP:  // a link where none is followed (inside T:), or a loop of links
      return ERROR_OBJECT_WRONG_TYPE;
    case EACCES:
    case EPERM:
      return writing ? ERROR_WRITE_PROTECTED : ERROR_READ_PROTECTED;
    case EROFS:
      return ERROR_DISK_WRITE_PROTECTED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_INVALID_COMPONENT_NAME;
    case ENOMEM:
      return ERROR_NO_FREE_STORE;
    case EBUSY:
    case ETXTBSY:
      return ERROR_OBJECT_IN_USE;
    case ESPIPE:
      return ERROR_SEEK_ERROR;
    default:
      return ERROR_ACTION_NOT_KNOWN;
  }
}

// Sets IoErr for a failed system call on `file`; returns -1.
LONG Fail(BPTR file, int error) {
  SetIoErr(ErrorFor(error, file->writing));
  return -1;
}

bool EnsureBuffer(BPTR file) {
  if (file->buffer != nullptr)
    return true;
  file->buffer = new (std::nothrow) unsigned char[FILE_BUFFER_SIZE];
  if (file->buffer == nullptr) {
    SetIoErr(ERROR_NO_FREE_STORE);
    return false;
  }
  if (file->writing) {
    file->write_pos = file->buffer;
    file->write_end = file->buffer + FILE_BUFFER_SIZE;
  } else {
    file->read_pos = file->read_end = file->buffer;
  }
  return true;
}

// One read, retried when interrupted; the count, 0 at the end, -1 with errno.
ssize_t ReadSome(int fd, void* to, std::size_t count) {
  // One call moves at most this much on Linux; keep below it.
  constexpr std::size_t kMaxCall = std::size_t{1} << 30;
  ssize_t got;
  do {
    got = ::read(fd, to, std::min(count, kMaxCall));
  } while (got < 0 && errno == EINTR);
  return got;
}

// Writes out the buffered bytes; false with IoErr set on a failure (the
// bytes are dropped either way, and the failure is remembered for Close).
bool WriteOut(BPTR file) {
  if (file->buffer == nullptr || !file->writing)
    return true;
  const std::size_t pending = static_cast<std::size_t>(file->write_pos - file->buffer);
  file->write_pos = file->buffer;
  if (pending == 0 || cli::WriteAll(file->fd, std::span<const std::uint8_t>(file->buffer, pending)))
    return true;
  Fail(file, errno);
  file->write_failed = true;
  return false;
}

}  // namespace

namespace dos_internal {

LONG FillAndGet(BPTR file) {
  if (file->writing) {
    SetIoErr(ERROR_READ_PROTECTED);
    return ENDSTREAMCH;
  }
  if (!EnsureBuffer(file))
    return ENDSTREAMCH;
  const ssize_t got = ReadSome(file->fd, file->buffer, FILE_BUFFER_SIZE);
  if (got < 0)
    return Fail(file, errno);
  if (got == 0) {
    SetIoErr(0);
    return ENDSTREAMCH;
  }
  file->read_pos = file->buffer;
  file->read_end = file->buffer + got;
  return *file->read_pos++;
}

LONG EmptyAndPut(BPTR file, LONG ch) {
  if (!file->writing) {
    SetIoErr(ERROR_WRITE_PROTECTED);
    return ENDSTREAMCH;
  }
  if (file->buffer == nullptr) {
    if (!EnsureBuffer(file))
      return ENDSTREAMCH;
  } else if (!WriteOut(file)) {
    return ENDSTREAMCH;
  }
  *file->write_pos++ = static_cast<unsigned char>(ch);
  return ch;
}

}  // namespace dos_internal

BPTR Open(const char* name, LONG mode) {
  if (mode != MODE_OLDFILE && mode != MODE_NEWFILE) {
    SetIoErr(ERROR_ACTION_NOT_KNOWN);
    return nullptr;
  }
  const bool writing = mode == MODE_NEWFILE;
  auto place = name == nullptr ? std::nullopt : HostPlaceOf(name);
  if (!place) {
    SetIoErr(ERROR_OBJECT_NOT_FOUND);
    return nullptr;
  }
  // Never emptied before the lock test: the file is first opened as it is,
  // and emptied only once the lock test has passed.
  const int fd =
      writing ? OpenHostPlace(*place, O_WRONLY | O_CREAT, 0666) : OpenHostPlace(*place, O_RDONLY);
  if (fd < 0) {
    SetIoErr(ErrorFor(errno, writing));
    return nullptr;
  }
  struct stat st;
  LONG error = 0;
  std::optional<FileClaim> claim;
  if (fstat(fd, &st) != 0)
    error = ErrorFor(errno, writing);
  else if (S_ISDIR(st.st_mode))
    error = ERROR_OBJECT_WRONG_TYPE;
  else if (claim = ClaimDescriptor(fd, writing ? ClaimAccess::kWrite : ClaimAccess::kRead); !claim)
    error = errno == EBUSY ? ERROR_OBJECT_IN_USE : ErrorFor(errno, writing);
  else if (writing && S_ISREG(st.st_mode) && st.st_size != 0 && ftruncate(fd, 0) != 0)
    error = ErrorFor(errno, writing);
  if (error != 0) {
    ::close(fd);
    SetIoErr(error);
    return nullptr;
  }
  BPTR file = new (std::nothrow) FileHandle;
  if (file == nullptr) {
    ::close(fd);
    SetIoErr(ERROR_NO_FREE_STORE);
    return nullptr;
  }
  file->fd = fd;
  file->writing = writing;
  file->regular = S_ISREG(st.st_mode);
  file->claim = std::move(*claim);
  return file;
}

LONG Close(BPTR file) {
  if (file == nullptr)
    return DOSTRUE;
  bool ok = WriteOut(file) && !file->write_failed;
  LONG error = ok ? 0 : IoErr();
  if (::close(file->fd) != 0 && ok) {
    ok = false;
    error = ErrorFor(errno, file->writing);
  }
  delete[] file->buffer;
  delete file;
  if (!ok) {
    SetIoErr(error != 0 ? error : ERROR_ACTION_NOT_KNOWN);
    return DOSFALSE;
  }
  return DOSTRUE;
}

LONG Read(BPTR file, void* buffer, LONG length) {
  if (file->writing) {
    SetIoErr(ERROR_READ_PROTECTED);
    return -1;
  }
  if (length < 0) {
    SetIoErr(ERROR_ACTION_NOT_KNOWN);
    return -1;
  }
  // Nothing to read: the buffer may be null, and is never touched.
  if (length == 0)
    return 0;
  unsigned char* to = static_cast<unsigned char*>(buffer);
  std::size_t wanted = static_cast<std::size_t>(length);
  std::size_t done = 0;
  // First what is buffered already.
  const std::size_t buffered = static_cast<std::size_t>(file->read_end - file->read_pos);
  if (buffered > 0) {
    done = std::min(buffered, wanted);
    std::memcpy(to, file->read_pos, done);
    file->read_pos += done;
  }
  while (done < wanted) {
    const std::size_t left = wanted - done;
    if (left >= FILE_BUFFER_SIZE) {
      // Large counts go straight into the caller's memory.
      const ssize_t got = ReadSome(file->fd, to + done, left);
      if (got < 0)
        return Fail(file, errno);
      if (got == 0)
        break;
      done += static_cast<std::size_t>(got);
    } else {
      if (!EnsureBuffer(file))
        return -1;
      const ssize_t got = ReadSome(file->fd, file->buffer, FILE_BUFFER_SIZE);
      if (got < 0)
        return Fail(file, errno);
      if (got == 0)
        break;
      file->read_pos = file->buffer;
      file->read_end = file->buffer + got;
      const std::size_t take = std::min(static_cast<std::size_t>(got), left);
      std::memcpy(to + done, file->read_pos, take);
      file->read_pos += take;
      done += take;
    }
  }
  return static_cast<LONG>(done);
}

LONG Write(BPTR file, const void* buffer, LONG length) {
  if (!file->writing) {
    SetIoErr(ERROR_WRITE_PROTECTED);
    return -1;
  }
  if (length < 0) {
    SetIoErr(ERROR_ACTION_NOT_KNOWN);
    return -1;
  }
  const unsigned char* from = static_cast<const unsigned char*>(buffer);
  const std::size_t count = static_cast<std::size_t>(length);
  if (count == 0)
    return 0;
  if (file->buffer != nullptr &&
      count <= static_cast<std::size_t>(file->write_end - file->write_pos)) {
    std::memcpy(file->write_pos, from, count);
    file->write_pos += count;
    return length;
  }
  if (!WriteOut(file))
    return -1;
  if (count >= FILE_BUFFER_SIZE) {
    // Large counts go straight from the caller's memory.
    if (!cli::WriteAll(file->fd, std::span<const std::uint8_t>(from, count))) {
      Fail(file, errno);
      file->write_failed = true;
      return -1;
    }
    return length;
  }
  if (!EnsureBuffer(file))
    return -1;
  std::memcpy(file->write_pos, from, count);
  file->write_pos += count;
  return length;
}

LONG Flush(BPTR file) {
  return WriteOut(file) ? DOSTRUE : DOSFALSE;
}

bool IsRegularFile(BPTR file) {
  return file->regular;
}

LONG DeleteFile(const char* name) {
  auto place = name == nullptr ? std::nullopt : HostPlaceOf(name);
  if (!place) {
    SetIoErr(ERROR_OBJECT_NOT_FOUND);
    return DOSFALSE;
  }
  // The name itself, never what a link points to.
  const UniqueFd fd(OpenHostPlace(*place, O_PATH | O_NOFOLLOW));
  if (!fd.valid()) {
    SetIoErr(ErrorFor(errno, false));
    return DOSFALSE;
  }
  struct stat st;
  LONG error = 0;
  if (fstat(fd.get(), &st) != 0)
    error = ErrorFor(errno, false);
  else if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    error = ERROR_OBJECT_WRONG_TYPE;
  else if (S_ISREG(st.st_mode) && !ClaimDescriptor(fd.get(), ClaimAccess::kWrite))
    error = ERROR_OBJECT_IN_USE;
  if (error != 0) {
    SetIoErr(error);
    return DOSFALSE;
  }
  if (unlinkat(place->folder, place->name.c_str(), 0) != 0) {
    SetIoErr(ErrorFor(errno, true));
    return DOSFALSE;
  }
  return DOSTRUE;
}

namespace {

// Blocks of at least this size are mapped from the system, aligned so that
// the system can back them with large pages.
constexpr std::size_t kMapThreshold = std::size_t{2} << 20;
constexpr std::size_t kMapAlignment = std::size_t{2} << 20;

std::size_t PageRound(std::size_t size) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

}  // namespace

void* AllocMem(LONG size) {
  if (size <= 0) {
    SetIoErr(ERROR_NO_FREE_STORE);
    return nullptr;
  }
  const std::size_t bytes = static_cast<std::size_t>(size);
  if (bytes < kMapThreshold) {
    void* block = std::calloc(bytes, 1);
    if (block == nullptr)
      SetIoErr(ERROR_NO_FREE_STORE);
    return block;
  }
  const std::size_t length = PageRound(bytes);
  if (length < bytes || length + kMapAlignment < length) {
    SetIoErr(ERROR_NO_FREE_STORE);
    return nullptr;
  }
  // Map a little more, then give back the ends around an aligned block.
  void* mapped = mmap(nullptr, length + kMapAlignment, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    SetIoErr(ERROR_NO_FREE_STORE);
    return nullptr;
  }
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (base + kMapAlignment - 1) / kMapAlignment * kMapAlignment;
  if (aligned > base)
    munmap(mapped, aligned - base);
  const std::uintptr_t tail = aligned + length;
  const std::uintptr_t end = base + length + kMapAlignment;
  if (end > tail)
    munmap(reinterpret_cast<void*>(tail), end - tail);
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, length, MADV_HUGEPAGE);
  return block;
}

void FreeMem(void* block, LONG size) {
  if (block == nullptr)
    return;
  const std::size_t bytes = static_cast<std::size_t>(size);
  if (size <= 0 || bytes < kMapThreshold) {
    std::free(block);
    return;
  }
  munmap(block, PageRound(bytes));
}

}  // namespace platform
