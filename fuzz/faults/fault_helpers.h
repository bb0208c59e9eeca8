// Helpers of the fault tests: run the real programs from the build's bin
// folder, take checksums of files before and after, list the real-program
// corpus.
#ifndef FUZZ_FAULTS_FAULT_HELPERS_H_
#define FUZZ_FAULTS_FAULT_HELPERS_H_

#include <map>
#include <string>
#include <vector>

#include "testing/run_program.h"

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

}  // namespace zxfault

#endif  // FUZZ_FAULTS_FAULT_HELPERS_H_
