// The command interpreter on Windows: cmd, which carries out each command
// text with its built-in del, copy and move.
#ifndef ANSWERGEN_INTERPRETER_WIN32_H_
#define ANSWERGEN_INTERPRETER_WIN32_H_

#include <string>

/// A program to start and its command line.
struct Invocation {
  std::wstring file;
  std::wstring line;
};

/// Returns how cmd carries out the text: COMSPEC (else the system's cmd)
/// with /V:OFF, so that a user's delayed expansion cannot eat the ! in
/// names, and /S, so that it takes the text between the first and the last
/// quote as it stands. The tool's own del, copy and move get /D as well, so
/// that no AutoRun of the user's runs first and takes them elsewhere; any
/// other text (the compile) keeps the AutoRun, which may be what puts fpc
/// on the PATH.
Invocation Interpret(const std::string& command);

/// Returns why cmd cannot carry out the run's commands here (COMSPEC names
/// no program, or the working folder is one FolderProblem refuses), or ""
/// when it can.
std::string InterpreterProblem();

/// Returns why cmd cannot carry out commands in the folder (a full path, as
/// GetCurrentDirectoryW gives it): a network folder, which cmd does not take
/// for its current folder, so that every command would run in the Windows
/// folder. Returns "" for a drive's folder, in its long form (\\?\C:\...)
/// too.
std::string FolderProblem(const std::string& folder);

/// Returns, for a failed command that starts the program, "NAME is not on
/// the PATH; an AutoRun may add it for cmd" where cmd would find no such
/// program, in the working folder or on the tool's own PATH, by the
/// extensions of PATHEXT; or "" where it would find one.
std::string MissingProgramHint(const std::string& program);

/// Returns the full path of the file (a name with its extension) in the
/// first folder of the tool's PATH that holds it, or L"" where none does.
/// Unlike cmd it never looks in the current folder first.
std::wstring FindOnPath(const std::wstring& file);

#endif  // ANSWERGEN_INTERPRETER_WIN32_H_
