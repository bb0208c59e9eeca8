#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

enum : int { kJson = 'j', kScreen = 's', kScale = 'x', kMachine = 'm', kHelp = 'h' };

const cli::OptionSpec kSpecs[] = {
    {kJson, "json", 'j', false},      {kScreen, "screen", 's', true}, {kScale, "scale", 0, true},
    {kMachine, "machine", 'm', true}, {kHelp, "help", 'h', false},
};

// The options as "spelled=value" words and the operands, or the message.
std::string Parsed(const std::vector<std::string>& args) {
  const auto parsed = cli::ParseOptions("zxtape", args, kSpecs);
  if (const auto* message = std::get_if<std::string>(&parsed))
    return "error: " + *message;
  const auto& arguments = std::get<cli::ParsedArguments>(parsed);
  std::string text;
  for (const cli::GivenOption& option : arguments.options)
    text += option.spelled + "=" + option.value + " ";
  text += "|";
  for (const std::string& operand : arguments.operands)
    text += " " + operand;
  return text;
}

TEST(ParseOptions, FormsOfOptionsAndOperands) {
  const struct {
    std::vector<std::string> args;
    std::string parsed;
  } cases[] = {
      {{}, "|"},
      {{"a.p"}, "| a.p"},
      {{"--json", "a.p"}, "--json= | a.p"},
      {{"a.p", "--json", "b.p"}, "--json= | a.p b.p"},
      {{"--screen", "s.png", "a.p"}, "--screen=s.png | a.p"},
      {{"--screen=s.png", "a.p"}, "--screen=s.png | a.p"},
      {{"--screen="}, "--screen= |"},
      {{"--screen", "--json"}, "--screen=--json |"},
      {{"-s", "s.png"}, "-s=s.png |"},
      {{"-ss.png"}, "-s=s.png |"},
      {{"-js", "s.png", "a.p"}, "-j= -s=s.png | a.p"},
      {{"-jh"}, "-j= -h= |"},
      {{"--scr=x"}, "--screen=x |"},
      {{"--sca", "2"}, "--scale=2 |"},
      {{"--j"}, "--json= |"},
      {{"-"}, "| -"},
      {{"--", "--json", "-j"}, "| --json -j"},
      {{"a", "--", "--"}, "| a --"},
      {{"--json", "--json"}, "--json= --json= |"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args)
      shown += "[" + arg + "]";
    EXPECT_EQ(Parsed(c.args), c.parsed) << shown;
  }
}

TEST(ParseOptions, FaultsAreWordedAsGnuGetoptWordsThem) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--x"}, "zxtape: unrecognized option '--x'"},
      {{"--x=1"}, "zxtape: unrecognized option '--x=1'"},
      {{"--jsonx"}, "zxtape: unrecognized option '--jsonx'"},
      {{"-q"}, "zxtape: invalid option -- 'q'"},
      {{"-jq"}, "zxtape: invalid option -- 'q'"},
      {{"--screen"}, "zxtape: option '--screen' requires an argument"},
      {{"--scr"}, "zxtape: option '--screen' requires an argument"},
      {{"-s"}, "zxtape: option requires an argument -- 's'"},
      {{"-js"}, "zxtape: option requires an argument -- 's'"},
      {{"--json=1"}, "zxtape: option '--json' doesn't allow an argument"},
      {{"--js=1"}, "zxtape: option '--json' doesn't allow an argument"},
      {{"--s", "1"}, "zxtape: option '--s' is ambiguous; possibilities: '--screen' '--scale'"},
      {{"a.p", "--x", "--y"}, "zxtape: unrecognized option '--x'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Parsed(c.args), "error: " + c.message) << c.args[0];
}

TEST(ParseOptions, ARepeatedOptionIsCountedAndItsLastValueKept) {
  const std::vector<std::string> args = {"-s", "one.png", "a.p", "--screen=two.png", "-j"};
  const auto parsed = cli::ParseOptions("zxinspect", args, kSpecs);
  const auto& arguments = std::get<cli::ParsedArguments>(parsed);
  EXPECT_EQ(arguments.Count(kScreen), 2u);
  EXPECT_EQ(arguments.Count(kJson), 1u);
  EXPECT_EQ(arguments.Count(kMachine), 0u);
  ASSERT_NE(arguments.Last(kScreen), nullptr);
  EXPECT_EQ(arguments.Last(kScreen)->value, "two.png");
  EXPECT_EQ(arguments.Last(kScreen)->spelled, "--screen");
  EXPECT_EQ(arguments.Last(kMachine), nullptr);
  EXPECT_EQ(arguments.operands, std::vector<std::string>{"a.p"});
}

// A fault as "kind word option spelled candidates... | options before it",
// or "no fault".
std::string Scanned(const std::vector<std::string>& args) {
  const cli::OptionScan scan = cli::ScanOptions(args, kSpecs);
  std::string text;
  for (const cli::GivenOption& option : scan.arguments.options)
    text += option.spelled + "=" + option.value + " ";
  text += "|";
  for (const std::string& operand : scan.arguments.operands)
    text += " " + operand;
  if (!scan.fault)
    return "no fault " + text;
  const cli::OptionFault& fault = *scan.fault;
  const char* const kinds[] = {"unknown", "needs-value", "takes-no-value", "ambiguous"};
  std::string shown = std::string(kinds[static_cast<int>(fault.kind)]) + " [" + fault.word + "] [" +
                      fault.option + "] [" + fault.spelled + "]";
  for (const std::string& candidate : fault.candidates)
    shown += " " + candidate;
  return shown + " / " + text;
}

TEST(ScanOptions, TheFaultAsGivenAndTheArgumentsBeforeIt) {
  const struct {
    std::vector<std::string> args;
    std::string scanned;
  } cases[] = {
      {{"-j", "a.p"}, "no fault -j= | a.p"},
      {{"-h", "--bogus", "-j"}, "unknown [--bogus] [--bogus] [] / -h= |"},
      {{"a.p", "--x=1", "b.p"}, "unknown [--x=1] [--x] [] / | a.p"},
      {{"-jq", "-h"}, "unknown [-jq] [-q] [] / -j= |"},
      {{"-s", "a.png", "-q"}, "unknown [-q] [-q] [] / -s=a.png |"},
      {{"-j", "--scr"}, "needs-value [--scr] [--scr] [--screen] / -j= |"},
      {{"a.p", "-js"}, "needs-value [-js] [-s] [-s] / -j= | a.p"},
      {{"--js=yes"}, "takes-no-value [--js=yes] [--js] [--json] / |"},
      {{"-j", "--s=x.png"}, "ambiguous [--s=x.png] [--s] [] --screen --scale / -j= |"},
      {{"--=x"}, "ambiguous [--=x] [--] [] --json --screen --scale --machine --help / |"},
      {{"--", "--bogus"}, "no fault | --bogus"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args)
      shown += "[" + arg + "]";
    EXPECT_EQ(Scanned(c.args), c.scanned) << shown;
  }
}

TEST(ScanOptions, GnuMessageWordsEachKind) {
  const struct {
    cli::OptionFault fault;
    std::string message;
  } cases[] = {
      {{cli::OptionFaultKind::kUnknown, "--x=1", "--x", "", {}},
       "zxtape: unrecognized option '--x=1'"},
      {{cli::OptionFaultKind::kUnknown, "-jq", "-q", "", {}}, "zxtape: invalid option -- 'q'"},
      {{cli::OptionFaultKind::kNeedsValue, "--scr", "--scr", "--screen", {}},
       "zxtape: option '--screen' requires an argument"},
      {{cli::OptionFaultKind::kNeedsValue, "-js", "-s", "-s", {}},
       "zxtape: option requires an argument -- 's'"},
      {{cli::OptionFaultKind::kTakesNoValue, "--js=1", "--js", "--json", {}},
       "zxtape: option '--json' doesn't allow an argument"},
      {{cli::OptionFaultKind::kAmbiguous, "--s", "--s", "", {"--screen", "--scale"}},
       "zxtape: option '--s' is ambiguous; possibilities: '--screen' '--scale'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cli::GnuMessage("zxtape", c.fault), c.message) << c.fault.word;
}

}  // namespace
