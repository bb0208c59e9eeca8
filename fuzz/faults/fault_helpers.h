// Helpers of the fault tests: run the real programs from the build's bin
// folder, take checksums of files before and after, list the real-program
// corpus.
#ifndef FUZZ_FAULTS_FAULT_HELPERS_H_
#define FUZZ_FAULTS_FAULT_HELPERS_H_

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/test_files.h"

namespace zxfault {

// Running the built programs and listing the corpus: the suite's one helper.
using zxtest::CorpusFiles;
using zxtest::HaveCorpus;
using zxtest::HaveProgram;
using zxtest::ProgramPath;
using zxtest::Run;
using zxtest::RunOptions;
using zxtest::RunProgram;

// A checksum of a file's bytes (64-bit FNV-1a and the size, as text), or
// "missing" when it cannot be read.
std::string Checksum(const std::string& path);

// The checksum of every regular file below `folder`, by path relative to it.
std::map<std::string, std::string> FolderChecksums(const std::string& folder);

// Returns a file's bytes, throwing when it cannot be read.
std::string Bytes(const std::string& path);

// The fixture of a program's fault tests: a scratch folder holding one input
// file, whose bytes must be the same at the end of every test. A test whose
// program is not built is skipped.
class InputInFolder : public ::testing::Test {
 protected:
  // Skips the test when `program` is missing; else writes `bytes` as `name`.
  void Prepare(const std::string& program, const std::string& name, const std::string& bytes) {
    if (!HaveProgram(program))
      GTEST_SKIP() << program << " is not built";
    input_ = dir_.Write(name, bytes);
    sum_ = Checksum(input_);
  }
  void TearDown() override {
    if (!input_.empty()) {
      EXPECT_EQ(Checksum(input_), sum_) << "the input was changed";
    }
  }
  zxtest::TempDir dir_;
  std::string input_;
  std::string sum_;
};

}  // namespace zxfault

#endif  // FUZZ_FAULTS_FAULT_HELPERS_H_
