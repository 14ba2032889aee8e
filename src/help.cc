/*
 * Holds the texts the command line answers with: two fixed lines to follow a refusal of the
 * arguments, and two functions that build the help and the version. Only HelpText depends on the
 * system: it puts its text together with forward slashes and swaps in the system's separator as
 * the last step. The fixed lines end without a newline, while the texts of both functions end with
 * one, so whoever prints them has to treat the two kinds differently.
 */
#include "help.h"

namespace {

// The help's own first line. Unlike kUsageLine it shows that options may stand on either side of
// the five arguments, and it ends its line itself, since HelpText goes straight on with the next
// one.
const char kHelpUsageLine[] =
    "usage: answergen [OPTION]... SOURCE COUNT FIRST ANSWER_SUFFIX "
    "COMPILER_OPTIONS [OPTION]...\n";

}  // namespace

// A const array at namespace scope is private to its source file by default; the extern
// declaration in help.h is what lets other files link to this one and the next, so the include has
// to stay above them.
const char kUsageLine[] =
    "usage: answergen SOURCE COUNT FIRST ANSWER_SUFFIX COMPILER_OPTIONS";
// Names the options in brief, with the short form where there is one; the long forms are in
// HelpText. An option added or renamed has to be changed in both places.
const char kOptionsLine[] =
    "options, before SOURCE or after COMPILER_OPTIONS: -j N, -t SECONDS, "
    "-m MIB, --task NAME, --times, --check, --exact, --changed (see --help)";

std::string HelpText(System system) {
  // The std::string comes first because two character arrays cannot be added with +. All that
  // follows is one literal, joined from its pieces by the compiler, so a line of output ends only
  // at a \n and some run over two pieces. Descriptions start after 20 characters; a heading too
  // long for that takes a line of its own. The exit statuses at the end are typed out by hand and
  // have to be kept in step with ExitStatus.
  std::string text =
      std::string(kHelpUsageLine) +
      "       answergen -h | --help | --version\n"
      "\n"
      "Compiles SOURCE, runs it on the tests FIRST to FIRST + COUNT - 1 of\n"
      "the task folder named after it, and stores its output as each test's\n"
      "answer file.\n"
      "\n"
      "  SOURCE            the solution's source; its extension chooses the\n"
      "                    compiler, and the problem name is SOURCE less it\n"
      "                    (SUM), and so is the task folder's:\n"
      "                      SUM.PAS, .PP, .DPR, .LPR, any other three-letter\n"
      "                               extension  fpc OPTIONS SUM.PAS\n"
      "                      SUM.C    gcc -o SUM.exe -x c SUM.C -x none "
      "OPTIONS\n"
      "                      SUM.CPP, .CC, .CXX  g++ -o SUM.exe -x c++ "
      "SUM.CPP\n"
      "                               -x none OPTIONS\n"
      "                      SUM.PY   checked, then run by Python (python3;\n"
      "                               on Windows py -3, else python)\n"
      "  COUNT             how many tests to process\n"
      "  FIRST             the number of the first test\n"
      "  ANSWER_SUFFIX     joined to the problem name to name the answer\n"
      "                    file, such as .OUT or .ANS\n"
      "  COMPILER_OPTIONS  options for the compiler (for Python, the\n"
      "                    interpreter), such as \"-O2\"; \"\" for none\n"
      "\n"
      "The test folders are Test and the number in two digits at least:\n"
      "SUM/Test01, SUM/Test02, ..., SUM/Test100. For test 7 it deletes\n"
      "SUM/Test07/SUM.OUT, copies SUM/Test07/SUM.INP to SUM.INP, runs SUM, "
      "and\n"
      "moves the SUM.OUT it writes to SUM/Test07/SUM.OUT. At the end it\n"
      "removes what the compile made and SUM.INP, and waits for a key.\n"
      "\n"
      "Options, before SOURCE or after COMPILER_OPTIONS:\n"
      "  -j N, -jN, --jobs N, --jobs=N\n"
      "                    run up to N tests at once, each in a folder of\n"
      "                    its own in .answergen-SUM; the transcript is\n"
      "                    the same, in test order\n"
      "  -t S, -tS, --time-limit S, --time-limit=S\n"
      "                    end a solution that has spent S seconds of\n"
      "                    processor time (0.5, say; with its threads and\n"
      "                    children), or 2 S + 1 seconds of wall time; its\n"
      "                    test gets no answer\n"
      "  -m MIB, -mMIB, --memory-limit MIB, --memory-limit=MIB\n"
      "                    limit each solution to MIB MiB (its address\n"
      "                    space on Linux, its committed memory on\n"
      "                    Windows); one that fails under it gets no answer\n"
      "  --task NAME, --task=NAME\n"
      "                    use the tests of task NAME (NAME/TestNN,\n"
      "                    NAME.INP, NAME.OUT) with the program named after\n"
      "                    SOURCE\n"
      "  --times           show each test's time, memory and how it ended,\n"
      "                    at the end\n"
      "  --check           make no answer: compare each test's output with\n"
      "                    its stored answer, word by word, a line a test\n"
      "                    (Test02: wrong answer: line 3, word 2: expected\n"
      "                    42, got 41), then how many agree\n"
      "  --exact           with --check, compare bytes rather than words\n"
      "  --changed         run only the tests whose input, answer, source,\n"
      "                    compile or compiler changed since a run with\n"
      "                    --changed stored their answers (its record is\n"
      "                    SUM/.answergen-answers)\n"
      "  --                the next argument is SOURCE\n"
      "  -h, --help        show this help\n"
      "  --version         show the version\n"
      "\n"
      "Examples: answergen SUM.PAS 10 1 .OUT \"-O2\"\n"
      "          answergen -j 4 -t 2 SUM.CPP 10 1 .OUT \"-O2\"\n"
      "          answergen -m 256 SUM.PY 10 1 .OUT \"\"\n"
      "          answergen --task SUM SUM_REF.C 10 1 .OUT \"-O2 -lm\"\n"
      "          answergen --check --task SUM SUM_BRUTE.PY 10 1 .OUT \"\"\n"
      "\n"
      "Exit status: 0 when every test got its answer (checked: agrees); 1\n"
      "when the compile failed, a test got none (checked: does not agree),\n"
      "the record of --changed could not be written, or the working folder\n"
      "was not fit for a run; 2 for bad arguments;\n"
      "129, 130, 131 and 143 when stopped by a closed terminal, Ctrl+C, a\n"
      "quit request or a termination request.\n";
  // This changes every slash in the text, not just those in paths: with a backslash as separator,
  // SUM/Test07/SUM.INP becomes SUM\Test07\SUM.INP. A slash in ordinary wording, as in "and/or",
  // would be changed too, so the text has to do without them. One character replaces one, so the
  // columns stay aligned.
  for (char& c : text)
    if (c == '/') c = Separator(system);
  return text;
}

// ANSWERGEN_VERSION has to be a quoted string literal, as the compiler joins it to its neighbours;
// a bare number would not compile.
std::string VersionText() { return "answergen " ANSWERGEN_VERSION "\n"; }
