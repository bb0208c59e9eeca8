#include "multiview/render.h"

#include <algorithm>
#include <cctype>

namespace multiview {
namespace {

using enum QuadrantFill;

// The twenty ZX81 block graphics, codes 1 to 10 then 129 to 138; each inverse
// graphic is the one 128 below it with ink and paper swapped.
constexpr std::array<Zx81Graphic, 20> kZx81Graphics = {{
    {1, {kInk, kPaper, kPaper, kPaper}, U'\u2598'},
    {2, {kPaper, kInk, kPaper, kPaper}, U'\u259D'},
    {3, {kInk, kInk, kPaper, kPaper}, U'\u2580'},
    {4, {kPaper, kPaper, kInk, kPaper}, U'\u2596'},
    {5, {kInk, kPaper, kInk, kPaper}, U'\u258C'},
    {6, {kPaper, kInk, kInk, kPaper}, U'\u259E'},
    {7, {kInk, kInk, kInk, kPaper}, U'\u259B'},
    {8, {kGrey, kGrey, kGrey, kGrey}, U'\u2592'},
    {9, {kPaper, kPaper, kGrey, kGrey}, U'\U0001FB8F'},
    {10, {kGrey, kGrey, kPaper, kPaper}, U'\U0001FB8E'},
    {129, {kPaper, kInk, kInk, kInk}, U'\u259F'},
    {130, {kInk, kPaper, kInk, kInk}, U'\u2599'},
    {131, {kPaper, kPaper, kInk, kInk}, U'\u2584'},
    {132, {kInk, kInk, kPaper, kInk}, U'\u259C'},
    {133, {kPaper, kInk, kPaper, kInk}, U'\u2590'},
    {134, {kInk, kPaper, kPaper, kInk}, U'\u259A'},
    {135, {kPaper, kPaper, kPaper, kInk}, U'\u2597'},
    {136, {kInverseGrey, kInverseGrey, kInverseGrey, kInverseGrey}, U'\U0001FB90'},
    {137, {kInk, kInk, kInverseGrey, kInverseGrey}, U'\U0001FB91'},
    {138, {kInverseGrey, kInverseGrey, kInk, kInk}, U'\U0001FB92'},
}};

// The Spectrum font's glyph positions of the graphics, in the order of
// kZx81Graphics.
constexpr std::array<std::uint8_t, 20> kSpectrumFontBytes = {
    0xB2, 0xB9, 0xB3, 0xB7, 0xBB, 0xAB, 0xB6, 0xA7, 0xF0, 0xD0,
    0xA1, 0xB5, 0xF8, 0xBE, 0xBC, 0xBD, 0xB6, 0xE5, 0xDE, 0xAF,
};

constexpr char kEscape = '\x1B';
constexpr std::string_view kInverseOn = "\x1B[7m";
constexpr std::string_view kInverseOff = "\x1B[0m";
constexpr std::string_view kInverseOffShort = "\x1B[m";

// True for the bytes that ISO 8859-1 leaves without a printable character.
bool IsControl(std::uint8_t byte) {
  return byte < 0x20 || (byte >= 0x7F && byte < 0xA0);
}

}  // namespace

ViewerFont ViewerFontFor(std::string_view font_name) {
  auto equals = [&](std::string_view name) {
    return font_name.size() == name.size() &&
           std::equal(name.begin(), name.end(), font_name.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) ==
                    std::tolower(static_cast<unsigned char>(b));
           });
  };
  return equals("spectrum") || equals("spectrum.font") ? ViewerFont::kSpectrum : ViewerFont::kPlain;
}

const Zx81Graphic* Zx81GraphicForCode(std::uint8_t code) {
  for (const Zx81Graphic& graphic : kZx81Graphics) {
    if (graphic.code == code)
      return &graphic;
  }
  return nullptr;
}

const Zx81Graphic* SpectrumFontGraphic(std::uint8_t byte) {
  // The first match wins, so 0xB6 gives code 7 rather than 135.
  for (std::size_t i = 0; i < kSpectrumFontBytes.size(); ++i) {
    if (kSpectrumFontBytes[i] == byte)
      return &kZx81Graphics[i];
  }
  return nullptr;
}

std::optional<ViewerToken> ViewerScanner::Next() {
  using Kind = ViewerToken::Kind;
  if (pending_blanks_ > 0) {
    --pending_blanks_;
    ++column_;
    return ViewerToken{Kind::kCell, ViewerCell{nullptr, U' ', inverse_}};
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
  ++position_;
  if (byte == '\n' || (byte == '\r' && rest.size() > 1 && rest[1] == '\n')) {
    if (byte == '\r')
      ++position_;
    column_ = 0;
    return ViewerToken{Kind::kLineEnd, {}};
  }
  ViewerCell cell{nullptr, static_cast<char32_t>(byte), inverse_};
  if (byte == '\t') {
    // The tab is the first blank; the rest follow up to the stop.
    pending_blanks_ = VIEWER_TAB_WIDTH - 1 - column_ % VIEWER_TAB_WIDTH;
    cell.character = U' ';
  } else if (IsControl(byte)) {
    cell.character = VIEWER_REPLACEMENT_CHARACTER;
  } else if (font_ == ViewerFont::kSpectrum) {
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
    if (token->kind == ViewerToken::Kind::kInverseOn ||
        token->kind == ViewerToken::Kind::kInverseOff) {
      continue;
    }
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

std::string TerminalText(std::string_view bytes, ViewerFont font) {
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
        AppendUtf8(
            token->cell.graphic ? token->cell.graphic->terminal_character : token->cell.character,
            out);
        break;
    }
  }
  if (inverse)
    out += kInverseOff;
  return out;
}

ViewerCellGeometry ViewerCellGeometryFor(int font_size) {
  font_size = std::clamp(font_size, VIEWER_MIN_FONT_SIZE, VIEWER_MAX_FONT_SIZE);
  return {font_size, std::max(1, (VIEWER_MIN_CELL_PIXELS + font_size - 1) / font_size)};
}

bool GraphicInkAt(const Zx81Graphic& graphic, int x, int y, int size) {
  const int half = size / 2;
  const int quadrant = (y < half ? 0 : 2) + (x < half ? 0 : 1);
  switch (graphic.quadrants[quadrant]) {
    case QuadrantFill::kPaper:
      return false;
    case QuadrantFill::kInk:
      return true;
    case QuadrantFill::kGrey:
      return (x + y) % 2 == 0;
    case QuadrantFill::kInverseGrey:
      return (x + y) % 2 != 0;
  }
  return false;
}

std::size_t TerminalRows(const ViewerListing& listing, std::size_t columns) {
  columns = std::max<std::size_t>(columns, 1);
  std::size_t rows = 0;
  for (const auto& line : listing.lines)
    rows += line.empty() ? 1 : (line.size() + columns - 1) / columns;
  return rows;
}

}  // namespace multiview
