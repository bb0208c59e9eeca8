/*
 * Exercises file handles, their locks and the memory blocks against real files in temporary
 * folders and a few devices. Most tests follow one path: prepare a file on the host, open it
 * through the platform calls, check the returned value together with IoErr, then close and look at
 * the bytes on disk by other means. IoErr and errno keep their value between calls, so several
 * tests set them to a known value before the call under test. Handles and stdio streams take part
 * in the same locking, so a handle left open in a test would block later opens of that file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host_names.h"
#include "platform/stdio_files.h"
#include "testing/test_files.h"

namespace {

using platform::BPTR;
using platform::LONG;

// Bytes that show their position: a different pattern every 251 bytes.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The product alone repeats every 256 bytes, so data displaced by 256 would look right; the
  // quotient breaks that. Byte 0 is 0, byte 251 is (1757 + 1) & 0xFF = 222, and byte 256 is (1792
  // + 1) & 0xFF = 1 rather than 0 again.
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

TEST(Open, MissingFilesFoldersAndModes) {
  zxtest::TempDir dir;
  struct Case {
    const char* name;
    std::string path;
    LONG mode;
    LONG error;
  };
  // An absent name gives two different codes: for input the object itself is missing, while an
  // output would be created, so only its folder can be missing. A folder opened for input is
  // caught by the type test after opening.
  const Case cases[] = {
      {"missing input", dir.Path("none"), platform::MODE_OLDFILE, platform::ERROR_OBJECT_NOT_FOUND},
      {"folder as input", dir.path(), platform::MODE_OLDFILE, platform::ERROR_OBJECT_WRONG_TYPE},
      {"folder as output", dir.path(), platform::MODE_NEWFILE, platform::ERROR_OBJECT_WRONG_TYPE},
      {"output in a missing folder", dir.Path("no/such"), platform::MODE_NEWFILE,
       platform::ERROR_DIR_NOT_FOUND},
      {"unknown mode", dir.Path("x"), 1004, platform::ERROR_ACTION_NOT_KNOWN},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a code left by the case before cannot pass for this one.
    platform::SetIoErr(0);
    EXPECT_EQ(platform::Open(c.path.c_str(), c.mode), nullptr) << c.name;
    EXPECT_EQ(platform::IoErr(), c.error) << c.name;
  }
  // The mode is tested before the name is looked up, so the refused open has not created the file.
  EXPECT_FALSE(zxtest::FileExists(dir.Path("x")));
  EXPECT_EQ(platform::Open(nullptr, platform::MODE_OLDFILE), nullptr);
}

TEST(Open, LocksOfTheSameFileThroughAnyName) {
  zxtest::TempDir dir;
  const std::string path = dir.Write("in.p", "precious");
  std::filesystem::create_symlink(path, dir.Path("link"));
  std::filesystem::create_hard_link(path, dir.Path("hard"));
  // One file under four spellings: its own path, a symbolic link, a hard link and a path with a
  // redundant step. The claim is taken on the opened descriptor, so it must hold for the file and
  // not for the text of the name.
  const std::string names[] = {path, dir.Path("link"), dir.Path("hard"), dir.path() + "/./in.p"};

  // Shared locks go together; an exclusive one conflicts and leaves the file
  // as it was.
  BPTR in = platform::Open(path.c_str(), platform::MODE_OLDFILE);
  ASSERT_NE(in, nullptr);
  BPTR second = platform::Open(dir.Path("link").c_str(), platform::MODE_OLDFILE);
  ASSERT_NE(second, nullptr);
  for (const std::string& name : names) {
    platform::SetIoErr(0);
    EXPECT_EQ(platform::Open(name.c_str(), platform::MODE_NEWFILE), nullptr) << name;
    EXPECT_EQ(platform::IoErr(), platform::ERROR_OBJECT_IN_USE) << name;
  }
  EXPECT_EQ(platform::Close(second), platform::DOSTRUE);
  EXPECT_EQ(platform::Close(in), platform::DOSTRUE);
  // The refused opens for writing got as far as a descriptor. The contents survive because the
  // file is cut to zero length only after its claim succeeds.
  EXPECT_EQ(zxtest::ReadFile(path), "precious");

  // An exclusive lock conflicts with every other open.
  BPTR out = platform::Open(dir.Path("hard").c_str(), platform::MODE_NEWFILE);
  // This open succeeds and so empties the file, under all of its names.
  ASSERT_NE(out, nullptr);
  for (const std::string& name : names) {
    EXPECT_EQ(platform::Open(name.c_str(), platform::MODE_OLDFILE), nullptr) << name;
    EXPECT_EQ(platform::Open(name.c_str(), platform::MODE_NEWFILE), nullptr) << name;
    EXPECT_EQ(platform::IoErr(), platform::ERROR_OBJECT_IN_USE) << name;
  }
  EXPECT_EQ(platform::Close(out), platform::DOSTRUE);
  // Once closed, the file is free again.
  in = platform::Open(path.c_str(), platform::MODE_OLDFILE);
  // The claim is kept in the handle and goes when Close deletes it.
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(platform::Close(in), platform::DOSTRUE);
}

TEST(Open, DosHandlesAndStreamsSeeEachOthersLocks) {
  zxtest::TempDir dir;
  const std::string path = dir.Write("in.p", "precious");
  BPTR in = platform::Open(path.c_str(), platform::MODE_OLDFILE);
  ASSERT_NE(in, nullptr);
  // OpenFile reports through errno, not IoErr, so errno is what has to be cleared here.
  errno = 0;
  EXPECT_EQ(platform::OpenFile(path, "wb"), nullptr);
  EXPECT_EQ(errno, EBUSY);
  std::FILE* shared = platform::OpenFile(path, "rb");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(platform::CloseFile(shared), 0);
  EXPECT_EQ(platform::Close(in), platform::DOSTRUE);
  EXPECT_EQ(zxtest::ReadFile(path), "precious");

  // The same conflict the other way round: the stream holds the file and the handle calls must
  // give way.
  std::FILE* stream = platform::OpenFile(path, "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(platform::Open(path.c_str(), platform::MODE_NEWFILE), nullptr);
  EXPECT_EQ(platform::IoErr(), platform::ERROR_OBJECT_IN_USE);
  // Deleting a regular file first claims it for writing, so even a reader is enough to prevent it.
  EXPECT_EQ(platform::DeleteFile(path.c_str()), platform::DOSFALSE);
  EXPECT_EQ(platform::IoErr(), platform::ERROR_OBJECT_IN_USE);
  EXPECT_EQ(platform::CloseFile(stream), 0);
  EXPECT_EQ(zxtest::ReadFile(path), "precious");
}

TEST(Open, DevicesAreNotLocked) {
  // Two writers and a reader are open at once, which a regular file would refuse. The name works
  // in either case.
  BPTR a = platform::Open("NIL:", platform::MODE_NEWFILE);
  BPTR b = platform::Open("nil:", platform::MODE_NEWFILE);
  BPTR c = platform::Open("NIL:", platform::MODE_OLDFILE);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(platform::IsRegularFile(a));
  EXPECT_EQ(platform::FPutC(a, 'x'), 'x');
  // A nonzero value is planted because the end of the input must reset IoErr to 0. That is how a
  // caller tells the end from a failed read, as both return a negative number.
  platform::SetIoErr(99);
  EXPECT_EQ(platform::FGetC(c), platform::ENDSTREAMCH);
  EXPECT_EQ(platform::IoErr(), 0);
  EXPECT_EQ(platform::Close(a), platform::DOSTRUE);
  EXPECT_EQ(platform::Close(b), platform::DOSTRUE);
  EXPECT_EQ(platform::Close(c), platform::DOSTRUE);
}

TEST(Open, NewFileReplacesAnExistingFile) {
  zxtest::TempDir dir;
  const std::string path = dir.Write("out", Pattern(5000));
  BPTR out = platform::Open(path.c_str(), platform::MODE_NEWFILE);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(platform::IsRegularFile(out));
  // Two bytes over 5000 old ones: had Open not emptied the file, 4998 bytes of the pattern would
  // still follow.
  EXPECT_EQ(platform::Write(out, "ab", 2), 2);
  EXPECT_EQ(platform::Close(out), platform::DOSTRUE);
  EXPECT_EQ(zxtest::ReadFile(path), "ab");
}

// Bytes written with a mix of FPutC and Write of many sizes come back the
// same through a mix of FGetC and Read, across several buffer blocks.
TEST(Open, ALinkPlantedInTheTemporaryFolderIsNotFollowed) {
  const auto t = platform::TemporaryFolder();
  ASSERT_TRUE(t);
  zxtest::TempDir elsewhere;
  const std::string secret = elsewhere.Write("secret", "keep");
  const std::string link = *t + "/zxtools-files-test-link";
  // A link left by an interrupted run would make create_symlink throw. The removal acts on the
  // link, not on its target.
  std::filesystem::remove(link);
  std::filesystem::create_symlink(secret, link);
  for (LONG mode : {platform::MODE_OLDFILE, platform::MODE_NEWFILE}) {
    EXPECT_EQ(platform::Open("T:zxtools-files-test-link", mode), nullptr) << mode;
    EXPECT_EQ(platform::IoErr(), platform::ERROR_OBJECT_WRONG_TYPE) << mode;
  }
  // The stdio streams the same.
  for (const char* mode : {"rb", "wb"}) {
    errno = 0;
    EXPECT_EQ(platform::OpenFile("T:zxtools-files-test-link", mode), nullptr) << mode;
    EXPECT_EQ(errno, ELOOP) << mode;
  }
  // Following the link in the writing mode would have emptied this file, so its contents show that
  // neither open went through.
  EXPECT_EQ(zxtest::ReadFile(secret), "keep");
  // Deleting it deletes the link itself.
  EXPECT_EQ(platform::DeleteFile("T:zxtools-files-test-link"), platform::DOSTRUE);
  // The question is asked of the link itself; a plain existence test would follow it to the
  // target, which is still there.
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(zxtest::ReadFile(secret), "keep");
}

TEST(Files, BufferedBytesAndBlocksRoundTrip) {
  zxtest::TempDir dir;
  const std::string path = dir.Path("data");
  const std::size_t size = 3 * platform::FILE_BUFFER_SIZE + 12345;
  const std::string data = Pattern(size);
  // Chosen around the buffer's edges. A count of 0 must change nothing, FILE_BUFFER_SIZE - 3
  // nearly fills the buffer, and FILE_BUFFER_SIZE + 5 bypasses it when writing, which keeps the
  // order right only if the pending bytes are written out first.
  const std::size_t pieces[] = {
      1, 7, 0, platform::FILE_BUFFER_SIZE - 3, 1, platform::FILE_BUFFER_SIZE + 5, 4096};

  BPTR out = platform::Open(path.c_str(), platform::MODE_NEWFILE);
  ASSERT_NE(out, nullptr);
  std::size_t at = 0;
  for (std::size_t turn = 0; at < size; ++turn) {
    // Even turns move a block and odd turns up to 1000 single bytes. Turns 0, 2 and 4 take pieces
    // 0, 1 and 2, and turn 14 starts over with piece 0, since 14 / 2 % 7 is 0.
    if (turn % 2 == 0) {
      const std::size_t n = std::min(pieces[turn / 2 % std::size(pieces)], size - at);
      ASSERT_EQ(platform::Write(out, data.data() + at, static_cast<LONG>(n)), static_cast<LONG>(n));
      at += n;
    } else {
      for (int k = 0; k < 1000 && at < size; ++k, ++at) {
        // Without the cast, bytes from 128 up could be passed as negative numbers, and a returned
        // -1 would look like a failure.
        ASSERT_EQ(platform::FPutC(out, static_cast<unsigned char>(data[at])),
                  static_cast<unsigned char>(data[at]));
      }
    }
  }
  ASSERT_EQ(platform::Close(out), platform::DOSTRUE);
  // Checked without the handle's own reading, so a fault in writing is not blamed on the reading
  // below.
  ASSERT_EQ(zxtest::ReadFile(path), data);

  BPTR in = platform::Open(path.c_str(), platform::MODE_OLDFILE);
  ASSERT_NE(in, nullptr);
  std::string back;
  // Has to hold the largest piece, FILE_BUFFER_SIZE + 5.
  std::vector<char> block(2 * platform::FILE_BUFFER_SIZE);
  for (std::size_t turn = 0;; ++turn) {
    if (turn % 2 == 0) {
      const std::size_t n = pieces[turn / 2 % std::size(pieces)];
      const LONG got = platform::Read(in, block.data(), static_cast<LONG>(n));
      ASSERT_GE(got, 0);
      back.append(block.data(), static_cast<std::size_t>(got));
      // Read keeps going until it has the full count or meets the end, so a short count means the
      // end. The bytes are appended before this test, or the last part would be lost. A piece of 0
      // gives 0 < 0, which is false, and the loop goes on.
      if (static_cast<std::size_t>(got) < n)
        break;
    } else {
      LONG c = 0;
      for (int k = 0; k < 1000 && (c = platform::FGetC(in)) >= 0; ++k)
        back += static_cast<char>(c);
      if (c < 0) {
        // A negative value alone could also be a failed read; IoErr of 0 confirms the end.
        EXPECT_EQ(platform::IoErr(), 0);
        break;
      }
    }
  }
  EXPECT_EQ(back.size(), data.size());
  // Compared as a plain condition, so that a mismatch does not print the whole contents.
  EXPECT_TRUE(back == data);
  // The end stays the end.
  EXPECT_EQ(platform::Read(in, block.data(), 10), 0);
  EXPECT_EQ(platform::FGetC(in), platform::ENDSTREAMCH);
  EXPECT_EQ(platform::Close(in), platform::DOSTRUE);
}

TEST(Files, ByteValue255IsDataNotTheEnd) {
  zxtest::TempDir dir;
  // The length is given because the zero byte in the middle would otherwise end the string after
  // one byte.
  const std::string path = dir.Write("ff", std::string("\xFF\x00\xFF", 3));
  BPTR in = platform::Open(path.c_str(), platform::MODE_OLDFILE);
  ASSERT_NE(in, nullptr);
  // Bytes come back as unsigned values from 0 to 255, which leaves -1 free to mean the end.
  EXPECT_EQ(platform::FGetC(in), 255);
  EXPECT_EQ(platform::FGetC(in), 0);
  EXPECT_EQ(platform::FGetC(in), 255);
  EXPECT_EQ(platform::FGetC(in), -1);
  platform::Close(in);
}

TEST(Files, EachHandleGoesOneWay) {
  zxtest::TempDir dir;
  const std::string path = dir.Write("in", "abc");
  BPTR in = platform::Open(path.c_str(), platform::MODE_OLDFILE);
  BPTR out = platform::Open(dir.Path("out").c_str(), platform::MODE_NEWFILE);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  char byte = 'x';
  EXPECT_EQ(platform::Write(in, &byte, 1), -1);
  EXPECT_EQ(platform::FPutC(in, 'x'), platform::ENDSTREAMCH);
  EXPECT_NE(platform::IoErr(), 0);
  EXPECT_EQ(platform::Read(out, &byte, 1), -1);
  EXPECT_EQ(platform::FGetC(out), platform::ENDSTREAMCH);
  EXPECT_NE(platform::IoErr(), 0);
  EXPECT_EQ(platform::Read(in, &byte, -1), -1);
  EXPECT_EQ(platform::Close(in), platform::DOSTRUE);
  EXPECT_EQ(platform::Close(out), platform::DOSTRUE);
  // The refused writes left nothing in the input handle that closing could have put into the file.
  EXPECT_EQ(zxtest::ReadFile(path), "abc");
  EXPECT_EQ(platform::Close(nullptr), platform::DOSTRUE);
}

TEST(Files, AFullDeviceReportsTheFailure) {
  if (!zxtest::FileExists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  // Through the buffer: the failure shows at the latest when closing.
  BPTR out = platform::Open("/dev/full", platform::MODE_NEWFILE);
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(platform::IsRegularFile(out));
  // Succeeds because the byte only reaches the buffer; the device has not been asked yet.
  EXPECT_EQ(platform::FPutC(out, 1), 1);
  EXPECT_EQ(platform::Flush(out), platform::DOSFALSE);
  EXPECT_EQ(platform::IoErr(), platform::ERROR_DISK_FULL);
  // The failed flush dropped the byte, so nothing is left to write here. Close still fails because
  // the handle remembers the earlier failure, and it reports the code that IoErr holds.
  EXPECT_EQ(platform::Close(out), platform::DOSFALSE);
  EXPECT_EQ(platform::IoErr(), platform::ERROR_DISK_FULL);

  // Byte by byte, once the buffer fills.
  out = platform::Open("/dev/full", platform::MODE_NEWFILE);
  ASSERT_NE(out, nullptr);
  LONG result = 0;
  // The first FILE_BUFFER_SIZE bytes fit in the buffer. The one at i == FILE_BUFFER_SIZE has to
  // empty it first, and that write fails.
  for (std::size_t i = 0; i <= platform::FILE_BUFFER_SIZE && result >= 0; ++i)
    result = platform::FPutC(out, 'x');
  EXPECT_EQ(result, platform::ENDSTREAMCH);
  EXPECT_EQ(platform::IoErr(), platform::ERROR_DISK_FULL);
  EXPECT_EQ(platform::Close(out), platform::DOSFALSE);

  // A large block straight to the device.
  out = platform::Open("/dev/full", platform::MODE_NEWFILE);
  ASSERT_NE(out, nullptr);
  // One byte more than the buffer holds, so Write passes it straight to the device and can return
  // the failure itself.
  const std::string big = Pattern(platform::FILE_BUFFER_SIZE + 1);
  EXPECT_EQ(platform::Write(out, big.data(), static_cast<LONG>(big.size())), -1);
  EXPECT_EQ(platform::Close(out), platform::DOSFALSE);
}

// The cursors give what FGetC and FPutC give, in runs or byte by byte, and
// hand their position back to the handle.
TEST(Files, CursorsAreFGetCAndFPutC) {
  zxtest::TempDir dir;
  const std::string data = Pattern(2 * platform::FILE_BUFFER_SIZE + 999);
  const std::string in_path = dir.Write("in", data);
  BPTR in = platform::Open(in_path.c_str(), platform::MODE_OLDFILE);
  BPTR out = platform::Open(dir.Path("out").c_str(), platform::MODE_NEWFILE);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  // A few bytes through the handle first, then the cursors take over.
  ASSERT_EQ(platform::FGetC(in), static_cast<unsigned char>(data[0]));
  // The first byte of the pattern is 0, so it needs no cast to unsigned here.
  ASSERT_EQ(platform::FPutC(out, data[0]), data[0]);
  {
    // The scope ends the cursors' lives before the handles are used directly again.
    platform::FileReader reader(in);
    platform::FileWriter writer(out);
    for (int turn = 0;; ++turn) {
      if (turn % 3 == 0) {
        const auto from = reader.Buffered();
        const auto to = writer.Room();
        // Takes what both sides can move in one run, at most 70000 bytes. This can be 0 when the
        // reader has nothing buffered or the writer has no room; the single-byte turns that follow
        // then refill or empty the buffers, so the loop still advances.
        const std::size_t n = std::min({from.size(), to.size(), std::size_t{70000}});
        std::memcpy(to.data(), from.data(), n);
        reader.Skip(n);
        writer.Advance(n);
        continue;
      }
      const LONG c = reader.FGetC();
      // The only way out of the loop, since every third turn goes round again before reaching it.
      if (c < 0)
        break;
      ASSERT_EQ(writer.FPutC(c), c);
    }
    EXPECT_EQ(platform::IoErr(), 0);
  }
  EXPECT_EQ(platform::FGetC(in), platform::ENDSTREAMCH);
  // Has to land behind everything the cursor wrote. With a stale position in the handle it would
  // overwrite earlier bytes.
  EXPECT_EQ(platform::FPutC(out, '!'), '!');
  EXPECT_EQ(platform::Close(out), platform::DOSTRUE);
  EXPECT_EQ(platform::Close(in), platform::DOSTRUE);
  EXPECT_TRUE(zxtest::ReadFile(dir.Path("out")) == data + "!");
}

TEST(Files, ACursorOnAFullDeviceFails) {
  if (!zxtest::FileExists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  BPTR out = platform::Open("/dev/full", platform::MODE_NEWFILE);
  ASSERT_NE(out, nullptr);
  {
    platform::FileWriter writer(out);
    LONG result = 0;
    // Offers up to FILE_BUFFER_SIZE + 2 bytes, more than the buffer holds, so the cursor must try
    // the device before the loop runs out.
    for (std::size_t i = 0; i <= platform::FILE_BUFFER_SIZE + 1 && result >= 0; ++i)
      result = writer.FPutC('x');
    EXPECT_EQ(result, platform::ENDSTREAMCH);
    EXPECT_EQ(platform::IoErr(), platform::ERROR_DISK_FULL);
  }
  // A failure met through the cursor is remembered by the handle as well.
  EXPECT_EQ(platform::Close(out), platform::DOSFALSE);
}

TEST(DeleteFile, OnlyFilesAndLinksThatAreNotHeld) {
  zxtest::TempDir dir;
  const std::string file = dir.Write("file", "x");
  const std::string target = dir.Write("target", "y");
  std::filesystem::create_symlink(target, dir.Path("link"));
  const std::string fifo = dir.Path("fifo");
  // A pipe is neither a regular file nor a link, so it must be refused. Nothing reads or writes
  // it, and an ordinary open for reading would wait; DeleteFile opens with O_PATH, which does not.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  EXPECT_EQ(platform::DeleteFile(file.c_str()), platform::DOSTRUE);
  EXPECT_FALSE(zxtest::FileExists(file));
  EXPECT_EQ(platform::DeleteFile(dir.Path("link").c_str()), platform::DOSTRUE);
  EXPECT_EQ(zxtest::ReadFile(target), "y");
  EXPECT_EQ(platform::DeleteFile(file.c_str()), platform::DOSFALSE);
  EXPECT_EQ(platform::IoErr(), platform::ERROR_OBJECT_NOT_FOUND);
  EXPECT_EQ(platform::DeleteFile(fifo.c_str()), platform::DOSFALSE);
  EXPECT_EQ(platform::IoErr(), platform::ERROR_OBJECT_WRONG_TYPE);
  EXPECT_EQ(platform::DeleteFile(dir.path().c_str()), platform::DOSFALSE);
  EXPECT_EQ(platform::IoErr(), platform::ERROR_OBJECT_WRONG_TYPE);

  // Even a shared lock blocks the deletion, and closing the handle is enough to allow it.
  BPTR held = platform::Open(target.c_str(), platform::MODE_OLDFILE);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(platform::DeleteFile(target.c_str()), platform::DOSFALSE);
  EXPECT_EQ(platform::IoErr(), platform::ERROR_OBJECT_IN_USE);
  platform::Close(held);
  EXPECT_EQ(platform::DeleteFile(target.c_str()), platform::DOSTRUE);

  // The devices themselves, and no name at all, are never deleted; a file in
  // T: is.
  for (const char* name : {"NIL:", "nil:", "T:", "t:", ""}) {
    EXPECT_EQ(platform::DeleteFile(name), platform::DOSFALSE) << name;
  }
  EXPECT_TRUE(zxtest::FileExists("/dev/null"));
  const auto t = platform::TemporaryFolder();
  ASSERT_TRUE(t);
  EXPECT_TRUE(zxtest::FileExists(*t));
  // Created under its host path and deleted under its T: name, which shows that both lead to the
  // same folder.
  std::FILE* temp = std::fopen((*t + "/zxtools-delete-test").c_str(), "wb");
  ASSERT_NE(temp, nullptr);
  std::fclose(temp);
  EXPECT_EQ(platform::DeleteFile("T:zxtools-delete-test"), platform::DOSTRUE);
  EXPECT_FALSE(zxtest::FileExists(*t + "/zxtools-delete-test"));
}

TEST(AllocMem, ZeroFilledBlocksOrNone) {
  // Zero and negative sizes are refused at once. The last size is positive and does not overflow
  // when rounded up, so it is the system that has to refuse the mapping.
  for (LONG size : {LONG{0}, LONG{-1}, LONG{-4096}, LONG{1} << 62}) {
    platform::SetIoErr(0);
    EXPECT_EQ(platform::AllocMem(size), nullptr) << size;
    EXPECT_EQ(platform::IoErr(), platform::ERROR_NO_FREE_STORE) << size;
  }
  // Two sizes on each side of the 2 MiB threshold: the small ones come from calloc, the large ones
  // are mapped. With 4096-byte pages the last, 2097153 bytes, is rounded up to 2101248.
  for (LONG size : {LONG{1}, LONG{100}, LONG{3} << 20, (LONG{2} << 20) + 1}) {
    auto* block = static_cast<unsigned char*>(platform::AllocMem(size));
    ASSERT_NE(block, nullptr) << size;
    for (LONG i = 0; i < size; i += 511)
      EXPECT_EQ(block[i], 0) << size << " at " << i;
    EXPECT_EQ(block[size - 1], 0);
    // Writes to every byte, so a mapped block whose ends were trimmed too far would fault here.
    std::memset(block, 0xAB, static_cast<std::size_t>(size));
    // FreeMem picks free or munmap by the size it is given, so it must be the size that was
    // allocated.
    platform::FreeMem(block, size);
  }
  platform::FreeMem(nullptr, 10);
}

}  // namespace
