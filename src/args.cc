#include "args.h"

#include <limits>
#include <utility>

#include "run_files.h"

namespace {

const char* const kArgumentNames[] = {"SOURCE", "COUNT", "FIRST",
                                      "ANSWER_SUFFIX", "COMPILER_OPTIONS"};

enum class Scan { kOk, kNoNumber, kOutOfRange };

// Reads a decimal integer as a %d scan does: white space skipped, an optional
// sign, digits up to the first other character; the rest is ignored.
Scan ScanInteger(const std::string& text, std::int32_t* value) {
  std::size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size() || text[i] < '0' || text[i] > '9')
    return Scan::kNoNumber;
  const std::int64_t limit =
      negative
          ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
          : std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) return Scan::kOutOfRange;
  }
  *value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return Scan::kOk;
}

// The text of an argument as it may be shown in a message.
std::string Shown(const std::string& text) {
  std::string shown = "\"";
  for (char c : text)
    shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return shown + "\"";
}

// A name that goes into command texts must not hold a quote, a percent sign,
// a wildcard or a control character: quoting cannot keep those harmless.
bool IsSafeName(const std::string& text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '"' || c == '%' || c == '*' || c == '?')
      return false;
  }
  return true;
}

const char kUnsafeCharacters[] =
    "must not hold \", %, *, ? or control characters";

bool EndsInDotOrBlank(const std::string& text) {
  return !text.empty() && (text.back() == '.' || text.back() == ' ');
}

// The extensions that name a language, and those of languages answergen
// does not compile.
struct Extension {
  const char* text;
  Language language;
};
const Extension kExtensions[] = {
    {".PAS", Language::kPascal}, {".PP", Language::kPascal},
    {".DPR", Language::kPascal}, {".LPR", Language::kPascal},
    {".C", Language::kC},        {".CPP", Language::kCpp},
    {".CC", Language::kCpp},     {".CXX", Language::kCpp},
    {".PY", Language::kPython},
};
const char* const kForeign[] = {".JAVA", ".RS", ".GO", ".JS",
                                ".KT",   ".CS", ".RB"};
const char kLanguages[] =
    "answergen compiles Pascal (.PAS, .PP, .DPR, .LPR, or any other "
    "three-letter extension, with fpc), C (.C, with gcc), C++ (.CPP, .CC, "
    ".CXX, with g++) and Python (.PY)";

// Why SOURCE cannot be run from here, or "" with its language and the
// program's name (SOURCE less its extension) set. The source names a file
// of the working folder: the program, its working files and, without
// --task, the task folder are named after it.
std::string SourceProblem(const std::string& source, const NameRules& names,
                          Language* language, std::string* program) {
  if (source.empty()) return "is empty";
  if (source[0] == '-' || source[0] == '@')
    return "begins with " + source.substr(0, 1) +
           ", which a compiler reads as an option or a response file";
  if (source.find_first_of("/\\:") != std::string::npos)
    return "names another folder or a drive; run answergen in the folder that "
           "holds the source";
  if (!IsSafeName(source)) return kUnsafeCharacters;
  const std::size_t dot = source.rfind('.');
  const std::string extension =
      dot == std::string::npos ? "" : source.substr(dot);
  for (const char* foreign : kForeign)
    if (names.SameName(extension, foreign))
      return "is in a language answergen does not compile; " +
             std::string(kLanguages);
  std::size_t stem = std::string::npos;
  for (const Extension& known : kExtensions)
    if (names.SameName(extension, known.text)) {
      *language = known.language;
      stem = dot;
    }
  if (stem == std::string::npos) {
    if (source.size() < 4 || source[source.size() - 4] != '.')
      return "needs an extension that names its language, such as SUM.PAS, "
             "SUM.C, SUM.CPP or SUM.PY; " +
             std::string(kLanguages);
    for (const char* working : {".exe", ".INP", ".OUT"})
      if (names.SameName(extension, working))
        return "is one of the run's own working files (the problem's .exe, "
               ".o, .INP and .OUT), which the run replaces and deletes";
    *language = Language::kPascal;
    stem = source.size() - 4;
  }
  if (stem == 0) return "has no name before its extension";
  *program = source.substr(0, stem);
  return "";
}

// Why a name in the task cannot be used on Windows as it can here, or "".
std::string NameProblem(const std::string& name, const NameRules& names) {
  // Windows takes these for devices, whatever follows their first dot.
  std::string base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  std::vector<std::string> devices = {"CON", "PRN",    "AUX",
                                      "NUL", "CONIN$", "CONOUT$"};
  for (const char* digit : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                            "\u00b9", "\u00b2", "\u00b3"})
    for (const char* port : {"COM", "LPT"})
      devices.push_back(port + std::string(digit));
  for (const std::string& device : devices)
    if (names.SameName(base, device))
      return "is a device name on Windows, not a file";
  if (EndsInDotOrBlank(name))
    return "ends in a dot or a blank, which Windows drops from names";
  return "";
}

// Why a program's or a task's name cannot name the run's files, or "".
std::string ProblemNameProblem(const std::string& name,
                               const NameRules& names) {
  if (const std::string why = NameProblem(name, names); !why.empty())
    return why;
  // Another problem's run folder would be this task folder.
  const std::string own = RunFolder(Job());
  if (names.SameName(name.substr(0, own.size()), own))
    return "begins with " + own + ", as the folders answergen runs tests in do";
  return "";
}

// Why --task's NAME cannot be a task's name, or "".
std::string TaskProblem(const std::string& task, const NameRules& names) {
  if (task.empty()) return "is empty";
  if (task.find_first_of("/\\:") != std::string::npos)
    return "names another folder or a drive; run answergen in the folder that "
           "holds the task folder";
  if (!IsSafeName(task)) return kUnsafeCharacters;
  return ProblemNameProblem(task, names);
}

// Why ANSWER_SUFFIX cannot name an answer file beside the test's input, or "".
std::string SuffixProblem(const std::string& suffix, const NameRules& names) {
  if (!IsSafeName(suffix)) return kUnsafeCharacters;
  if (suffix.find_first_of("/\\:") != std::string::npos)
    return "must not hold \\, / or :, as the answer file stays in its test "
           "folder";
  if (EndsInDotOrBlank(suffix))
    return "must not end in a dot or a blank, which Windows drops from names";
  if (names.SameName(suffix, ".INP")) return "would replace each test's input";
  return "";
}

CommandLine Refuse(std::string error) {
  CommandLine line;
  line.error = "answergen: " + std::move(error);
  return line;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole number from 1 to 999999999, digits only.
bool ReadWholeNumber(const std::string& text, std::int64_t* number) {
  if (text.empty() || text.size() > 9) return false;
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  *number = value;
  return value >= 1;
}

// A decimal number above 0: digits with at most one point, no sign and no
// exponent.
bool ReadSeconds(const std::string& text, double* seconds) {
  const std::size_t point = text.find('.');
  if (point != std::string::npos &&
      text.find('.', point + 1) != std::string::npos)
    return false;
  double value = 0, scale = 1;
  bool digits = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == point) continue;
    if (!IsDigit(text[i])) return false;
    digits = true;
    if (point != std::string::npos && i > point) scale /= 10;
    value = value * 10 + (text[i] - '0');
  }
  *seconds = value * scale;
  return digits && *seconds > 0;
}

// A word that begins as an option does, and not as a negative number.
bool LooksLikeAnOption(const std::string& word) {
  return word.size() >= 2 && word[0] == '-' && !IsDigit(word[1]);
}

enum class Option { kTaken, kEnd, kHelp, kVersion, kRefused };

// Reads the option at args[*at], and its value, into the job. Returns what
// it was; kRefused with *error set for an unknown option or a bad value.
Option ReadOption(const std::vector<std::string>& args, std::size_t* at,
                  bool after_arguments, Job* job, std::string* error) {
  const std::string& word = args[*at];
  if (word == "--") return Option::kEnd;
  if (word == "-h" || word == "--help") return Option::kHelp;
  if (word == "--version") return Option::kVersion;
  for (const auto& [flag, set] :
       {std::pair{"--times", &Job::times}, std::pair{"--check", &Job::check},
        std::pair{"--exact", &Job::exact},
        std::pair{"--changed", &Job::changed}}) {
    if (word != flag) continue;
    job->*set = true;
    return Option::kTaken;
  }
  // -j N, -jN, --jobs N, --jobs=N; -t S, -tS, --time-limit S, --time-limit=S;
  // -m MIB, -mMIB, --memory-limit MIB, --memory-limit=MIB; --task NAME,
  // --task=NAME.
  std::string name, value;
  bool has_value = false;
  for (const char* option : {"-j", "--jobs", "-t", "--time-limit", "-m",
                             "--memory-limit", "--task"}) {
    const std::string text = option;
    if (word == text) {
      name = text;
    } else if (text.size() == 2 && word.compare(0, 2, text) == 0) {
      name = text;
      value = word.substr(2);
      has_value = true;
    } else if (word.compare(0, text.size() + 1, text + "=") == 0 &&
               text.size() > 2) {
      name = text;
      value = word.substr(text.size() + 1);
      has_value = true;
    }
    if (!name.empty()) break;
  }
  if (name.empty()) {
    *error = "unknown option " + Shown(word);
    if (after_arguments)
      *error +=
          "; to give the compiler more than one option, quote "
          "COMPILER_OPTIONS, as in \"-O2 -Sd\"";
    return Option::kRefused;
  }
  if (!has_value) {
    if (*at + 1 == args.size()) {
      *error = name + " needs a value";
      return Option::kRefused;
    }
    value = args[++*at];
  }
  if (name == "-j" || name == "--jobs") {
    if (ReadWholeNumber(value, &job->jobs)) return Option::kTaken;
    *error = name + " " + Shown(value) +
             " is not a whole number of tests from 1 to 999999999";
    return Option::kRefused;
  }
  if (name == "-m" || name == "--memory-limit") {
    if (ReadWholeNumber(value, &job->memory_limit)) return Option::kTaken;
    *error = name + " " + Shown(value) +
             " is not a whole number of MiB from 1 to 999999999";
    return Option::kRefused;
  }
  if (name == "--task") {
    job->task = value;
    if (!value.empty()) return Option::kTaken;
    *error = name + " " + Shown(value) + " is empty";
    return Option::kRefused;
  }
  if (ReadSeconds(value, &job->time_limit)) {
    job->time_limit_text = value;
    return Option::kTaken;
  }
  *error = name + " " + Shown(value) +
           " is not a number of seconds above 0, such as 0.5";
  return Option::kRefused;
}

// Why the names the run makes from the problem's would pass the file
// system's limit on a name, or "".
std::string LengthProblem(const Job& job, const NameRules& names) {
  const std::string answer = AnswerName(job);
  std::string longest;
  for (const RunFile& file : RunFiles(job))
    if (names.NameLength(file.name) > names.NameLength(longest))
      longest = file.name;
  const std::size_t length = names.NameLength(longest);
  if (length <= kLongestName) return "";
  const bool suffix =
      longest.find(answer) != std::string::npos && !job.answer_suffix.empty();
  const bool program = longest.find(job.program) != std::string::npos &&
                       longest.find(job.problem) == std::string::npos;
  return std::string(suffix    ? "the problem name with ANSWER_SUFFIX"
                     : program ? "the program's name " + Shown(job.program)
                               : "the problem name " + Shown(job.problem)) +
         " is too long by " + std::to_string(length - kLongestName) + " " +
         names.LengthUnit() + ": the run needs the name " + Shown(longest) +
         ", and a name may have " + std::to_string(kLongestName);
}

// Makes SOURCE the job's, with its language and the names made from it.
// Returns why they, --task's NAME or the answer file's name cannot be used,
// or "".
std::string TakeSource(const std::string& source, const NameRules& names,
                       Job* job) {
  Language language = Language::kPascal;
  std::string program;
  if (const std::string why = SourceProblem(source, names, &language, &program);
      !why.empty())
    return "SOURCE " + Shown(source) + " " + why;
  if (const std::string why = ProblemNameProblem(program, names); !why.empty())
    return (job->task.empty() ? "the problem name " : "the program's name ") +
           Shown(program) + " " + why;
  if (!job->task.empty()) {
    if (const std::string why = TaskProblem(job->task, names); !why.empty())
      return "--task " + Shown(job->task) + " " + why;
  }
  const std::string problem = job->task.empty() ? program : job->task;
  const std::string& suffix = job->answer_suffix;
  if (const std::string why = SuffixProblem(suffix, names); !why.empty())
    return "ANSWER_SUFFIX " + Shown(suffix) + " " + why;
  if (const std::string why = NameProblem(problem + suffix, names);
      !why.empty())
    return "the answer file's name " + Shown(problem + suffix) + " " + why;
  job->source = source;
  job->language = language;
  job->program = program;
  job->problem = problem;
  return LengthProblem(*job, names);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& all,
                             const NameRules& names) {
  CommandLine line;
  Job options;
  // Options stand before SOURCE and after COMPILER_OPTIONS; the five
  // arguments are taken whatever they begin with.
  std::vector<std::string> args;
  bool options_ended = false;
  for (std::size_t at = 0; at < all.size(); ++at) {
    const bool before = args.empty();
    const bool after = args.size() == 5;
    const bool option = !all[at].empty() && all[at][0] == '-' &&
                        ((before && !options_ended) || after);
    if (!option) {
      if (args.size() < 5) args.push_back(all[at]);
      continue;
    }
    std::string error;
    switch (ReadOption(all, &at, after, &options, &error)) {
      case Option::kTaken:
        break;
      case Option::kEnd:
        if (after) at = all.size();  // the words after it are ignored
        options_ended = true;
        break;
      case Option::kHelp:
        line.request = Request::kHelp;
        return line;
      case Option::kVersion:
        line.request = Request::kVersion;
        return line;
      case Option::kRefused:
        return Refuse(error);
    }
  }
  if (options.check && options.changed)
    return Refuse(
        "--check makes no answer and --changed makes answers: give one of "
        "them");
  if (options.exact && !options.check)
    return Refuse("--exact goes with --check: it says how outputs compare");
  if (args.size() < 5)
    return Refuse(
        std::string(kArgumentNames[args.size()]) + " is missing" +
        (args.size() == 4 ? "; give \"\" for no compiler options" : ""));

  std::string source = args[0];
  while (source.size() > 2 && source[0] == '.' &&
         (source[1] == '/' || source[1] == '\\'))
    source.erase(0, 2);
  Job job = options;
  job.answer_suffix = args[3];
  if (const std::string why = TakeSource(source, names, &job); !why.empty())
    return Refuse(why);

  std::int32_t numbers[2] = {0, 0};
  for (std::size_t k = 0; k < 2; ++k) {
    const std::string& text = args[1 + k];
    const std::string name = kArgumentNames[1 + k];
    switch (ScanInteger(text, &numbers[k])) {
      case Scan::kOk:
        break;
      case Scan::kNoNumber:
        return Refuse(
            name + " " + Shown(text) + " does not begin with a whole number" +
            (LooksLikeAnOption(text) ? "; options go before SOURCE or after "
                                       "COMPILER_OPTIONS"
                                     : ""));
      case Scan::kOutOfRange:
        return Refuse(name + " " + Shown(text) +
                      " is beyond the range of a 32-bit integer");
    }
  }
  const std::int64_t count = numbers[0];
  const std::int64_t first = numbers[1];
  const std::int64_t last = first + count - 1;
  if (count > 0 && last >= std::numeric_limits<std::int32_t>::max())
    return Refuse("the last test number, FIRST + COUNT - 1 = " +
                  std::to_string(last) + ", must be below " +
                  std::to_string(std::numeric_limits<std::int32_t>::max()));

  line.request = Request::kRun;
  line.job = job;
  line.job.compiler_options = args[4];
  line.job.first = first;
  line.job.last = count > 0 ? last : first - 1;
  return line;
}

CommandLine WithNamesOnDisk(const CommandLine& line, const std::string& source,
                            const std::string& task, const NameRules& names) {
  CommandLine renamed = line;
  renamed.job.task = task;
  if (const std::string why = TakeSource(source, names, &renamed.job);
      !why.empty())
    return Refuse(why);
  return renamed;
}
