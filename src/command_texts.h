// The command texts a run hands to the interpreter, and the quoting that
// keeps each name one word: for the interpreter (cmd's rules, on every
// system: each word of a template, filled, is put in double quotes as a
// whole where it holds a blank or a character that cmd takes for a
// separator or an operator, but for a word of the template's own, such as
// g++, and one that verbatim fields filled) and for the user's shell, in
// the command that goes on after a stop.
#ifndef ANSWERGEN_COMMAND_TEXTS_H_
#define ANSWERGEN_COMMAND_TEXTS_H_

#include <cstdint>
#include <string>

#include "job.h"
#include "system.h"

/// Returns whether a word must be quoted to stay one word naming one file.
bool NeedsQuotes(const std::string& word);

/// Returns the compile of a Pascal, C or C++ source as a command text:
/// "fpc OPTIONS SUM.PAS", "gcc -o SUM.exe -x c SUM.C -x none OPTIONS",
/// "g++ -o SUM.exe -x c++ SUM.CPP -x none OPTIONS". The record of --changed
/// digests this text, whatever the system.
std::string CompileCommand(const Job& job);
/// Returns the compile as the system's interpreter carries it out: on POSIX,
/// where fpc names its program after the source alone, fpc is told the name
/// P.exe (-oP.exe) unless OPTIONS name a program (a word that begins -o).
std::string CompileCommand(const Job& job, System system);

std::string ClearAnswerCommand(const Job& job, std::int64_t test);
// A `folder` other than "" puts the working copy of the input, and the output
// taken from there, in that folder instead of the working folder.
std::string FetchInputCommand(const Job& job, std::int64_t test,
                              const std::string& folder = "");
std::string StoreAnswerCommand(const Job& job, std::int64_t test,
                               const std::string& folder = "");
std::string RemoveProgramCommand(const Job& job);  // del P.exe
std::string RemoveObjectCommand(const Job& job);   // del P.o
std::string RemoveInputCommand(const Job& job);    // del SUM.INP

/// Returns the command whose output's first line is the compiler's version
/// ("fpc -iVTPTO", "gcc --version", "g++ --version"); "" for Python.
std::string VersionCommand(const Job& job);

/// The Python interpreter's own options, which keep it from writing
/// bytecode beside the script: "-B".
extern const char kPythonFlags[];
/// Returns the options a Python source's interpreter gets before the
/// script: kPythonFlags, then COMPILER_OPTIONS.
std::string PythonOptions(const Job& job);
/// Python code that compiles the script named by its first argument, and
/// so finds its syntax errors, writing nothing.
extern const char kPythonCheck[];
/// Python code that writes the interpreter's version and ends.
extern const char kPythonVersion[];

/// Returns the word written so that the system's usual shell (a POSIX
/// shell, cmd on Windows) takes it back as that one word: as it stands, or
/// quoted.
std::string ShellWord(const std::string& word, System system);

#endif  // ANSWERGEN_COMMAND_TEXTS_H_
