#include "multiview/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "testing/test_files.h"

namespace multiview {
namespace {

TEST(MultiviewPagerCommandTest, PagerVariableOrLess) {
  EXPECT_EQ(PagerCommand(nullptr), "less -R");
  EXPECT_EQ(PagerCommand(""), "less -R");
  EXPECT_EQ(PagerCommand(" \t "), "less -R");
  EXPECT_EQ(PagerCommand("more"), "more");
  EXPECT_EQ(PagerCommand("less -RS"), "less -RS");
}

TEST(MultiviewNeedsPagerTest, OnlyOnATerminalAndOnlyWhenTaller) {
  EXPECT_FALSE(NeedsPager(1000, std::nullopt));
  // A listing of exactly 24 rows still fits 24 rows; the 25th is the first that calls for the
  // pager.
  EXPECT_FALSE(NeedsPager(24, TerminalSize{24, 80}));
  EXPECT_TRUE(NeedsPager(25, TerminalSize{24, 80}));
  EXPECT_FALSE(NeedsPager(0, TerminalSize{24, 80}));
}

TEST(MultiviewTerminalSizeTest, NoTerminalNoSize) {
  zxtest::MemoryOutput out;
  EXPECT_FALSE(TerminalSizeOf(out.get()).has_value());
  zxtest::TempDir dir;
  // A regular file has a valid descriptor, so here it is isatty that refuses.
  std::FILE* file = std::fopen(dir.Path("f").c_str(), "w");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(TerminalSizeOf(file).has_value());
  std::fclose(file);
}

class MultiviewCommandOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    out_ = std::fopen(dir_.Path("out").c_str(), "w+");
    ASSERT_NE(out_, nullptr);
  }
  void TearDown() override { std::fclose(out_); }
  // Flushes first, since text may still sit in the stream's buffer; a file that cannot be read
  // counts as empty.
  std::string Written() {
    std::fflush(out_);
    return zxtest::ReadFile(dir_.Path("out")).value_or("");
  }
  zxtest::TempDir dir_;
  std::FILE* out_ = nullptr;
};

TEST_F(MultiviewCommandOutputTest, TheCommandReadsTheTextAndWritesToTheStream) {
  // This line is still buffered when the command starts. WriteThroughCommand flushes the stream
  // before it forks, or "before" would land after the command's output.
  std::fputs("before\n", out_);
  EXPECT_EQ(WriteThroughCommand("tr a-z A-Z", "listing\n", out_), 0);
  EXPECT_EQ(Written(), "before\nLISTING\n");
}

TEST_F(MultiviewCommandOutputTest, ExitStatusAndNotFound) {
  // cat drains the pipe first, so the status comes from a command that has read its input.
  EXPECT_EQ(WriteThroughCommand("cat >/dev/null; exit 3", "x", out_), 3);
  EXPECT_EQ(WriteThroughCommand("multiview-no-such-pager-here 2>/dev/null", "x", out_), 127);
}

TEST_F(MultiviewCommandOutputTest, APagerThatQuitsAtOnceEndsNothingButItself) {
  // Far more than a pipe holds: the writer sees EPIPE, not SIGPIPE.
  const std::string text(4 << 20, 'x');
  // The command never reads, so the write fails once the pipe has no reader; the exit status is
  // still collected and returned.
  EXPECT_EQ(WriteThroughCommand("exit 0", text, out_), 0);
  EXPECT_EQ(WriteThroughCommand("head -c 3", text, out_), 0);
  EXPECT_EQ(Written(), "xxx");
}

// The pager's environment: LESS=R when LESS is unset, so that less passes the
// inverse sequences; a LESS of the user's, even an empty one, is kept.
TEST_F(MultiviewCommandOutputTest, LessIsToldToShowInverseVideoWhenTheUserSaidNothing) {
  const char* saved = std::getenv("LESS");
  // Copied, because the setenv calls below may invalidate the pointer getenv gave.
  const std::optional<std::string> user_less =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  struct Case {
    // No value means LESS is unset, which differs from set but empty.
    std::optional<std::string> less;
    std::string seen;
  };
  const Case cases[] = {
      {std::nullopt, "LESS=R\n"},
      {"-X", "LESS=-X\n"},
      {"", "LESS=\n"},
  };
  std::string expected;
  for (const Case& c : cases) {
    if (c.less)
      setenv("LESS", c.less->c_str(), 1);
    else
      unsetenv("LESS");
    // The form without a colon prints "unset" only for a missing variable, so an empty LESS shows
    // as "LESS=".
    EXPECT_EQ(WriteThroughCommand("cat >/dev/null; echo \"LESS=${LESS-unset}\"", "x", out_), 0);
    // LESS is set in the forked child only, so the parent's environment must stay as the case left
    // it.
    EXPECT_EQ(std::getenv("LESS") == nullptr, !c.less) << "the viewer's own LESS changed";
    // The cases all write to one file, so the expected text grows with them.
    expected += c.seen;
  }
  if (user_less)
    setenv("LESS", user_less->c_str(), 1);
  else
    unsetenv("LESS");
  EXPECT_EQ(Written(), expected);
}

TEST_F(MultiviewCommandOutputTest, NotATerminalWritesStraight) {
  // A pager that marks its lines: a "P:" in the output would show that it ran.
  setenv("PAGER", "sed s/^/P:/", 1);
  const std::string listing(100, '\n');
  EXPECT_TRUE(ShowInTerminal("\x1B[7m\xB2\x1B[0m" + listing, ViewerFont::kSpectrum,
                             ViewerGlyphs::kExact, out_));
  unsetenv("PAGER");
  EXPECT_EQ(Written(), "\x1B[7m\u2598\x1B[0m" + listing);
}

// zxbasic's UTF-8 text reaches the terminal as the same UTF-8, a listing's
// ISO 8859-1 bytes as UTF-8 of those characters.
TEST_F(MultiviewCommandOutputTest, Utf8TextIsWrittenAsItIs) {
  EXPECT_TRUE(ShowInTerminal("70 PRINT \"\xC2\xA3\xE2\x96\x98\"\n", ViewerFont::kSpectrum,
                             ViewerGlyphs::kExact, out_));
  EXPECT_TRUE(ShowInTerminal("\xA9 \xA3\xB2\n", ViewerFont::kSpectrum, ViewerGlyphs::kExact, out_));
  EXPECT_EQ(Written(), "70 PRINT \"\xC2\xA3\u2598\"\n\xC2\xA9 \xC2\xA3\u2598\n");
}

// A pseudo terminal of 5 rows and 40 columns as the output.
class MultiviewPseudoTerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    struct winsize size {};
    size.ws_row = 5;
    size.ws_col = 40;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // Without this, Screen would block in read once the terminal's output is drained.
    fcntl(master_, F_SETFL, O_NONBLOCK);
    // The stream takes over slave_, so TearDown closes it through fclose and closes only master_
    // itself.
    out_ = fdopen(slave_, "w");
    ASSERT_NE(out_, nullptr);
    setenv("PAGER", "sed s/^/P:/", 1);
  }
  void TearDown() override {
    unsetenv("PAGER");
    std::fclose(out_);
    close(master_);
  }
  // What reached the terminal so far (its line discipline turns "\n" into
  // "\r\n").
  std::string Screen() {
    std::string screen;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0)
      screen.append(buffer, static_cast<std::size_t>(n));
    return screen;
  }
  int master_ = -1;
  int slave_ = -1;
  std::FILE* out_ = nullptr;
};

TEST_F(MultiviewPseudoTerminalTest, TheSizeIsRead) {
  const auto size = TerminalSizeOf(out_);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->rows, 5u);
  EXPECT_EQ(size->columns, 40u);
}

TEST_F(MultiviewPseudoTerminalTest, ATallerListingGoesThroughThePager) {
  EXPECT_TRUE(ShowInTerminal("1\n2\n3\n4\n5\n6\n", ViewerFont::kPlain, ViewerGlyphs::kExact, out_));
  EXPECT_EQ(Screen(), "P:1\r\nP:2\r\nP:3\r\nP:4\r\nP:5\r\nP:6\r\n");
}

TEST_F(MultiviewPseudoTerminalTest, AListingThatWrapsPastTheHeightGoesThroughThePager) {
  // 201 characters at 40 columns need six rows, one more than the terminal has, though they form
  // one line.
  EXPECT_TRUE(ShowInTerminal(std::string(40 * 5 + 1, 'a') + "\n", ViewerFont::kPlain,
                             ViewerGlyphs::kExact, out_));
  EXPECT_EQ(Screen().substr(0, 2), "P:");
}

TEST_F(MultiviewPseudoTerminalTest, AListingThatFitsIsWrittenStraight) {
  // Five lines on five rows are not taller than the terminal, so no line is marked.
  EXPECT_TRUE(ShowInTerminal("1\n2\n3\n4\n5\n", ViewerFont::kPlain, ViewerGlyphs::kExact, out_));
  EXPECT_EQ(Screen(), "1\r\n2\r\n3\r\n4\r\n5\r\n");
}

TEST_F(MultiviewPseudoTerminalTest, APagerThatIsNotFoundLeavesTheListingWrittenStraight) {
  // The shell answers 127, which makes ShowInTerminal write the text itself.
  setenv("PAGER", "multiview-no-such-pager-here 2>/dev/null", 1);
  EXPECT_TRUE(ShowInTerminal("1\n2\n3\n4\n5\n6\n", ViewerFont::kPlain, ViewerGlyphs::kExact, out_));
  EXPECT_EQ(Screen(), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
}

}  // namespace
}  // namespace multiview
