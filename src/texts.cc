/*
 * Turns a job and a test number into the command lines, file names and messages of a run by
 * filling small printf-like templates. Fill serves names and messages, ComposeCommand serves
 * command texts and adds quotes, and both hand their fields to FillStretch, which throws
 * std::logic_error when template and fields disagree. TestNumber and TestNumberAsWritten go the
 * other way, from a folder's name to its number, and prove the result by building the name again
 * with TestFolder. The functions keep no state between calls and only return text, so running a
 * command or touching a file is left to the caller.
 */
#include "texts.h"

#include <cstring>
#include <stdexcept>

namespace {

// The options stand before the source here but after it for gcc and g++, so the field lists in
// CompileCommand differ in order too.
const char kCompilePascal[] = "fpc %s %s";
// The -x c makes gcc take the source as C whatever its extension; -x none ends that, so that a
// library or object file among the options that follow is judged by its own suffix again.
const char kCompileC[] = "gcc -o %s.exe -x c %s -x none %s";
const char kCompileCpp[] = "g++ -o %s.exe -x c++ %s -x none %s";
const char kClearAnswer[] = "del %s\\Test%02d\\%s%s";
const char kFetchInput[] = "copy %s\\Test%02d\\%s.INP %s.INP";
const char kStoreAnswer[] = "move %s.OUT %s\\Test%02d\\%s%s";
const char kRemoveProgram[] = "del %s.exe";
const char kRemoveObject[] = "del %s.o";
const char kRemoveInput[] = "del %s.INP";
const char kVersionPascal[] = "fpc -iVTPTO";
const char kVersionC[] = "gcc --version";
const char kVersionCpp[] = "g++ --version";
const char kRecordFile[] = "%s\\.answergen-answers";
const char kSetAsideRecordFile[] = "%s\\.answergen-answers.bad";
const char kTestHeading[] = "\nThuc hien Test%02d:\n";

// These are filled by Fill, not ComposeCommand, so the names come out bare, without the quotes a
// command text may need.
const char kProgramFile[] = "%s.exe";
const char kObjectFile[] = "%s.o";
const char kWorkingInputFile[] = "%s.INP";
const char kOutputFile[] = "%s.OUT";
const char kTestFolder[] = "Test%02d";
const char kInputFile[] = "%s\\Test%02d\\%s.INP";
const char kAnswerFile[] = "%s\\Test%02d\\%s%s";

// Pads by length, and a minus sign counts towards it, as in printf's %02d: 7 gives "07", -5 stays
// "-5" and 100 stays "100".
std::string TwoDigits(std::int64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return digits;
}

// Fills one stretch of a template, taking fields from *next on. Sets
// *verbatim when a verbatim field went into it, *named when a name did.
std::string FillStretch(const char* begin, const char* end, const Field*& next,
                        const Field* fields_end, bool* verbatim, bool* named) {
  std::string out;
  for (const char* p = begin; p != end; ++p) {
    // Only the template is scanned for conversions, so a % inside a field's text is copied as it
    // is. In the template itself each % must begin %s or %02d; there is no escape for a plain one.
    if (*p != '%') {
      out += *p;
      continue;
    }
    // The cursor is the caller's, taken by reference, so that ComposeCommand can fill one word
    // after another from a single list of fields.
    if (next == fields_end)
      throw std::logic_error("template needs more fields");
    const Field& field = *next++;
    // The length is tested first so that a conversion is not matched across the end of the
    // stretch, which may be the middle of the template.
    if (end - p >= 2 && std::strncmp(p, "%s", 2) == 0 &&
        field.kind != Field::kNumber) {
      out += field.text;
      if (field.kind == Field::kVerbatim) *verbatim = true;
      if (field.kind == Field::kName) *named = true;
      // Stops on the conversion's last character; the loop's own step then moves past it. The 3
      // for %02d works the same way.
      p += 1;
    } else if (end - p >= 4 && std::strncmp(p, "%02d", 4) == 0 &&
               field.kind == Field::kNumber) {
      out += TwoDigits(field.number);
      p += 3;
    } else {
      throw std::logic_error("template and field do not match");
    }
  }
  return out;
}

}  // namespace

const char kPythonFlags[] = "-B";
// The file is read as bytes so that Python applies the script's own encoding declaration, and its
// name is passed on so that a syntax error names it. A trace limit of 0 leaves out the stack
// lines, which would only show this snippet.
const char kPythonCheck[] =
    "import sys;sys.tracebacklimit=0;n=sys.argv[1];"
    "compile(open(n,'rb').read(),n,'exec')";

const char kVerdictOk[] = "ok";
const char kVerdictTime[] = "time";
const char kVerdictMemory[] = "memory";
const char kVerdictNoOutput[] = "no output";
const char kVerdictNotStored[] = "not stored";
const char kVerdictNoInput[] = "no input";
const char kVerdictWrong[] = "wrong";
const char kVerdictNoAnswer[] = "no answer";
const char kVerdictNotChecked[] = "not checked";

std::string CheckLine(std::int64_t test, const std::string& text) {
  return TestFolder(test) + ": " + text + "\n";
}

const char kPythonVersion[] = "import sys;print(sys.version)";

std::string StatusVerdict(int status) { return "status " + StatusText(status); }

const char kClearingMessage[] = " - Delete file cu! ";
const char kInputMessage[] = "\n - File Input\n";
const char kOutputMessage[] = " - File Output\n";
const char kClosingMessage[] =
    "\nChuong trinh da hoan thanh. An Enter de tiep tuc...";
const char kUsageLine[] =
    "usage: answergen SOURCE COUNT FIRST ANSWER_SUFFIX COMPILER_OPTIONS";
const char kHelpUsageLine[] =
    "usage: answergen [OPTION]... SOURCE COUNT FIRST ANSWER_SUFFIX "
    "COMPILER_OPTIONS [OPTION]...\n";
const char kOptionsLine[] =
    "options, before SOURCE or after COMPILER_OPTIONS: -j N, -t SECONDS, "
    "-m MIB, --task NAME, --times, --check, --exact, --changed (see --help)";

// Treats the whole pattern as one stretch. FillStretch needs somewhere to put its two flags, but
// they are not used here, since nothing is quoted.
std::string Fill(const char* pattern, std::initializer_list<Field> fields) {
  const Field* next = fields.begin();
  bool verbatim = false, named = false;
  std::string out = FillStretch(pattern, pattern + std::strlen(pattern), next,
                                fields.end(), &verbatim, &named);
  // FillStretch throws when fields run short; this catches the opposite case, so the two counts
  // must match exactly.
  if (next != fields.end())
    throw std::logic_error("template needs fewer fields");
  return out;
}

bool NeedsQuotes(const std::string& word) {
  return word.find_first_of(" \t&|<>^(),;=+") != std::string::npos;
}

// Splits the template before filling it, so a blank inside a field cannot break a word in two.
// With the program "my sum", the template word %s.exe becomes my sum.exe and goes out as "my
// sum.exe", with the quotes around the name and its extension together.
std::string ComposeCommand(const char* pattern,
                           std::initializer_list<Field> fields) {
  const Field* next = fields.begin();
  std::string out;
  const char* p = pattern;
  for (;;) {
    const char* end = std::strchr(p, ' ');
    // The last word has no blank after it, so it ends at the terminator, which also ends the loop
    // below.
    if (!end) end = p + std::strlen(p);
    bool verbatim = false, named = false;
    std::string word =
        FillStretch(p, end, next, fields.end(), &verbatim, &named);
    // Quotes around a verbatim field would turn options such as -O2 -lm into a single argument.
    // The test for a name keeps g++ bare, although its plus signs are among the characters
    // NeedsQuotes looks for. An empty verbatim field leaves only its surrounding blanks.
    out += named && !verbatim && NeedsQuotes(word) ? "\"" + word + "\"" : word;
    if (!*end) break;
    out += ' ';
    p = end + 1;
  }
  if (next != fields.end())
    throw std::logic_error("template needs fewer fields");
  return out;
}

// A Python job falls through to the fpc command at the end, so the caller has to know beforehand
// that its language needs no compile.
std::string CompileCommand(const Job& job) {
  switch (job.language) {
    case Language::kC:
      return ComposeCommand(kCompileC, {job.program, job.source,
                                        Field::Verbatim(job.compiler_options)});
    case Language::kCpp:
      return ComposeCommand(
          kCompileCpp,
          {job.program, job.source, Field::Verbatim(job.compiler_options)});
    case Language::kPascal:
    case Language::kPython:
      break;
  }
  return ComposeCommand(kCompilePascal,
                        {Field::Verbatim(job.compiler_options), job.source});
}

std::string VersionCommand(const Job& job) {
  switch (job.language) {
    case Language::kPascal:
      return kVersionPascal;
    case Language::kC:
      return kVersionC;
    case Language::kCpp:
      return kVersionCpp;
    case Language::kPython:
      break;
  }
  return "";
}

std::string RecordFile(const Job& job) {
  return Fill(kRecordFile, {job.problem});
}

std::string SetAsideRecordFile(const Job& job) {
  return Fill(kSetAsideRecordFile, {job.problem});
}

// The options are joined as written, without quotes, so that several stay several: "-O -u" gives
// "-B -O -u". With none, no trailing blank is added.
std::string PythonOptions(const Job& job) {
  return job.compiler_options.empty()
             ? kPythonFlags
             : std::string(kPythonFlags) + " " + job.compiler_options;
}

// Each entry pairs the bare name, for looking the file up, with a command in which the same name
// may be quoted: my sum.exe goes with del "my sum.exe".
std::vector<MadeFile> CompiledFiles(const Job& job) {
  switch (job.language) {
    case Language::kPascal:
      return {{ProgramFile(job), ComposeCommand(kRemoveProgram, {job.program})},
              {ObjectFile(job), ComposeCommand(kRemoveObject, {job.program})}};
    case Language::kC:
    case Language::kCpp:
      return {
          {ProgramFile(job), ComposeCommand(kRemoveProgram, {job.program})}};
    case Language::kPython:
      break;
  }
  return {};
}

// The problem name is passed twice, for the task folder and for the file in it. The suffix belongs
// to the same word, so any quotes enclose the whole path.
std::string ClearAnswerCommand(const Job& job, std::int64_t test) {
  return ComposeCommand(kClearAnswer,
                        {job.problem, test, job.problem, job.answer_suffix});
}

// Only the copy's target moves with the folder; the source path stays relative to the working
// folder. For test 7 of SUM and a folder w1 this is copy SUM\Test07\SUM.INP w1\SUM.INP.
std::string FetchInputCommand(const Job& job, std::int64_t test,
                              const std::string& folder) {
  return ComposeCommand(kFetchInput, {job.problem, test, job.problem,
                                      InFolder(folder, job.problem)});
}

std::string StoreAnswerCommand(const Job& job, std::int64_t test,
                               const std::string& folder) {
  return ComposeCommand(kStoreAnswer,
                        {InFolder(folder, job.problem), job.problem, test,
                         job.problem, job.answer_suffix});
}

std::string RemoveInputCommand(const Job& job) {
  return ComposeCommand(kRemoveInput, {job.problem});
}

// The program's name is used here and in ObjectFile, the problem's in the input, output and answer
// names. They differ under --task: with --task SUM and SUM_REF.C, SUM_REF.exe works on SUM.INP and
// SUM.OUT.
std::string ProgramFile(const Job& job) {
  return Fill(kProgramFile, {job.program});
}

std::string ObjectFile(const Job& job) {
  return Fill(kObjectFile, {job.program});
}

std::string WorkingInputFile(const Job& job) {
  return Fill(kWorkingInputFile, {job.problem});
}

std::string OutputFile(const Job& job) {
  return Fill(kOutputFile, {job.problem});
}

std::string InputFile(const Job& job, std::int64_t test) {
  return Fill(kInputFile, {job.problem, test, job.problem});
}

std::string AnswerFile(const Job& job, std::int64_t test) {
  return Fill(kAnswerFile, {job.problem, test, job.problem, job.answer_suffix});
}

// The backslash is fixed here, whatever separator HelpText is given.
std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "\\" + name;
}

// Built from the problem name alone, so two runs on the same task get the same folder name.
std::string RunFolder(const Job& job) { return ".answergen-" + job.problem; }

std::string LockFile(const std::string& problem) {
  return problem + ".answergen-lock";
}

std::string PartialFile(const std::string& answer) {
  return ".answergen-" + answer + ".part";
}

std::string TestFolder(std::int64_t test) { return Fill(kTestFolder, {test}); }

namespace {

// The number a test folder's name ends in, a sign before it, at most ten
// digits; whether the name is that number's folder is for the caller.
std::optional<std::int64_t> TrailingNumber(const std::string& folder) {
  // Walks back from the end and stops with digits as the index of the first trailing digit: 4 for
  // "Test07".
  std::size_t digits = folder.size();
  while (digits > 0 && folder[digits - 1] >= '0' && folder[digits - 1] <= '9')
    --digits;
  // Ten digits give at most 9999999999, which fits easily in 64 bits, so the sum below cannot
  // overflow.
  if (digits == folder.size() || folder.size() - digits > 10)
    return std::nullopt;
  const bool negative = digits > 0 && folder[digits - 1] == '-';
  std::int64_t number = 0;
  for (std::size_t i = digits; i < folder.size(); ++i)
    number = number * 10 + (folder[i] - '0');
  return negative ? -number : number;
}

}  // namespace

// Only the name TestFolder gives the number: no other count of digits.
std::optional<std::int64_t> TestNumber(const std::string& folder,
                                       const NameRules& names) {
  const std::optional<std::int64_t> number = TrailingNumber(folder);
  // Building the name again rejects other spellings of the number: "Test7" and "Test007" both give
  // 7, whose folder is Test07, and "Test-0" gives 0, whose folder is Test00. It also rejects names
  // with another beginning, such as "Old07".
  if (!number || !names.SameName(TestFolder(*number), folder))
    return std::nullopt;
  return number;
}

std::optional<std::int64_t> TestNumberAsWritten(const std::string& folder) {
  const std::optional<std::int64_t> number = TrailingNumber(folder);
  // A plain comparison, so case counts here: "test07" gives nothing.
  if (!number || TestFolder(*number) != folder) return std::nullopt;
  return number;
}

std::string StatusText(int status) {
  if (status >= 0) return std::to_string(status);
  static const char kHex[] = "0123456789ABCDEF";
  // The conversion keeps the 32 bits of a negative status, so -1073741819 becomes 0xC0000005.
  // Being unsigned, the value also takes in zeros when it is shifted right.
  std::uint32_t value = static_cast<std::uint32_t>(status);
  std::string hex = "0x00000000";
  // Writes the lowest four bits first, from the last place back to the one after "0x", so all
  // eight digits are set and leading zeros stay.
  for (std::size_t i = hex.size(); i > 2; --i, value >>= 4)
    hex[i - 1] = kHex[value & 0xF];
  return hex;
}

std::string TestHeading(std::int64_t test) {
  return Fill(kTestHeading, {test});
}

std::string HelpText(char separator) {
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
      "                    end a solution that has run S seconds (0.5,\n"
      "                    say); its test gets no answer\n"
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
  // Replaces each slash in the text, not just those in paths, so a slash added to the help for
  // another purpose would change as well.
  for (char& c : text)
    if (c == '/') c = separator;
  return text;
}

// ANSWERGEN_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
std::string VersionText() { return "answergen " ANSWERGEN_VERSION "\n"; }
