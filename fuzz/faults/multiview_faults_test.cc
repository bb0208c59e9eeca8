// Fault tests of the listing viewer in its terminal mode: files it cannot
// show (a folder, a missing file, one past its size limit, a name too long),
// an output that refuses writes, and every corpus file's bytes shown as a
// listing: nothing but text and the two inverse switches reaches the
// terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/faults/fault_helpers.h"
#include "multiview/run.h"
#include "platform/dos/dos.h"
#include "testing/test_files.h"

namespace {

struct Shown {
  int code;
  std::string out, err;
};

Shown Show(const std::vector<std::string>& words, std::FILE* out = nullptr) {
  zxtest::MemoryInput in("");
  zxtest::MemoryOutput text;
  zxtest::MemoryOutput err;
  const int code = multiview::RunMultiview(words, in.get(), out != nullptr ? out : text.get(),
                                           err.get(), multiview::ViewerMode::kTerminal);
  return {code, text.Text(), err.Text()};
}

// True when `text` holds no control byte but the line feed and the inverse
// switches ESC "[7m" and ESC "[0m".
bool SafeForATerminal(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x1B) {
      const std::string sequence = text.substr(i, 4);
      if (sequence != "\x1B[7m" && sequence != "\x1B[0m")
        return false;
      i += 3;
    } else if (c < 0x20 && c != '\n') {
      return false;
    }
  }
  return true;
}

TEST(MultiviewFaults, FilesThatCannotBeShown) {
  zxtest::TempDir dir;
  std::filesystem::create_directory(dir.Path("folder"));
  const std::string big = dir.Path("big.txt");
  {
    std::FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::filesystem::resize_file(big, multiview::MULTIVIEW_MAX_FILE_BYTES + 1);
  }
  for (const std::string& name : {dir.Path("folder"), dir.Path("missing.txt"), big,
                                  "/" + std::string(5000, 'x'), dir.Path(std::string(300, 'n'))}) {
    SCOPED_TRACE(name.substr(0, 80));
    const Shown shown = Show({name, "FONTNAME", "Spectrum", "FONTSIZE", "8"});
    EXPECT_EQ(shown.code, platform::RETURN_ERROR);
    EXPECT_TRUE(shown.err.starts_with("multiview: cannot show \"" + name + "\": ")) << shown.err;
    EXPECT_EQ(shown.out, "");
  }
  EXPECT_EQ(std::filesystem::file_size(big), multiview::MULTIVIEW_MAX_FILE_BYTES + 1);
}

TEST(MultiviewFaults, AnOutputThatRefusesWrites) {
  zxtest::TempDir dir;
  const std::string listing = dir.Write("listing.txt", "\n  10 PRINT \x1B[7mA\x1B[0m\n");
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  const Shown shown = Show({listing}, full);
  std::fclose(full);
  EXPECT_EQ(shown.code, platform::RETURN_ERROR);
  EXPECT_TRUE(shown.err.starts_with("multiview: cannot write the listing: ")) << shown.err;
}

TEST(MultiviewCorpus, EveryFileIsShownSafely) {
  if (!zxfault::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  int files = 0;
  for (const char* sub : {"zx81", "zx80", "pairs"}) {
    for (const std::string& file : zxfault::CorpusFiles(sub)) {
      SCOPED_TRACE(file);
      const std::string before = zxfault::Checksum(file);
      for (const char* font : {"Spectrum", "topaz"}) {
        const Shown shown = Show({file, "FONTNAME", font});
        EXPECT_EQ(shown.code, platform::RETURN_OK) << shown.err;
        EXPECT_TRUE(SafeForATerminal(shown.out));
      }
      EXPECT_EQ(zxfault::Checksum(file), before);
      ++files;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
