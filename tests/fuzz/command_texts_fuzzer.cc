// Fuzzes reading the command line and composing the command texts. The input
// is the arguments, separated by NUL bytes. Whatever they are, nothing
// crashes; a refusal is one line; and every command text splits back, word
// for word, into its verb and the very names it was made from, so that no
// name can run into another or start a command of its own.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "args.h"
#include "ascii.h"
#include "command_texts.h"
#include "run_files.h"
#include "words.h"

namespace {

void Expect(bool holds, const char* what, const std::string& text) {
  if (holds) return;
  std::fprintf(stderr, "%s: [%s]\n", what, text.c_str());
  std::abort();
}

void ExpectWords(const std::string& command,
                 const std::vector<std::string>& words) {
  Expect(SplitWords(command) == words, "words differ", command);
}

// Names compared as ASCII letters in either case, measured in bytes.
class AsciiNames : public NameRules {
 public:
  bool SameName(const std::string& a, const std::string& b) const override {
    return EqualsIgnoringCase(a, b);
  }
  std::size_t NameLength(const std::string& name) const override {
    return name.size();
  }
  const char* LengthUnit() const override { return "bytes"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && args.size() < 7)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  if (size == 0) args.clear();

  const CommandLine line = ParseCommandLine(args, AsciiNames());
  if (line.request == Request::kBadArguments) {
    Expect(line.error.rfind("answergen: ", 0) == 0, "no prefix", line.error);
    Expect(line.error.find('\n') == std::string::npos, "two lines", line.error);
    return 0;
  }
  if (line.request != Request::kRun) return 0;

  const Job& job = line.job;
  const std::string& p = job.problem;
  std::vector<std::int64_t> tests = {job.first};
  if (job.last > job.first) tests.push_back(job.last);
  for (std::int64_t n : tests) {
    ExpectWords(ClearAnswerCommand(job, n), {"del", AnswerFile(job, n)});
    ExpectWords(FetchInputCommand(job, n),
                {"copy", InputFile(job, n), p + ".INP"});
    ExpectWords(StoreAnswerCommand(job, n),
                {"move", p + ".OUT", AnswerFile(job, n)});
  }
  for (const RunFile& file : RunFiles(job))
    if (!file.removal.empty()) ExpectWords(file.removal, {"del", file.name});
  ExpectWords(RemoveInputCommand(job), {"del", p + ".INP"});

  // The options go in as they stand, as their own words: before the source
  // for fpc, after it for gcc and g++.
  if (job.compiler_options.find('"') == std::string::npos &&
      job.language != Language::kPython) {
    std::vector<std::string> words;
    if (job.language == Language::kPascal) {
      words = {"fpc"};
    } else {
      words = {job.language == Language::kC ? "gcc" : "g++", "-o",
               ProgramFile(job), "-x",
               job.language == Language::kC ? "c" : "c++"};
    }
    std::vector<std::string> options = SplitWords(job.compiler_options);
    if (job.language == Language::kPascal)
      words.insert(words.end(), options.begin(), options.end());
    else
      words.insert(words.end(), {job.source, "-x", "none"});
    if (job.language == Language::kPascal)
      words.push_back(job.source);
    else
      words.insert(words.end(), options.begin(), options.end());
    ExpectWords(CompileCommand(job), words);
    // On POSIX fpc is told the name of its program, as one word of its own:
    // the source less its last extension, and .exe.
    if (job.language == Language::kPascal &&
        words.end() == std::find_if(words.begin(), words.end(),
                                    [](const std::string& word) {
                                      return word.compare(0, 2, "-o") == 0;
                                    }))
      words.push_back("-o" + job.source.substr(0, job.source.rfind('.')) +
                      ".exe");
    ExpectWords(CompileCommand(job, System::kPosix), words);
  }
  return 0;
}
