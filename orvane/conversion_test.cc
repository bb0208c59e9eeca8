#include "orvane/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "orvane/conversion_internal.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kBanners =
    "\nOrvane convert Orvane2 assembler output to ASCII"
    "\nWritten by Ardley"
    "\nEmail:    ardley@example.org\n";
const std::string kUsage = "\nUSAGE:\nA:>Orvane filename.L filename.TXT\n\n";
const std::string kReady = "\nOrvane ready\n\n";
// A header whose bytes would print if they were converted.
const Bytes kHeader = {38, 39, 40, 118, 41, 42, 43};

struct Outcome {
  int code;
  std::string console;
};

Outcome Orvane(const std::vector<std::string>& args) {
  std::ostringstream console;
  const int code = RunOrvane(args, console);
  return {code, console.str()};
}

Bytes WithHeader(const Bytes& body) {
  Bytes file = kHeader;
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// The converter by a chosen path, with or without the drop of silent codes
// first; OrvaneConverter is PathConverter(true, OrvanePath::kBest).
class PathConverter {
 public:
  PathConverter(bool drop_silent, OrvanePath path) : drop_silent_(drop_silent), path_(path) {}
  std::size_t Convert(const std::uint8_t* in, std::size_t size, char* out) {
    return ConvertOrvaneCodes(path_, drop_silent_, in, size, out, pending_, scratch_);
  }
  void Convert(std::string_view in, std::string& out) {
    std::vector<char> room(in.size() * OrvaneConverter::kMaxOutputPerByte +
                           OrvaneConverter::kOutputSlack);
    out.append(room.data(),
               Convert(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), room.data()));
  }

 private:
  bool drop_silent_;
  OrvanePath path_;
  bool pending_ = false;
  std::vector<std::uint8_t> scratch_;
};

class OrvaneRun : public ::testing::Test {
 protected:
  zxtest::TempDir dir;
};

// Bodies and the text they become; every run ends with the ready text.
TEST_F(OrvaneRun, Conversions) {
  struct Case {
    const char* what;
    Bytes file;
    std::string text;
  };
  Bytes all_texts;
  for (int code = 0; code < 64; ++code)
    all_texts.push_back(static_cast<std::uint8_t>(code));
  const Case cases[] = {
      {"a header alone gives an empty file", kHeader, ""},
      {"empty lines are bare newlines, then the indented line", WithHeader({118, 118, 38}),
       "\n\n      A"},
      {"130 at a line start keeps the indentation away", WithHeader({38, 118, 130, 39, 118, 40}),
       "A\nB\n      C"},
      {"130 elsewhere writes nothing and changes nothing", WithHeader({38, 118, 39, 130, 40, 118}),
       "A\n      BC\n"},
      {"a line of 130 only has no blanks", WithHeader({118, 130, 130, 118, 38}), "\n\n      A"},
      {"codes without text still bring the blanks",
       WithHeader({118, 64, 118, 127, 118, 255, 118, 129, 131, 38}),
       "\n      \n      \n      \n      A"},
      {"codes without text write nothing", WithHeader({64, 65, 117, 119, 126, 128, 129, 131, 255}),
       ""},
      {"every text of the table", WithHeader(all_texts),
       " {1}{2}{7}{4}{5}{T}{E}{A}{D}{S}\"#$:?()><=+-*/;,.0123456789"
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"the first line is never indented, even after 130 and others",
       WithHeader({130, 64, 38, 118, 64, 130, 39}), "A\n      B"},
      {"the 130 after a line's first byte does not undo the blanks", WithHeader({118, 0, 130, 38}),
       "\n       A"},
  };
  for (const Case& c : cases) {
    const std::string in = dir.Write("prog.l", c.file);
    const std::string out = dir.Path("prog.txt");
    const Outcome run = Orvane({in, out});
    EXPECT_EQ(run.code, 0) << c.what;
    EXPECT_EQ(run.console, kBanners + kReady) << c.what;
    EXPECT_EQ(zxtest::ReadFile(out), c.text) << c.what;
  }
}

TEST_F(OrvaneRun, InputsShorterThanTheHeader) {
  for (std::size_t size = 0; size < ORVANE_HEADER_SIZE; ++size) {
    const std::string in = dir.Write("short.l", Bytes(size, 38));
    const std::string out = dir.Path("short.txt");
    const Outcome run = Orvane({in, out});
    EXPECT_EQ(run.code, 4) << size;
    EXPECT_EQ(run.console, kBanners + "\nERROR: " + in + " is too short!\n\n") << size;
    EXPECT_EQ(zxtest::ReadFile(out), "") << size;
  }
}

// Any number of arguments but two: the usage, return code 1, no file made.
// (Files that cannot be opened are among the fault tests.)
TEST_F(OrvaneRun, Usage) {
  const std::string good = dir.Write("good.l", WithHeader({38, 118, 39}));
  const std::vector<std::vector<std::string>> cases = {
      {}, {good}, {good, dir.Path("a.txt"), dir.Path("b.txt")}};
  const auto before = zxtest::ReadFile(good);
  for (const auto& args : cases) {
    const Outcome run = Orvane(args);
    EXPECT_EQ(run.code, 1) << args.size();
    EXPECT_EQ(run.console, kBanners + kUsage) << args.size();
    EXPECT_EQ(zxtest::ReadFile(good), before) << args.size();
  }
  EXPECT_FALSE(zxtest::FileExists(dir.Path("a.txt")));
  EXPECT_FALSE(zxtest::FileExists(dir.Path("b.txt")));
}

// A body of many pieces: the indent-pending flag carries across the pieces
// the stream is read in.
TEST_F(OrvaneRun, ALargeBody) {
  constexpr int kLines = 300000;
  Bytes body;
  for (int i = 0; i < kLines; ++i) {
    body.push_back(38);
    body.push_back(118);
  }
  std::string expected = "A\n";
  for (int i = 1; i < kLines; ++i)
    expected += "      A\n";
  const std::string in = dir.Write("large.l", WithHeader(body));
  const std::string out = dir.Path("large.txt");
  ASSERT_EQ(Orvane({in, out}).code, 0);
  EXPECT_EQ(zxtest::ReadFile(out), expected);
}

// A file large enough to be read, converted and written on threads (from 4
// MiB up), its pieces read at their positions: the same text as ever, lines
// straddling the pieces.
TEST_F(OrvaneRun, AFileLargeEnoughForTheThreads) {
  constexpr int kLines = 1500000;  // 3 bytes a line: 4.5 MB
  Bytes body;
  for (int i = 0; i < kLines; ++i)
    body.insert(body.end(), {38, 2, 118});
  std::string expected = "A{2}\n";
  for (int i = 1; i < kLines; ++i)
    expected += "      A{2}\n";
  const std::string in = dir.Write("large.l", WithHeader(body));
  const std::string out = dir.Path("large.txt");
  const Outcome run = Orvane({in, out});
  ASSERT_EQ(run.code, 0);
  EXPECT_EQ(run.console, kBanners + kReady);
  EXPECT_EQ(zxtest::ReadFile(out), expected);
}

// A source that gives `bytes` up to `fail_at`, then fails.
class FailingSource final : public OrvaneSource {
 public:
  FailingSource(std::string bytes, std::size_t fail_at)
      : bytes_(std::move(bytes)), fail_at_(fail_at) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
    const OrvaneRead read = ReadAt(0, buffer, size);
    at_ += read.got;
    failed_ = failed_ || read.failed;
    return read.got;
  }
  bool failed() const override { return failed_; }
  OrvaneRead ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
    const std::size_t end = std::min(bytes_.size(), fail_at_);
    const std::size_t from = std::min<std::size_t>(at_ + offset, end);
    const std::size_t n = std::min(size, end - from);
    std::memcpy(buffer, bytes_.data() + from, n);
    return {n, n < size && from + n == fail_at_};
  }

 private:
  std::string bytes_;
  std::size_t fail_at_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// A sink that takes `room` bytes, then fails; it counts the writes tried
// after it failed.
class FullSink final : public listing::ByteSink {
 public:
  explicit FullSink(std::size_t room) : room_(room) {}
  bool Write(const char* bytes, std::size_t size) override {
    if (failed_)
      ++writes_after_failure_;
    if (failed_ || size > room_) {
      failed_ = true;
      return false;
    }
    text_.append(bytes, size);
    room_ -= size;
    return true;
  }
  const std::string& text() const { return text_; }
  int writes_after_failure() const { return writes_after_failure_; }

 private:
  std::size_t room_;
  bool failed_ = false;
  int writes_after_failure_ = 0;
  std::string text_;
};

// The body ends at the first failure: after a read failure the text of the
// bytes read before it is written; after a write failure nothing more (what
// was written before it is the text of the pieces before, so only its being
// the front of the whole text is checked).
TEST(ConvertOrvaneBody, StopsAtTheFirstFailure) {
  constexpr std::size_t kNever = std::string::npos;
  constexpr std::size_t kLines = 400000;  // 800000 bytes: several pieces
  std::string many_lines;
  for (std::size_t i = 0; i < kLines; ++i)
    many_lines += "\x26\x76";
  std::string many_texts = "A\n";
  for (std::size_t i = 1; i < kLines; ++i)
    many_texts += "      A\n";
  struct Case {
    const char* what;
    std::string body;
    std::size_t fail_at;
    std::size_t room;
    std::string text;
    OrvaneBodyResult result;
  };
  const Case cases[] = {
      {"no failure", "\x26\x76\x27", kNever, kNever, "A\n      B", OrvaneBodyResult::kDone},
      {"a failure at once", "\x26\x76\x27", 0, kNever, "", OrvaneBodyResult::kReadFailed},
      {"a failure inside a line", "\x26\x27\x76\x28", 1, kNever, "A",
       OrvaneBodyResult::kReadFailed},
      {"a failure after a line end", "\x26\x76\x27", 2, kNever, "A\n",
       OrvaneBodyResult::kReadFailed},
      {"a failure at the last byte", "\x26\x76\x27", 3, kNever, "A\n      B",
       OrvaneBodyResult::kReadFailed},
      {"a failure pieces into the body", many_lines, 2 * 300000 + 1, kNever,
       many_texts.substr(0, 2 + 8 * (300000 - 1)) + "      A", OrvaneBodyResult::kReadFailed},
      {"a write failure", "\x26\x76\x27", kNever, 3, "A\n      B", OrvaneBodyResult::kWriteFailed},
      {"a write failure before the read failure", "\x26\x76\x27", 2, 1, "A\n",
       OrvaneBodyResult::kWriteFailed},
      {"a write failure pieces into the body", many_lines, kNever, 2000000, many_texts,
       OrvaneBodyResult::kWriteFailed},
  };
  // Each way of running the body, in its own pieces and in small ones, so
  // that failures fall inside pieces and at their edges.
  for (OrvaneOverlap overlap : {OrvaneOverlap::kNone, OrvaneOverlap::kThreads}) {
    for (std::size_t piece : {0u, 1u, 2u, 5u, 4096u}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", overlap " + std::to_string(int(overlap)) +
                     ", pieces of " + std::to_string(piece));
        if (piece > 0 && piece < 4096 && c.body.size() > 1000)
          continue;  // a long body in tiny pieces tells nothing more
        FailingSource in(c.body, c.fail_at);
        FullSink out(c.room);
        const OrvaneBodyResult result = piece == 0
                                            ? ConvertOrvaneBody(in, out, overlap)
                                            : ConvertOrvaneBodyInPieces(in, out, overlap, piece);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out.writes_after_failure(), 0);
        if (c.result == OrvaneBodyResult::kWriteFailed) {
          EXPECT_TRUE(c.text.starts_with(out.text()));
          EXPECT_LT(out.text().size(), c.text.size());
        } else {
          EXPECT_EQ(out.text(), c.text);
        }
      }
    }
  }
}

TEST(OrvaneConverter, PiecesGiveTheSameTextAsTheWhole) {
  std::string body;
  for (int i = 0; i < 2000; ++i)
    body.push_back(static_cast<char>((i * 37 + i / 7) % 256));
  body += std::string("\x76\x82\x26\x76\x76\x40", 6);
  OrvaneConverter whole;
  std::string expected;
  whole.Convert(body, expected);
  for (std::size_t piece : {1u, 2u, 3u, 7u, 64u}) {
    OrvaneConverter converter;
    std::string text;
    for (std::size_t at = 0; at < body.size(); at += piece)
      converter.Convert(std::string_view(body).substr(at, piece), text);
    EXPECT_EQ(text, expected) << piece;
  }
}

// Bytes from a small generator, each code about equally likely.
std::string NoiseBytes(std::size_t size, std::uint32_t seed) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(seed >> 23));
  }
  return bytes;
}

TEST(DropSilentOrvaneCodes, KeepsTextsLineCodesAndTheByteAfterEachLineEnd) {
  for (OrvanePath path : {OrvanePath::kPortable, OrvanePath::kSsse3, OrvanePath::kAvx2}) {
    if (!OrvanePathSupported(path))
      continue;
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 31u, 100u, 4099u}) {
      for (bool after_line_end : {false, true}) {
        std::string bytes = NoiseBytes(size, static_cast<std::uint32_t>(size));
        if (size > 20)
          bytes[15] = '\x76';  // a line end at the end of a 16-byte step
        std::string expected;
        bool after = after_line_end;
        for (char c : bytes) {
          const auto code = static_cast<std::uint8_t>(c);
          if (code < 64 || code == 118 || code == 130 || after)
            expected.push_back(c);
          after = code == 118;
        }
        // Exactly the promised room: a sanitised build catches a write past it.
        std::vector<std::uint8_t> kept(size);
        const std::size_t n =
            DropSilentOrvaneCodes(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), size,
                                  after_line_end, kept.data());
        EXPECT_EQ(std::string(kept.begin(), kept.begin() + static_cast<long>(n)), expected)
            << static_cast<int>(path) << " " << size << " " << after_line_end;
      }
    }
  }
}

TEST(OrvaneConverter, DroppingSilentCodesKeepsTheText) {
  // Noise, a stretch of text with line ends, noise again: the converter
  // drops in some pieces and not in others.
  std::string text_part;
  for (int i = 0; i < 3000; ++i)
    text_part += std::string("\x26\x27\x76\x82\x00\x76\x76\x1C\x01", 9);
  const std::string body = NoiseBytes(70000, 7) + text_part + NoiseBytes(50000, 9);
  for (std::size_t piece : {5000u, 65536u}) {
    PathConverter dropping(true, OrvanePath::kBest);
    PathConverter plain(false, OrvanePath::kBest);
    std::string dropped, converted;
    for (std::size_t at = 0; at < body.size(); at += piece) {
      dropping.Convert(std::string_view(body).substr(at, piece), dropped);
      plain.Convert(std::string_view(body).substr(at, piece), converted);
    }
    EXPECT_EQ(dropped, converted) << piece;
  }
}

// The conversion written down plainly, one code after the other.
std::string ReferenceText(const std::string& body) {
  std::string text;
  bool pending = false;
  for (char c : body) {
    const auto code = static_cast<std::uint8_t>(c);
    if (pending) {
      if (code == 118) {
        text += '\n';
        continue;
      }
      pending = false;
      if (code == 130)
        continue;
      text += "      ";
    }
    if (code == 118) {
      text += '\n';
      pending = true;
    } else if (code < 64) {
      text += OrvaneCharText[code];
    }
  }
  return text;
}

// Runs of codes of one class at a time, the runs of one-byte texts long
// enough to fill several vector steps: blanks and signs, digits and letters,
// the graphics with three-byte texts, line ends, 130, and the codes that
// write nothing.
std::string ClassRuns(std::size_t size, std::uint32_t seed) {
  auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  std::string bytes;
  while (bytes.size() < size) {
    const std::uint32_t kind = next(8);
    const std::uint32_t length = kind < 3 ? 1 + next(80) : 1 + next(4);
    for (std::uint32_t k = 0; k < length; ++k) {
      std::uint32_t code;
      switch (kind) {
        case 0:
        case 1:
          code = next(4) == 0 ? 0 : 11 + next(53);  // one-byte texts
          break;
        case 2:
          code = next(64);  // any text
          break;
        case 3:
          code = 1 + next(10);  // three-byte texts
          break;
        case 4:
        case 5:
          code = next(3) == 0 ? 130 : 118;
          break;
        default:
          code = 64 + next(192);  // 118 and 130 among them
          break;
      }
      bytes.push_back(static_cast<char>(code));
    }
  }
  bytes.resize(size);
  return bytes;
}

// Every way of converting gives the plain conversion's text: for each path,
// with and without the drop of silent codes, the body placed at every
// alignment and cut into pieces of many lengths (so that runs and line ends
// straddle the pieces). The output buffer is exactly as large as promised,
// so a sanitised build catches a write past it.
TEST(OrvaneConverter, EveryPathGivesThePlainText) {
  const std::string body = ClassRuns(6000, 11) + NoiseBytes(700, 5) + ClassRuns(300, 3);
  const std::string expected = ReferenceText(body);
  for (OrvanePath path :
       {OrvanePath::kBest, OrvanePath::kPortable, OrvanePath::kSsse3, OrvanePath::kAvx2}) {
    if (!OrvanePathSupported(path))
      continue;
    for (bool drop : {false, true}) {
      for (std::size_t align = 0; align < 32; ++align) {
        std::vector<std::uint8_t> in(align + body.size());
        std::memcpy(in.data() + align, body.data(), body.size());
        const std::size_t piece = 1 + (align * 37 + (drop ? 5 : 0)) % 97;
        PathConverter converter(drop, path);
        std::string text;
        for (std::size_t at = 0; at < body.size(); at += piece) {
          const std::size_t n = std::min(piece, body.size() - at);
          std::vector<char> out(n * OrvaneConverter::kMaxOutputPerByte +
                                OrvaneConverter::kOutputSlack);
          text.append(out.data(), converter.Convert(in.data() + align + at, n, out.data()));
        }
        ASSERT_EQ(text, expected) << static_cast<int>(path) << " " << drop << " " << align;
      }
      PathConverter whole(drop, path);
      std::string text;
      whole.Convert(body, text);
      EXPECT_EQ(text, expected) << static_cast<int>(path) << " " << drop;
    }
  }
}

// The body in both ways of running it, in pieces of many sizes (one piece
// the whole body, or one byte short of it, or a byte more), gives the plain
// conversion's text.
TEST(ConvertOrvaneBody, EveryWayGivesThePlainText) {
  const std::string body = ClassRuns(6000, 11) + NoiseBytes(700, 5) + ClassRuns(300, 3);
  ASSERT_EQ(body.size(), 7000u);
  const std::string expected = ReferenceText(body);
  const Bytes bytes = zxtest::ToBytes(body);
  for (OrvaneOverlap overlap : {OrvaneOverlap::kNone, OrvaneOverlap::kThreads}) {
    for (std::size_t piece : {1u, 2u, 3u, 31u, 32u, 33u, 1000u, 6999u, 7000u, 7001u}) {
      OrvaneMemorySource in(bytes);
      listing::StringSink out;
      EXPECT_EQ(ConvertOrvaneBodyInPieces(in, out, overlap, piece), OrvaneBodyResult::kDone)
          << int(overlap) << " " << piece;
      EXPECT_EQ(out.text(), expected) << int(overlap) << " " << piece;
    }
  }
}

// A source whose reads of some pieces are slow, as on a thread that shares
// its processor: the pieces are converted out of their order.
class SlowPiecesSource final : public OrvaneSource {
 public:
  SlowPiecesSource(const Bytes& bytes, std::size_t piece, std::uint64_t every,
                   std::chrono::milliseconds delay)
      : memory_(bytes), piece_(piece), every_(every), delay_(delay) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
    return memory_.Read(buffer, size);
  }
  bool failed() const override { return false; }
  OrvaneRead ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
    // Piece n is read from its first byte less one (the byte before it).
    const std::uint64_t n = (offset + 1) / piece_;
    if (every_ == 0 ? n == 1 : n % every_ == 0)
      std::this_thread::sleep_for(delay_);
    return memory_.ReadAt(offset, buffer, size);
  }

 private:
  OrvaneMemorySource memory_;
  std::size_t piece_;
  std::uint64_t every_;  // every so many pieces are slow; 0: only piece 1
  std::chrono::milliseconds delay_;
};

// Pieces that finish converting out of their order are still written in
// their order, each once: with every third piece slow, and with one slow
// piece while the other converters run a whole round of slots ahead of it.
TEST(ConvertOrvaneBody, SlowPiecesAreWrittenInOrder) {
  struct Case {
    std::uint64_t every;
    int delay_ms;
  };
  const std::string body = ClassRuns(6000, 13) + NoiseBytes(2000, 17);
  const std::string expected = ReferenceText(body);
  const Bytes bytes = zxtest::ToBytes(body);
  for (const Case c : {Case{3, 1}, Case{0, 30}}) {
    for (std::size_t piece : {97u, 256u}) {
      SlowPiecesSource in(bytes, piece, c.every, std::chrono::milliseconds(c.delay_ms));
      listing::StringSink out;
      EXPECT_EQ(ConvertOrvaneBodyInPieces(in, out, OrvaneOverlap::kThreads, piece),
                OrvaneBodyResult::kDone)
          << c.every << " " << piece;
      EXPECT_EQ(out.text(), expected) << c.every << " " << piece;
    }
  }
}

// A run of one-byte texts that ends at every place of a vector step, ended
// by each kind of code that breaks it.
TEST(OrvaneConverter, RunsEndAnywhereInAVectorStep) {
  for (OrvanePath path : {OrvanePath::kPortable, OrvanePath::kSsse3, OrvanePath::kAvx2}) {
    if (!OrvanePathSupported(path))
      continue;
    for (std::size_t length = 0; length <= 70; ++length) {
      for (char breaker : {'\x01', '\x0A', '\x40', '\x75', '\x76', '\x82', '\xFF'}) {
        std::string body;
        for (std::size_t k = 0; k < length; ++k)
          body.push_back(static_cast<char>(k % 3 == 0 ? 0 : 11 + k % 53));
        body += breaker;
        body += std::string("\x26\x76\x82\x27\x76\x01\x0C", 7);
        PathConverter converter(false, path);
        std::string text;
        converter.Convert(body, text);
        EXPECT_EQ(text, ReferenceText(body))
            << static_cast<int>(path) << " " << length << " " << int(breaker);
      }
    }
  }
}

// The program itself: console on standard output, exit code.
TEST_F(OrvaneRun, TheProgram) {
  const std::string in = dir.Write("prog.l", WithHeader({38, 118, 39}));
  const std::string out = dir.Path("prog.txt");
  const zxtest::Run run = zxtest::RunProgram("orvane", {in, out});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, kBanners + kReady);
  EXPECT_EQ(zxtest::ReadFile(out), "A\n      B");
}

// A lone --help, -h or --version is answered on standard output; with any
// other argument beside it, it is a file name as before.
TEST(OrvaneProgram, HelpAndVersion) {
  const std::string help =
      "Usage: orvane filename.L filename.TXT\n"
      "Converts the listing file filename.L written by the ZX81 assembler Orvane2\n"
      "into the ASCII text file filename.TXT.\n";
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out;
  } cases[] = {
      {{"--help"}, 0, help},
      {{"-h"}, 0, help},
      {{"--version"}, 0, "Orvane 1.0, zxtools 1.0.0\n"},
      {{"--version", "--help"}, 2, kBanners + "\nERROR: cannot open --version\n\n"},
      {{"-h", "x.txt", "y.txt"}, 1, kBanners + kUsage},
  };
  for (const auto& c : cases) {
    const zxtest::Run run = zxtest::RunProgram("orvane", c.args);
    EXPECT_EQ(run.code, c.code) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, "") << c.args[0];
  }
}

// Started with standard input and output closed (`orvane in.l out.txt <&-
// >&-` in a shell), the output holds the text alone: the console text, held
// back in the stream's buffer, never lands in it, whichever descriptor the
// files are opened on (an input too short left its output holding the
// banner and the message). RunOptions can close standard output only, so a
// shell closes both and starts the program with the arguments as they are
// (no quoting).
TEST_F(OrvaneRun, ClosedStandardDescriptorsNeverReceiveTheConsole) {
  const struct {
    Bytes input;
    int code;
    std::string text;
  } cases[] = {
      {WithHeader({38, 118, 39}), 0, "A\n      B"},
      {{38, 39}, 4, ""},
  };
  for (const auto& c : cases) {
    const std::string in = dir.Write("tiny.l", c.input);
    const std::string out = dir.Path("out.txt");
    const zxtest::Run run = zxtest::RunProgram(
        "/bin/sh", {"-c", "exec \"$0\" \"$@\" <&- >&-", zxtest::ProgramPath("orvane"), in, out});
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(zxtest::ReadFile(out), c.text);
  }
}

// On a terminal the names in messages show control characters as '?', and
// on a UTF-8 one every byte that is not UTF-8 too; a pipe gets the names as
// given.
TEST_F(OrvaneRun, NamesOnATerminal) {
  const std::string folder = dir.path() + "/";
  const std::string control = "in\x1B[2J.l";
  const std::string latin1 = "\xA3.l";
  const std::string utf8 = "\xC2\xA3.l";
  const struct {
    std::string name;
    std::vector<std::string> env;
    bool terminal;
    std::string shown;
  } cases[] = {
      {control, {"LC_ALL=C.UTF-8"}, true, "in?[2J.l"},
      {control, {"LC_ALL=C"}, true, "in?[2J.l"},
      {control, {"LC_ALL=C.UTF-8"}, false, control},
      {latin1, {"LC_ALL=C.UTF-8"}, true, "?.l"},
      {latin1, {"LC_ALL=C"}, true, latin1},
      {latin1, {"LC_ALL=C.UTF-8"}, false, latin1},
      {utf8, {"LC_ALL=C.UTF-8"}, true, utf8},
      {utf8, {"LANG=en_GB.UTF-8", "LC_ALL", "LC_CTYPE"}, true, utf8},
  };
  for (const auto& c : cases) {
    zxtest::RunOptions options;
    options.env = c.env;
    options.terminal = c.terminal;
    const zxtest::Run run =
        zxtest::RunProgram("orvane", {folder + c.name, dir.Path("out.txt")}, options);
    EXPECT_EQ(run.code, 2) << c.shown;
    EXPECT_EQ(run.out, kBanners + "\nERROR: cannot open " + folder + c.shown + "\n\n") << c.shown;
  }
}

// A conversion on a UTF-8 terminal: the console is plain ASCII and arrives
// as it is, the output file holds the exact text.
TEST_F(OrvaneRun, AConversionOnATerminal) {
  const std::string in = dir.Write("prog.l", WithHeader({38, 118, 12}));
  const std::string out = dir.Path("prog.txt");
  zxtest::RunOptions options;
  options.env = {"LC_ALL=C.UTF-8"};
  options.terminal = true;
  const zxtest::Run run = zxtest::RunProgram("orvane", {in, out}, options);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, kBanners + kReady);
  EXPECT_EQ(zxtest::ReadFile(out), "A\n      #");
}

}  // namespace
