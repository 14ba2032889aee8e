// The command interpreter that carries out every command text of a run.
#ifndef ANSWERGEN_INTERPRETER_H_
#define ANSWERGEN_INTERPRETER_H_

#include <string>

/// What has asked the run to stop before its end, if anything.
enum class StopRequest { kNone, kInterrupt, kTerminate };

struct CommandInterpreter {
  virtual ~CommandInterpreter() = default;

  /// Runs one command text to its end. Returns its status: 0 for success,
  /// anything else for a failure.
  virtual int Run(const std::string& command) = 0;

  /// Returns whether a file (not a folder) of this name exists, the name read
  /// by the interpreter's own rules (separators, case).
  virtual bool FileExists(const std::string& name) = 0;

  /// Returns what has asked the run to stop (Ctrl+C, a termination request),
  /// or StopRequest::kNone.
  virtual StopRequest Stop() const = 0;
};

#endif  // ANSWERGEN_INTERPRETER_H_
