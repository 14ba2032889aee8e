#include "command_texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "fakes.h"
#include "words.h"

namespace {

TEST(CommandTexts, ComposeTheCommandsByteForByte) {
  const Job sum = MakeJob("SUM.PAS", ".OUT", "-O2");
  const Job bare = MakeJob("SUM.PAS", "ANS", "");
  const Job sub = MakeJob("sub\\SUM.PAS", ".OUT", "-O2 -Sd");
  const struct {
    std::string got, want;
  } cases[] = {
      {CompileCommand(sum), "fpc -O2 SUM.PAS"},
      {CompileCommand(bare), "fpc  SUM.PAS"},
      {CompileCommand(sub), "fpc -O2 -Sd sub\\SUM.PAS"},
      {ClearAnswerCommand(sum, 7), "del SUM\\Test07\\SUM.OUT"},
      {ClearAnswerCommand(sum, 100), "del SUM\\Test100\\SUM.OUT"},
      {ClearAnswerCommand(sum, -1), "del SUM\\Test-1\\SUM.OUT"},
      {ClearAnswerCommand(sum, 0), "del SUM\\Test00\\SUM.OUT"},
      {ClearAnswerCommand(bare, 1), "del SUM\\Test01\\SUMANS"},
      {ClearAnswerCommand(sub, 12), "del sub\\SUM\\Test12\\sub\\SUM.OUT"},
      {FetchInputCommand(sum, 7), "copy SUM\\Test07\\SUM.INP SUM.INP"},
      {FetchInputCommand(sum, -12), "copy SUM\\Test-12\\SUM.INP SUM.INP"},
      {StoreAnswerCommand(sum, 7), "move SUM.OUT SUM\\Test07\\SUM.OUT"},
      // In a private folder of a run of several tests at once.
      {FetchInputCommand(sum, 7, RunFolder(sum) + "\\3"),
       "copy SUM\\Test07\\SUM.INP .answergen-SUM\\3\\SUM.INP"},
      {StoreAnswerCommand(sum, 7, RunFolder(sum) + "\\3"),
       "move .answergen-SUM\\3\\SUM.OUT SUM\\Test07\\SUM.OUT"},
      {FetchInputCommand(MakeJob("A B.PAS", ".OUT", ""), 1,
                         ".answergen-A B\\1"),
       "copy \"A B\\Test01\\A B.INP\" \".answergen-A B\\1\\A B.INP\""},
      {StoreAnswerCommand(bare, 2147483646),
       "move SUM.OUT SUM\\Test2147483646\\SUMANS"},
      {RemoveInputCommand(sum), "del SUM.INP"},
      {RemoveProgramCommand(sum), "del SUM.exe"},
      {RemoveObjectCommand(sum), "del SUM.o"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Each compiler gets its own command; Python's interpreter gets its own
// options before the script.
TEST(CommandTexts, ComposeEachLanguagesCompile) {
  const struct {
    Job job;
    std::string compile;
  } cases[] = {
      {MakeJob("SUM.PAS", ".OUT", "-O2"), "fpc -O2 SUM.PAS"},
      {MakeJob("SUM.PP", ".OUT", ""), "fpc  SUM.PP"},
      {MakeJob("SUM.C", ".OUT", "-O2 -lm", Language::kC),
       "gcc -o SUM.exe -x c SUM.C -x none -O2 -lm"},
      {MakeJob("SUM.cc", ".OUT", "", Language::kCpp),
       "g++ -o SUM.exe -x c++ SUM.cc -x none "},
      {MakeJob("A B.CXX", ".OUT", "-O2", Language::kCpp),
       "g++ -o \"A B.exe\" -x c++ \"A B.CXX\" -x none -O2"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompileCommand(c.job), c.compile);
  // The task's files are named after the task, the program after its source.
  Job task = MakeJob("SUM_REF.CPP", ".OUT", "-O2", Language::kCpp);
  task.problem = "SUM";
  EXPECT_EQ(CompileCommand(task),
            "g++ -o SUM_REF.exe -x c++ SUM_REF.CPP -x none -O2");
  EXPECT_EQ(StoreAnswerCommand(task, 3), "move SUM.OUT SUM\\Test03\\SUM.OUT");
  EXPECT_EQ(
      PythonOptions(MakeJob("SUM.PY", ".OUT", "-X utf8", Language::kPython)),
      "-B -X utf8");
  EXPECT_EQ(PythonOptions(MakeJob("SUM.PY", ".OUT", "", Language::kPython)),
            "-B");
}

// fpc on POSIX names its program after the source alone: it is told the name
// the run looks for, as one word, unless the options name one. The text the
// record digests, and what Windows runs, stay the compile's own.
TEST(CommandTexts, FpcIsToldItsProgramWhereItWouldNameItOtherwise) {
  const struct {
    Job job;
    std::string posix;
  } cases[] = {
      {MakeJob("SUM.PAS", ".OUT", "-O2"), "fpc -O2 SUM.PAS -oSUM.exe"},
      {MakeJob("SUM.PP", ".OUT", ""), "fpc  SUM.PP -oSUM.exe"},
      {MakeJob("MY SUM.PAS", ".OUT", ""),
       "fpc  \"MY SUM.PAS\" \"-oMY SUM.exe\""},
      {MakeJob("SUM.PAS", ".OUT", "-O2 -oX"), "fpc -O2 -oX SUM.PAS"},
      // Options that leave a quote open take in the source: it is no word
      // of its own, or the word after the open quote is the last that is no
      // option, and its name is told as a word of its own after the quote.
      {MakeJob("SUM.PAS", ".OUT", "\"-O2"), "fpc \"-O2 SUM.PAS"},
      {MakeJob("SUM.PAS", ".OUT", "x\\y.z \"-O2"),
       "fpc x\\y.z \"-O2 SUM.PAS\" -ox/y.exe"},
      {MakeJob("SUM.C", ".OUT", "-O2", Language::kC),
       "gcc -o SUM.exe -x c SUM.C -x none -O2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompileCommand(c.job, System::kPosix), c.posix);
    EXPECT_EQ(CompileCommand(c.job, System::kWindows), CompileCommand(c.job));
  }
  EXPECT_EQ(SplitWords(CompileCommand(MakeJob("MY SUM.PAS", ".OUT", ""),
                                      System::kPosix)),
            (std::vector<std::string>{"fpc", "MY SUM.PAS", "-oMY SUM.exe"}));
}

TEST(CommandTexts, QuoteEachWordThatWouldNotStayOneName) {
  const Job blank = MakeJob("MY SUM.PAS", ".O K", "-O2 -Sd");
  const Job amp = MakeJob("A&B.PAS", "(1)", "");
  const Job comma = MakeJob("A,B.PAS", ";=", "");
  const Job plus = MakeJob("A+B.PAS", ".OUT", "");
  const struct {
    std::string got, want;
  } cases[] = {
      {CompileCommand(blank), "fpc -O2 -Sd \"MY SUM.PAS\""},
      {ClearAnswerCommand(blank, 3), "del \"MY SUM\\Test03\\MY SUM.O K\""},
      {FetchInputCommand(blank, 3),
       "copy \"MY SUM\\Test03\\MY SUM.INP\" \"MY SUM.INP\""},
      {StoreAnswerCommand(blank, 3),
       "move \"MY SUM.OUT\" \"MY SUM\\Test03\\MY SUM.O K\""},
      {RemoveProgramCommand(blank), "del \"MY SUM.exe\""},
      {CompileCommand(amp), "fpc  \"A&B.PAS\""},
      {ClearAnswerCommand(amp, 1), "del \"A&B\\Test01\\A&B(1)\""},
      {StoreAnswerCommand(comma, 1), "move \"A,B.OUT\" \"A,B\\Test01\\A,B;=\""},
      // cmd's copy joins files named with a plus.
      {FetchInputCommand(plus, 1), "copy \"A+B\\Test01\\A+B.INP\" \"A+B.INP\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  for (const char* special :
       {" ", "&", "|", "<", ">", "^", "(", ")", ",", ";", "=", "+", "\t"})
    EXPECT_TRUE(NeedsQuotes(std::string("a") + special + "b")) << special;
  EXPECT_FALSE(NeedsQuotes("SUM\\Test01\\SUM.OUT"));
}

TEST(CommandTexts, QuotedWordsSplitBackIntoTheirNames) {
  const Job job = MakeJob("my dir\\A&B SUM.PAS", ". x", "-O2 -Sd");
  const std::vector<std::string> store = SplitWords(StoreAnswerCommand(job, 4));
  EXPECT_EQ(store, (std::vector<std::string>{
                       "move", "my dir\\A&B SUM.OUT",
                       "my dir\\A&B SUM\\Test04\\my dir\\A&B SUM. x"}));
  const std::vector<std::string> compile = SplitWords(CompileCommand(job));
  EXPECT_EQ(compile, (std::vector<std::string>{"fpc", "-O2", "-Sd",
                                               "my dir\\A&B SUM.PAS"}));
}

// What a POSIX shell reads back from a word as it is written.
std::string ThroughTheShell(const std::string& word) {
  const std::string command = "printf %s " + ShellWord(word, System::kPosix);
  const std::unique_ptr<FILE, int (*)(FILE*)> shell(popen(command.c_str(), "r"),
                                                    pclose);
  std::string read;
  char buffer[256];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, shell.get())) > 0;)
    read.append(buffer, n);
  return read;
}

// The command that goes on after a stop is pasted into the user's shell:
// each word comes back as that one word. A plain word stays as it is.
TEST(CommandTexts, ShellWordsComeBackAsTheWordsTheyWere) {
  for (const std::string word :
       {"SUM.PAS", "", "-O2 -Sd", "it's", "a\"b", "$HOME", "`id`", "a;b", "*",
        "~", "a\\b", "!x", "\xc3\xa9t\xc3\xa9", "a\tb"})
    EXPECT_EQ(ThroughTheShell(word), word) << word;
  const struct {
    std::string word, posix, windows;
  } cases[] = {
      {"SUM.PAS", "SUM.PAS", "SUM.PAS"},
      {"-t", "-t", "-t"},
      {"", "''", "\"\""},
      {"-O2 -Sd", "'-O2 -Sd'", "\"-O2 -Sd\""},
      {"it's", "'it'\\''s'", "it's"},
      {"a\"b", "'a\"b'", "\"a\\\"b\""},
      {"A&B", "'A&B'", "\"A&B\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShellWord(c.word, System::kPosix), c.posix) << c.word;
    EXPECT_EQ(ShellWord(c.word, System::kWindows), c.windows) << c.word;
  }
}

}  // namespace
