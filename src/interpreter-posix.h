// A command interpreter for POSIX systems that gives command texts the
// meaning they have for the Windows interpreter: built-in del, copy and move,
// Windows names, and programs started by name.
#ifndef ANSWERGEN_INTERPRETER_POSIX_H_
#define ANSWERGEN_INTERPRETER_POSIX_H_

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <set>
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

  using CommandInterpreter::Run;
  int Run(const std::string& command, const Streams& streams) override;
  int Start(const Solution& solution) override;
  std::vector<Ended> Wait() override;
  bool Append(const std::string& file, const std::string& text) override;
  bool MakeFolder(const std::string& name) override;
  bool RemoveFolder(const std::string& name) override;
  bool FileExists(const std::string& name) override;
  bool Remove(const std::string& name) override;
  std::string Obstacle(const std::string& name) override;
  std::optional<std::vector<std::string>> Folders(
      const std::string& folder) override;
  LockResult Lock(const std::string& problem, const std::string& source,
                  bool wait, std::string* error) override;
  StopRequest Stop() const override;

 private:
  // A solution that has been started and not yet taken by Wait.
  struct Running {
    int id = 0;
    pid_t pid = 0;
    bool own_group = false;  // the leader of a process group of its own
    double started = 0;
    double deadline = 0;  // when its time limit ends it; 0 for never
    bool timed_out = false;
    std::string name;
    std::string error;  // the file its standard error goes to, or ""
  };

  int StartProgram(std::vector<std::string> words, const Streams& streams);
  // Starts the file with the streams and waits for it. Returns its status.
  int Launch(const std::string& file, const std::string& shown,
             std::vector<std::string> words, const Streams& streams);
  // Sends a signal to a solution, to its whole group where it has one.
  void Signal(const Running& running, int signal) const;
  // Passes a stop on to every running solution, and after a second, or at a
  // second stop, kills them.
  void PassOnStop(double now);
  // How a solution that ended with this wait status went.
  Outcome Finish(const Running& running, int status,
                 const struct rusage& usage);
  // Whether a name is that of a file in a folder a solution runs in.
  bool Aliased(const std::string& name) const;

  static constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction old_[sizeof kCaught / sizeof kCaught[0]];
  struct sigaction old_pipe_, old_child_;
  sigset_t old_mask_;
  sigset_t waited_;  // SIGCHLD and the stop signals caught
  int lock_ = -1;
  std::set<std::string> made_;
  std::vector<Running> running_;
  std::vector<Ended> ended_;  // solutions that could not start
  int next_id_ = 1;
  bool stop_passed_ = false;
  double kill_at_ = 0;  // when solutions a stop was passed to are killed
  bool terminal_saved_ = false;
  struct termios terminal_;
};

#endif  // ANSWERGEN_INTERPRETER_POSIX_H_
