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
      {{"SUM.PP", "1", "1", ".OUT", ""}, "SU", 1, 1},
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
      {{"sub\\SUM.PAS", "1", "1", "", ""}, "sub\\SUM", 1, 1},
      {{"MY SUM.PAS", "1", "1", ".A N S", "-O2 -Sd"}, "MY SUM", 1, 1},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    const CommandLine line = ParseCommandLine(c.args);
    ASSERT_EQ(line.request, Request::kRun) << line.error;
    EXPECT_EQ(line.job.source, c.args[0]);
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
      {{"SUM.PAS", "1", "1", ".inp", ""}, "ANSWER_SUFFIX .INP"},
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

TEST(ParseCommandLine, AnswersHelpAndVersion) {
  EXPECT_EQ(ParseCommandLine({"--help"}).request, Request::kHelp);
  EXPECT_EQ(ParseCommandLine({"--version"}).request, Request::kVersion);
}

}  // namespace
