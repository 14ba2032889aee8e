// A command interpreter for POSIX systems that gives command texts the
// meaning they have for the Windows interpreter: built-in del, copy and move,
// Windows names, and programs started by name.
#ifndef ANSWERGEN_INTERPRETER_POSIX_H_
#define ANSWERGEN_INTERPRETER_POSIX_H_

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "interpreter.h"

class PosixInterpreter : public CommandInterpreter {
 public:
  /// For as long as it lives: SIGINT, SIGTERM, and SIGHUP and SIGQUIT unless
  /// they were ignored at the start, stop the run and are passed on to the
  /// program that is running; SIGCHLD is at its default; and the process is
  /// the subreaper of everything it starts, so that nothing a program leaves
  /// running outlives it.
  PosixInterpreter();
  ~PosixInterpreter() override;

  int Run(const std::string& command) override;
  int RunProgram(const std::string& name) override;
  bool FileExists(const std::string& name) override;
  bool Remove(const std::string& name) override;
  std::string Obstacle(const std::string& name) override;
  std::optional<std::vector<std::string>> Folders(
      const std::string& folder) override;
  LockResult Lock(const std::string& problem, const std::string& source,
                  bool wait, std::string* error) override;
  StopRequest Stop() const override;

 private:
  int StartProgram(std::vector<std::string> words);
  // Starts the file and waits for it. Returns its status, or kNotThere
  // when `may_miss` and there is no such file.
  int Start(const std::string& file, const std::string& shown,
            std::vector<std::string> words, bool may_miss = false);
  static constexpr int kNotThere = -1;

  static constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction old_[sizeof kCaught / sizeof kCaught[0]];
  struct sigaction old_pipe_, old_child_;
  int lock_ = -1;
};

#endif  // ANSWERGEN_INTERPRETER_POSIX_H_
