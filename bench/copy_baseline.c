/* The yardstick of bench/compare.sh for the listers and for tamsel's
 * CHECKSUM: the least a program can do that reads a file and writes what it
 * read, as a plain C program (linked statically like the suite's programs).
 *
 *   copy_baseline IN [OUT]      writes the bytes of IN to OUT, or to
 *                               standard output
 *   copy_baseline --xor IN OUT  the same, and then one byte: the XOR of all
 *                               the bytes of IN (what tamsel's CHECKSUM
 *                               writes behind the image)
 *
 * Reads and writes 128 KiB at a time. Returns 0, or 1 with a message when a
 * file cannot be opened, read or written. */
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kBlock = 128 << 10 };

static unsigned char block[kBlock];

static int Fail(const char* what, const char* name) {
  fprintf(stderr, "copy_baseline: cannot %s %s: %s\n", what, name, strerror(errno));
  return 1;
}

static int WriteAll(int fd, const unsigned char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return 0;
    bytes += n;
    size -= (size_t)n;
  }
  return 1;
}

int main(int argc, char** argv) {
  const int xor_byte = argc > 1 && strcmp(argv[1], "--xor") == 0;
  const int first = xor_byte ? 2 : 1;
  if (argc - first < 1 || argc - first > 2 || (xor_byte && argc - first != 2)) {
    fputs("usage: copy_baseline [--xor] IN [OUT]\n", stderr);
    return 2;
  }
  const char* in_name = argv[first];
  const char* out_name = argc - first == 2 ? argv[first + 1] : "standard output";
  const int in = open(in_name, O_RDONLY);
  if (in < 0)
    return Fail("open", in_name);
  const int out =
      argc - first == 2 ? open(out_name, O_WRONLY | O_CREAT | O_TRUNC, 0666) : STDOUT_FILENO;
  if (out < 0)
    return Fail("open", out_name);
  uint64_t checksum = 0; /* eight bytes side by side, folded at the end */
  for (;;) {
    const ssize_t got = read(in, block, kBlock);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return Fail("read", in_name);
    if (got == 0)
      break;
    if (xor_byte) {
      size_t i = 0;
      for (; i + 8 <= (size_t)got; i += 8) {
        uint64_t word;
        memcpy(&word, block + i, 8);
        checksum ^= word;
      }
      for (; i < (size_t)got; ++i)
        checksum ^= block[i];
    }
    if (!WriteAll(out, block, (size_t)got))
      return Fail("write", out_name);
  }
  unsigned char trailer = 0;
  for (int k = 0; k < 8; ++k)
    trailer ^= (unsigned char)(checksum >> (8 * k));
  if (xor_byte && !WriteAll(out, &trailer, 1))
    return Fail("write", out_name);
  if (close(out) != 0)
    return Fail("write", out_name);
  return 0;
}
