#include "cli/options.h"

#include <utility>

namespace cli {
namespace {

std::string Prefix(std::string_view program) {
  return std::string(program) + ": ";
}

}  // namespace

std::size_t ParsedArguments::Count(int id) const {
  std::size_t count = 0;
  for (const GivenOption& option : options)
    count += option.id == id ? 1 : 0;
  return count;
}

const GivenOption* ParsedArguments::Last(int id) const {
  const GivenOption* last = nullptr;
  for (const GivenOption& option : options) {
    if (option.id == id)
      last = &option;
  }
  return last;
}

OptionScan ScanOptions(std::span<const std::string> args, std::span<const OptionSpec> specs) {
  OptionScan scan;
  ParsedArguments& parsed = scan.arguments;
  const auto fail = [&scan](OptionFaultKind kind, const std::string& word, std::string option,
                            std::string spelled) {
    scan.fault = OptionFault{kind, word, std::move(option), std::move(spelled), {}};
    return std::move(scan);
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--") {
      parsed.operands.insert(parsed.operands.end(),
                             args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (word.size() < 2 || word[0] != '-') {
      parsed.operands.push_back(word);
      continue;
    }
    if (word[1] == '-') {
      const std::string_view body = std::string_view(word).substr(2);
      const std::size_t equals = body.find('=');
      const std::string_view name = body.substr(0, equals);
      const std::string option = "--" + std::string(name);
      // An exact name wins; else the one option the name begins.
      const OptionSpec* found = nullptr;
      std::vector<const OptionSpec*> candidates;
      for (const OptionSpec& spec : specs) {
        if (spec.long_name.empty())
          continue;
        if (spec.long_name == name) {
          found = &spec;
          break;
        }
        if (spec.long_name.starts_with(name))
          candidates.push_back(&spec);
      }
      if (found == nullptr && candidates.size() == 1)
        found = candidates[0];
      if (found == nullptr && candidates.size() > 1) {
        OptionScan ended = fail(OptionFaultKind::kAmbiguous, word, option, "");
        for (const OptionSpec* spec : candidates)
          ended.fault->candidates.push_back("--" + std::string(spec->long_name));
        return ended;
      }
      if (found == nullptr)
        return fail(OptionFaultKind::kUnknown, word, option, "");
      const std::string spelled = "--" + std::string(found->long_name);
      GivenOption given{found->id, "", spelled};
      if (found->takes_value) {
        if (equals != std::string_view::npos) {
          given.value = std::string(body.substr(equals + 1));
        } else if (i + 1 < args.size()) {
          given.value = args[++i];
        } else {
          return fail(OptionFaultKind::kNeedsValue, word, option, spelled);
        }
      } else if (equals != std::string_view::npos) {
        return fail(OptionFaultKind::kTakesNoValue, word, option, spelled);
      }
      parsed.options.push_back(std::move(given));
      continue;
    }
    // A cluster of short options; one that takes a value ends it.
    for (std::size_t at = 1; at < word.size(); ++at) {
      const char letter = word[at];
      const std::string option = "-" + std::string(1, letter);
      const OptionSpec* found = nullptr;
      for (const OptionSpec& spec : specs) {
        if (spec.short_name != 0 && spec.short_name == letter) {
          found = &spec;
          break;
        }
      }
      if (found == nullptr)
        return fail(OptionFaultKind::kUnknown, word, option, "");
      GivenOption given{found->id, "", option};
      if (found->takes_value) {
        if (at + 1 < word.size()) {
          given.value = word.substr(at + 1);
        } else if (i + 1 < args.size()) {
          given.value = args[++i];
        } else {
          return fail(OptionFaultKind::kNeedsValue, word, option, option);
        }
        parsed.options.push_back(std::move(given));
        break;
      }
      parsed.options.push_back(std::move(given));
    }
  }
  return scan;
}

std::string GnuMessage(std::string_view program, const OptionFault& fault) {
  const bool is_long = fault.option.starts_with("--");
  switch (fault.kind) {
    case OptionFaultKind::kUnknown:
      if (is_long)
        return Prefix(program) + "unrecognized option '" + fault.word + "'";
      return Prefix(program) + "invalid option -- '" + fault.option.substr(1) + "'";
    case OptionFaultKind::kNeedsValue:
      if (is_long)
        return Prefix(program) + "option '" + fault.spelled + "' requires an argument";
      return Prefix(program) + "option requires an argument -- '" + fault.spelled.substr(1) + "'";
    case OptionFaultKind::kTakesNoValue:
      return Prefix(program) + "option '" + fault.spelled + "' doesn't allow an argument";
    case OptionFaultKind::kAmbiguous: {
      std::string message =
          Prefix(program) + "option '" + fault.word + "' is ambiguous; possibilities:";
      for (const std::string& candidate : fault.candidates)
        message += " '" + candidate + "'";
      return message;
    }
  }
  return Prefix(program) + "unrecognized option '" + fault.word + "'";
}

std::variant<ParsedArguments, std::string> ParseOptions(std::string_view program,
                                                        std::span<const std::string> args,
                                                        std::span<const OptionSpec> specs) {
  OptionScan scan = ScanOptions(args, specs);
  if (scan.fault)
    return GnuMessage(program, *scan.fault);
  return std::move(scan.arguments);
}

}  // namespace cli
