/*
 * Pins, byte for byte, the command lines, file names, headings and messages made for a job. Each
 * command test fills a Job through MakeJob, passes it to the functions under test and compares the
 * strings they return; the files named need not exist. Other tests go the opposite way, splitting
 * a command into its words or reading a test number out of a folder name.
 */
#include "texts.h"

#include <gtest/gtest.h>

#include "disk-posix.h"
#include "words.h"

namespace {

// Cuts the source at its last dot, so sub\SUM.PAS gives the program sub\SUM, and takes that as the
// problem too. The language is not told from the extension: a caller with a C, C++ or Python
// source has to pass it.
Job MakeJob(const std::string& source, const std::string& suffix,
            const std::string& options, Language language = Language::kPascal) {
  Job job;
  job.source = source;
  job.language = language;
  job.program = source.substr(0, source.rfind('.'));
  job.problem = job.program;
  job.answer_suffix = suffix;
  job.compiler_options = options;
  return job;
}

// Test numbers are padded to two digits, so 7 gives Test07, while 100 and -1 stand as they are.
// Empty options still leave their blank, hence the two in the bare fpc command. The suffix is
// joined without a dot of its own: ANS gives SUMANS. A source in a subfolder has its whole path
// repeated inside the test folder.
TEST(Texts, ComposeTheCommandsByteForByte) {
  const Job sum = MakeJob("SUM.PAS", ".OUT", "-O2");
  const Job bare = MakeJob("SUM.PAS", "ANS", "");
  const Job sub = MakeJob("sub\\SUM.PAS", ".OUT", "-O2 -Sd");
  // Both sides are std::string so that EXPECT_EQ compares their characters; two char pointers
  // would be compared as addresses.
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
      {TestHeading(1), "\nThuc hien Test01:\n"},
      {TestHeading(100), "\nThuc hien Test100:\n"},
      {TestHeading(-1), "\nThuc hien Test-1:\n"},
      {kClearingMessage, " - Delete file cu! "},
      {kInputMessage, "\n - File Input\n"},
      {kOutputMessage, " - File Output\n"},
      {kClosingMessage,
       "\nChuong trinh da hoan thanh. An Enter de tiep tuc..."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Each compiler gets its own command, and the clean-up removes what it makes
// and nothing else.
TEST(Texts, ComposeEachLanguagesCompileAndCleanUp) {
  Job task = MakeJob("SUM_REF.CPP", ".OUT", "-O2", Language::kCpp);
  // MakeJob gave both names as SUM_REF. Only with a different problem can the checks tell which of
  // the two a function uses.
  task.problem = "SUM";
  // For gcc and g++, -x sets the language whatever the extension, and -x none ends its effect
  // after the source. The options come last because the linker searches a library such as -lm for
  // what the files before it need.
  const struct {
    Job job;
    std::string compile;
    std::vector<std::string> made;  // the files, then their removals
  } cases[] = {
      {MakeJob("SUM.PAS", ".OUT", "-O2"),
       "fpc -O2 SUM.PAS",
       {"SUM.exe", "SUM.o", "del SUM.exe", "del SUM.o"}},
      {MakeJob("SUM.PP", ".OUT", ""),
       "fpc  SUM.PP",
       {"SUM.exe", "SUM.o", "del SUM.exe", "del SUM.o"}},
      {MakeJob("SUM.C", ".OUT", "-O2 -lm", Language::kC),
       "gcc -o SUM.exe -x c SUM.C -x none -O2 -lm",
       {"SUM.exe", "del SUM.exe"}},
      {MakeJob("SUM.cc", ".OUT", "", Language::kCpp),
       "g++ -o SUM.exe -x c++ SUM.cc -x none ",
       {"SUM.exe", "del SUM.exe"}},
      {MakeJob("A B.CXX", ".OUT", "-O2", Language::kCpp),
       "g++ -o \"A B.exe\" -x c++ \"A B.CXX\" -x none -O2",
       {"A B.exe", "del \"A B.exe\""}},
      {task,
       "g++ -o SUM_REF.exe -x c++ SUM_REF.CPP -x none -O2",
       {"SUM_REF.exe", "del SUM_REF.exe"}},
      {MakeJob("SUM.PY", ".OUT", "-X utf8", Language::kPython), "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job.source);
    // A Python job has no compile command to compare, but its row still checks that no made files
    // are listed.
    if (c.job.language != Language::kPython) {
      EXPECT_EQ(CompileCommand(c.job), c.compile);
    }
    // Two passes put the names before the removals, as the rows list them: SUM.exe, SUM.o, del
    // SUM.exe, del SUM.o.
    std::vector<std::string> made;
    for (const MadeFile& file : CompiledFiles(c.job)) made.push_back(file.name);
    for (const MadeFile& file : CompiledFiles(c.job))
      made.push_back(file.remove);
    EXPECT_EQ(made, c.made);
  }
  // The task's files are named after the task, the program after its source.
  EXPECT_EQ(StoreAnswerCommand(task, 3), "move SUM.OUT SUM\\Test03\\SUM.OUT");
  // Python's -B keeps it from writing .pyc files. With no options nothing follows it, not even a
  // blank, unlike in the fpc command.
  EXPECT_EQ(
      PythonOptions(MakeJob("SUM.PY", ".OUT", "-X utf8", Language::kPython)),
      "-B -X utf8");
  EXPECT_EQ(PythonOptions(MakeJob("SUM.PY", ".OUT", "", Language::kPython)),
            "-B");
}

// The quotes go around the whole path, even where only the folder or the suffix calls for them.
// Compiler options stay unquoted, so -O2 -Sd remains two words.
TEST(Texts, QuoteEachWordThatWouldNotStayOneName) {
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
      {CompiledFiles(blank)[0].remove, "del \"MY SUM.exe\""},
      {CompileCommand(amp), "fpc  \"A&B.PAS\""},
      {ClearAnswerCommand(amp, 1), "del \"A&B\\Test01\\A&B(1)\""},
      {StoreAnswerCommand(comma, 1), "move \"A,B.OUT\" \"A,B\\Test01\\A,B;=\""},
      // cmd's copy joins files named with a plus.
      {FetchInputCommand(plus, 1), "copy \"A+B\\Test01\\A+B.INP\" \"A+B.INP\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // Each character stands between two plain letters, so it alone can be the reason for the quotes.
  for (const char* special :
       {" ", "&", "|", "<", ">", "^", "(", ")", ",", ";", "=", "+", "\t"})
    EXPECT_TRUE(NeedsQuotes(std::string("a") + special + "b")) << special;
  EXPECT_FALSE(NeedsQuotes("SUM\\Test01\\SUM.OUT"));
}

// Blanks inside quotes must not split a name, while those between options must. The quotes
// themselves are gone from the words that come back.
TEST(Texts, QuotedWordsSplitBackIntoTheirNames) {
  const Job job = MakeJob("my dir\\A&B SUM.PAS", ". x", "-O2 -Sd");
  const std::vector<std::string> store = SplitWords(StoreAnswerCommand(job, 4));
  EXPECT_EQ(store, (std::vector<std::string>{
                       "move", "my dir\\A&B SUM.OUT",
                       "my dir\\A&B SUM\\Test04\\my dir\\A&B SUM. x"}));
  const std::vector<std::string> compile = SplitWords(CompileCommand(job));
  EXPECT_EQ(compile, (std::vector<std::string>{"fpc", "-O2", "-Sd",
                                               "my dir\\A&B SUM.PAS"}));
}

// These are paths to look up, not words of a command, so they carry no quotes despite the blank.
// The job's suffix shows only in the answer file; the program's own output stays .OUT.
TEST(Texts, NameTheFilesTheRunChecks) {
  const Job job = MakeJob("MY SUM.PAS", ".ANS", "");
  EXPECT_EQ(ProgramFile(job), "MY SUM.exe");
  EXPECT_EQ(OutputFile(job), "MY SUM.OUT");
  EXPECT_EQ(InputFile(job, 9), "MY SUM\\Test09\\MY SUM.INP");
  EXPECT_EQ(AnswerFile(job, 9), "MY SUM\\Test09\\MY SUM.ANS");
}

// Case is ignored, but the digits must be just as the commands write them, so Test1, Test001 and
// Test-01 give nothing. U+017F, the long s, has S as its capital and so matches; U+0165, a t with
// a caron, is another letter.
TEST(Texts, TestFoldersAreReadBackOnlyInTheirOwnForm) {
  const struct {
    std::string folder;
    std::optional<std::int64_t> test;
  } cases[] = {
      {"Test01", 1},
      {"test07", 7},
      {"TEST100", 100},
      {"Test-1", -1},
      {"Test00", 0},
      {"Test2147483646", 2147483646},
      {"Test1", {}},
      {"Test001", {}},
      {"Test", {}},
      {"Test01 ", {}},
      {"Test0a", {}},
      {"Tests01", {}},
      {"Test-01", {}},
      {"Test99999999999", {}},
      {"Test+1", {}},
      // The lookup finds Test01 at these too.
      {"Te\u017ft01", 1},
      {"\u0165est01", {}},
  };
  const PosixDisk names;
  for (const auto& c : cases)
    EXPECT_EQ(TestNumber(c.folder, names), c.test) << c.folder;
}

TEST(Texts, StatusesShowAsWindowsShowsThem) {
  EXPECT_EQ(StatusText(0), "0");
  EXPECT_EQ(StatusText(137), "137");
  // The status is an int, so this code arrives as a negative number; it is shown as its 32 bits in
  // hexadecimal, where 137 stays decimal.
  EXPECT_EQ(StatusText(static_cast<int>(0xC0000005u)), "0xC0000005");
  EXPECT_EQ(StatusText(-1), "0xFFFFFFFF");
}

}  // namespace
