// The names of the files and folders a run makes and reads: the working
// files, the task's files, the run folder, the locks, the record, and one
// list of all those the job's names give.
#ifndef ANSWERGEN_RUN_FILES_H_
#define ANSWERGEN_RUN_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "job.h"

// P is the program's name; the others are the task's (the problem name).
std::string ProgramFile(const Job& job);       // P.exe
std::string ObjectFile(const Job& job);        // P.o
std::string WorkingInputFile(const Job& job);  // SUM.INP
std::string OutputFile(const Job& job);        // SUM.OUT
/// Returns the name of the answer file in a test folder: SUM and the
/// ANSWER_SUFFIX.
std::string AnswerName(const Job& job);
std::string InputFile(const Job& job, std::int64_t test);  // SUM\Test07\SUM.INP
std::string AnswerFile(const Job& job,
                       std::int64_t test);  // SUM\Test07\SUM.OUT

/// Returns the name of a test's folder: Test and the number, at least two
/// digits.
std::string TestFolder(std::int64_t test);

/// Returns the name of a file in a folder: the name itself for "", the
/// working folder.
std::string InFolder(const std::string& folder, const std::string& name);

/// Returns the name of the hidden folder that holds a run's private working
/// folders: .answergen-SUM.
std::string RunFolder(const Job& job);
/// Returns the name of the hidden file whose lock a run holds where the
/// system locks by a file: SUM.answergen-lock, for the task's name and for
/// the program's.
std::string LockFile(const std::string& problem);
/// Returns the name of the hidden file beside an answer (a folder entry's
/// name) that a move across file systems writes before it renames it to the
/// answer: the same name for each run, so that one a killed run left is
/// found and replaced.
std::string PartialFile(const std::string& answer);

/// Returns the name of the task folder's record of the answers stored with
/// --changed: SUM\.answergen-answers.
std::string RecordFile(const Job& job);
/// Returns the name a record that cannot be read is set aside as:
/// SUM\.answergen-answers.bad.
std::string SetAsideRecordFile(const Job& job);
/// Returns the names of the files in a folder that the compiler's version
/// command writes to, its output's and its error's.
std::string VersionOutputFile(const std::string& folder);
std::string VersionErrorFile(const std::string& folder);

/// A file or folder that a run makes.
struct RunFile {
  std::string name;  // the name of its folder entry
  // A working file: whatever stands at its name goes before the run, and
  // it goes at the run's end. `removal` is the command that removes it then
  // where one does ("" where none does).
  bool working = false;
  std::string removal;
};

/// Returns every file and folder of a run whose name the job gives (the run
/// folder's entries are named by test and slot numbers): first the working
/// files, in the order the clean-up removes them (what the compile makes:
/// P.exe and P.o for fpc, P.exe for gcc and g++, none for a Python source;
/// the working copy of the input; the output), then the run folder and the
/// locks beside them, the answer and the file a move across file systems
/// writes beside it in a test folder, and, with --changed, the record's
/// files in the task folder and the version command's in the run folder.
std::vector<RunFile> RunFiles(const Job& job);

#endif  // ANSWERGEN_RUN_FILES_H_
