/*
 * Answers a help or version request itself, else hands the arguments to RunOrvane; either result
 * becomes the exit status.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "orvane/conversion.h"

int main(int argc, char** argv) {
  cli::GuardStandardDescriptors();
  // Skips argv[0], so an argc of 1 gives an empty list.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto answered = cli::AnswerHelpOrVersion(args, kOrvaneHelp, kOrvaneVersion))
    return *answered;
  return RunOrvane(args, std::cout, cli::Terminal(STDOUT_FILENO));
}
