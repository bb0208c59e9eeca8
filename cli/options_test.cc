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

}  // namespace
