#include "zxtape/run.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/console.h"
#include "tape/programs.h"
#include "tape/signal.h"
#include "testing/run_program.h"
#include "testing/tape_channel.h"
#include "testing/test_files.h"
#include "testing/zx80_builder.h"
#include "testing/zx81_builder.h"

namespace zxtape {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Result {
  int code;
  std::string out;
  std::string err;
};

Result Zxtape(const std::vector<std::string>& args) {
  zxtest::MemoryOutput out, err;
  const int code = RunZxtape(args, cli::Console::Plain(out.get(), err.get()));
  return {code, out.Text(), err.Text()};
}

const std::string kTry = "\nTry 'zxtape --help' for more information.\n";

// A small ZX81 program and a small ZX80 one.
Bytes Zx81Program() {
  return zxtest::Zx81ProgramImage({{10, "{PRINT} \"HELLO\""}, {20, "{GOTO} [10]"}});
}
Bytes Zx80Program() {
  return zxtest::Zx80ProgramImage({{10, "{PRINT} \"HI\""}});
}

// A 16-bit mono WAV header for `samples` samples at 11025 Hz.
Bytes WavHeader(std::uint32_t samples) {
  const std::uint32_t data = samples * 2;
  auto u32 = [](std::uint32_t v) {
    return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                 static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  };
  Bytes h = {'R', 'I', 'F', 'F'};
  for (std::uint8_t b : u32(36 + data))
    h.push_back(b);
  for (char c : std::string("WAVEfmt "))
    h.push_back(static_cast<std::uint8_t>(c));
  for (std::uint8_t b : Bytes{16,   0,    0, 0, 1, 0, 1,  0, 0x11, 0x2B, 0,   0,
                              0x22, 0x56, 0, 0, 2, 0, 16, 0, 'd',  'a',  't', 'a'}) {
    h.push_back(b);
  }
  for (std::uint8_t b : u32(data))
    h.push_back(b);
  return h;
}

TEST(ZxtapeUsage, RefusesWrongCallsWithCodeTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{}, "zxtape: no command (write, play, read or list)" + kTry},
      {{"frob"}, "zxtape: unknown command 'frob' (write, play, read or list)" + kTry},
      {{"read", "--bogus", "x.wav"}, "zxtape: unrecognized option '--bogus'" + kTry},
      {{"read"}, "zxtape: no tape file given" + kTry},
      {{"write", "-o", "x.wav"}, "zxtape: no program file given" + kTry},
      {{"write", "a.p"}, "zxtape: write needs -o TAPE" + kTry},
      {{"write", "a.p", "-o", "x.mp3"},
       "zxtape: the tape x.mp3 ends in neither .wav nor .tzx (or give --type)" + kTry},
      {{"write", "a.p", "-o", "x.wav", "--rate", "4000"},
       "zxtape: invalid value '4000' for --rate (a whole number from 8000 to 768000)" + kTry},
      {{"write", "a.p", "-o", "x.wav", "--bits", "24"},
       "zxtape: invalid value '24' for --bits (8, 16)" + kTry},
      {{"write", "a.p", "-o", "x.wav", "--level", "1.5"},
       "zxtape: invalid value '1.5' for --level (a fraction above 0 up to 1)" + kTry},
      {{"write", "a.p", "-o", "x.wav", "--timing", "fast"},
       "zxtape: unknown timing 'fast' for --timing (rom, tzx, nocash)" + kTry},
      {{"write", "a.p", "-o", "x.tzx", "--rate", "22050"},
       "zxtape: --rate is for a WAV; a TZX file holds its own timing" + kTry},
      {{"write", "a.p", "-o", "x.wav", "--pause", "10"},
       "zxtape: --pause is for a TZX file" + kTry},
      {{"write", "a.p", "-o", "x.tzx", "--pause", "70000"},
       "zxtape: invalid value '70000' for --pause (a whole number from 0 to 65535)" + kTry},
      {{"write", "a.p", "-n", "A", "-n", "B", "-o", "x.tzx"},
       "zxtape: 2 names for 1 programs" + kTry},
      {{"read", "x.wav", "--rate", "8000"}, "zxtape: --rate is not an option of read" + kTry},
      {{"read", "x.wav", "-f", "-f"}, "zxtape: -f given twice" + kTry},
      {{"read", "x.wav", "--format", "z"},
       "zxtape: invalid value 'z' for --format (p, 81, p81)" + kTry},
      {{"read", "x.wav", "--merge"}, "zxtape: --merge needs two or more recordings" + kTry},
      {{"list", "x.wav", "-o", "d"}, "zxtape: -o is not an option of list" + kTry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0] + " " + std::to_string(c.args.size()));
    const Result r = Zxtape(c.args);
    EXPECT_EQ(r.code, kExitBadUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(ZxtapeUsage, AnswersHelpAndVersion) {
  const zxtest::Run help = zxtest::RunProgram("zxtape", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, kUsage);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.substr(0, 45), "Usage: zxtape write PROGRAM... -o TAPE [OPTIO");
  const zxtest::Run version = zxtest::RunProgram("zxtape", {"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "zxtape 1.0, zxtools 1.0.0\n");
  zxtest::RunOptions full;
  full.stdout_path = "/dev/full";
  EXPECT_EQ(zxtest::RunProgram("zxtape", {"--help"}, full).code, 1);
}

class ZxtapeFiles : public ::testing::Test {
 protected:
  zxtest::TempDir dir_;
};

TEST_F(ZxtapeFiles, WritesAWavAndReadsItBack) {
  const std::string program = dir_.Write("hello.p", Zx81Program());
  const std::string wav = dir_.Path("hello.wav");
  Result r = Zxtape({"write", program, "-o", wav, "--rate", "11025"});
  EXPECT_EQ(r.code, kExitWhole) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  const std::string out = dir_.Path("out");
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  r = Zxtape({"read", wav, "-o", out});
  EXPECT_EQ(r.code, kExitWhole) << r.err;
  EXPECT_EQ(r.out, wav +
                       ": WAV (Microsoft), Signed 16 bit PCM, 11025 Hz, mono\n"
                       "  program 1: ZX81 \"HELLO\", 0:05.00 to 0:09.09, " +
                       std::to_string(Zx81Program().size()) + " bytes, whole; written as " + out +
                       "/HELLO.p\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zxtest::ReadFile(out + "/HELLO.p"), zxtest::ToText(Zx81Program()));

  // Not over the file now there, unless --force.
  r = Zxtape({"read", wav, "-o", out});
  EXPECT_EQ(r.code, kExitDamaged);
  EXPECT_EQ(r.err, "zxtape: not writing " + out +
                       "/HELLO.p: it is there already (--force writes over it)\n");
  r = Zxtape({"read", wav, "-o", out, "--force", "--format", "p81"});
  EXPECT_EQ(r.code, kExitWhole) << r.err;
  Bytes p81 = {0x2D, 0x2A, 0x31, 0x31, 0x34 + 0x80};  // HELLO
  const Bytes image = Zx81Program();
  p81.insert(p81.end(), image.begin(), image.end());
  EXPECT_EQ(zxtest::ReadFile(out + "/HELLO.p81"), zxtest::ToText(p81));
}

TEST_F(ZxtapeFiles, WritesSeveralProgramsToATzxAndReadsThemBack) {
  const std::string a = dir_.Write("a.p81", Bytes{0xA6});
  const std::string b = dir_.Write("two.p", Zx81Program());
  const std::string c = dir_.Write("z.o", Zx80Program());
  const std::string tzx = dir_.Path("t.tzx");
  // A .p81 that holds only a name has no program: refused, nothing written.
  Result r = Zxtape({"write", a, b, "-o", tzx});
  EXPECT_EQ(r.code, kExitDamaged);
  EXPECT_EQ(r.err, "zxtape: cannot read " + a + ": the image ends before E_LINE\n");
  EXPECT_FALSE(zxtest::FileExists(tzx));

  r = Zxtape({"write", b, c, "-n", "SECOND", "-o", tzx, "--pause", "3000"});
  EXPECT_EQ(r.code, kExitWhole) << r.err;
  r = Zxtape({"list", tzx});
  EXPECT_EQ(r.code, kExitWhole) << r.err;
  const std::string size81 = std::to_string(Zx81Program().size());
  const std::string size80 = std::to_string(Zx80Program().size());
  EXPECT_EQ(r.out, tzx +
                       ": TZX 1.20, 4 blocks\n"
                       "  block 1 (30h, offset 10, 21 bytes): text \"Created with zxtape\"\n"
                       "  block 2 (33h, offset 31, 8 bytes): hardware: ZX81, ZX80\n"
                       "  block 3 (19h, offset 39, " +
                       std::to_string(Zx81Program().size() + 6 + 93) +
                       " bytes): ZX81/ZX80 program, " + std::to_string(Zx81Program().size() + 6) +
                       " bytes (4 and 9 pulses), pause 3000 ms\n"
                       "  block 4 (19h, offset " +
                       std::to_string(39 + Zx81Program().size() + 99) + ", " +
                       std::to_string(Zx80Program().size() + 93) + " bytes): ZX81/ZX80 program, " +
                       size80 + " bytes (4 and 9 pulses), pause 3000 ms\n" +
                       "  program 1: ZX81 \"SECOND\", block 3, " + size81 + " bytes, whole\n" +
                       "  program 2: ZX80, block 4, " + size80 + " bytes, whole\n");
  const std::string out = dir_.Path("out");
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  r = Zxtape({"read", tzx, "-o", out});
  EXPECT_EQ(r.code, kExitWhole) << r.err;
  EXPECT_EQ(zxtest::ReadFile(out + "/SECOND.p"), zxtest::ToText(Zx81Program()));
  EXPECT_EQ(zxtest::ReadFile(out + "/t-02.o"), zxtest::ToText(Zx80Program()));
}

TEST_F(ZxtapeFiles, SaysWhatItFindsInBadTapes) {
  const std::string silence = dir_.Write("silence.wav", [] {
    Bytes wav = WavHeader(11025);
    wav.resize(wav.size() + 2 * 11025, 0);
    return wav;
  }());
  const std::string text_only = dir_.Write(
      "text.tzx",
      Bytes{0x5A, 0x58, 0x54, 0x61, 0x70, 0x65, 0x21, 0x1A, 0x01, 0x14, 0x30, 0x01, 'x'});
  const std::string cut = dir_.Write(
      "cut.tzx", Bytes{0x5A, 0x58, 0x54, 0x61, 0x70, 0x65, 0x21, 0x1A, 0x01, 0x14, 0x19, 0x60});
  const std::string empty = dir_.Write("empty.wav", Bytes{});
  const std::string words = dir_.Write("words.wav", std::string("just some words, no sound\n"));
  const Bytes header = WavHeader(100000);
  const std::string cut_wav = dir_.Write("cut.wav", Bytes(header.begin(), header.begin() + 30));
  // A header that promises far more samples than the file holds.
  Bytes short_bytes = WavHeader(0x7FFFFFF0u);
  short_bytes.resize(short_bytes.size() + 2000, 0);
  const std::string short_wav = dir_.Write("short.wav", short_bytes);
  // Header values out of range: a rate of 4000 Hz, 65535 channels.
  Bytes slow_bytes = WavHeader(1000);
  slow_bytes.resize(slow_bytes.size() + 2000, 0);
  slow_bytes[24] = 0xA0;  // 4000 = 0x0FA0
  slow_bytes[25] = 0x0F;
  const std::string slow_wav = dir_.Write("slow.wav", slow_bytes);
  Bytes many_bytes = slow_bytes;
  many_bytes[22] = 0xFF;
  many_bytes[23] = 0xFF;
  const std::string many_wav = dir_.Write("many.wav", many_bytes);
  const std::string missing = dir_.Path("missing.wav");
  struct Case {
    std::string file;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {silence,
       silence + ": WAV (Microsoft), Signed 16 bit PCM, 11025 Hz, mono\n"
                 "  no ZX81 or ZX80 signal found in it\n",
       "zxtape: " + silence + ": no ZX81 or ZX80 signal found in it\n"},
      {text_only, text_only + ": TZX 1.20, 1 block\n  no ZX81 or ZX80 program in it\n",
       "zxtape: " + text_only + ": no ZX81 or ZX80 program in it\n"},
      {cut, "",
       "zxtape: cannot read " + cut + ": block 19h at offset 11 needs 4 bytes; the file has 1\n"},
      {empty, "", "zxtape: cannot read " + empty + ": it is empty\n"},
      {words, "",
       "zxtape: cannot read " + words +
           ": neither a TZX file nor a recording libsndfile reads (Format not recognised.)\n"},
      {cut_wav, "",
       "zxtape: cannot read " + cut_wav +
           ": neither a TZX file nor a recording libsndfile reads (Error in WAV file. "
           "No 'data' chunk marker.)\n"},
      {short_wav,
       short_wav + ": WAV (Microsoft), Signed 16 bit PCM, 11025 Hz, mono\n"
                   "  no ZX81 or ZX80 signal found in it\n",
       "zxtape: " + short_wav + ": no ZX81 or ZX80 signal found in it\n"},
      {slow_wav, "",
       "zxtape: cannot read " + slow_wav + ": its rate of 4000 Hz is outside 8000 to 768000 Hz\n"},
      {many_wav, "",
       "zxtape: cannot read " + many_wav +
           ": neither a TZX file nor a recording libsndfile reads (Too many channels "
           "specified.)\n"},
      {missing, "", "zxtape: cannot read " + missing + ": No such file or directory\n"},
      {dir_.path(), "", "zxtape: cannot read " + dir_.path() + ": it is a folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (const char* command : {"read", "list"}) {
      std::vector<std::string> args = {command, c.file};
      if (std::string(command) == "read")
        args.insert(args.end(), {"-o", dir_.path()});
      const Result r = Zxtape(args);
      EXPECT_EQ(r.code, kExitDamaged);
      if (std::string(command) == "read") {
        EXPECT_EQ(r.out, c.out);
      }
      EXPECT_EQ(r.err, c.err);
    }
  }
}

// A 16-bit WAV (44-byte header) with 5 ms of loud noise added `at_seconds`
// into it: a bit or two there is not read with confidence.
Bytes WithNoise(const Bytes& wav, double at_seconds, int rate) {
  Bytes bytes = wav;
  const std::size_t start = 44 + 2 * static_cast<std::size_t>(rate * at_seconds);
  std::uint32_t seed = 12345;
  for (std::size_t i = start;
       i + 1 < bytes.size() && i < start + 2 * static_cast<std::size_t>(rate / 200); i += 2) {
    seed = seed * 1103515245u + 12345u;
    const int noise = static_cast<int>((seed >> 16) % 20001) - 10000;
    int v = static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)) + noise;
    v = v > 32767 ? 32767 : v < -32768 ? -32768 : v;
    bytes[i] = static_cast<std::uint8_t>(v & 0xFF);
    bytes[i + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  }
  return bytes;
}

// A program of 20 lines, its WAV at 11025 Hz.
Bytes LongerProgram() {
  std::vector<zxtest::Zx81Line> lines;
  for (std::uint16_t n = 1; n <= 20; ++n)
    lines.push_back({n, "{PRINT} \"LINE OF A PROGRAM\""});
  return zxtest::Zx81ProgramImage(lines);
}
Bytes WavOf(const zxtest::TempDir& dir, const Bytes& image) {
  const std::string program = dir.Write("x.p", image);
  const std::string wav = dir.Path("x.wav");
  EXPECT_EQ(Zxtape({"write", program, "-o", wav, "--rate", "11025"}).code, kExitWhole);
  return zxtest::ToBytes(*zxtest::ReadFile(wav));
}

TEST_F(ZxtapeFiles, WritesADamagedProgramOnlyWhenAsked) {
  const Bytes image = LongerProgram();
  const std::string wav = dir_.Write("damaged.wav", WithNoise(WavOf(dir_, image), 6.0, 11025));
  const std::string out = dir_.Path("out");
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  Result r = Zxtape({"read", wav, "-o", out});
  EXPECT_EQ(r.code, kExitDamaged);
  const std::string found = "  program 1: ZX81 \"X\", 0:05.00 to ";
  EXPECT_EQ(r.out.find(found), r.out.find('\n') + 1) << r.out;
  EXPECT_NE(r.out.find(", damaged: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("not read with confidence"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; not written (--keep-damaged writes its best reading)\n"),
            std::string::npos);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(zxtest::FileExists(out + "/X.p"));
  EXPECT_FALSE(zxtest::FileExists(out + "/X-damaged.p"));
  r = Zxtape({"read", wav, "-o", out, "--keep-damaged"});
  EXPECT_EQ(r.code, kExitDamaged);
  EXPECT_NE(r.out.find("; written as " + out + "/X-damaged.p\n"), std::string::npos) << r.out;
  EXPECT_TRUE(zxtest::FileExists(out + "/X-damaged.p"));
  EXPECT_FALSE(zxtest::FileExists(out + "/X.p"));
}

TEST_F(ZxtapeFiles, MergesTwoReadingsDamagedInDifferentPlaces) {
  const Bytes image = LongerProgram();
  const Bytes clean = WavOf(dir_, image);
  const std::string one = dir_.Write("one.wav", WithNoise(clean, 6.0, 11025));
  const std::string two = dir_.Write("two.wav", WithNoise(clean, 8.0, 11025));
  const std::string out = dir_.Path("out");
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  // Each alone is damaged; together they are whole.
  EXPECT_EQ(Zxtape({"list", one}).code, kExitDamaged);
  EXPECT_EQ(Zxtape({"list", two}).code, kExitDamaged);
  const Result r = Zxtape({"read", one, two, "--merge", "-o", out});
  EXPECT_EQ(r.code, kExitWhole) << r.out << r.err;
  EXPECT_TRUE(zxtest::ReadFile(out + "/X.p") == zxtest::ToText(image)) << r.out;
}

// Two readings of one tape through a worn channel (hiss, 3 ms dropouts in
// different places): each alone loses bytes; merged, the program is whole.
TEST_F(ZxtapeFiles, MergesTwoWornReadings) {
  const Bytes image = LongerProgram();
  constexpr int kRate = 11025;
  std::vector<float> clean;
  tape::EncodeOptions options;
  options.rate = kRate;
  tape::Encoder encoder(options, [&](std::span<const float> piece) {
    clean.insert(clean.end(), piece.begin(), piece.end());
    return true;
  });
  const std::vector<std::uint8_t> name = {0xBD};  // "X"
  ASSERT_TRUE(encoder.Program(tape::TapeBytes(zx::Machine::kZx81, name, image)));
  std::vector<std::string> readings;
  for (const std::uint64_t seed : {7u, 8u}) {
    zxtest::TapeChannel channel;
    channel.seed = seed;
    channel.snr_db = 30;
    channel.dropout_every_s = 2;
    channel.dropout_ms = 3;
    const std::vector<float> worn = zxtest::ApplyTapeChannel(clean, kRate, channel);
    const std::string path = dir_.Path("worn-" + std::to_string(seed) + ".wav");
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sf_write_float(f, worn.data(), static_cast<sf_count_t>(worn.size())),
              static_cast<sf_count_t>(worn.size()));
    sf_close(f);
    const Result alone = Zxtape({"list", path});
    EXPECT_EQ(alone.code, kExitDamaged) << alone.out;
    EXPECT_NE(alone.out.find("not read with confidence"), std::string::npos) << alone.out;
    readings.push_back(path);
  }
  const std::string out = dir_.Path("out");
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  const Result r = Zxtape({"read", readings[0], readings[1], "--merge", "-o", out});
  EXPECT_EQ(r.code, kExitWhole) << r.out << r.err;
  EXPECT_TRUE(zxtest::ReadFile(out + "/X.p") == zxtest::ToText(image)) << r.out;
}

TEST_F(ZxtapeFiles, ReportsAFullDevice) {
  const std::string program = dir_.Write("a.p", Zx81Program());
  for (const char* type : {"wav", "tzx"}) {
    SCOPED_TRACE(type);
    const Result r = Zxtape({"write", program, "--type", type, "-o", "/dev/full"});
    EXPECT_EQ(r.code, kExitDamaged);
    EXPECT_EQ(r.err, "zxtape: cannot write /dev/full: No space left on device\n");
  }
  // A listing that cannot be written is no success.
  const std::string tzx = dir_.Path("a.tzx");
  ASSERT_EQ(Zxtape({"write", program, "-o", tzx}).code, kExitWhole);
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  zxtest::MemoryOutput err;
  const int code = RunZxtape({"list", tzx}, cli::Console::Plain(full, err.get()));
  std::fclose(full);
  EXPECT_EQ(code, kExitDamaged);
  EXPECT_EQ(err.Text(), "zxtape: cannot write the standard output\n");
}

TEST_F(ZxtapeFiles, TakesTheTapeNameFromTheFileOrTheOption) {
  struct Case {
    std::string file;
    std::vector<std::string> extra;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"my_game.p", {}, "\"MYGAME\""},
      {"Space Raid.81", {}, "\"SPACE RAID\""},
      {"x.p", {"--name", "other"}, "\"OTHER\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string program = dir_.Write(c.file, Zx81Program());
    const std::string tzx = dir_.Path("n.tzx");
    std::vector<std::string> args = {"write", program, "-o", tzx};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(Zxtape(args).code, kExitWhole);
    const Result r = Zxtape({"list", tzx});
    EXPECT_NE(r.out.find("program 1: ZX81 " + c.shown + ","), std::string::npos) << r.out;
  }
  const std::string bad = dir_.Write("___.p", Zx81Program());
  const Result r = Zxtape({"write", bad, "-o", dir_.Path("b.tzx")});
  EXPECT_EQ(r.code, kExitDamaged);
  EXPECT_EQ(r.err, "zxtape: " + bad +
                       ": its base name holds no character of a ZX81 tape name (letters, digits, "
                       "space and \" $ : ? ( ) > < = + - * / ; , .); give one with --name\n");
}

TEST_F(ZxtapeFiles, ShowsProgressOnATerminalOnly) {
  // 20 lines give more than 20 s of recording: a progress line on a
  // terminal, none elsewhere.
  const std::string wav = dir_.Write("long.wav", WavOf(dir_, LongerProgram()));
  zxtest::RunOptions terminal;
  terminal.terminal = true;
  const zxtest::Run shown = zxtest::RunProgram("zxtape", {"list", wav}, terminal);
  EXPECT_EQ(shown.code, 0) << shown.out;
  EXPECT_NE(shown.out.find("\rzxtape: reading " + wav + " 100%\033[K"), std::string::npos);
  EXPECT_NE(shown.out.find("\r\033[K"), std::string::npos);
  const zxtest::Run plain = zxtest::RunProgram("zxtape", {"list", wav});
  EXPECT_EQ(plain.code, 0);
  EXPECT_EQ(plain.out.find('\r'), std::string::npos);
  EXPECT_EQ(plain.err, "");
}

}  // namespace
}  // namespace zxtape
