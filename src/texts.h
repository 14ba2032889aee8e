// The command texts and messages of a run, and their composition.
#ifndef ANSWERGEN_TEXTS_H_
#define ANSWERGEN_TEXTS_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "args.h"

/// One value to fill into a template: a name (quoted in a command text where
/// it needs it), a text that goes in verbatim, or a test number.
struct Field {
  enum Kind { kName, kVerbatim, kNumber };
  Field(const std::string& name) : kind(kName), text(name) {}
  static Field Verbatim(const std::string& text) {
    Field field(text);
    field.kind = kVerbatim;
    return field;
  }
  Field(std::int64_t value) : kind(kNumber), number(value) {}

  Kind kind;
  std::string text;
  std::int64_t number = 0;
};

/// Returns the template with its %s and %02d conversions filled by the fields
/// in order; %02d gives at least two digits, zero-padded, a minus sign before
/// a negative number.
std::string Fill(const char* pattern, std::initializer_list<Field> fields);

/// Returns a command text: the template's words, split at blanks, each filled
/// as by Fill and put in double quotes as a whole where it holds a blank or a
/// character that the Windows interpreter takes for a separator or an
/// operator. A word filled by a verbatim field, and one of the template's
/// own (g++), is left as it stands.
std::string ComposeCommand(const char* pattern,
                           std::initializer_list<Field> fields);

/// Returns whether a word must be quoted to stay one word naming one file.
bool NeedsQuotes(const std::string& word);

// Command texts.
// The compile of a Pascal, C or C++ source; a Python source has none.
std::string CompileCommand(const Job& job);
std::string ClearAnswerCommand(const Job& job, std::int64_t test);
// A `folder` other than "" puts the working copy of the input, and the output
// taken from there, in that folder instead of the working folder.
std::string FetchInputCommand(const Job& job, std::int64_t test,
                              const std::string& folder = "");
std::string StoreAnswerCommand(const Job& job, std::int64_t test,
                               const std::string& folder = "");
std::string RemoveInputCommand(const Job& job);

/// A file that the compile makes, and the command that removes it.
struct MadeFile {
  std::string name;
  std::string remove;
};
/// Returns the files the source's compiler makes: P.exe and P.o for fpc,
/// P.exe for gcc and g++, none for a Python source.
std::vector<MadeFile> CompiledFiles(const Job& job);

/// The Python interpreter's own options, which keep it from writing
/// bytecode beside the script: "-B".
extern const char kPythonFlags[];
/// Returns the options a Python source's interpreter gets before the
/// script: kPythonFlags, then COMPILER_OPTIONS.
std::string PythonOptions(const Job& job);
/// Python code that compiles the script named by its first argument, and
/// so finds its syntax errors, writing nothing.
extern const char kPythonCheck[];

// Names of the files and folders a run checks for.
// P is the program's name; the others are the task's (the problem name).
std::string ProgramFile(const Job& job);       // P.exe
std::string ObjectFile(const Job& job);        // P.o
std::string WorkingInputFile(const Job& job);  // P.INP
std::string OutputFile(const Job& job);        // P.OUT
std::string InputFile(const Job& job, std::int64_t test);
std::string AnswerFile(const Job& job, std::int64_t test);

/// Returns the name of a file in a folder: the name itself for "", the
/// working folder.
std::string InFolder(const std::string& folder, const std::string& name);

/// Returns the name of the hidden folder that holds a run's private working
/// folders: .answergen-P.
std::string RunFolder(const Job& job);
/// Returns the name of the hidden file whose lock a run holds where the
/// system locks by a file: P.answergen-lock, for the task's name and for the
/// program's.
std::string LockFile(const std::string& problem);
/// Returns the name of the hidden file beside an answer (a folder entry's
/// name) that a move across file systems writes before it renames it to the
/// answer: the same name for each run, so that one a killed run left is
/// found and replaced.
std::string PartialFile(const std::string& answer);
/// Returns the name of a test's folder: Test and the number, at least two
/// digits.
std::string TestFolder(std::int64_t test);

/// Returns the number of the test whose folder this is (its name as
/// TestFolder makes it, ignoring case as the file system does), or nothing.
std::optional<std::int64_t> TestNumber(const std::string& folder,
                                       const NameRules& names);
/// Returns the number of the test whose folder's name this is exactly as
/// TestFolder writes it, or nothing.
std::optional<std::int64_t> TestNumberAsWritten(const std::string& folder);

/// Returns a program's status as it is shown: in decimal, or in hex where
/// it is a Windows NTSTATUS (0xC0000005).
std::string StatusText(int status);

// How a test ended, as the table of --times says it.
extern const char kVerdictOk[];         // "ok"
extern const char kVerdictTime[];       // "time": past its time limit
extern const char kVerdictMemory[];     // "memory": it ran out of its limit
extern const char kVerdictNoOutput[];   // "no output"
extern const char kVerdictNotStored[];  // "not stored"
extern const char kVerdictNoInput[];    // "no input"
// And how a test of --check ended, where it differs.
extern const char kVerdictWrong[];       // "wrong": not the stored answer
extern const char kVerdictNoAnswer[];    // "no answer": none is stored
extern const char kVerdictNotChecked[];  // "not checked"
/// Returns "status N", N as StatusText shows it.
std::string StatusVerdict(int status);

/// Returns the line of --check that says how a test ended: "Test01: ok",
/// "Test02: wrong answer: ...", with its line break.
std::string CheckLine(std::int64_t test, const std::string& text);

/// Returns the name of the task folder's record of the answers stored with
/// --changed: P\.answergen-answers.
std::string RecordFile(const Job& job);
/// Returns the name a record that cannot be read is set aside as:
/// P\.answergen-answers.bad.
std::string SetAsideRecordFile(const Job& job);
/// Returns the command whose output's first line is the compiler's version
/// ("fpc -iVTPTO", "gcc --version", "g++ --version"); "" for Python.
std::string VersionCommand(const Job& job);
/// Python code that writes the interpreter's version and ends.
extern const char kPythonVersion[];

// Messages on standard output.
std::string TestHeading(std::int64_t test);
extern const char kClearingMessage[];
extern const char kInputMessage[];   // with its added line break
extern const char kOutputMessage[];  // with its added line break
extern const char kClosingMessage[];

// Texts of the command line's own answers.
extern const char kUsageLine[];
extern const char kOptionsLine[];
/// Returns --help's text, its paths written with the separator given.
std::string HelpText(char separator);
std::string VersionText();

#endif  // ANSWERGEN_TEXTS_H_
