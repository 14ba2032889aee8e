// The command interpreter on POSIX systems: command texts keep the meaning
// they have for the Windows interpreter. del, copy and move are built in and
// done here; any other word starts a program, NAME.exe of the working
// folder or NAME on the PATH.
#ifndef ANSWERGEN_INTERPRETER_POSIX_H_
#define ANSWERGEN_INTERPRETER_POSIX_H_

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// What the interpreter asks of the disk.
class SolutionFolders {
 public:
  virtual ~SolutionFolders() = default;

  /// Returns whether the name is that of a file in a folder a solution runs
  /// in, where a copy answers to its name in lower and in upper case too.
  virtual bool InSolutionFolder(const std::string& name) const = 0;
};

/// A built-in command: returns its status, with its message (if any) in
/// *message; it gives up once `stopped` is set.
using BuiltIn =
    std::function<int(const std::atomic<bool>& stopped, std::string* message)>;

/// What a command text comes to.
struct Invocation {
  std::optional<int> status;       // done already: nothing to do, or no program
  BuiltIn built_in;                // else a built-in to carry out
  bool long_work = false;          // whether it copies more than a mebibyte
  std::string file;                // else the program to start
  std::vector<std::string> words;  // with these arguments, its name first
};

/// Returns what a command text comes to: a built-in to carry out, or the
/// program that it starts. A program that is not there is done already,
/// with kStatusNotFound and a line that says so on the error stream (a file,
/// or "" for the tool's own standard error).
Invocation Interpret(const std::string& command,
                     const std::string& error_stream,
                     const SolutionFolders& folders);

/// Returns, for a failed command that starts the program, "NAME is not on
/// the PATH" where Interpret would find no such program, or "" where it
/// would find one.
std::string MissingProgramHint(const std::string& program);

/// Returns the path of the program NAME on the PATH, or nothing.
std::optional<std::string> FindOnPath(const std::string& name);

/// Returns a path that exec takes as one: a bare name gets "./".
std::string RunnablePath(const std::string& path);

#endif  // ANSWERGEN_INTERPRETER_POSIX_H_
