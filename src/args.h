// Reading the command line: the five arguments, the problem name and the
// range of test numbers.
#ifndef ANSWERGEN_ARGS_H_
#define ANSWERGEN_ARGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "names.h"

/// The languages answergen compiles, each with its compiler.
enum class Language { kPascal, kC, kCpp, kPython };

/// What one run is asked to do.
struct Job {
  std::string source;                     // the solution's source, as given
  Language language = Language::kPascal;  // chosen by the source's extension
  std::string answer_suffix;      // joined to the problem name in a test folder
  std::string compiler_options;   // handed to the compiler verbatim
  std::string program;            // source less its extension: names P.exe
  std::string problem;            // the task's name: the program's, or --task's
  std::string task;               // the name --task gave, or ""
  std::int64_t first = 0;         // the first test number of the range
  std::int64_t last = -1;         // the last; below first for an empty range
  std::int64_t jobs = 1;          // how many tests may run at once
  double time_limit = 0;          // seconds a solution may run; 0 for no limit
  std::string time_limit_text;    // the limit as given
  bool times = false;             // whether to report each test's time
  std::int64_t memory_limit = 0;  // MiB a solution may take; 0 for no limit
  bool check = false;             // compare the outputs with the stored answers
  bool exact = false;             // compare them byte by byte, not word by word
  bool changed = false;  // run only the tests whose answers may have changed
};

/// What the command line asks for.
enum class Request { kRun, kHelp, kVersion, kBadArguments };

struct CommandLine {
  Request request = Request::kBadArguments;
  Job job;            // with kRun
  std::string error;  // with kBadArguments: one line naming the argument
};

/// Reads the arguments that follow the tool's own name: options, then the
/// five positional arguments, then more options; names are compared, and
/// measured, by the file system's rules. Returns the job, a request for
/// help or the version, or the reason the arguments are refused.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const NameRules& names);

/// Returns the command line with another SOURCE and --task NAME (the same
/// file and folder as the working folder writes their names), checked as
/// the first were; the names are made from them.
CommandLine WithNamesOnDisk(const CommandLine& line, const std::string& source,
                            const std::string& task, const NameRules& names);

#endif  // ANSWERGEN_ARGS_H_
