#include "multiview/render.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "zx81/characters.h"
#include "zx81/spectrum_font.h"

namespace multiview {
namespace {

constexpr char kEscape = '\x1B';
constexpr std::string_view kInverseOn = "\x1B[7m";
constexpr std::string_view kInverseOff = "\x1B[0m";
constexpr std::string_view kInverseOffShort = "\x1B[m";

// True for the bytes that ISO 8859-1 leaves without a printable character.
bool IsControl(std::uint8_t byte) {
  return byte < 0x20 || (byte >= 0x7F && byte < 0xA0);
}

// True for the characters Unicode leaves without a printable form: the C0
// and C1 controls.
bool IsControlCharacter(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

// The length of the well-formed UTF-8 sequence at the start of `bytes` (1
// to 4) and its character, or nothing when the bytes there are no such
// sequence (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate, a value beyond U+10FFFF).
std::optional<std::pair<std::size_t, char32_t>> DecodeUtf8(std::string_view bytes) {
  if (bytes.empty())
    return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (lead < 0x80)
    return std::pair<std::size_t, char32_t>{1, lead};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length)
    return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80)
      return std::nullopt;
    value = (value << 6) | (next & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return std::nullopt;
  return std::pair<std::size_t, char32_t>{length, value};
}

// The ZX81 graphic code (1 to 10, 129 to 138) whose character `character`
// is in UTF-8 text, or 0 for any other character.
std::uint8_t Zx81GraphicOfCharacter(char32_t character) {
  for (std::uint8_t base = 1; base <= 10; ++base) {
    for (const std::uint8_t code : {base, static_cast<std::uint8_t>(base + 128)}) {
      const auto utf8 = DecodeUtf8(zx81::Zx81CharacterUtf8(code));
      if (utf8 && utf8->second == character)
        return code;
    }
  }
  return 0;
}

}  // namespace

ViewerFont ViewerFontFor(std::string_view font_name) {
  // The size test must come first: std::equal takes its length from `name` alone and would read
  // past a shorter `font_name`. The casts keep bytes above 0x7F from reaching tolower as negative
  // values, which is undefined.
  auto equals = [&](std::string_view name) {
    return font_name.size() == name.size() &&
           std::equal(name.begin(), name.end(), font_name.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) ==
                    std::tolower(static_cast<unsigned char>(b));
           });
  };
  return equals("spectrum") || equals("spectrum.font") ? ViewerFont::kSpectrum : ViewerFont::kPlain;
}

std::uint8_t SpectrumFontGraphic(std::uint8_t byte) {
  return zx81::SpectrumFontGraphic(byte);
}

bool IsMultiByteUtf8(std::string_view bytes) {
  bool multi_byte = false;
  for (std::size_t position = 0; position < bytes.size();) {
    const auto sequence = DecodeUtf8(bytes.substr(position));
    if (!sequence)
      return false;
    multi_byte = multi_byte || sequence->first > 1;
    position += sequence->first;
  }
  return multi_byte;
}

std::optional<ViewerToken> ViewerScanner::Next() {
  using Kind = ViewerToken::Kind;
  if (pending_blanks_ > 0) {
    --pending_blanks_;
    ++column_;
    return ViewerToken{Kind::kCell, ViewerCell{0, U' ', inverse_}};
  }
  if (position_ >= bytes_.size())
    return std::nullopt;
  const std::string_view rest = bytes_.substr(position_);
  const auto byte = static_cast<std::uint8_t>(rest[0]);
  if (rest[0] == kEscape) {
    if (rest.starts_with(kInverseOn)) {
      position_ += kInverseOn.size();
      inverse_ = true;
      return ViewerToken{Kind::kInverseOn, {}};
    }
    for (std::string_view off : {kInverseOff, kInverseOffShort}) {
      if (rest.starts_with(off)) {
        position_ += off.size();
        inverse_ = false;
        return ViewerToken{Kind::kInverseOff, {}};
      }
    }
  }
  if (utf8_ && byte >= 0x80) {
    // A well-formed sequence (the whole text was checked): one cell.
    const auto sequence = DecodeUtf8(rest);
    position_ += sequence->first;
    ViewerCell cell{0, sequence->second, inverse_};
    if (IsControlCharacter(cell.character))
      cell.character = VIEWER_REPLACEMENT_CHARACTER;
    else
      cell.graphic = Zx81GraphicOfCharacter(cell.character);
    ++column_;
    return ViewerToken{Kind::kCell, cell};
  }
  ++position_;
  if (byte == '\n' || (byte == '\r' && rest.size() > 1 && rest[1] == '\n')) {
    if (byte == '\r')
      ++position_;
    column_ = 0;
    return ViewerToken{Kind::kLineEnd, {}};
  }
  ViewerCell cell{0, static_cast<char32_t>(byte), inverse_};
  if (byte == '\t') {
    // The tab is the first blank; the rest follow up to the stop.
    pending_blanks_ = VIEWER_TAB_WIDTH - 1 - column_ % VIEWER_TAB_WIDTH;
    cell.character = U' ';
  } else if (IsControl(byte)) {
    cell.character = VIEWER_REPLACEMENT_CHARACTER;
  } else if (font_ == ViewerFont::kSpectrum && !utf8_) {
    cell.graphic = SpectrumFontGraphic(byte);
  }
  ++column_;
  return ViewerToken{Kind::kCell, cell};
}

ViewerListing RenderListing(std::string_view bytes, ViewerFont font) {
  ViewerListing listing;
  ViewerScanner scanner(bytes, font);
  bool line_open = false;
  while (auto token = scanner.Next()) {
    // Skipped before a line is opened, so a switch after the final line feed adds no empty line.
    // Nothing is lost, as the cells carry the inverse state themselves.
    if (token->kind == ViewerToken::Kind::kInverseOn ||
        token->kind == ViewerToken::Kind::kInverseOff) {
      continue;
    }
    // A line is opened by its first cell or by its own line end, so "a\n\nb" gives three lines,
    // the middle one empty, and "a\n" gives one.
    if (!line_open) {
      listing.lines.emplace_back();
      line_open = true;
    }
    if (token->kind == ViewerToken::Kind::kLineEnd) {
      line_open = false;
      continue;
    }
    listing.lines.back().push_back(token->cell);
  }
  for (const auto& line : listing.lines)
    listing.width = std::max(listing.width, line.size());
  return listing;
}

// The lead byte holds the top bits and each further byte six more: 0xA3 becomes C2 A3, and U+FFFD
// becomes EF BF BD.
void AppendUtf8(char32_t character, std::string& out) {
  const auto c = static_cast<std::uint32_t>(character);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string_view TerminalGraphic(std::uint8_t code, ViewerGlyphs glyphs) {
  if (glyphs == ViewerGlyphs::kSimple) {
    switch (code) {
      case 9:
      case 138:
        return "\u2584";
      case 10:
      case 137:
        return "\u2580";
      case 136:
        return "\u2592";
      default:
        break;
    }
  }
  return zx81::Zx81CharacterUtf8(code);
}

std::string TerminalText(std::string_view bytes, ViewerFont font, ViewerGlyphs glyphs) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  ViewerScanner scanner(bytes, font);
  bool inverse = false;
  while (auto token = scanner.Next()) {
    switch (token->kind) {
      case ViewerToken::Kind::kInverseOn:
        out += kInverseOn;
        inverse = true;
        break;
      case ViewerToken::Kind::kInverseOff:
        // Both off sequences yield the same token, so the short form comes out as the long one.
        out += kInverseOff;
        inverse = false;
        break;
      case ViewerToken::Kind::kLineEnd:
        if (inverse)
          out += kInverseOff;
        out += '\n';
        if (inverse)
          out += kInverseOn;
        break;
      case ViewerToken::Kind::kCell:
        if (token->cell.graphic != 0)
          out += TerminalGraphic(token->cell.graphic, glyphs);
        else
          AppendUtf8(token->cell.character, out);
        break;
    }
  }
  // Covers text that ends without a line feed as well as the switch-on written after the last one.
  if (inverse)
    out += kInverseOff;
  return out;
}

ViewerCellGeometry ViewerCellGeometryFor(int font_size) {
  font_size = std::clamp(font_size, VIEWER_MIN_FONT_SIZE, VIEWER_MAX_FONT_SIZE);
  // Adding 2 before the division rounds to the nearest quarter: size 5 gives 1, size 6 gives 2.
  return {std::max(1, (font_size + 2) / 4)};
}

zxfont::Glyph CellGlyph(const ViewerCell& cell) {
  const zxfont::Glyph* glyph = nullptr;
  // A graphic takes precedence over the character, which still holds the original byte. U+FFFD
  // lies above 0xFF, so it leaves the pointer null and gets the replacement glyph.
  if (cell.graphic != 0)
    glyph = zxfont::Zx81GraphicGlyph(cell.graphic);
  else if (cell.character <= 0xFF)
    glyph = zxfont::Latin1Glyph(static_cast<std::uint8_t>(cell.character));
  const zxfont::Glyph& shown = glyph != nullptr ? *glyph : zxfont::ReplacementGlyph();
  return cell.inverse ? zxfont::Inverted(shown) : shown;
}

std::size_t TerminalRows(const ViewerListing& listing, std::size_t columns) {
  // Zero columns would divide by zero below.
  columns = std::max<std::size_t>(columns, 1);
  std::size_t rows = 0;
  for (const auto& line : listing.lines)
    rows += line.empty() ? 1 : (line.size() + columns - 1) / columns;
  return rows;
}

}  // namespace multiview
