// The whole report of small built programs: what Inspect finds, and the
// text and JSON the writers make of it.
#include "zxinspect/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/zx80_builder.h"
#include "testing/zx81_builder.h"
#include "zxinspect/json_checker.h"
#include "zxinspect/json_report.h"
#include "zxinspect/text_report.h"

namespace zxinspect {
namespace {

using zxtest::Bytes;
using zxtest::Concat;

// AppendTextReport adds to its string, so an empty one gives the report alone.
std::string TextOf(const Report& report) {
  std::string out;
  AppendTextReport(report, out);
  return out;
}

std::string JsonOf(const Report& report) {
  std::string out;
  AppendJsonReport(report, out);
  return out;
}

// A ZX81 program whose variables area holds `variables` before its end
// marker; E_LINE, STKBOT and STKEND follow it.
Bytes Zx81WithVariables(const std::vector<zxtest::Zx81Line>& lines, const Bytes& variables) {
  // The built image ends in the marker 0x80. It is taken off and put back behind the new
  // variables, and VARS can stay as it is because the area still starts at the same address.
  Bytes image = zxtest::Zx81ProgramImage(lines);
  image.pop_back();  // the end marker
  image.insert(image.end(), variables.begin(), variables.end());
  image.push_back(0x80);
  // The image's first byte is loaded at 16393, so this is the address just behind the marker.
  // E_LINE must equal it for the length check to call the file exact, and STKBOT and STKEND may
  // not lie below E_LINE.
  const auto end = static_cast<std::uint16_t>(16393 + image.size());
  zxtest::SetZx81Word(image, 16404, end);
  zxtest::SetZx81Word(image, 16410, end);
  zxtest::SetZx81Word(image, 16412, end);
  return image;
}

TEST(Inspect, ASoundProgramHasNoProblems) {
  const Report report = Inspect("a.p", FileFormat::kZx81P,
                                zxtest::Zx81ProgramImage({{10, "{PRINT}[1]"}, {20, "{GOTO}[10]"}}));
  // The message is evaluated only when the check fails, so problems[0] is not touched while the
  // list is empty.
  EXPECT_TRUE(report.problems.empty()) << report.problems[0];
  EXPECT_TRUE(report.whole_block);
  EXPECT_EQ(report.basic.lines.size(), 2u);
  // Exact means that E_LINE is the address just behind the file's last byte.
  EXPECT_EQ(report.length.kind, LengthCheck::Kind::kExact);
  ASSERT_TRUE(report.screen);
  EXPECT_FALSE(report.screen->full);
  ASSERT_TRUE(report.variables);
  EXPECT_TRUE(report.variables->variables.empty());
}

TEST(Inspect, PointersOutOfRange) {
  // Each case spoils one pointer of this image and leaves the others, so the expected message can
  // name the sound values. The end of the file is 16393 + 148 = 16541.
  const Bytes sound = zxtest::Zx81ProgramImage({{10, "{PRINT}"}});
  // D_FILE 16515, VARS 16540, E_LINE 16541 in the sound image of 148 bytes.
  const struct {
    const char* what;
    int address;
    unsigned value;
    const char* problem;
  } cases[] = {
      {"D_FILE below the program", 16396, 16500,
       "D_FILE (16500) lies below the program area's start (16509)"},
      {"D_FILE behind the file", 16396, 20000,
       "D_FILE (20000) lies behind the end of the file (16541)"},
      {"VARS below D_FILE", 16400, 16510, "VARS (16510) lies below D_FILE (16515)"},
      {"VARS behind the file", 16400, 30000,
       "VARS (30000) lies behind the end of the file (16541)"},
      {"E_LINE at VARS", 16404, 16540, "E_LINE (16540) does not lie above VARS (16540)"},
      {"DF_CC outside", 16398, 16541,
       "DF_CC (16541) lies outside the display file (16515 to 16540)"},
      {"STKBOT below E_LINE", 16410, 16000, "STKBOT (16000) lies below E_LINE (16541)"},
      {"STKEND below STKBOT", 16412, 16000, "STKEND (16000) lies below STKBOT (16546)"},
  };
  for (const auto& c : cases) {
    Bytes image = sound;
    zxtest::SetZx81Word(image, c.address, static_cast<std::uint16_t>(c.value));
    const Report report = Inspect("a.p", FileFormat::kZx81P, image);
    ASSERT_FALSE(report.problems.empty()) << c.what;
    // Only the first message is compared, because one bad pointer can upset several checks. With
    // D_FILE at 20000, for instance, VARS at 16540 lies below it as well, but D_FILE is checked
    // first.
    EXPECT_EQ(report.problems[0], c.problem) << c.what;
    // Damaged input must still give well-formed JSON.
    EXPECT_TRUE(testing::JsonChecker::IsJson(JsonOf(report))) << c.what;
  }
}

TEST(Inspect, LengthAgainstELine) {
  const Bytes sound = zxtest::Zx81ProgramImage({});
  // The byte 0x0B is the lone extra byte behind the image, and is told apart from a longer
  // surplus.
  const Report trailer = Inspect("a.p", FileFormat::kZx81P, Concat({sound, {0x0B}}));
  EXPECT_EQ(trailer.length.kind, LengthCheck::Kind::kTrailer);
  EXPECT_NE(TextOf(trailer).find("one trailer byte (0x0B)"), std::string::npos);
  const Report surplus = Inspect("a.p", FileFormat::kZx81P, Concat({sound, Bytes(32, 0)}));
  EXPECT_NE(TextOf(surplus).find("32 bytes surplus"), std::string::npos);
  // Extra bytes leave all pointers within the file, so they are shown but not counted as a
  // problem.
  EXPECT_TRUE(surplus.problems.empty());
  // Without its last byte the image has 141 bytes and ends at 16393 + 141 = 16534, one short of
  // E_LINE.
  const Report missing = Inspect("a.p", FileFormat::kZx81P, Bytes(sound.begin(), sound.end() - 1));
  EXPECT_NE(TextOf(missing).find("1 byte missing"), std::string::npos);
  EXPECT_EQ(missing.problems.front(), "the file ends 1 bytes before E_LINE (16535)");
}

// E_LINE 0, below the image's start: no length, the whole image surplus.
TEST(Inspect, ELineBelowTheImage) {
  Bytes image = zxtest::Zx81ProgramImage({});
  zxtest::SetZx81Word(image, 16404, 0);
  const Report report = Inspect("a.p", FileFormat::kZx81P, image);
  EXPECT_NE(TextOf(report).find("  image: 142 bytes from 16393; E_LINE 0 is out of range (below "
                                "16393): 142 bytes surplus\n"),
            std::string::npos)
      << TextOf(report);
  ASSERT_FALSE(report.problems.empty());
  EXPECT_EQ(report.problems.front(),
            "E_LINE (0) is out of range: it lies below the image's start (16393)");
  EXPECT_NE(JsonOf(report).find("\"length\":{\"e_line\":0,\"expected\":null,\"status\":"
                                "\"surplus\",\"difference\":142,\"trailer\":null}"),
            std::string::npos)
      << JsonOf(report);
}

// NXTLIN at a line's first byte: the program runs itself from that line.
TEST(Inspect, AutorunLine) {
  Bytes image = zxtest::Zx81ProgramImage({{10, "{CLS}"}, {20, "{PRINT}"}});
  const Report waits = Inspect("a.p", FileFormat::kZx81P, image);
  EXPECT_FALSE(waits.autorun);  // NXTLIN at D_FILE
  EXPECT_EQ(TextOf(waits).find("autorun"), std::string::npos);
  EXPECT_NE(JsonOf(waits).find("\"autorun\":null,"), std::string::npos);
  zxtest::SetZx81Word(image, 16425, 16515);  // line 20, behind the 6 bytes of line 10
  const Report runs = Inspect("a.p", FileFormat::kZx81P, image);
  ASSERT_TRUE(runs.autorun);
  EXPECT_EQ(runs.autorun->number, 20u);
  const std::string text = TextOf(runs);
  EXPECT_NE(text.find("\n  autorun: line 20 (NXTLIN 16515): the program runs itself once "
                      "loaded\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n  16425  NXTLIN     16515 (line 20, run once loaded)\n"),
            std::string::npos);
  EXPECT_NE(JsonOf(runs).find("\"autorun\":{\"line\":20,\"address\":16515},"), std::string::npos);
  EXPECT_TRUE(testing::JsonChecker::IsJson(JsonOf(runs)));
  // NXTLIN inside a line is no line's start.
  zxtest::SetZx81Word(image, 16425, 16516);
  EXPECT_FALSE(Inspect("a.p", FileFormat::kZx81P, image).autorun);
}

TEST(Inspect, FilesTooShortForTheSystemVariables) {
  // The sizes test the edge: 115 and 39 bytes are each one less than the block needs, and the
  // empty file is the extreme.
  const struct {
    FileFormat format;
    Bytes bytes;
    const char* problem;
  } cases[] = {
      {FileFormat::kZx81P, {}, "the file holds 0 of the 116 bytes of the system variables"},
      {FileFormat::kZx81_81, Bytes(115, 0),
       "the file holds 115 of the 116 bytes of the system variables"},
      {FileFormat::kZx80O, Bytes(39, 0),
       "the file holds 39 of the 40 bytes of the system variables"},
  };
  for (const auto& c : cases) {
    const Report report = Inspect("x", c.format, c.bytes);
    // The list holds exactly one message, since Inspect returns before checking pointers that it
    // could not read in full.
    EXPECT_EQ(report.problems, std::vector<std::string>{c.problem});
    EXPECT_FALSE(report.whole_block);
    EXPECT_TRUE(testing::JsonChecker::IsJson(JsonOf(report)));
    EXPECT_NE(TextOf(report).find("too short for the system variables"), std::string::npos);
  }
}

TEST(Inspect, P81NameInFrontOfTheImage) {
  // "GO": G = 44, O = 52 + 128.
  const Report report = Inspect("x.p81", FileFormat::kZx81P81,
                                Concat({{44, 52 + 128}, zxtest::Zx81ProgramImage({{1, "{CLS}"}})}));
  EXPECT_TRUE(report.problems.empty());
  // Bit 7 marks the last character of the name: 52 + 128 = 180 ends it, so the image starts at
  // offset 2.
  EXPECT_EQ(report.parts.image_offset, 2u);
  EXPECT_EQ(report.basic.lines.size(), 1u);
  EXPECT_NE(TextOf(report).find("  name: GO (2 bytes)\n"), std::string::npos);
  EXPECT_NE(JsonOf(report).find("\"name\":\"GO\""), std::string::npos);
  // Neither 44 nor 52 has bit 7 set, so the name runs to the end. That message is added before the
  // one about the short block, which is why it is the first.
  const Report unnamed = Inspect("x.p81", FileFormat::kZx81P81, Bytes{44, 52});
  EXPECT_EQ(unnamed.problems.front(), "the name never ends: no byte of the file has bit 7 set");
}

TEST(TextReport, SectionsOfASmallProgram) {
  const Bytes image = Zx81WithVariables(
      {{10, "{REM}#(33)#(118)#(201)"}, {20, "{PRINT}%H%I;1#(126)#(0)#(0)#(0)#(0)#(0)"}},
      {0x66, 0x81, 0x00, 0x00, 0x00, 0x00, 0x58, 0x02, 0x00, 45,   46,   0xC8, 0x08, 0x00,
       0x01, 0x05, 0x00, 45,   42,   49,   49,   52,   0x93, 0x0D, 0x00, 0x01, 0x02, 0x00,
       0x84, 0x20, 0,    0,    0,    0x80, 0,    0,    0,    0,    0xEE, 0x82, 0x40, 0,
       0,    0,    0x84, 0x20, 0,    0,    0,    0x81, 0,    0,    0,    0,    0x14, 0x00});
  const std::string text = TextOf(Inspect("t.p", FileFormat::kZx81P, image));
  // Each part is searched for on its own, so neither the order of the sections nor the text
  // between them is pinned here.
  for (const char* part : {
           "t.p: ZX81 program (.P), ",
           "  16396  D_FILE     16534\n",
           "  16438  COORDS     0, 0\n",
           "BASIC: 2 lines, 16509 to 16534\n",
           "    10 REM 5?TAN \n",
           "    20 PRINT \x1B[7mHI\x1B[0m;1\n",
           "Hidden numbers that differ from their digits: 1\n",
           "  line 20 at 16527: 1 holds 0 (00 00 00 00 00)\n",
           "Machine code in REM lines: 1\n",
           "  line 10, 3 bytes from 16514:\n",
           "    16514  21 76 C9                                         5..\n",
           "Variables: 5, 16559 to 16615\n",
           "  A = 1\n",
           "  S$ = \"HI\"\n",
           "  C$(5), array of characters\n    C$ = \"HELLO\"\n",
           "  N(2), array of numbers\n    N(1..2) = 10 .5\n",
           "  I = 3, FOR-NEXT limit 10 step 1, line 20\n",
           "Screen: collapsed display file at 16534, 24 rows\n",
           "  \xE2\x94\x82                                \xE2\x94\x82\n",
           "Problems: none\n",
       }) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n---\n" << text;
  }
}

TEST(TextReport, ArraysOfSeveralDimensionsRowByRow) {
  // The word behind each array's name byte is the size of what follows it: for N(2,3) 0x23 = 35,
  // which is one byte for the number of dimensions, 2 * 2 for their sizes and 6 * 5 for the
  // numbers. For D$(2,2,2) it is 1 + 6 + 8 = 15 = 0x0F.
  Bytes image = Zx81WithVariables(
      {},
      {// N(2,3) = 1..6
       0x93, 0x23, 0x00, 0x02, 0x02, 0x00, 0x03, 0x00, 0x81, 0, 0, 0, 0, 0x82, 0, 0, 0, 0, 0x82,
       0x40, 0, 0, 0, 0x83, 0, 0, 0, 0, 0x83, 0x20, 0, 0, 0, 0x83, 0x40, 0, 0, 0,
       // C$(2,2) = "AB", "CD"
       0xC8, 0x09, 0x00, 0x02, 0x02, 0x00, 0x02, 0x00, 38, 39, 40, 41,
       // D$(2,2,2) = "AB", "CD", "EF", "GH"
       0xC9, 0x0F, 0x00, 0x03, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 38, 39, 40, 41, 42, 43, 44, 45,
       // M(12) = 1, then 11 zeros (added below)
       0x92, 0x3F, 0x00, 0x01, 0x0C, 0x00, 0x81, 0, 0, 0, 0});
  // M has 12 numbers of five bytes, of which the list above gives only the first; the other 11 * 5
  // = 55 bytes are zeros.
  image.insert(image.end() - 1, 55, 0);  // before the end marker
  // The image grew after the helper had set these three pointers, so they are set again. Otherwise
  // E_LINE would point 55 bytes before the end, into the array.
  for (const int address : {16404, 16410, 16412})
    zxtest::SetZx81Word(image, address, static_cast<std::uint16_t>(16393 + image.size()));
  const std::string text = TextOf(Inspect("t.p", FileFormat::kZx81P, image));
  // The last subscript runs fastest in memory, so each printed row is a stretch of neighbouring
  // numbers.
  EXPECT_NE(text.find("  N(2,3), array of numbers\n    N(1,1..3) = 1 2 3\n    N(2,1..3) = 4 5 6\n"),
            std::string::npos)
      << text;
  // In a character array the last dimension is the length of the strings, so C$(2,2) prints as two
  // strings of two characters.
  EXPECT_NE(text.find("  C$(2,2), array of characters\n    C$(1) = \"AB\"\n    C$(2) = \"CD\"\n"),
            std::string::npos)
      << text;
  // With three dimensions the first two number the strings, and the second of them runs faster.
  EXPECT_NE(text.find("  D$(2,2,2), array of characters\n    D$(1,1) = \"AB\"\n"
                      "    D$(1,2) = \"CD\"\n    D$(2,1) = \"EF\"\n    D$(2,2) = \"GH\"\n"),
            std::string::npos)
      << text;
  // A row of numbers is broken after ten values, so the twelve of M take two lines.
  EXPECT_NE(text.find("  M(12), array of numbers\n    M(1..10) = 1 0 0 0 0 0 0 0 0 0\n"
                      "    M(11..12) = 0 0\n"),
            std::string::npos)
      << text;
}

TEST(TextReport, Zx80ProgramWithoutItsDisplayFile) {
  Bytes image = zxtest::Zx80ProgramImage({{10, "{LET}A{=}[5]"}});
  // The variables: A = 5, then the end marker at E_LINE - 1.
  image.pop_back();
  const Bytes variables = {0x66, 0x05, 0x00, 0xB4, 0x02, 0x0A, 0x00, 0x0B, 0x00, 0x0C, 0x00, 0x80};
  image.insert(image.end(), variables.begin(), variables.end());
  const auto end = static_cast<std::uint16_t>(16384 + image.size());
  zxtest::SetZx80Word(image, 16394, end);
  zxtest::SetZx80Word(image, 16396, static_cast<std::uint16_t>(end + 2));
  zxtest::SetZx80Word(image, 16398, static_cast<std::uint16_t>(end + 3));
  zxtest::SetZx80Word(image, 16400, static_cast<std::uint16_t>(end + 3));
  const Report report = Inspect("z.o", FileFormat::kZx80O, image);
  EXPECT_TRUE(report.problems.empty()) << report.problems[0];
  const std::string text = TextOf(report);
  for (const char* part : {"z.o: ZX80 program (.o), ", "  16384  ERR_NR     ", "    10 LET A=5\n",
                           "  A = 5\n", "  O(2), array of numbers\n    O(0..2) = 10 11 12\n",
                           "Screen: the display file (D_FILE ", ") is not saved in the file\n"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n---\n" << text;
  }
  EXPECT_EQ(text.find("Hidden numbers"), std::string::npos);
  EXPECT_TRUE(testing::JsonChecker::IsJson(JsonOf(report)));
}

TEST(JsonReport, ParsesAndHoldsTheDecodedParts) {
  // The data is chosen for characters that JSON must escape or encode: an inverse A, shown with
  // escape sequences, a block graphic from code 1 and a string S$ holding just a quotation mark,
  // code 11. The quotes in the file name passed below serve the same end.
  const Bytes image = Zx81WithVariables(
      {{10, "{PRINT}\"%A\"#(1)"}, {20, "{REM}#(100)"}},
      {0x66, 0x81, 0, 0, 0, 0, 0x58, 0x01, 0x00, 11,                                     // A, S$
       0xEE, 0x81, 0, 0, 0, 0, 0x84, 0x20, 0,    0,  0, 0x81, 0, 0, 0, 0, 0x0A, 0x00});  // FOR I
  const std::string json = JsonOf(Inspect("j\"son\".p", FileFormat::kZx81P, image));
  // Stops here when the JSON is malformed, as the searches for parts would then tell little.
  ASSERT_TRUE(testing::JsonChecker::IsJson(json)) << json;
  EXPECT_EQ(json.back(), '\n');
  // The first newline is also the last character, so the report is one line and several can follow
  // each other in a stream.
  EXPECT_EQ(json.find('\n'), json.size() - 1);  // one line
  for (const char* part : {
           "{\"file\":\"j\\\"son\\\".p\",\"machine\":\"ZX81\",\"format\":\"P\",",
           "\"length\":{\"e_line\":",
           "\"status\":\"exact\"",
           "{\"name\":\"VERSN\",\"address\":16393,\"size\":1,\"value\":0}",
           "{\"name\":\"COORDS\",\"address\":16438,\"size\":2,\"value\":[0,0]}",
           "\"text\":\"PRINT \\\"\\u001b[7mA\\u001b[0m\\\"\xE2\x96\x98\"",
           "\"machine_code\":[{\"line\":20,",
           "{\"kind\":\"number\",\"name\":\"A\",\"address\":",
           "\"value\":1,\"text\":\"1\"}",
           "{\"kind\":\"string\",\"name\":\"S$\",",
           "\"value\":\"\\\"\"}",
           "\"kind\":\"for\",\"name\":\"I\",",
           "\"limit\":10,\"limit_text\":\"10\",\"step\":1,\"step_text\":\"1\",\"line\":10}",
           "\"screen\":{\"address\":",
           "\"kind\":\"collapsed\",\"rows_read\":24,",
           "\"screen_note\":null",
           "\"problems\":[]}",
       }) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n---\n" << json;
  }
}

TEST(JsonReport, ErrorObject) {
  std::string out;
  // The byte FF cannot occur in UTF-8. It must come out as the replacement character U+FFFD, in
  // bytes EF BF BD, or the line would not be valid JSON.
  AppendJsonError("a\xFF.p", "No such file or directory", out);
  EXPECT_EQ(out, "{\"file\":\"a\xEF\xBF\xBD.p\",\"error\":\"No such file or directory\"}\n");
  EXPECT_TRUE(testing::JsonChecker::IsJson(out));
}

}  // namespace
}  // namespace zxinspect
