// The fault tests that the two listing programs share (quenby, varrick):
// both take an input and an output name, write a listing file that ends with
// the end marker, and promise the same messages for files that cannot be
// opened or written. Each program's test file instantiates ListerFaults with
// its ListerSpec.
#ifndef FUZZ_FAULTS_LISTER_FAULTS_H_
#define FUZZ_FAULTS_LISTER_FAULTS_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "listing/console.h"
#include "listing/file_lister.h"

namespace zxfault {

struct ListerSpec {
  std::string program;  // the executable in the bin folder
  std::string banners;  // what the console shows before anything else
  std::string end_marker;
  std::string invalid_in_file;
  std::vector<std::uint8_t> example;  // a valid program with every kind of line
  // The run function the program's main calls.
  std::function<int(const std::vector<std::string>&, listing::Console&)> run;
  // The listing file it writes once both files are open.
  listing::ListFunction list;
  // From this many bytes of the example on, the system variables are in
  // order (so a cut example is valid).
  std::size_t valid_from;
  // What the listing file holds when the input's first read fails: what
  // was written before the read.
  std::string listing_before_read;
};

// Runs spec.run in this process on the two names, with the console text
// thrown away; returns the run's return code.
int RunInProcess(const ListerSpec& spec, const std::string& input, const std::string& output);

// The text the walk wrote: what lies between the listing marker and the end
// marker, or "<no listing>".
std::string WalkText(const std::string& listing, const std::string& end_marker);

class ListerFaults : public ::testing::TestWithParam<ListerSpec> {
 protected:
  void SetUp() override;
};

// Shown in test names and failures.
void PrintTo(const ListerSpec& spec, std::ostream* out);

}  // namespace zxfault

#endif  // FUZZ_FAULTS_LISTER_FAULTS_H_
