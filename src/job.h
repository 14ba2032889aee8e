// What one run is asked to do: the solution, its language, the task's
// names, the range of tests and the options.
#ifndef ANSWERGEN_JOB_H_
#define ANSWERGEN_JOB_H_

#include <cstdint>
#include <string>

/// The languages answergen compiles, each with its compiler.
enum class Language { kPascal, kC, kCpp, kPython };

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

#endif  // ANSWERGEN_JOB_H_
