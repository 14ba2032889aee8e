#include "status_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A terminal that records what each write brought.
class Terminal : public Console {
 public:
  void Write(const std::string& text) override { writes.push_back(text); }
  void WriteError(const std::string& text) override {
    writes.push_back("err:" + text);
  }
  void WriteBytes(const std::string& bytes, Stream) override {
    writes.push_back(bytes);
  }
  bool Copy(const std::string& file, Stream) override {
    writes.push_back("copy:" + file);
    return true;
  }
  bool OutputIntact() const override { return true; }
  bool OwnWindow() const override { return false; }
  bool ErrorIsTerminal() const override { return terminal; }
  int ErrorWidth() const override { return width; }
  bool InputIsTerminal() const override { return false; }
  void WaitForKey() override {}

  bool terminal = true;
  int width = 0;
  std::vector<std::string> writes;
};

// The line waits while the cursor stands after a half-written line, which
// its carriage return would overwrite; it is cut to the terminal's width,
// so that it never wraps; it covers a longer one it replaces.
TEST(StatusLine, ShowsOnlyAtALinesStartAndWithinTheWidth) {
  Terminal terminal;
  terminal.width = 12;
  StatusLine status(terminal);
  ASSERT_TRUE(status.Enable(true));
  status.Write("partial");
  status.Show("[0/4] 2 running");
  EXPECT_EQ(terminal.writes, (std::vector<std::string>{"partial"}));
  status.WriteBytes(" rest\n", Stream::kOutput);
  status.Show("[0/4] 2 running");
  status.Show("[1/4] 1");
  status.Write("next");
  EXPECT_EQ(terminal.writes,
            (std::vector<std::string>{"partial", " rest\n", "err:\r[0/4] 2 run",
                                      "err:\r[1/4] 1    \r[1/4] 1",
                                      "err:\r       \r", "next"}));
}

TEST(StatusLine, IsNeverShownWhereStandardErrorIsNoTerminal) {
  Terminal file;
  file.terminal = false;
  StatusLine status(file);
  EXPECT_FALSE(status.Enable(true));
  status.Show("[0/4] 2 running");
  status.Write("text\n");
  EXPECT_EQ(file.writes, (std::vector<std::string>{"text\n"}));
}

}  // namespace
