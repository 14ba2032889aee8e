#include "command_texts.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "fill.h"
#include "run_files.h"
#include "words.h"

namespace {

const char kCompilePascal[] = "fpc %s %s";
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

// Returns the command text of a template: its words, split at blanks, each
// filled as by Fill and quoted where it needs it.
std::string ComposeCommand(const char* pattern,
                           std::initializer_list<Field> fields) {
  const Field* next = fields.begin();
  std::string out;
  const char* p = pattern;
  for (;;) {
    const char* end = std::strchr(p, ' ');
    if (!end) end = p + std::strlen(p);
    bool verbatim = false, named = false;
    std::string word =
        FillStretch(p, end, next, fields.end(), &verbatim, &named);
    out += named && !verbatim && NeedsQuotes(word) ? "\"" + word + "\"" : word;
    if (!*end) break;
    out += ' ';
    p = end + 1;
  }
  if (next != fields.end())
    throw std::logic_error("template needs fewer fields");
  return out;
}

}  // namespace

const char kPythonFlags[] = "-B";
const char kPythonCheck[] =
    "import sys;sys.tracebacklimit=0;n=sys.argv[1];"
    "compile(open(n,'rb').read(),n,'exec')";
const char kPythonVersion[] = "import sys;print(sys.version)";

bool NeedsQuotes(const std::string& word) {
  return word.find_first_of(" \t&|<>^(),;=+") != std::string::npos;
}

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

// fpc on Linux names its program after the source with no suffix, which is
// the task folder's name: it is told the name the run expects, the source's
// stem and .exe, as a word of its own, unless a word names a program
// already (-o...). The source is the last word that is no option, as the
// interpreter reads the words (options that leave a quote open take in what
// follows); where there is none, fpc is told nothing.
std::string CompileCommand(const Job& job, System system) {
  std::string command = CompileCommand(job);
  if (system != System::kPosix || job.language != Language::kPascal)
    return command;
  const std::vector<std::string> words = SplitWords(command);
  std::string stem;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i].compare(0, 2, "-o") == 0) return command;
    if (words[i].compare(0, 1, "-") != 0) stem = words[i];
  }
  if (stem.empty()) return command;
  for (char& c : stem)
    if (c == '\\') c = '/';
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string::npos && stem.find('/', dot) == std::string::npos)
    stem.erase(dot);
  const std::string word = "-o" + stem + ".exe";
  // A quote left open would take the word in: it is closed first.
  const bool open = std::count(command.begin(), command.end(), '"') % 2 == 1;
  return command + (open ? "\" " : " ") +
         (NeedsQuotes(word) ? "\"" + word + "\"" : word);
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

std::string PythonOptions(const Job& job) {
  return job.compiler_options.empty()
             ? kPythonFlags
             : std::string(kPythonFlags) + " " + job.compiler_options;
}

std::string ClearAnswerCommand(const Job& job, std::int64_t test) {
  return ComposeCommand(kClearAnswer,
                        {job.problem, test, job.problem, job.answer_suffix});
}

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

std::string RemoveProgramCommand(const Job& job) {
  return ComposeCommand(kRemoveProgram, {job.program});
}

std::string RemoveObjectCommand(const Job& job) {
  return ComposeCommand(kRemoveObject, {job.program});
}

std::string RemoveInputCommand(const Job& job) {
  return ComposeCommand(kRemoveInput, {job.problem});
}

// POSIX: a word of letters, digits and the marks no shell takes for its own
// goes as it is; any other in single quotes, a quote in it closed, escaped
// and opened again. cmd takes a word in double quotes as one, its operators
// and blanks inside them as they are; the program's own parsing takes \"
// for a quote.
std::string ShellWord(const std::string& word, System system) {
  if (system == System::kWindows) {
    if (!word.empty() && !NeedsQuotes(word) &&
        word.find('"') == std::string::npos)
      return word;
    std::string quoted = "\"";
    for (char c : word)
      quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return quoted + "\"";
  }
  bool plain = !word.empty();
  for (char c : word)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= '0' && c <= '9') ||
                      std::string("_-+.,/:=@%").find(c) != std::string::npos);
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
