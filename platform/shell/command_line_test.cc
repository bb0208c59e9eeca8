#include "platform/shell/command_line.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CommandLine, TemplateLine) {
  ParseResult result = ParseCommandLine("Quenby >NIL: \"a b\" \"T:caddywick.temp\"");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.command.command, "Quenby");
}

}  // namespace
}  // namespace platform
