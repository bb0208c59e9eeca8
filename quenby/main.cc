#include "cli/cli.h"
#include "listing/file_lister.h"
#include "quenby/listing.h"

int main(int argc, char** argv) {
  cli::GuardStandardDescriptors();
  // Keep the version string in the binary, where a version command finds it.
  volatile const char* version = QUENBY_VERSION_STRING;
  (void)version;
  return listing::FileListerMain(argc, argv, QuenbyLister());
}
