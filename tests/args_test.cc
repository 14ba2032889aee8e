#include "args.h"

#include <gtest/gtest.h>

namespace {

struct Accepted {
  std::vector<std::string> args;
  std::string problem;
  std::int64_t first, last;
};

TEST(ParseCommandLine, ReadsNumbersAsAScanDoes) {
  const Accepted cases[] = {
      {{"SUM.PAS", "10", "1", ".OUT", "-O2"}, "SUM", 1, 10},
      {{"SUM.PAS", "3", "8", ".OUT", ""}, "SUM", 8, 10},
      {{"SUM.PAS", "12abc", "+5", ".OUT", ""}, "SUM", 5, 16},
      {{"SUM.PAS", " \t007", "-3", ".OUT", ""}, "SUM", -3, 3},
      {{"SUM.PAS", "0", "1", ".OUT", ""}, "SUM", 1, 0},
      {{"SUM.PAS", "-5", "1", ".OUT", ""}, "SUM", 1, 0},
      {{"SUM.PAS", "0", "-2147483648", ".OUT", ""},
       "SUM",
       -2147483648LL,
       -2147483649LL},
      {{"SUM.PAS", "2", "2147483645", ".OUT", ""},
       "SUM",
       2147483645,
       2147483646},
      {{"SUM.PAS", "1", "1", ".OUT", "", "extra", "more"}, "SUM", 1, 1},
      {{"MY SUM.PAS", "1", "1", ".A N S", "-O2 -Sd"}, "MY SUM", 1, 1},
      {{"A+B.PAS", "1", "1", ".OUT", ""}, "A+B", 1, 1},
      {{"T\u1ed4NG.PAS", "1", "1", ".OUT", ""}, "T\u1ed4NG", 1, 1},
      {{"CONSOLE.PAS", "1", "1", ".OUT", ""}, "CONSOLE", 1, 1},
      {{"COM10.PAS", "1", "1", "", ""}, "COM10", 1, 1},
      {{"A.B.PAS", "1", "1", ".OUT", ""}, "A.B", 1, 1},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    const CommandLine line = ParseCommandLine(c.args);
    ASSERT_EQ(line.request, Request::kRun) << line.error;
    EXPECT_EQ(line.job.source,
              c.problem + c.args[0].substr(c.args[0].size() - 4));
    EXPECT_EQ(line.job.problem, c.problem);
    EXPECT_EQ(line.job.answer_suffix, c.args[3]);
    EXPECT_EQ(line.job.compiler_options, c.args[4]);
    EXPECT_EQ(line.job.first, c.first);
    EXPECT_EQ(line.job.last, c.last);
  }
}

struct Refused {
  std::vector<std::string> args;
  std::string names;  // what the message must name
};

TEST(ParseCommandLine, RefusesWhatItCannotRunNamingTheArgument) {
  const Refused cases[] = {
      {{}, "SOURCE is missing"},
      {{"SUM.PAS", "1", "1", ".OUT"}, "COMPILER_OPTIONS is missing"},
      {{"SUM.PAS", "1"}, "FIRST is missing"},
      {{"SUM.PAS", "abc", "1", ".OUT", ""}, "COUNT \"abc\""},
      {{"SUM.PAS", "1", "", ".OUT", ""}, "FIRST \"\""},
      {{"SUM.PAS", "1", "- 5", ".OUT", ""}, "FIRST"},
      {{"SUM.PAS", "2147483648", "1", ".OUT", ""}, "COUNT \"2147483648\""},
      {{"SUM.PAS", "1", "-2147483649", ".OUT", ""}, "FIRST"},
      {{"SUM.PAS", "99999999999999999999", "1", ".OUT", ""}, "COUNT"},
      {{"SUM.PAS", "1", "2147483647", ".OUT", ""}, "2147483647"},
      {{"SUM.PAS", "3", "2147483645", ".OUT", ""}, "FIRST + COUNT - 1"},
      {{".PAS", "1", "1", ".OUT", ""}, "SOURCE \".PAS\""},
      {{"", "1", "1", ".OUT", ""}, "SOURCE"},
      {{"S\"M.PAS", "1", "1", ".OUT", ""}, "SOURCE"},
      {{"%PATH%.PAS", "1", "1", ".OUT", ""}, "SOURCE"},
      {{"S*.PAS", "1", "1", ".OUT", ""}, "SOURCE"},
      {{"SUM\n.PAS", "1", "1", ".OUT", ""}, "SOURCE"},
      {{"SUM.PAS", "1", "1", ".O?T", ""}, "ANSWER_SUFFIX"},
      {{"SUM.PAS", "1", "1", ".OUT\x1b", ""}, "ANSWER_SUFFIX"},
      {{"SUM.PAS", "1", "1", ".inp", ""}, "replace each test's input"},
  };
  for (const Refused& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    SCOPED_TRACE(line.error);
    EXPECT_EQ(line.request, Request::kBadArguments);
    EXPECT_EQ(line.error.rfind("answergen: ", 0), 0u);
    EXPECT_NE(line.error.find(c.names), std::string::npos);
    EXPECT_EQ(line.error.find('\n'), std::string::npos);
    EXPECT_EQ(line.error.find('\x1b'), std::string::npos);
  }
}

TEST(ParseCommandLine, DropsALeadingDotFolder) {
  for (const char* source : {"./SUM.PAS", ".\\SUM.PAS", "././SUM.PAS"}) {
    const CommandLine line = ParseCommandLine({source, "1", "1", ".OUT", ""});
    ASSERT_EQ(line.request, Request::kRun) << line.error;
    EXPECT_EQ(line.job.source, "SUM.PAS");
    EXPECT_EQ(line.job.problem, "SUM");
  }
}

// Names that would reach outside the task, or that Windows reads otherwise
// than they are written.
TEST(ParseCommandLine, RefusesNamesThatWouldNotStayInTheTask) {
  const Refused cases[] = {
      {{"SUM/Test03/SUM.INP", "3", "1", ".OUT", ""}, "another folder"},
      {{"work/SUM.PAS", "1", "1", ".OUT", ""}, "run answergen in the folder"},
      {{"..\\SUM.PAS", "1", "1", ".OUT", ""}, "another folder"},
      {{"C:SUM.PAS", "1", "1", ".OUT", ""}, "a drive"},
      {{"/tmp/SUM.PAS", "1", "1", ".OUT", ""}, "another folder"},
      {{"SUM.PP", "1", "1", ".OUT", ""}, "three-letter extension"},
      {{"SUMPASCAL", "1", "1", ".OUT", ""}, "three-letter extension"},
      {{"SUM.exe", "1", "1", ".OUT", ""}, "working files"},
      {{"sum.inp", "1", "1", ".OUT", ""}, "working files"},
      {{"SUM.Out", "1", "1", ".ANS", ""}, "working files"},
      {{"NUL.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"nul.x.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"COM1 .PAS", "1", "1", ".OUT", ""}, "device"},
      {{"lpt9.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"con.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"AUX.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"prn.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"NU.PAS", "1", "1", "L", ""}, "answer file's name \"NUL\""},
      {{"SUM..PAS", "1", "1", ".OUT", ""}, "ends in a dot"},
      {{"...PAS", "1", "1", ".OUT", ""}, "ends in a dot"},
      {{"SUM .PAS", "1", "1", ".OUT", ""}, "ends in a dot or a blank"},
      {{"SUM.PAS", "1", "1", ".INP.", ""}, "ANSWER_SUFFIX \".INP.\""},
      {{"SUM.PAS", "1", "1", ".INP ", ""}, "dot or a blank"},
      {{"SUM.PAS", "1", "1", "\\..\\SUM.INP", ""}, "ANSWER_SUFFIX"},
      {{"SUM.PAS", "1", "1", "\\..\\..\\Test03\\SUM.OUT", ""}, "\\, / or :"},
      {{"SUM.PAS", "1", "1", "/x", ""}, "\\, / or :"},
      {{"SUM.PAS", "1", "1", ":ads", ""}, "\\, / or :"},
      {{"SUM.PAS", "1", "1", ".Inp", ""}, "replace each test's input"},
      {{"-O2.PAS", "1", "1", ".OUT", ""}, "option"},
      {{"@opts.PAS", "1", "1", ".OUT", ""}, "response file"},
  };
  for (const Refused& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    SCOPED_TRACE(c.args[0] + " " + c.args[3] + ": " + line.error);
    EXPECT_EQ(line.request, Request::kBadArguments);
    EXPECT_NE(line.error.find(c.names), std::string::npos);
    EXPECT_EQ(line.error.find('\n'), std::string::npos);
  }
}

TEST(ParseCommandLine, AnswersHelpAndVersion) {
  EXPECT_EQ(ParseCommandLine({"--help"}).request, Request::kHelp);
  EXPECT_EQ(ParseCommandLine({"-h"}).request, Request::kHelp);
  EXPECT_EQ(ParseCommandLine({"--version"}).request, Request::kVersion);
}

}  // namespace
