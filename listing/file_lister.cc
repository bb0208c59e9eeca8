/*
 * Drives a lister from the command line to its exit code. FileListerMain answers help or version
 * itself, else builds the console and passes it to RunFileLister, which opens both files, lets the
 * lister's own function fill the output, then closes both and picks the closing text from the
 * outcome. The listing's last bytes sit in the ListingOutput's buffer until its Flush, so that
 * must come before the output file is closed.
 */
#include "listing/file_lister.h"

#include <unistd.h>

#include <cstdio>

#include "listing/files.h"
#include "listing/stdio_stream.h"

namespace listing {
namespace {

int Failure(Console& console, const FileListerTexts& texts) {
  console.Text(texts.failure_ending);
  console.Flush();
  return kListerFailure;
}

}  // namespace

ListingOutcome OutcomeOfWalk(WalkResult walk) {
  switch (walk) {
    case WalkResult::kReadFailed:
      return ListingOutcome::kReadFailed;
    case WalkResult::kWriteFailed:
      return ListingOutcome::kWriteFailed;
    case WalkResult::kDone:
    case WalkResult::kInputEnded:
      break;
  }
  return ListingOutcome::kListed;
}

// With the value 80 the number takes five columns, three blanks and then 80, after the blank that
// follows the colon.
void PutVariable(ListingOutput& out, std::string_view name, unsigned value) {
  out.Put('\n');
  out.Put(name);
  out.Put(": ");
  out.PutDecimal(value, 5);
}

int RunFileLister(const std::vector<std::string>& args, Console& console,
                  const FileLister& lister) {
  const FileListerTexts& texts = lister.texts;
  console.Text(texts.banner);
  if (args.size() != 2) {
    console.Text(texts.usage);
    return Failure(console, texts);
  }
  // On a terminal the banner shows before the input is read (a pipe or a
  // device may keep it waiting).
  if (console.terminal().is_terminal())
    console.Flush();
  const std::string& input_name = args[0];
  const std::string& output_name = args[1];

  OpenedFile input(input_name, "rb");
  if (!input) {
    console.Text(texts.open_failure);
    console.Name(input_name);
    return Failure(console, texts);
  }
  // Opened only after the input, so an input that cannot be opened leaves an existing output file
  // untouched.
  OpenedFile output(output_name, "wb");
  if (!output) {
    console.Text(texts.open_failure);
    console.Name(output_name);
    return Failure(console, texts);
  }

  StdioStream in_stream(input.get());
  StdioStream out_stream(output.get());
  ByteReader in(in_stream);
  ListingOutput out(out_stream);
  const ListingOutcome outcome = lister.list(in, out, input_name);
  if (outcome == ListingOutcome::kInvalid)
    console.Text(texts.invalid);
  // A failed read does not return here: what was listed up to then must still be flushed, and a
  // write failure can add its own text.
  if (outcome == ListingOutcome::kReadFailed) {
    console.Text(texts.read_failure);
    console.Name(input_name);
  }
  input.Close();
  const bool flushed = out.Flush();
  // The close runs even when the flush failed, hence two variables and not one condition.
  const bool closed = output.Close();
  if (!flushed || !closed || outcome == ListingOutcome::kWriteFailed) {
    console.Text(texts.write_failure);
    console.Name(output_name);
    return Failure(console, texts);
  }
  // Only kInvalid and kReadFailed get here, their texts already written.
  if (outcome != ListingOutcome::kListed)
    return Failure(console, texts);
  console.Text(texts.ready);
  if (texts.ready_names_output) {
    console.Name(output_name);
    console.Text(texts.ready_after_name);
  }
  console.Flush();
  return kListerOk;
}

int FileListerMain(int argc, char** argv, const FileLister& lister) {
  // The console collects its text and writes it in one piece: standard
  // output needs no buffer of its own.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto answered = cli::AnswerHelpOrVersion(args, lister.help, lister.version))
    return *answered;
  StdioStream standard_output(stdout);
  Console console(standard_output, cli::Terminal(STDOUT_FILENO));
  return RunFileLister(args, console, lister);
}

}  // namespace listing
