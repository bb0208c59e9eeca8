// Test helper: run a built program as a child process (never through a
// shell), and list the real-program corpus.
#ifndef TESTING_RUN_PROGRAM_H_
#define TESTING_RUN_PROGRAM_H_

#include <string>
#include <vector>

namespace zxtest {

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

// How a program is started.
struct RunOptions {
  std::string cwd;            // the working folder; the current one when empty
  std::string stdin_path;     // standard input; /dev/null when empty
  std::string stdout_path;    // a file or device instead of the captured text
  bool append = false;        // open stdout_path for appending
  bool close_stdout = false;  // start the program with standard output closed
  // Standard output and error on a pseudo-terminal (raw: bytes pass
  // unchanged), whose output is captured in Run::out; Run::err stays empty.
  bool terminal = false;
  // Changes to the inherited environment: "NAME=value" sets NAME, a bare
  // "NAME" removes it.
  std::vector<std::string> env;
};

// Runs `name` (a program of the bin folder, or a path when it holds a '/')
// with `args`, standard input from /dev/null unless `options` say otherwise,
// and waits for it. Throws when the program cannot be started.
Run RunProgram(const std::string& name, const std::vector<std::string>& args,
               const std::string& cwd = "");
Run RunProgram(const std::string& name, const std::vector<std::string>& args,
               const RunOptions& options);

// The regular files of the corpus subfolder `sub` ("zx81", "zx80", "pairs"),
// sorted; empty when the corpus is absent.
std::vector<std::string> CorpusFiles(const std::string& sub);
// True when the corpus folder exists.
bool HaveCorpus();

}  // namespace zxtest

#endif  // TESTING_RUN_PROGRAM_H_
