/*
 * Checks how ParseCommandLine turns the words after the program's name into a job to run, a
 * request for help or the version, or a refusal. Nothing is compiled and no task is needed: the
 * tests pass a vector of words and kNames, then read the CommandLine that comes back. Its request
 * says which outcome it was; the job's fields are checked after kRun and the error text after
 * kBadArguments. Most tests loop over a table, so a new rule is usually a new row, and the trace
 * set in the loop tells which row failed.
 */
#include "args.h"

#include <gtest/gtest.h>

#include "disk-posix.h"

namespace {

// Names compared and measured as the lookup here does.
const PosixDisk kNames;

// A command line that must parse, with the job expected from it. Both ends of the range of tests
// are inclusive, so last is first + COUNT - 1, and a last one below first means that there are no
// tests.
struct Accepted {
  std::vector<std::string> args;
  std::string problem;
  // 64 bits wide because an empty range can end below the 32-bit minimum: FIRST -2147483648 with
  // COUNT 0 gives last -2147483649.
  std::int64_t first, last;
};

// Numbers are read as scanf reads them: leading blanks are skipped, one sign is allowed, and
// reading stops at the first character that is not a digit. So "12abc" with "+5" gives 12 tests
// from 5, ending at 5 + 12 - 1 = 16, and " \t007" with "-3" gives 7 tests from -3 to 3.
TEST(ParseCommandLine, ReadsNumbersAsAScanDoes) {
  // A COUNT below zero counts as zero: "-5" from 1 gives last 0, the same as "0" does. The highest
  // last test accepted here is 2147483646, from COUNT 2 and FIRST 2147483645. Names that merely
  // resemble devices, such as CONSOLE and COM10, stay valid, as do inner dots, blanks and letters
  // outside ASCII. Words after the fifth that are not options are ignored.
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
      {{std::string(235, 'A') + ".PAS", "1", "1", ".OUT", ""},
       std::string(235, 'A'),
       1,
       1},
  };
  for (const Accepted& c : cases) {
    // The trace and the checks below index the words up to args[4], so a row in this table needs
    // at least five.
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    const CommandLine line = ParseCommandLine(c.args, kNames);
    // ASSERT ends the whole test at the first row that does not parse, since the job's fields mean
    // nothing then; the parser's own message is printed with the failure.
    ASSERT_EQ(line.request, Request::kRun) << line.error;
    // The extension is taken as the last four characters, which fits because the sources in this
    // table all end in ".PAS". A row with a shorter or longer extension would need another way to
    // build the expected name.
    EXPECT_EQ(line.job.source,
              c.problem + c.args[0].substr(c.args[0].size() - 4));
    EXPECT_EQ(line.job.problem, c.problem);
    EXPECT_EQ(line.job.answer_suffix, c.args[3]);
    EXPECT_EQ(line.job.compiler_options, c.args[4]);
    EXPECT_EQ(line.job.first, c.first);
    EXPECT_EQ(line.job.last, c.last);
  }
}

// A command line that must be refused. Three tests share this type, and each looks for the text
// anywhere in the message, so a row pins the part that matters and leaves the rest of the wording
// free.
struct Refused {
  std::vector<std::string> args;
  std::string names;  // what the message must name
};

// The message must name the offending argument, by its role and, in several rows, with the value
// as it was given. An empty COMPILER_OPTIONS is fine but a missing one is not, so four words are
// refused where four and "" are accepted.
TEST(ParseCommandLine, RefusesWhatItCannotRunNamingTheArgument) {
  // COUNT and FIRST must each fit in 32 signed bits, and so must their sum's result with room to
  // spare: COUNT 3 from 2147483645 would end at 2147483647 and is refused, while COUNT 2 ends one
  // lower and runs. A sign parted from its digits, as in "- 5", is no number. The ".inp" row is
  // refused because the answer would land on the input file, whatever the case of its letters.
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
    const CommandLine line = ParseCommandLine(c.args, kNames);
    // Traced by the message and not by the words, because the first row has no words and args[0]
    // would be out of range.
    SCOPED_TRACE(line.error);
    EXPECT_EQ(line.request, Request::kBadArguments);
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the tool's name.
    EXPECT_EQ(line.error.rfind("answergen: ", 0), 0u);
    EXPECT_NE(line.error.find(c.names), std::string::npos);
    // The message stays on one line and carries no raw escape character, even though rows above
    // put a newline and an escape into the arguments. Echoing such a value unchanged would fail
    // here.
    EXPECT_EQ(line.error.find('\n'), std::string::npos);
    EXPECT_EQ(line.error.find('\x1b'), std::string::npos);
  }
}

// A source in the current folder may be written with "./" or ".\" before it, even more than once.
// The prefix must be gone from both names, since a separator left in the source would be refused
// as naming another folder.
TEST(ParseCommandLine, DropsALeadingDotFolder) {
  for (const char* source : {"./SUM.PAS", ".\\SUM.PAS", "././SUM.PAS"}) {
    const CommandLine line =
        ParseCommandLine({source, "1", "1", ".OUT", ""}, kNames);
    ASSERT_EQ(line.request, Request::kRun) << line.error;
    EXPECT_EQ(line.job.source, "SUM.PAS");
    EXPECT_EQ(line.job.problem, "SUM");
  }
}

// Names that would reach outside the task, or that Windows reads otherwise
// than they are written.
TEST(ParseCommandLine, RefusesNamesThatWouldNotStayInTheTask) {
  // Device names are matched in any case, and also with a blank or a further dot after them, as in
  // "COM1 .PAS" and "nul.x.PAS". The name is also checked once joined to its suffix: "NU" and "L"
  // are harmless apart but make "NUL". Windows drops a trailing dot or blank, so the suffix
  // ".INP." would reach SUM.INP. The length rows agree on 16 bytes beyond problem and suffix: 236
  // + 4 + 16 = 256 is 1 over 255, 251 + 0 + 16 is 12 over, and 1 + 240 + 16 is 2 over.
  const Refused cases[] = {
      {{"SUM/Test03/SUM.INP", "3", "1", ".OUT", ""}, "another folder"},
      {{"work/SUM.PAS", "1", "1", ".OUT", ""}, "run answergen in the folder"},
      {{"..\\SUM.PAS", "1", "1", ".OUT", ""}, "another folder"},
      {{"C:SUM.PAS", "1", "1", ".OUT", ""}, "a drive"},
      {{"/tmp/SUM.PAS", "1", "1", ".OUT", ""}, "another folder"},
      {{"SUMPASCAL", "1", "1", ".OUT", ""}, "an extension that names"},
      {{"SUM.exe", "1", "1", ".OUT", ""}, "working files"},
      {{"sum.inp", "1", "1", ".OUT", ""}, "working files"},
      {{"SUM.Out", "1", "1", ".ANS", ""}, "working files"},
      {{"NUL.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"nul.x.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"COM1 .PAS", "1", "1", ".OUT", ""}, "device"},
      {{"lpt9.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"COM\u00b9.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"lpt\u00b3.x.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"COM0.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"conout$.PAS", "1", "1", ".OUT", ""}, "device"},
      {{".answergen-SUM.PAS", "1", "1", ".OUT", ""}, "answergen runs tests in"},
      {{".ANSWERGEN-x.PAS", "1", "1", ".OUT", ""}, "answergen runs tests in"},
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
      // Letters that the lookup folds onto ASCII ones.
      {{"SUM.PAS", "2", "1", ".\u0131np", ""}, "replace each test's input"},
      {{"SUM.PAS", "2", "1", ".\u0130NP", ""}, "replace each test's input"},
      // Working names past the file system's limit of 255 bytes.
      {{std::string(236, 'A') + ".PAS", "1", "1", ".OUT", ""},
       "too long by 1 bytes: the run needs the name \".answergen-AAA"},
      {{std::string(251, 'A') + ".PAS", "1", "1", "", ""},
       "problem name \"AAA"},
      {{std::string(251, 'A') + ".PAS", "1", "1", "", ""}, "by 12 bytes"},
      {{"A.PAS", "1", "1", std::string(240, 'X'), ""},
       "the problem name with ANSWER_SUFFIX is too long by 2 bytes"},
  };
  for (const Refused& c : cases) {
    const CommandLine line = ParseCommandLine(c.args, kNames);
    // Uses args[3], so rows in this table need at least four words, unlike those of the earlier
    // refusal test.
    SCOPED_TRACE(c.args[0] + " " + c.args[3] + ": " + line.error);
    EXPECT_EQ(line.request, Request::kBadArguments);
    EXPECT_NE(line.error.find(c.names), std::string::npos);
    EXPECT_EQ(line.error.find('\n'), std::string::npos);
  }
}

// These words stand alone: the five arguments are not asked for when help or the version is
// wanted.
TEST(ParseCommandLine, AnswersHelpAndVersion) {
  EXPECT_EQ(ParseCommandLine({"--help"}, kNames).request, Request::kHelp);
  EXPECT_EQ(ParseCommandLine({"-h"}, kNames).request, Request::kHelp);
  EXPECT_EQ(ParseCommandLine({"--version"}, kNames).request, Request::kVersion);
}

}  // namespace

namespace {

// A command line with options among its words and the settings expected from it. The source is
// SUM.PAS in all rows, so it has no field here.
struct WithOptions {
  std::vector<std::string> args;
  // Tests to run at once; 1 when no option sets it.
  std::int64_t jobs;
  // In seconds, fractions allowed; 0 stands for no limit given, which is why 0 itself is refused
  // as a value.
  double time_limit;
  bool times;
  // The fifth argument exactly as given, even where it looks like one of the tool's own options,
  // such as "-j".
  std::string compiler_options;
};

// Options are recognised before SOURCE and after the fifth argument, but not between, so a
// negative COUNT such as "-1" is still a number and not an option. A value may be joined to its
// option or be the next word, and when an option is repeated the last one wins: "-j 1" before and
// "-j 5" after give 5.
TEST(ParseCommandLine, ReadsOptionsBeforeSourceAndAfterTheFifthArgument) {
  const WithOptions cases[] = {
      {{"SUM.PAS", "1", "1", ".OUT", ""}, 1, 0, false, ""},
      {{"-j", "4", "SUM.PAS", "1", "1", ".OUT", ""}, 4, 0, false, ""},
      {{"-j12", "SUM.PAS", "1", "1", ".OUT", ""}, 12, 0, false, ""},
      {{"--jobs", "3", "SUM.PAS", "1", "1", ".OUT", ""}, 3, 0, false, ""},
      {{"SUM.PAS", "1", "1", ".OUT", "", "--jobs=2"}, 2, 0, false, ""},
      {{"-t", "0.5", "SUM.PAS", "1", "1", ".OUT", ""}, 1, 0.5, false, ""},
      {{"-t2", "SUM.PAS", "1", "1", ".OUT", ""}, 1, 2, false, ""},
      {{"SUM.PAS", "1", "1", ".OUT", "", "--time-limit", ".25"},
       1,
       0.25,
       false,
       ""},
      {{"--time-limit=3.", "--times", "SUM.PAS", "1", "1", ".OUT", ""},
       1,
       3,
       true,
       ""},
      {{"-j", "1", "SUM.PAS", "1", "1", ".OUT", "", "-j", "5"},
       5,
       0,
       false,
       ""},
      // The five are taken whatever they begin with.
      {{"SUM.PAS", "-1", "-2", ".OUT", "-O2"}, 1, 0, false, "-O2"},
      {{"--times", "SUM.PAS", "1", "1", ".OUT", "-j"}, 1, 0, true, "-j"},
      {{"SUM.PAS", "1", "1", ".OUT", "-O2", "extra", "--times"},
       1,
       0,
       true,
       "-O2"},
      // After -- the next word is SOURCE; after the fifth, the rest is
      // ignored.
      {{"--", "SUM.PAS", "1", "1", ".OUT", ""}, 1, 0, false, ""},
      {{"-j2", "--", "SUM.PAS", "1", "1", ".OUT", "", "--", "-x"},
       2,
       0,
       false,
       ""},
  };
  for (const WithOptions& c : cases) {
    // The rows differ in length and in where their options stand, so the trace joins all the words
    // instead of picking some by index.
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    const CommandLine line = ParseCommandLine(c.args, kNames);
    ASSERT_EQ(line.request, Request::kRun) << line.error;
    // Fails if an option's value, such as the 4 of "-j 4", were taken for SOURCE, or if "--" were.
    EXPECT_EQ(line.job.source, "SUM.PAS");
    EXPECT_EQ(line.job.jobs, c.jobs);
    EXPECT_DOUBLE_EQ(line.job.time_limit, c.time_limit);
    EXPECT_EQ(line.job.times, c.times);
    EXPECT_EQ(line.job.compiler_options, c.compiler_options);
  }
}

// Here the message is compared whole, since it is what a user has to act on: it repeats the option
// as it was spelled, -j or --jobs, and the value given. A word after an option that needs a value
// is its value even when it begins with a dash, so "-j -2" complains of "-2" and not of an unknown
// option.
TEST(ParseCommandLine, RefusesBadOptionsNamingThem) {
  // The bounds show on both sides: 0 and 1000000000 tests at once are refused for a range of 1 to
  // 999999999. Seconds are plain decimals, so "1e3" is refused although C would read it as 1000.
  // Options can also clash: --exact needs --check, and --check excludes --changed. "-Sd" as a
  // sixth word is read as an option of the tool, hence the hint about quoting.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"-j", "0", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: -j \"0\" is not a whole number of tests from 1 to "
       "999999999"},
      {{"--exact", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: --exact goes with --check: it says how outputs compare"},
      {{"--check", "SUM.PAS", "1", "1", ".OUT", "", "--changed"},
       "answergen: --check makes no answer and --changed makes answers: give "
       "one of them"},
      {{"-jx", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: -j \"x\" is not a whole number of tests from 1 to "
       "999999999"},
      {{"--jobs=", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: --jobs \"\" is not a whole number of tests from 1 to "
       "999999999"},
      {{"-j", "-2", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: -j \"-2\" is not a whole number of tests from 1 to "
       "999999999"},
      {{"-j", "1000000000", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: -j \"1000000000\" is not a whole number of tests from 1 "
       "to 999999999"},
      {{"-t", "0", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: -t \"0\" is not a number of seconds above 0, such as 0.5"},
      {{"-t", "-1", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: -t \"-1\" is not a number of seconds above 0, such as 0.5"},
      {{"--time-limit=abc", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: --time-limit \"abc\" is not a number of seconds above 0, "
       "such as 0.5"},
      {{"-t", "1e3", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: -t \"1e3\" is not a number of seconds above 0, such as "
       "0.5"},
      {{"-t", "1.2.3", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: -t \"1.2.3\" is not a number of seconds above 0, such as "
       "0.5"},
      {{"SUM.PAS", "1", "1", ".OUT", "", "-t"}, "answergen: -t needs a value"},
      {{"-x", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: unknown option \"-x\""},
      {{"--job=2", "SUM.PAS", "1", "1", ".OUT", ""},
       "answergen: unknown option \"--job=2\""},
      {{"SUM.PAS", "1", "1", ".OUT", "-O2", "-Sd"},
       "answergen: unknown option \"-Sd\"; to give the compiler more than one "
       "option, quote COMPILER_OPTIONS, as in \"-O2 -Sd\""},
      // An option among the five is one of the five.
      {{"SUM.PAS", "-j", "2", "1", ".OUT", ""},
       "answergen: COUNT \"-j\" does not begin with a whole number; options "
       "go before SOURCE or after COMPILER_OPTIONS"},
      {{"ADD.PAS", "20", "1", ".OUT"},
       "answergen: COMPILER_OPTIONS is missing; give \"\" for no compiler "
       "options"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const CommandLine line = ParseCommandLine(c.args, kNames);
    EXPECT_EQ(line.request, Request::kBadArguments);
    EXPECT_EQ(line.error, c.error);
  }
}

}  // namespace

namespace {

// The extension, in any case, chooses the language; the program is the
// source less its extension, and the task is the program's unless --task
// names another.
TEST(ParseCommandLine, ChoosesTheLanguageAndNamesByTheExtension) {
  const struct {
    std::vector<std::string> args;
    Language language;
    // The program is the source up to its last dot, so "A.B.PY" gives "A.B". The problem equals it
    // except under --task, where SUM_REF.CPP builds SUM_REF but fills SUM.
    std::string program, problem;
  } cases[] = {
      {{"SUM.PAS", "1", "1", ".OUT", ""}, Language::kPascal, "SUM", "SUM"},
      {{"SUM.PP", "1", "1", ".OUT", ""}, Language::kPascal, "SUM", "SUM"},
      {{"SUM.dpr", "1", "1", ".OUT", ""}, Language::kPascal, "SUM", "SUM"},
      {{"SUM.LPR", "1", "1", ".OUT", ""}, Language::kPascal, "SUM", "SUM"},
      {{"SUM.ABC", "1", "1", ".OUT", ""}, Language::kPascal, "SUM", "SUM"},
      {{"SUM.C", "1", "1", ".OUT", ""}, Language::kC, "SUM", "SUM"},
      {{"sum.c", "1", "1", ".OUT", ""}, Language::kC, "sum", "sum"},
      {{"SUM.CPP", "1", "1", ".OUT", ""}, Language::kCpp, "SUM", "SUM"},
      {{"SUM.cc", "1", "1", ".OUT", ""}, Language::kCpp, "SUM", "SUM"},
      {{"SUM.CXX", "1", "1", ".OUT", ""}, Language::kCpp, "SUM", "SUM"},
      {{"A.B.PY", "1", "1", ".OUT", ""}, Language::kPython, "A.B", "A.B"},
      {{"S.C", "1", "1", ".OUT", ""}, Language::kC, "S", "S"},
      {{"--task", "SUM", "SUM_REF.CPP", "1", "1", ".OUT", ""},
       Language::kCpp,
       "SUM_REF",
       "SUM"},
      {{"SUM_REF.PY", "1", "1", ".OUT", "", "--task=SUM"},
       Language::kPython,
       "SUM_REF",
       "SUM"},
  };
  for (const auto& c : cases) {
    // With "--task" and its value as separate words in front, SOURCE is the third word. The row
    // with "--task=SUM" puts it at the end, so its SOURCE is still the first.
    const std::string source = c.args[c.args[0] == "--task" ? 2 : 0];
    SCOPED_TRACE(source);
    const CommandLine line = ParseCommandLine(c.args, kNames);
    ASSERT_EQ(line.request, Request::kRun) << line.error;
    EXPECT_EQ(line.job.source, source);
    EXPECT_EQ(line.job.language, c.language);
    EXPECT_EQ(line.job.program, c.program);
    EXPECT_EQ(line.job.problem, c.problem);
  }
}

// The limit is kept in MiB as given, with no conversion to bytes; 0 means that none was set, and
// 999999999 is still accepted.
TEST(ParseCommandLine, ReadsTheMemoryLimitInMiB) {
  const struct {
    std::vector<std::string> args;
    std::int64_t limit;
  } cases[] = {
      {{"SUM.PAS", "1", "1", ".OUT", ""}, 0},
      {{"-m", "256", "SUM.PAS", "1", "1", ".OUT", ""}, 256},
      {{"-m64", "SUM.PAS", "1", "1", ".OUT", ""}, 64},
      {{"SUM.PAS", "1", "1", ".OUT", "", "--memory-limit", "1"}, 1},
      {{"--memory-limit=999999999", "SUM.PAS", "1", "1", ".OUT", ""},
       999999999},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args, kNames);
    ASSERT_EQ(line.request, Request::kRun) << line.error;
    EXPECT_EQ(line.job.memory_limit, c.limit);
  }
}

// The name given to --task passes the same kinds of check as a source's name: no separators,
// drive, device, trailing dot or blank, or reserved prefix. The program's own name is still
// checked beside it, so "NUL.CPP" is refused even for task SUM, and 245 letters are too long for a
// program though the task is only "S".
TEST(ParseCommandLine, RefusesForeignLanguagesBadLimitsAndBadTaskNames) {
  const Refused cases[] = {
      {{"SUM.JAVA", "1", "1", ".OUT", ""},
       "is in a language answergen does not compile; answergen compiles "
       "Pascal"},
      {{"Sum.rs", "1", "1", ".OUT", ""}, "does not compile"},
      {{"SUM.GO", "1", "1", ".OUT", ""}, "C++ (.CPP, .CC, .CXX, with g++)"},
      {{"SUM.js", "1", "1", ".OUT", ""}, "Python (.PY)"},
      {{"SUM.KT", "1", "1", ".OUT", ""}, "does not compile"},
      {{"SUM.CS", "1", "1", ".OUT", ""}, "does not compile"},
      {{"SUM.RB", "1", "1", ".OUT", ""}, "does not compile"},
      {{"SUM.PYTHON", "1", "1", ".OUT", ""}, "an extension that names"},
      {{".PY", "1", "1", ".OUT", ""}, "no name before its extension"},
      {{"NUL.CPP", "1", "1", ".OUT", ""}, "device"},
      {{"-m", "0", "SUM.PAS", "1", "1", ".OUT", ""},
       "-m \"0\" is not a whole number of MiB"},
      {{"--memory-limit=1.5", "SUM.PAS", "1", "1", ".OUT", ""},
       "--memory-limit \"1.5\" is not a whole number of MiB"},
      {{"-m", "-64", "SUM.PAS", "1", "1", ".OUT", ""}, "MiB"},
      {{"SUM.PAS", "1", "1", ".OUT", "", "--task"}, "--task needs a value"},
      {{"--task", "", "SUM.PAS", "1", "1", ".OUT", ""}, "--task \"\" is empty"},
      {{"--task", "..\\SUM", "X.PAS", "1", "1", ".OUT", ""}, "another folder"},
      {{"--task", "SUM/x", "X.PAS", "1", "1", ".OUT", ""}, "another folder"},
      {{"--task", "C:SUM", "X.PAS", "1", "1", ".OUT", ""}, "a drive"},
      {{"--task", "aux", "X.PAS", "1", "1", ".OUT", ""}, "device"},
      {{"--task", "SUM.", "X.PAS", "1", "1", ".OUT", ""}, "ends in a dot"},
      {{"--task", "SUM ", "X.PAS", "1", "1", ".OUT", ""}, "or a blank"},
      {{"--task", "S%X%", "X.PAS", "1", "1", ".OUT", ""}, "must not hold"},
      {{"--task", ".answergen-X", "X.PAS", "1", "1", ".OUT", ""},
       "answergen runs tests in"},
      {{"--task", "SUM", "NUL.CPP", "1", "1", ".OUT", ""},
       "the program's name \"NUL\" is a device"},
      {{"--task", "S", std::string(245, 'A') + ".CPP", "1", "1", ".OUT", ""},
       "the program's name \"AAA"},
  };
  for (const Refused& c : cases) {
    const CommandLine line = ParseCommandLine(c.args, kNames);
    SCOPED_TRACE(line.error);
    EXPECT_EQ(line.request, Request::kBadArguments);
    // Prints the expected text on failure, because the trace shows only the message that came back
    // and not which row asked for what.
    EXPECT_NE(line.error.find(c.names), std::string::npos) << c.names;
    EXPECT_EQ(line.error.find('\n'), std::string::npos);
  }
}

}  // namespace
