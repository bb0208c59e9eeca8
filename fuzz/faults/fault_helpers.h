// Helpers of the fault tests: run the real programs from the build's bin
// folder, take checksums of files before and after, list the real-program
// corpus.
#ifndef FUZZ_FAULTS_FAULT_HELPERS_H_
#define FUZZ_FAULTS_FAULT_HELPERS_H_

#include <map>
#include <string>
#include <vector>

namespace zxfault {

// What a finished program left: its return code (or 128 + the signal that
// ended it) and everything it wrote to its standard output and error.
struct Run {
  int code = -1;
  std::string out;
  std::string err;
};

// The full path of program `name` in the build's bin folder.
std::string ProgramPath(const std::string& name);
// True when that program has been built.
bool HaveProgram(const std::string& name);

// Where a started program's standard output goes.
struct RunOptions {
  std::string cwd;            // the working folder; the current one when empty
  std::string stdout_path;    // a file or device instead of the captured text
  bool append = false;        // open stdout_path for appending
  bool close_stdout = false;  // start the program with standard output closed
};

// Runs program `name` from the bin folder with `args`, standard input from
// /dev/null, in the working folder `cwd` (the current one when empty), and
// waits for it.
Run RunProgram(const std::string& name, const std::vector<std::string>& args,
               const std::string& cwd = "");
Run RunProgram(const std::string& name, const std::vector<std::string>& args,
               const RunOptions& options);

// A checksum of a file's bytes (64-bit FNV-1a and the size, as text), or
// "missing" when it cannot be read.
std::string Checksum(const std::string& path);

// The checksum of every regular file below `folder`, by path relative to it.
std::map<std::string, std::string> FolderChecksums(const std::string& folder);

// The regular files of the corpus subfolder `sub` ("zx81", "zx80", "pairs"),
// sorted; empty when the corpus is absent.
std::vector<std::string> CorpusFiles(const std::string& sub);
// True when the corpus folder exists.
bool HaveCorpus();

// Returns a file's bytes, throwing when it cannot be read.
std::string Bytes(const std::string& path);

}  // namespace zxfault

#endif  // FUZZ_FAULTS_FAULT_HELPERS_H_
