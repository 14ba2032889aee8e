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

struct CommandInterpreter {
  virtual ~CommandInterpreter() = default;

  /// Runs one command text to its end, with whatever it started. Returns its
  /// status: 0 for success, anything else for a failure.
  virtual int Run(const std::string& command) = 0;

  /// Starts the program that the compile made for the command text `name`:
  /// name.exe in the working folder, never a built-in command and never a
  /// program found on the PATH. Waits for it, then ends whatever it left
  /// running. Returns its status, as Run does.
  virtual int RunProgram(const std::string& name) = 0;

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
