// Fault tests of tamsel, in both directions: outputs that refuse writes,
// cannot be opened or are the input itself (also through links), inputs
// that cannot be opened, are empty or are cut short at every byte, files
// larger than the DOS buffer, very long names; a full file system and a
// file-size limit under an output reached through a symbolic or a hard
// link, the ending signals mid-conversion, runs racing for one output; and
// every corpus file through both conversions.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/faults/fault_helpers.h"
#include "tamsel/run.h"
#include "tamsel/testing.h"
#include "testing/examples.h"
#include "testing/test_files.h"

namespace {

using tamsel_testing::FolderNames;

using zxfault::Checksum;

const std::string kBanner =
    "Tamsel by Ardley <ardley@example.org>\nConverts ZX81 snaps to and from .P and .81 formats\n";
const std::string kUsage =
    "\nrequired argument missing\n\nUsage: Tamsel <input file> <output file> [P|81]\n\n"
    "Tamsel converts based on the input file extension.\n"
    "Specify the input format using the optional P or 81 switch.\n";

// RunTamsel in this process; the console text goes to `console`.
int Tamsel(const std::vector<std::string>& args, std::string& console) {
  zxtest::MemoryInput in("");
  zxtest::MemoryOutput out;
  const int code = RunTamsel(args, in.get(), out.get());
  console = out.Text();
  return code;
}

class TamselFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zxfault::HaveProgram("tamsel"))
      GTEST_SKIP() << "tamsel is not built";
    const zxtest::Bytes frog = zxtest::FrogProgram();
    p_ = dir_.Write("frog.p", zxtest::ToText(frog) + "\x0B");
    eighty_one_ = dir_.Write("frog.81", frog);
    sums_ = zxfault::FolderChecksums(dir_.path());
  }
  void TearDown() override {
    if (!p_.empty()) {
      EXPECT_EQ(Checksum(p_), sums_["frog.p"]);
      EXPECT_EQ(Checksum(eighty_one_), sums_["frog.81"]);
    }
  }
  zxtest::TempDir dir_;
  std::string p_, eighty_one_;
  std::map<std::string, std::string> sums_;
};

TEST_F(TamselFaults, OutputThatCannotBeWritten) {
  for (const auto& args : {std::vector<std::string>{p_, "/dev/full"},
                           std::vector<std::string>{eighty_one_, "/dev/full"},
                           std::vector<std::string>{eighty_one_, "/dev/full", "CHECKSUM"}}) {
    SCOPED_TRACE(args[0]);
    const auto run = zxfault::RunProgram("tamsel", args);
    EXPECT_EQ(run.code, TAMSEL_FAILURE);
    EXPECT_EQ(run.out, kBanner + "\nerror writing output file\n");
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
  }
}

// Inputs whose reads fail: "/proc/self/mem" fails from address 0 on (in
// both directions, one with an existing output), and a sysfs attribute
// claims a page but holds a few bytes (a short .P input). No output is made,
// an existing one stays, nothing is left behind.
TEST(TamselReadFaults, AFailingReadLeavesNoOutput) {
  const int fd = ::open("/proc/self/mem", O_RDONLY);
  char byte;
  if (fd < 0 || ::read(fd, &byte, 1) >= 0) {
    if (fd >= 0)
      ::close(fd);
    GTEST_SKIP() << "/proc/self/mem does not fail as expected here";
  }
  ::close(fd);
  zxtest::TempDir dir;
  const std::string kept = dir.Write("kept.p", "old");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"/proc/self/mem", dir.Path("out.p"), "81"}, {"/proc/self/mem", kept, "CHECKSUM"}}) {
    std::string console;
    EXPECT_EQ(Tamsel(args, console), TAMSEL_FAILURE);
    EXPECT_EQ(console, kBanner + "\nerror reading input file\n") << args[1];
    EXPECT_FALSE(zxtest::FileExists(dir.Path("out.p"))) << args[1];
    EXPECT_EQ(zxtest::ReadFile(kept), "old") << args[1];
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"kept.p"});
  }
}

TEST(TamselReadFaults, AShortReadOfAPFileIsAReadError) {
  const std::string attribute = "/sys/kernel/mm/transparent_hugepage/enabled";
  std::FILE* stream = std::fopen(attribute.c_str(), "rb");
  if (stream == nullptr)
    GTEST_SKIP() << "no " << attribute;
  const bool seeks = std::fseek(stream, 0, SEEK_END) == 0 && std::ftell(stream) > 200;
  std::fclose(stream);
  const auto contents = zxtest::ReadFile(attribute);
  if (!seeks || !contents || contents->size() > 100)
    GTEST_SKIP() << attribute << " does not claim more than it holds";
  zxtest::TempDir dir;
  std::string console;
  EXPECT_EQ(Tamsel({attribute, dir.Path("out.81"), "P"}, console), TAMSEL_FAILURE);
  EXPECT_EQ(console, kBanner + "\nerror reading input file\n");
  EXPECT_FALSE(zxtest::FileExists(dir.Path("out.81")));
}

TEST_F(TamselFaults, InputEndingAtEveryByte) {
  const std::string whole = zxfault::Bytes(p_);
  const std::string out = dir_.Path("out");
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    SCOPED_TRACE(size);
    const std::string cut = whole.substr(0, size);
    const std::string p = dir_.Write("cut.p", cut);
    const std::string eighty_one = dir_.Write("cut.81", cut);
    std::string console;
    std::filesystem::remove(out);
    if (size == 0) {
      EXPECT_EQ(Tamsel({p, out}, console), TAMSEL_FAILURE);
      EXPECT_TRUE(console.ends_with("\nnot enough memory\n"));
      EXPECT_FALSE(std::filesystem::exists(out));
    } else {
      // The example is a bare memory image of 353 bytes, ending at E_LINE:
      // cut there it has no trailer and keeps every byte.
      EXPECT_EQ(Tamsel({p, out}, console), TAMSEL_OK) << console;
      EXPECT_EQ(zxfault::Bytes(out), size == 353 ? cut : cut.substr(0, size - 1));
    }
    EXPECT_EQ(Tamsel({eighty_one, out}, console), TAMSEL_OK) << console;
    EXPECT_EQ(zxfault::Bytes(out), cut + "\x0B");
    EXPECT_EQ(zxfault::Bytes(p), cut);
  }
}

// Files larger than the DOS layer's buffer block, both ways.
TEST_F(TamselFaults, FilesLargerThanTheBuffer) {
  std::mt19937 random(81);
  std::string bytes(2 * (1 << 20) + 12345, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random());
  const std::string in = dir_.Write("big.81", bytes);
  const std::string p = dir_.Path("big.p");
  const std::string back = dir_.Path("back.81");
  auto run = zxfault::RunProgram("tamsel", {in, p, "CHECKSUM"});
  EXPECT_EQ(run.code, TAMSEL_OK) << run.out;
  std::uint8_t x = 0;
  for (char c : bytes)
    x ^= static_cast<std::uint8_t>(c);
  EXPECT_EQ(zxfault::Bytes(p), bytes + std::string(1, static_cast<char>(x)));
  run = zxfault::RunProgram("tamsel", {p, back});
  EXPECT_EQ(run.code, TAMSEL_OK) << run.out;
  EXPECT_EQ(zxfault::Bytes(back), bytes);
  EXPECT_EQ(zxfault::Bytes(in), bytes);
}

TEST_F(TamselFaults, VeryLongNames) {
  std::string path = dir_.path();
  while (path.size() < 3000) {
    path += "/" + std::string(200, 'd');
    std::filesystem::create_directory(path);
  }
  const std::string in = path + "/" + std::string(250, 'i') + ".p";
  const std::string out = path + "/" + std::string(250, 'o') + ".81";
  std::filesystem::copy_file(p_, in);
  const auto run = zxfault::RunProgram("tamsel", {in, out});
  EXPECT_EQ(run.code, TAMSEL_OK) << run.out;
  EXPECT_EQ(run.out, kBanner + "\nCreated .81\n");
  EXPECT_EQ(zxfault::Bytes(out), zxfault::Bytes(eighty_one_));
  EXPECT_EQ(Checksum(in), sums_["frog.p"]);
}

// Random bytes, the same for the same seed.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random());
  return bytes;
}

using zxfault::FileSizeLimit;
using zxfault::SmallTmpfs;

// A write that fails part-way through an output reached through a link
// leaves the old contents, the link, and no other file: on a full 64 KiB
// tmpfs (where mounting one is allowed, as for root) and under a 64 KiB
// file-size limit (everywhere).
TEST(TamselFullOutput, TheOldOutputAndItsLinksSurvive) {
  zxtest::TempDir dir;
  const std::string image = RandomBytes(128 << 10, 15);
  const std::string in81 = dir.Write("big.81", image);
  const std::string inp = dir.Write("big.p", image + "\x0B");
  SmallTmpfs tmpfs(dir.Path("small"));
  std::vector<std::string> folders = {dir.Path("limited")};
  std::filesystem::create_directory(folders[0]);
  if (tmpfs.mounted())
    folders.push_back(dir.Path("small"));
  else
    std::cout << "no tmpfs can be mounted here: the file-size limit only\n";
  for (const std::string& folder : folders) {
    const bool limited = folder == dir.Path("limited");
    const std::string target = folder + "/old.p";
    const std::string hard = folder + "/hard.p";
    const std::string soft = dir.Path("soft.p");
    std::ofstream(target) << "old contents";
    std::filesystem::create_hard_link(target, hard);
    std::filesystem::create_symlink(target, soft);
    const auto before = std::filesystem::status(target).permissions();
    const std::vector<std::vector<std::string>> cases = {
        {in81, soft}, {in81, hard}, {in81, soft, "CHECKSUM"}, {inp, soft, "P"}, {inp, hard, "P"},
    };
    for (const auto& args : cases) {
      SCOPED_TRACE(folder + " " + args[1] + (args.size() > 2 ? " " + args[2] : ""));
      zxtest::Run run;
      {
        std::optional<FileSizeLimit> limit;
        if (limited) {
          limit.emplace();
          ASSERT_TRUE(limit->set());
        }
        run = zxfault::RunProgram("tamsel", args);
      }
      EXPECT_EQ(run.code, TAMSEL_FAILURE);
      EXPECT_EQ(run.out, kBanner + "\nerror writing output file\n");
      EXPECT_EQ(zxfault::Bytes(target), "old contents");
      EXPECT_EQ(zxfault::Bytes(hard), "old contents");
      EXPECT_TRUE(std::filesystem::is_symlink(soft));
      EXPECT_EQ(std::filesystem::read_symlink(soft), target);
      EXPECT_TRUE(std::filesystem::equivalent(target, hard));
      EXPECT_EQ(std::filesystem::hard_link_count(target), 2u);
      EXPECT_EQ(std::filesystem::status(target).permissions(), before);
      EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"hard.p", "old.p"}));
      for (const std::string& name : FolderNames(dir.path()))
        EXPECT_FALSE(name.starts_with(".tamsel-")) << name;
    }
    EXPECT_EQ(zxfault::Bytes(in81), image);
    std::filesystem::remove(soft);
  }
}

// The tamsel this test started, once it is running.
pid_t ChildTamsel() {
  DIR* proc = opendir("/proc");
  if (proc == nullptr)
    return 0;
  pid_t found = 0;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0)
      continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || line.find("(tamsel)") == std::string::npos)
      continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t parent;
    rest >> state >> parent;
    if (parent == getpid()) {
      found = pid;
      break;
    }
  }
  closedir(proc);
  return found;
}

// True when the run `pid` writes a temporary output with bytes in it into
// `folder`: a named ".tamsel-" file there, or an unnamed (O_TMPFILE) one
// among the run's descriptors ("<folder>/#<inode> (deleted)").
bool WritingTemporary(const std::string& folder, pid_t pid) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".tamsel-") &&
        std::filesystem::file_size(entry.path(), error) > 0)
      return true;
  }
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    struct stat st;
    if (target.starts_with(folder + "/#") && stat(entry.path().c_str(), &st) == 0 && st.st_size > 0)
      return true;
  }
  return false;
}

// SIGINT, SIGTERM or SIGHUP in the middle of converting a 1 GiB (sparse)
// file: the run ends by the signal, the temporary file is gone and the old
// output is as it was. A signal this test process ignores (as under nohup)
// stays ignored: that run completes.
TEST(TamselSignals, AnEndingSignalMidConversionLeavesTheOldOutput) {
  zxtest::TempDir dir;
  const std::string in = dir.Path("huge.81");
  {
    const int fd = open(in.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
    close(fd);
  }
  const std::string out = dir.Write("out.p", "old contents");
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    struct sigaction current;
    sigaction(sig, nullptr, &current);
    const bool ignored = current.sa_handler == SIG_IGN;
    // A run that ended before the signal came is tried again.
    zxtest::Run run;
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::atomic<bool> done = false;
      std::thread killer([&] {
        while (!done) {
          if (const pid_t pid = ChildTamsel(); pid > 0 && WritingTemporary(dir.path(), pid)) {
            kill(pid, sig);
            return;
          }
          std::this_thread::yield();
        }
      });
      run = zxfault::RunProgram("tamsel", {in, out});
      done = true;
      killer.join();
      if (ignored || run.code != TAMSEL_OK)
        break;
      std::ofstream(out) << "old contents";
    }
    if (ignored) {
      EXPECT_EQ(run.code, TAMSEL_OK);
      std::ofstream(out) << "old contents";
    } else {
      EXPECT_EQ(run.code, 128 + sig);
      EXPECT_EQ(run.out, kBanner);
      EXPECT_EQ(zxfault::Bytes(out), "old contents");
    }
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"huge.81", "out.p"}));
  }
}

// The mode of the unnamed (O_TMPFILE) temporary output with bytes in it
// that the run `pid` writes into `folder`; nothing while there is none.
std::optional<mode_t> UnnamedTemporaryMode(const std::string& folder, pid_t pid) {
  std::error_code error;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    struct stat st;
    if (target.starts_with(folder + "/#") && stat(entry.path().c_str(), &st) == 0 && st.st_size > 0)
      return st.st_mode & 07777;
  }
  return std::nullopt;
}

// SIGKILL in the middle of converting a 1 GiB (sparse) file, which no
// handler can see: the temporary file has no name, so nothing is left in
// the folder, and the old output is as it was. While it is written the
// temporary file is 0600, whatever the umask and the old output's mode.
TEST(TamselSignals, SigkillMidConversionLeavesNothingBehind) {
  zxtest::TempDir dir;
  const std::string in = dir.Path("huge.81");
  {
    const int fd = open(in.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
    close(fd);
  }
  const std::string out = dir.Write("out.p", "old contents");
  chmod(out.c_str(), 0664);
  zxtest::Run run;
  std::optional<mode_t> mode;
  for (int attempt = 0; attempt < 5 && !mode; ++attempt) {
    std::atomic<bool> done = false;
    std::thread killer([&] {
      while (!done) {
        if (const pid_t pid = ChildTamsel(); pid > 0) {
          if ((mode = UnnamedTemporaryMode(dir.path(), pid))) {
            kill(pid, SIGKILL);
            return;
          }
        }
        std::this_thread::yield();
      }
    });
    run = zxfault::RunProgram("tamsel", {in, out});
    done = true;
    killer.join();
    if (!mode) {
      if (!FolderNames(dir.path()).empty() && run.code != TAMSEL_OK)
        break;
      std::ofstream(out) << "old contents";
    }
  }
  if (!mode)
    GTEST_SKIP() << "no unnamed temporary file was seen (no O_TMPFILE here?)";
  EXPECT_EQ(*mode, 0600u);
  EXPECT_EQ(run.code, 128 + SIGKILL);
  EXPECT_EQ(zxfault::Bytes(out), "old contents");
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"huge.81", "out.p"}));
}

// Two runs writing one output at once, 200 times over: each says it made
// its image, and the output is always one whole image, never a mix.
TEST(TamselRaces, TwoRunsOnOneOutputLeaveOneWholeImage) {
  zxtest::TempDir dir;
  const std::string a = RandomBytes(256 << 10, 1);
  const std::string b = RandomBytes(256 << 10, 2);
  const std::string in_a = dir.Write("a.81", a);
  const std::string in_b = dir.Write("b.81", b);
  std::filesystem::create_directory(dir.Path("out"));
  const std::string out = dir.Path("out/race.p");
  int ended_a = 0;
  int ended_b = 0;
  for (int pair = 0; pair < 200; ++pair) {
    zxtest::Run run_a, run_b;
    std::thread first([&] { run_a = zxfault::RunProgram("tamsel", {in_a, out}); });
    run_b = zxfault::RunProgram("tamsel", {in_b, out});
    first.join();
    ASSERT_EQ(run_a.out, kBanner + "\nCreated .P\n") << pair;
    ASSERT_EQ(run_b.out, kBanner + "\nCreated .P\n") << pair;
    const std::string result = zxfault::Bytes(out);
    ASSERT_TRUE(result == a + "\x0B" || result == b + "\x0B") << pair;
    (result == a + "\x0B" ? ended_a : ended_b) += 1;
    ASSERT_EQ(FolderNames(dir.Path("out")), std::vector<std::string>{"race.p"}) << pair;
  }
  std::cout << "image a last " << ended_a << " times, b " << ended_b << " times\n";
}

// Every corpus file both ways: .81 to .P adds the trailer and nothing else,
// .P to .81 drops the last byte and nothing else - except from a file that
// ends at its E_LINE (offsets 11 and 12, less 16393), a bare memory image,
// which is kept whole - and .81 to .P and back gives the same bytes.
TEST(TamselCorpus, EveryFileBothWays) {
  if (!zxfault::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  zxtest::TempDir dir;
  const std::string p = dir.Path("out.p");
  const std::string back = dir.Path("back.81");
  const std::string eighty_one = dir.Path("out.81");
  int files = 0;
  for (const char* sub : {"zx81", "zx80", "pairs"}) {
    for (const std::string& file : zxfault::CorpusFiles(sub)) {
      SCOPED_TRACE(file);
      const std::string whole = zxfault::Bytes(file);
      // A .p81 file's name (up to its first byte with bit 7 set) is not
      // converted: only the .P bytes behind it.
      std::string extension = std::filesystem::path(file).extension().string();
      for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::size_t name_length = 0;
      if (extension == ".p81") {
        while (name_length < whole.size() && (whole[name_length] & 0x80) == 0)
          ++name_length;
        ++name_length;
      }
      const std::string bytes = whole.substr(std::min(name_length, whole.size()));
      std::string console;
      EXPECT_EQ(Tamsel({file, p, "81"}, console), TAMSEL_OK) << console;
      EXPECT_EQ(zxfault::Bytes(p), bytes + "\x0B");
      EXPECT_EQ(Tamsel({p, back, "P"}, console), TAMSEL_OK) << console;
      EXPECT_EQ(zxfault::Bytes(back), bytes);
      std::filesystem::remove(eighty_one);
      if (bytes.empty()) {
        EXPECT_EQ(Tamsel({file, eighty_one, "P"}, console), TAMSEL_FAILURE);
        EXPECT_FALSE(std::filesystem::exists(eighty_one));
      } else {
        EXPECT_EQ(Tamsel({file, eighty_one, "P"}, console), TAMSEL_OK) << console;
        const std::size_t e_line = bytes.size() < 13
                                       ? 0
                                       : static_cast<unsigned char>(bytes[11]) |
                                             static_cast<unsigned char>(bytes[12]) << 8;
        const bool bare = e_line == 16393 + bytes.size();
        EXPECT_EQ(zxfault::Bytes(eighty_one), bare ? bytes : bytes.substr(0, bytes.size() - 1));
      }
      EXPECT_EQ(zxfault::Bytes(file), whole);
      ++files;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
