#include "glimmet/glimmet_text.h"

#include <cstring>

#include "cli/cli.h"
#include "zx81/characters.h"

// clang-format off
namespace {

// An entry's position is its code, so leaving one out shifts all later texts and still compiles,
// with code 255 left empty. The longest texts, such as " LPRINT ", have 8 characters.
constexpr char kGlimmetText[256][GLIMMET_TEXT_FIELD_SIZE] = {
    /*   0 */ " ", "#", "#", "#", "#", "#", "#", "#",
    /*   8 */ "#", "#", "#", "\"", "\xA3", "$", ":", "?",
    /*  16 */ "(", ")", ">", "<", "=", "+", "-", "*",
    /*  24 */ "/", ";", ",", ".", "0", "1", "2", "3",
    /*  32 */ "4", "5", "6", "7", "8", "9", "A", "B",
    /*  40 */ "C", "D", "E", "F", "G", "H", "I", "J",
    /*  48 */ "K", "L", "M", "N", "O", "P", "Q", "R",
    /*  56 */ "S", "T", "U", "V", "W", "X", "Y", "Z",
    /*  64 */ "RND", "INKEY$ ", "PI", "#", "#", "#", "#", "#",
    /*  72 */ "#", "#", "#", "#", "#", "#", "#", "#",
    /*  80 */ "#", "#", "#", "#", "#", "#", "#", "#",
    /*  88 */ "#", "#", "#", "#", "#", "#", "#", "#",
    /*  96 */ "#", "#", "#", "#", "#", "#", "#", "#",
    /* 104 */ "#", "#", "#", "#", "#", "#", "#", "#",
    /* 112 */ "#", "#", "#", "#", "#", "#", "#", "#",
    /* 120 */ "#", "#", "#", "#", "#", "#", "#", "#",
    /* 128 */ "#", "#", "#", "#", "#", "#", "#", "#",
    /* 136 */ "#", "#", "#", "\"", "\xA3", "$", ":", "?",
    /* 144 */ "(", ")", ">", "<", "=", "+", "-", "*",
    /* 152 */ "/", ";", ",", ".", "0", "1", "2", "3",
    /* 160 */ "4", "5", "6", "7", "8", "9", "a", "b",
    /* 168 */ "c", "d", "e", "f", "g", "h", "i", "j",
    /* 176 */ "k", "l", "m", "n", "o", "p", "q", "r",
    /* 184 */ "s", "t", "u", "v", "w", "x", "y", "z",
    /* 192 */ "\"\"", "AT ", "TAB ", "#", "CODE ", "VAL ", "LEN ", "SIN ",
    /* 200 */ "COS ", "TAN ", "ASN ", "ACS ", "ATN ", "LN ", "EXP ", "INT ",
    /* 208 */ "SQR ", "SGN ", "ABS ", "PEEK ", "USR ", "STR$ ", "CHR$ ", "NOT ",
    /* 216 */ "**", " OR ", " AND ", "<=", ">=", "<>", " THEN", " TO ",
    /* 224 */ " STEP ", " LPRINT ", " LLIST ", " STOP", " SLOW", " FAST", " NEW", " SCROLL",
    /* 232 */ " CONT ", " DIM ", " REM ", " FOR ", " GOTO ", " GOSUB ", " INPUT ", " LOAD ",
    /* 240 */ " LIST ", " LET ", " PAUSE ", " NEXT ", " POKE ", " PRINT ", " PLOT ", " RUN ",
    /* 248 */ " SAVE ", " RAND ", " IF ", " CLS", " UNPLOT ", " CLEAR", " RETURN", " COPY",
};
// clang-format on

constexpr listing::TextTable kPlainTexts([](std::uint8_t code) {
  // The view stops at the entry's zero byte, so code 216 gives the two characters "**" without the
  // padding.
  return std::string_view(kGlimmetText[code]);
});

}  // namespace

const char (&GlimmetText)[256][GLIMMET_TEXT_FIELD_SIZE] = kGlimmetText;

const listing::TextTable& GlimmetPlainTexts() {
  return kPlainTexts;
}

const listing::TextTable& GlimmetUtf8Texts() {
  static const listing::TextTable utf8([](std::uint8_t code) {
    return zx81::IsZx81Graphic(code) ? std::string(zx81::Zx81CharacterUtf8(code))
                                     : cli::Latin1ToUtf8(kPlainTexts[code]);
  });
  return utf8;
}
