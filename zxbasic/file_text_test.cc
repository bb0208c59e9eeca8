#include "zxbasic/file_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes from hexadecimal pairs separated by blanks.
Bytes FromHex(const std::string& text) {
  Bytes bytes;
  for (std::size_t k = 0; k + 1 < text.size(); k += 3)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(k, 2), nullptr, 16)));
  return bytes;
}

Bytes Repeat(std::uint8_t byte, std::size_t count) {
  return Bytes(count, byte);
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Made {
  std::optional<Bytes> image;
  std::vector<FileTextError> errors;
  std::vector<std::string> warnings;
};

// The image of a text (each line ended by a line feed).
Made Make(const std::string& text, bool allow_full = false,
          std::optional<std::uint16_t> autorun = std::nullopt,
          zx::Machine machine = zx::Machine::kZx81) {
  ImageMaker maker(machine, allow_full, autorun);
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (!maker.AddLine(++number, std::string_view(text).substr(start, end - start)))
      break;
    start = end + 1;
  }
  Made made;
  made.image = maker.Finish();
  made.errors = maker.errors();
  made.warnings = maker.warnings();
  return made;
}

Bytes Image(const Made& made) {
  EXPECT_TRUE(made.image.has_value()) << (made.errors.empty() ? "" : made.errors[0].message);
  return made.image.value_or(Bytes());
}

// "10 CLS": D_FILE 16515, VARS 16540, E_LINE 16541, the edit line up to
// 16545, the calculator stack from 16546.
const Bytes kCls = Join({
    FromHex("00 00 00 83 40 84 40 9C 40 00 00 9D 40 A1 40 00 00 A2 40 A2 40 00 5D 40 00 02 00 "
            "00 FF FF FF 37 83 40 00 00 00 00 00 8D 0C 00 00 FF FF 00 00 BC 21 18 40"),
    Repeat(0x00, 32),  // PRBUFF
    {0x76},
    Repeat(0x00, 32),  // MEMBOT and the two bytes behind it
    FromHex("00 0A 02 00 FB 76"),
    Repeat(0x76, 25),  // the collapsed display file
    {0x80},
});

TEST(ImageMaker, WritesTheSystemVariablesLinesDisplayAndVariables) {
  EXPECT_EQ(Image(Make("10 CLS\n")), kCls);
}

TEST(ImageMaker, EmptyProgram) {
  const Bytes image = Image(Make(""));
  ASSERT_EQ(image.size(), 116u + 25 + 1);
  EXPECT_EQ(image[3], 0x7D);  // D_FILE 16509
  EXPECT_EQ(image[4], 0x40);
  EXPECT_EQ(image.back(), 0x80);
}

TEST(ImageMaker, AutorunPutsTheLineAddressInNxtlin) {
  // Line 5 (5 bytes) at 16509, the first line 10 at 16514 (0x4082).
  const std::string lines = "#line 5\n10 CLS\n10 STOP\n";
  const Bytes image = Image(Make(lines, false, 10));
  EXPECT_EQ(image[32], 0x82);
  EXPECT_EQ(image[33], 0x40);
  EXPECT_EQ(Image(Make(lines + "#autorun 10\n")), image);
  const Bytes first = Image(Make(lines, false, 5));
  EXPECT_EQ(first[32], 0x7D);
  EXPECT_EQ(first[33], 0x40);

  const Made missing = Make(lines, false, 20);
  EXPECT_FALSE(missing.image);
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_EQ(missing.errors[0].line, 0u);
  EXPECT_EQ(missing.errors[0].message, "there is no line 20 to start at");
}

// E_LINE may be at most 32768 - 45 = 32723: the edit line, the ROM's
// free-memory test and the machine stack need the rest. One line of
// 16183 codes (4 + 16183 + 1 bytes from 16509, then 25 + 1) ends there.
TEST(ImageMaker, RefusesAProgramThatLeavesTooLittleRoom) {
  const std::string body(16183 - 1, 'A');  // REM and 16182 letters
  const Bytes image = Image(Make("1 REM " + body + "\n"));
  EXPECT_EQ(image.size(), 116u + 4 + 16183 + 1 + 25 + 1);
  EXPECT_EQ(image[11] | image[12] << 8, 32723);  // E_LINE

  const Made one_more = Make("1 REM " + body + "A\n2 CLS\n");
  EXPECT_FALSE(one_more.image);
  ASSERT_EQ(one_more.errors.size(), 1u);
  EXPECT_EQ(one_more.errors[0].line, 1u);
  EXPECT_EQ(one_more.errors[0].message,
            "the program no longer leaves the room it needs to load and run here: E_LINE would "
            "be 32724, 1 bytes above 32723 (memory ends at 32768; the edit line, the ROM's "
            "free-memory test and the machine stack need the 45 bytes below; --allow-full "
            "makes it anyway); nothing after this line was read");
  // Allowed, with a warning.
  const Made full = Make("1 REM " + body + "A\n", true);
  ASSERT_TRUE(full.image);
  ASSERT_EQ(full.warnings.size(), 1u);
  EXPECT_EQ(full.warnings[0],
            "the program leaves less room than it needs to load and run: E_LINE is 32724, 1 "
            "bytes above 32723");
}

// Reading stops at the first line that does not fit, however long the
// text goes on.
TEST(ImageMaker, StopsAtTheFirstLineThatDoesNotFit) {
  ImageMaker maker(zx::Machine::kZx81, false, std::nullopt);
  std::size_t number = 0;
  while (maker.AddLine(++number, "#line 0") && number < 100000) {
  }
  // 5 bytes a line: 3237 lines end at E_LINE 16509 + 5 * 3237 + 26 = 32720,
  // line 3238 would reach 32725.
  EXPECT_EQ(number, 3238u);
  EXPECT_FALSE(maker.Finish());
  EXPECT_EQ(maker.error_count(), 1u);
}

// The parts of a program beyond its lines, each as list writes it.
TEST(ListImageText, WritesEveryPartAUserEdits) {
  const std::string text =
      "10 PRINT \"HI\"\n"
      "20 GOTO 10\n"
      "#autorun 20\n"
      "#system DF_CC=D_FILE+3\n"
      "#system FRAMES=1234\n"
      "#screen collapsed\n"
      "|HI|\n" +
      std::string("||\n") +
      "||\n||\n||\n||\n||\n||\n||\n||\n||\n||\n||\n||\n||\n||\n||\n||\n||\n"
      "||\n||\n||\n||\n|\\{END}\xE2\x96\x98|\n"
      "#variables\n"
      "A=5\n"
      "TOTAL=-1.5\n"
      "A$=\"SAID \"\"HI\"\"\"\n"
      "DIM B(2,2)=1,2,3,4\n"
      "DIM C$(3)=\"ABC\"\n"
      "FOR I=1 TO 10 STEP 1 LINE 20\n"
      "X=.1\\[7D 4C CC CC CD]\n";
  const Bytes image = Image(Make(text));
  EXPECT_EQ(ListImageText(image, zx::Machine::kZx81), text);
}

TEST(ListImageText, WritesWhatIsNoLineAsBytes) {
  struct Case {
    const char* what;
    Bytes image;
    std::string text;
  };
  Bytes cut = kCls;
  cut.resize(20);
  Bytes over = kCls;
  over[3] = 0x00;  // D_FILE 16384, below the program
  Bytes trailer = kCls;
  trailer.push_back(0x3F);
  Bytes odd_line = kCls;
  odd_line[116] = 0xFF;  // line 65290
  Bytes machine_code = kCls;
  machine_code[118] = 0x09;  // a length that runs past D_FILE
  const Case cases[] = {
      {"a file shorter than its system variables", cut,
       "#image 00 00 00 83 40 84 40 9C 40 00 00 9D 40 A1 40 00 00 A2 40 A2\n"},
      {"a trailer byte", trailer, "10 CLS\n#after 3F\n"},
      {"a line number above 9999", odd_line, "#line 65290 CLS\n"},
      {"a length that runs past D_FILE", machine_code, "#program-bytes 00 0A 09 00 FB 76\n"},
  };
  for (const Case& c : cases) {
    const std::string text = ListImageText(c.image, zx::Machine::kZx81);
    if (c.text.rfind("#image", 0) != 0)
      EXPECT_EQ(text.substr(0, c.text.size()), c.text) << c.what << ":\n" << text;
    else
      EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(Image(Make(text)), c.image) << c.what;
  }
  EXPECT_EQ(ListImageText(over, zx::Machine::kZx81).rfind("#image 00 00 00 00 40", 0), 0u);
  EXPECT_EQ(Image(Make(ListImageText(over, zx::Machine::kZx81))), over);
}

TEST(ImageMaker, NamesWhatIsWrongInTheText) {
  struct Case {
    std::string text;
    std::size_t line;
    std::string message;
  };
  const Case cases[] = {
      {"#system D_FILE=1\n", 1, "D_FILE is set by make from the sizes of the program's areas"},
      {"#system NOPE=1\n", 1, "no system variable is called NOPE"},
      {"#system FRAMES=65536\n", 1,
       "FRAMES holds a number from 0 to 65535 (an address may be written D_FILE+K, VARS+K, "
       "E_LINE+K or PROG+K)"},
      {"#screen full\n|A|\n", 1, "the screen has 24 rows |...|; only 1 follow"},
      {"#variables\nA=\n", 2, "a number as the ZX81 prints it follows the ="},
      {"#variables\nDIM A(2)=1\n", 2, "the array holds 2 numbers, separated by commas"},
      {"#frobnicate\n", 1,
       "unknown directive #frobnicate (the directives are #line, #program-bytes, #autorun, "
       "#system, #memory-end, #allow-full, #screen, #display-bytes, #variables, "
       "#variables-bytes, #after, #image)"},
      {"10 CLS\n#image 00\n", 2,
       "#image gives all of the file's bytes: nothing else may stand beside it"},
      {"#machine zx80\n", 1,
       "this text is a ZX80 program's (#machine zx80): make it as a .o file or with --machine "
       "zx80"},
  };
  for (const Case& c : cases) {
    const Made made = Make(c.text);
    EXPECT_FALSE(made.image) << c.text;
    ASSERT_FALSE(made.errors.empty()) << c.text;
    EXPECT_EQ(made.errors[0].line, c.line) << c.text;
    EXPECT_EQ(made.errors[0].message, c.message) << c.text;
  }
}

// An edit moves the parts behind the lines; make sets the pointers again
// and keeps the autorun line, the screen, the variables and a pointer
// into a part where it was in that part.
TEST(ImageMaker, AnEditKeepsThePartsAndMovesThePointers) {
  const std::string tail =
      "20 GOTO 10\n"
      "#autorun 20\n"
      "#system DF_CC=D_FILE+3\n"
      "#variables\n"
      "A=5\n";
  const Bytes before = Image(Make("10 PRINT \"HI\"\n" + tail));
  const Bytes after = Image(Make("10 PRINT \"HI\"\n15 CLS\n" + tail));
  EXPECT_EQ(after.size(), before.size() + 6);  // 15 CLS: 4 + 1 + 1 bytes
  auto word = [](const Bytes& image, std::size_t address) {
    return image[address - 16393] | image[address - 16392] << 8;
  };
  EXPECT_EQ(word(after, 16396), word(before, 16396) + 6);  // D_FILE
  EXPECT_EQ(word(after, 16398), word(after, 16396) + 3);   // DF_CC
  EXPECT_EQ(word(after, 16425), word(before, 16425) + 6);  // NXTLIN: line 20
  EXPECT_EQ(word(after, 16404), word(before, 16404) + 6);  // E_LINE
  EXPECT_EQ(ListImageText(after, zx::Machine::kZx81), "10 PRINT \"HI\"\n15 CLS\n" + tail);
}

// A ZX80 program: 16424 up, lines without a length, integers.
TEST(ListImageText, WritesAZx80Program) {
  const std::string text = "10 PRINT \"HI\"\n20 GO TO 10\n";
  const Bytes image = Image(Make(text, false, std::nullopt, zx::Machine::kZx80));
  // 00 0A F4 01 2D 2E 01 76, 00 14 EC 1D 1C 76, the end marker 80.
  EXPECT_EQ(Bytes(image.begin() + 40, image.end()),
            FromHex("00 0A F4 01 2D 2E 01 76 00 14 EC 1D 1C 76 80"));
  EXPECT_EQ(image[8] | image[9] << 8, 16438);    // VARS
  EXPECT_EQ(image[10] | image[11] << 8, 16439);  // E_LINE
  EXPECT_EQ(ListImageText(image, zx::Machine::kZx80), text);
}

// A ZX80 program's variables: 16-bit integers, strings ended by the quote.
TEST(ListImageText, WritesAZx80ProgramsVariables) {
  const std::string text =
      "10 CLS \n"
      "#variables\n"
      "A=-5\n"
      "TOTAL=300\n"
      "B$=\"HI\"\n"
      "DIM C(2)=1,2,-3\n"
      "FOR I=1 TO 10 LINE 20\n";
  const Bytes image = Image(Make(text, false, std::nullopt, zx::Machine::kZx80));
  // 00 0A E8 76, then A: 66 FB FF; TOTAL: 59 34 39 26 B1 2C 01; B$: 87 2D 2E 01;
  // C: A8 02 01 00 02 00 FD FF; I: EE 01 00 0A 00 14 00; the end 80.
  EXPECT_EQ(Bytes(image.begin() + 40, image.end()),
            FromHex("00 0A E8 76 66 FB FF 59 34 39 26 B1 2C 01 87 2D 2E 01 A8 02 01 00 02 00 FD "
                    "FF EE 01 00 0A 00 14 00 80"));
  EXPECT_EQ(ListImageText(image, zx::Machine::kZx80), text);
  const Made bad = Make("#variables\nA=40000\n", false, std::nullopt, zx::Machine::kZx80);
  ASSERT_FALSE(bad.errors.empty());
  EXPECT_EQ(bad.errors[0].message, "a ZX80 number is an integer from -32768 to 32767");
}

}  // namespace
