// The run that the listers which write a listing file share: open the
// input, open the output (never the input itself), list, close, and report
// on the console, each lister with its own texts and its own listing.
#ifndef LISTING_FILE_LISTER_H_
#define LISTING_FILE_LISTER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "listing/console.h"
#include "listing/streams.h"

namespace listing {

// Return codes of a lister.
inline constexpr int kListerOk = 0;
inline constexpr int kListerFailure = 1;

// How writing one listing file ended.
enum class ListingOutcome {
  kListed,       // the program was valid and listed (to the end of its walk)
  kInvalid,      // the validity test failed; the file says so
  kReadFailed,   // reading the input failed; the file stops where it did
  kWriteFailed,  // the output refused a write
};

// The outcome of a valid program's listing whose walk ended with `walk`:
// kListed when the walk reached its bound or the end of the input (the end
// marker follows), else the failure that stopped it.
ListingOutcome OutcomeOfWalk(WalkResult walk);

// The frame of every listing file: the line before the input's name, the
// markers before the variable lines and before the walk's text, and the end
// marker, last unless reading or writing failed.
inline constexpr std::string_view kFileLine = "\n\nFILE: ";
inline constexpr std::string_view kVariablesMarker = "\n\n----- SYSTEM VARIABLES -----\n";
inline constexpr std::string_view kListingMarker = "\n\n----- START OF LISTING -----\n";
inline constexpr std::string_view kEndMarker = "\n\n----- END OF LISTING -----\n";

// A lister's own texts in its listing file, written exactly as given.
struct ListingFileTexts {
  std::string_view head;     // banners and hints, first
  std::string_view invalid;  // instead of the walk, for an invalid program
};

// One variable line of a listing file, "\n<name>: %5u".
void PutVariable(ListingOutput& out, std::string_view name, unsigned value);

// What a machine's listing file asks of its lister: how the system-variable
// block is read, shown in variable lines, tested and walked.
template <typename Variables>
struct ListedMachine {
  Variables (*read)(const std::uint8_t* block, std::size_t size);
  void (*put_variables)(ListingOutput& out, const Variables& vars);
  bool (*is_valid)(const Variables& vars);
  WalkResult (*walk)(ByteReader& in, ListingOutput& out, const Variables& vars);
};

// Writes a whole listing file: the head, the file line with `input_name`,
// the variables marker and the variable lines of the `kBlockSize` bytes
// read from the start of `in` (bytes it does not supply count as 0), the listing marker,
// then the walk of a valid program and the end marker, or the invalid text
// and the end marker. A
// read error stops the file where it happens (kReadFailed), without an end
// marker, and so does a refused write (kWriteFailed).
template <std::size_t kBlockSize, typename Variables>
ListingOutcome WriteListingFile(ByteReader& in, ListingOutput& out, std::string_view input_name,
                                const ListingFileTexts& texts,
                                const ListedMachine<Variables>& machine) {
  out.Put(texts.head);
  std::uint8_t block[kBlockSize] = {};
  const std::size_t got = in.Read(block, sizeof block);
  if (got < sizeof block && in.failed())
    return ListingOutcome::kReadFailed;
  const Variables vars = machine.read(block, got);

  out.Put(kFileLine);
  out.Put(input_name);
  out.Put(kVariablesMarker);
  machine.put_variables(out, vars);
  out.Put(kListingMarker);
  if (!machine.is_valid(vars)) {
    out.Put(texts.invalid);
    out.Put(kEndMarker);
    return ListingOutcome::kInvalid;
  }
  const ListingOutcome outcome = OutcomeOfWalk(machine.walk(in, out, vars));
  if (outcome == ListingOutcome::kListed)
    out.Put(kEndMarker);
  return outcome;
}

// Writes the whole listing of the program read from `in` into `out`;
// `input_name` is the name the file line shows.
using ListFunction = ListingOutcome (*)(ByteReader& in, ListingOutput& out,
                                        std::string_view input_name);

// A lister's console texts, written exactly as given (ISO 8859-1). The
// texts of failures that name a file, and the failure ending, are the same
// for every file lister unless it says otherwise.
struct FileListerTexts {
  std::string_view banner;  // first, on every run
  std::string_view usage;   // after the banner when there are not two names
  std::string_view open_failure = "\n\n   Cannot open ";    // followed by the file's name
  std::string_view read_failure = "\n\n   Cannot read ";    // followed by the input's name
  std::string_view write_failure = "\n\n   Cannot write ";  // followed by the output's name
  std::string_view invalid;  // after a listing that failed the validity test
  // The ready text after a good listing: ready, and when `ready_names_output`
  // the output's name and `ready_after_name`.
  std::string_view ready;
  bool ready_names_output = false;
  std::string_view ready_after_name = {};
  // puts("\n"): two newlines, last after every failure.
  std::string_view failure_ending = "\n\n";
};

// Everything that makes one file lister: its console texts, its listing,
// and what --help and --version show.
struct FileLister {
  FileListerTexts texts;
  ListFunction list;
  std::string_view help;     // the usage text of --help
  std::string_view version;  // the program's own version text
};

// The whole run: `args` are the two names, input and output. Returns
// kListerOk after a complete listing of a valid program, kListerFailure
// after a usage error, a file that cannot be opened (a folder, or an output
// that is the input itself by any name), an invalid program, a read error
// or an output that could not be written or closed. Every failure writes
// its text, the listing's state at that moment stays in the output file, and
// the input is never written.
int RunFileLister(const std::vector<std::string>& args, Console& console, const FileLister& lister);

// What a file lister's main does once the standard descriptors are guarded:
// answers a lone --help, -h or --version (see cli::AnswerHelpOrVersion),
// else runs the lister with its console on standard output.
int FileListerMain(int argc, char** argv, const FileLister& lister);

}  // namespace listing

#endif  // LISTING_FILE_LISTER_H_
