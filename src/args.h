// Reading the command line: the five arguments, the problem name and the
// range of test numbers.
#ifndef ANSWERGEN_ARGS_H_
#define ANSWERGEN_ARGS_H_

#include <string>
#include <vector>

#include "job.h"
#include "names.h"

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
