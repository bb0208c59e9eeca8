// zxtape play against a private sound server: Debian's pulseaudio with a
// null sink, started here in a scratch folder; its monitor is recorded and
// read back to the program played. Skipped only when pulseaudio (or
// parecord) is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testing/run_program.h"
#include "testing/test_files.h"
#include "testing/zx81_builder.h"

extern char** environ;

namespace {

// A child process started without a shell, ended (SIGTERM) and waited for
// when the owner goes.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
      envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const std::string& mine : env)
        replaced = replaced || mine.rfind(name, 0) == 0;
      if (!replaced)
        envp.push_back(*e);
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { Stop(SIGTERM); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  // Sends `signal` and waits for the end; the exit status.
  int Stop(int signal) {
    if (pid_ <= 0)
      return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

bool Installed(const std::string& path) {
  return access(path.c_str(), X_OK) == 0;
}

void Wait(double seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
}

TEST(ZxtapePlay, PlaysAProgramThatReadsBackFromTheSink) {
  const std::string pulseaudio = "/usr/bin/pulseaudio", parecord = "/usr/bin/parecord";
  if (!Installed(pulseaudio) || !Installed(parecord)) {
    GTEST_SKIP() << "pulseaudio is not installed (Debian package pulseaudio)";
  }
  zxtest::TempDir dir;
  const std::string home = dir.Path("home"), run = dir.Path("run");
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
  const std::string socket = dir.Path("native");
  const std::vector<std::string> env = {"HOME=" + home, "XDG_RUNTIME_DIR=" + run,
                                        "PULSE_SERVER=unix:" + socket};
  // As root pulseaudio wants --system=no to run as a user's server.
  Child server({pulseaudio, "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                "--system=no", "--disable-shm", "-L", "module-null-sink sink_name=zxnull", "-L",
                "module-native-protocol-unix socket=" + socket + " auth-anonymous=1"},
               env);
  ASSERT_TRUE(server.started());
  for (int i = 0; i < 200 && !zxtest::FileExists(socket); ++i)
    Wait(0.05);
  ASSERT_TRUE(zxtest::FileExists(socket)) << "the sound server did not start";

  const std::vector<std::uint8_t> image =
      zxtest::Zx81ProgramImage({{10, "{PRINT} \"PLAYED\""}, {20, "{GOTO} [10]"}});
  const std::string program = dir.Write("played.p", image);
  const std::string recording = dir.Path("rec.wav");
  Child recorder({parecord, "--device=zxnull.monitor", "--rate=44100", "--channels=1",
                  "--format=s16le", "--file-format=wav", recording},
                 env);
  ASSERT_TRUE(recorder.started());
  Wait(0.5);
  zxtest::RunOptions options;
  options.env = env;
  // On a terminal, with the time left shown as it goes.
  zxtest::RunOptions on_terminal = options;
  on_terminal.terminal = true;
  const zxtest::Run played = zxtest::RunProgram(
      "zxtape", {"play", program, "--rate", "44100", "--device", "zxnull"}, on_terminal);
  EXPECT_EQ(played.code, 0) << played.out;
  // The program plays for 11.06 s: the time left starts there and counts
  // down (by what is sent and what the server still holds), the line is
  // cleared at the end.
  EXPECT_EQ(played.out.substr(0, 22), "\rzxtape: playing, 0:11") << played.out;
  EXPECT_NE(played.out.find("\rzxtape: playing, 0:05"), std::string::npos) << played.out;
  EXPECT_NE(played.out.find("\rzxtape: playing, 0:00"), std::string::npos) << played.out;
  EXPECT_EQ(played.out.substr(played.out.size() - 12), " left\033[K\r\033[K") << played.out;
  Wait(0.5);
  recorder.Stop(SIGINT);

  const std::string out = dir.Path("out");
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  const zxtest::Run read = zxtest::RunProgram("zxtape", {"read", recording, "-o", out});
  EXPECT_EQ(read.code, 0) << read.out << read.err;
  EXPECT_EQ(zxtest::ReadFile(out + "/PLAYED.p"), zxtest::ToText(image)) << read.out;

  // A sink that is not there.
  const zxtest::Run refused =
      zxtest::RunProgram("zxtape", {"play", program, "--device", "nosuchsink"}, options);
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "zxtape: cannot play: the sound server says: No such entity\n");
}

}  // namespace
