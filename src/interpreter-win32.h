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

#endif  // ANSWERGEN_INTERPRETER_WIN32_H_
