// Helpers of the fault tests: run the real programs from the build's bin
// folder, take checksums of files before and after, list the real-program
// corpus.
#ifndef FUZZ_FAULTS_FAULT_HELPERS_H_
#define FUZZ_FAULTS_FAULT_HELPERS_H_

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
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

// A file system that holds 64 KiB and no more, where one can be had: a
// tmpfs of that size mounted in a mount namespace of this test process (the
// programs it starts see it). Not there when mounting is not allowed.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& folder);
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool mounted() const { return mounted_; }
  // Makes the file system read-only.
  bool ReadOnly();
  // Fills the file system up to its last byte with the file `name`.
  void Fill(const std::string& name);

 private:
  std::string folder_;
  bool mounted_ = false;
};

// While it lives, every file this process and the programs it starts write
// is limited to `bytes`: a write past it fails with EFBIG, or sends SIGXFSZ
// to a program that does not ignore it. With `ignore_sigxfsz` the signal is
// ignored here too, and so by the programs started.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes = 64 << 10, bool ignore_sigxfsz = false);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  rlimit saved_;
  bool set_ = false;
  bool ignored_ = false;
  void (*old_)(int) = SIG_DFL;
};

}  // namespace zxfault

#endif  // FUZZ_FAULTS_FAULT_HELPERS_H_
