// The command interpreter that carries out every command text of a run, and
// the few things the run asks of the platform besides.
#ifndef ANSWERGEN_INTERPRETER_H_
#define ANSWERGEN_INTERPRETER_H_

#include <optional>
#include <string>
#include <vector>

/// What has asked the run to stop before its end, if anything.
enum class StopRequest { kNone, kInterrupt, kTerminate, kHangUp, kQuit };

/// How a try to take the lock of a problem's working files went.
enum class LockResult { kTaken, kBusy, kFailed };

/// Where what a command or a solution writes goes: to the end of these files,
/// or, where they are "", to the tool's own standard streams.
struct Streams {
  std::string output;
  std::string error;
};

/// A solution to start: the program that the compile made for the command
/// text `name`, name.exe of the working folder, never a built-in command and
/// never a program found on the PATH.
struct Solution {
  std::string name;
  std::string folder;  // its current folder, "" for the working folder
  // With files, its standard input is the null device and it runs in a
  // process group of its own; else it shares the tool's console.
  Streams streams;
  double time_limit = 0;  // seconds of wall time it may run; 0 for no limit
};

/// How a solution's run went.
struct Outcome {
  int status = 0;          // 0 for success, anything else for a failure
  bool timed_out = false;  // ended at its time limit
  double wall = 0;         // seconds from its start to its end
  double cpu = 0;          // seconds of processor time, user and system
  double memory = 0;       // its peak memory in MiB, as the system counts it
};

/// A solution that has ended: the number Start gave it, and how it went.
struct Ended {
  int id;
  Outcome outcome;
};

struct CommandInterpreter {
  virtual ~CommandInterpreter() = default;

  /// Runs one command text to its end, with whatever it started, its output
  /// going to `streams`. Returns its status: 0 for success, anything else
  /// for a failure.
  virtual int Run(const std::string& command, const Streams& streams) = 0;

  /// Runs a command text with the tool's own standard streams. Returns its
  /// status, as above.
  int Run(const std::string& command) { return Run(command, Streams()); }

  /// Starts a solution and returns at once. Returns the number by which
  /// Wait reports its end; one that cannot be started ends at once, its
  /// reason written to its standard error.
  virtual int Start(const Solution& solution) = 0;

  /// Waits until at least one started solution has ended, with whatever it
  /// started; a solution at its time limit is ended. After a stop every
  /// running one is ended. Returns those that ended, none only when none was
  /// running.
  virtual std::vector<Ended> Wait() = 0;

  /// Appends text to a file as the tool's own lines are written to files
  /// here. Returns whether all of it got there.
  virtual bool Append(const std::string& file, const std::string& text) = 0;

  /// Makes an empty folder of this name, hidden where the system hides
  /// files, after removing whatever stood there. Returns whether it is made.
  virtual bool MakeFolder(const std::string& name) = 0;

  /// Removes the folder with all it holds, links removed and never
  /// followed. Returns whether nothing stands at the name now.
  virtual bool RemoveFolder(const std::string& name) = 0;

  /// Returns whether a file (not a folder) of this name exists, links
  /// followed, the name read by the interpreter's own rules (separators,
  /// case).
  virtual bool FileExists(const std::string& name) = 0;

  /// Removes what stands at the name, read by the interpreter's rules: a
  /// file, or a link but never its target, with any other names the
  /// interpreter gave that file. Returns whether nothing stands there now.
  virtual bool Remove(const std::string& name) = 0;

  /// Returns why the run could not make, replace and remove a working file of
  /// this name (a folder stands there, say), or "" when it can.
  virtual std::string Obstacle(const std::string& name) = 0;

  /// Returns the names of the folders in a folder, or nothing when that
  /// folder is not there.
  virtual std::optional<std::vector<std::string>> Folders(
      const std::string& folder) = 0;

  /// Takes, for as long as the interpreter lives, the lock that keeps two
  /// runs of one problem (names compared ignoring case) in this folder from
  /// sharing its working files; with `wait`, waits while another run holds
  /// it. Returns kTaken; kBusy when another run holds it and `wait` is
  /// false; kFailed, with the reason in *error, when it cannot be taken or a
  /// stop came while waiting.
  virtual LockResult Lock(const std::string& problem, const std::string& source,
                          bool wait, std::string* error) = 0;

  /// Returns what has asked the run to stop (Ctrl+C, a closed terminal, a
  /// termination request), or StopRequest::kNone.
  virtual StopRequest Stop() const = 0;
};

#endif  // ANSWERGEN_INTERPRETER_H_
