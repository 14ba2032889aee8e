// A command interpreter for POSIX systems that gives command texts the
// meaning they have for the Windows interpreter: built-in del, copy and move,
// Windows names, and programs started by name.
#ifndef ANSWERGEN_INTERPRETER_POSIX_H_
#define ANSWERGEN_INTERPRETER_POSIX_H_

#include <signal.h>

#include <string>
#include <vector>

#include "interpreter.h"

class PosixInterpreter : public CommandInterpreter {
 public:
  /// Catches SIGINT and SIGTERM for as long as it lives: they stop the run
  /// and are passed on to the program that is running.
  PosixInterpreter();
  ~PosixInterpreter() override;

  int Run(const std::string& command) override;
  bool FileExists(const std::string& name) override;
  StopRequest Stop() const override;

 private:
  int StartProgram(std::vector<std::string> words);

  struct sigaction old_int_, old_term_, old_pipe_;
};

#endif  // ANSWERGEN_INTERPRETER_POSIX_H_
