#include "zxbasic/notations/notations.h"

#include <array>
#include <cctype>

namespace notations {
namespace {

constexpr std::array<Notation, 8> kAll = {
    Notation::kZxbasic,  Notation::kZxText2P, Notation::kT2P, Notation::kZmakebas,
    Notation::kZx81Tape, Notation::kBastop,   Notation::kB81, Notation::kMagazine};

}  // namespace

std::string_view NotationName(Notation notation) {
  switch (notation) {
    case Notation::kZxbasic:
      return "zxbasic";
    case Notation::kZxText2P:
      return "zxtext2p";
    case Notation::kT2P:
      return "t2p";
    case Notation::kZmakebas:
      return "zmakebas";
    case Notation::kZx81Tape:
      return "zx81tape";
    case Notation::kBastop:
      return "bastop";
    case Notation::kB81:
      return "b81";
    case Notation::kMagazine:
      return "magazine";
  }
  return "";
}

std::optional<Notation> NotationFromName(std::string_view name) {
  for (Notation notation : kAll) {
    const std::string_view known = NotationName(notation);
    if (known.size() != name.size())
      continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i)
      same = same && std::tolower(static_cast<unsigned char>(name[i])) == known[i];
    if (same)
      return notation;
  }
  return std::nullopt;
}

std::span<const Notation> AllNotations() {
  return kAll;
}

Detection Detect(std::string_view, std::string_view) {
  return {Notation::kMagazine, {}};
}

Translated Translate(Notation, std::string_view) {
  Translated translated;
  translated.errors.push_back({0, 0, "not read yet"});
  return translated;
}

Written Write(Notation, std::span<const Line>, std::optional<std::uint16_t>) {
  Written written;
  written.errors.push_back({0, 0, "not written yet"});
  return written;
}

Written Write(Notation notation, std::string_view, std::optional<std::uint16_t> autorun) {
  return Write(notation, std::span<const Line>{}, autorun);
}

}  // namespace notations
