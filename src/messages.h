// The words of a run: the transcript's messages on standard output, a
// check's lines, and the tool's own lines on standard error, each composed
// from the facts it tells.
#ifndef ANSWERGEN_MESSAGES_H_
#define ANSWERGEN_MESSAGES_H_

#include <cstdint>
#include <string>

#include "disk.h"
#include "system.h"

// The transcript's messages on standard output.
std::string TestHeading(std::int64_t test);  // "\nThuc hien Test01:\n"
extern const char kClearingMessage[];        // " - Delete file cu! "
extern const char kInputMessage[];           // with its added line break
extern const char kOutputMessage[];          // with its added line break
extern const char kClosingMessage[];

// A check's lines on standard output.
/// Returns the line that says how a checked test ended: "Test01: ok",
/// "Test02: wrong answer: ...", with its line break.
std::string CheckLine(std::int64_t test, const std::string& text);
/// Returns the line for the tests from `first` to `last` that have no test
/// folder: "Test09 to Test10: no test folder".
std::string NoTestFolderCheckLine(std::int64_t first, std::int64_t last);
/// Returns the line that ends a check: how many of the range's tests agree
/// with their stored answers.
std::string CheckSummary(std::int64_t agree, std::int64_t range);

// Why the run touches no test: a clause, which Refusal makes a line of.
/// Returns "answergen: WHY; no test was touched", with its line break.
std::string Refusal(const std::string& why);
std::string NoTaskFolder(const std::string& task);
/// `misnamed` is MisnamedFolders' note, or "".
std::string NoTestFolderInRange(const std::string& task, std::int64_t first,
                                std::int64_t last, const std::string& misnamed);
/// Returns the note that names folders whose names hold a number but are
/// no test folder's (the first few of them, in order), and the rule they
/// miss; `more` says whether there are others.
std::string MisnamedFoldersNote(const std::string& names, bool more);
std::string ObstacleToWorkingFile(const std::string& name,
                                  const Obstacle& obstacle);
std::string PathTooLong(System system, const PathLength& path);
std::string WorkingFileNotRemovable(const std::string& name);
std::string EarlierRunFolderStays(const std::string& folder,
                                  const std::string& left);
std::string RunFolderNotMade(const std::string& folder);
std::string CompileFailed(int status);
std::string CompileMadeNo(const std::string& program);
extern const char kNoPython[];
std::string SyntaxCheckFailed(const std::string& source, int status);

// Why a test got no answer, or, checked, does not agree.
/// Returns "answergen: Test01 got no answer: WHY", with its line break.
std::string UnansweredTestLine(std::int64_t test, const std::string& why);
std::string FolderAtAnswer(const std::string& answer);
std::string OldFileNotDeleted(const std::string& name);
std::string InputNotAFile(const std::string& input, const Entry& entry);
std::string InputMissing(const std::string& input);
std::string InputNotCopied(const std::string& input);
std::string FolderReplaced(const std::string& program,
                           const std::string& folder);
/// Returns "ran past its CPU time limit of S s", or for the wall clock
/// "ran past its wall-clock limit of S s".
std::string RanPastItsLimit(bool cpu, const std::string& seconds);
/// The note of a solution that used next to no CPU at the keyboard.
std::string ReadsTheKeyboardNote(const std::string& input);
std::string RanOutOfItsMemory(std::int64_t mib);
std::string EndedWithStatus(int status);
/// Returns " under a memory limit of N MiB", or "" where there is none.
std::string UnderMemoryLimit(std::int64_t mib);
/// Returns the note of a full disk: the run folder's, or for "" the
/// working folder's.
std::string FullDiskNote(const std::string& run_folder);
std::string WroteNoOutput(const std::string& program,
                          const std::string& output);
std::string LeftNoFile(const std::string& program, const Entry& entry,
                       const std::string& output);
std::string IsMissing(const std::string& name);
std::string NotAFile(const std::string& name, const Entry& entry);
/// `why` is what OpenFile said: "" where nothing stands at the name.
std::string NotOpened(const std::string& name, const std::string& why);
std::string CannotBeRead(const std::string& name, const std::string& why);
std::string NotReadToItsEnd(const std::string& name);
std::string WrongAnswer(const std::string& difference);
std::string NotMoved(const std::string& output, const std::string& answer);

// The tool's other lines on standard error, with their line breaks.
std::string WaitingForLockLine(const std::string& name);
/// The line of a run under -t where the system tells no processor time.
std::string WallTimeOnlyLine(const std::string& seconds);
std::string NoTestFolderLine(std::int64_t first, std::int64_t last);
/// `named` is ": Test01, Test02 and 3 more", or "".
std::string UnansweredLine(std::int64_t count, std::int64_t range,
                           const std::string& named);
std::string AnsweredLine(std::int64_t range, double seconds);
std::string UpToDateLine(std::int64_t up_to_date, std::int64_t range,
                         double seconds);
extern const char kOutputLostLine[];
std::string TranscriptLostLine(const std::string& folder);
extern const char kStoppedLine[];
/// The lines of a stop after kStoppedLine: what got its answer (or was
/// checked), as ranges ("" for none), and how to go on.
std::string DoneAfterStopLine(bool check, const std::string& ranges,
                              std::size_t count);
std::string GoOnLine(std::int64_t first, const std::string& command);
std::string GoOnByNumbersLine(std::int64_t first, std::int64_t count);
std::string FolderNotRemovedLine(const std::string& folder,
                                 const std::string& left);
std::string WorkingFileNotRemovedLine(const std::string& name);
/// Returns the line of a program that stopped itself (or was stopped for
/// reading a terminal it does not own), which would hold up the run.
std::string ProgramStoppedLine(const std::string& program, int signal);
/// Returns the line (without its line break, as a program's error stream
/// takes it) of a system that gives a program no job object, or will not
/// put one in it (`made`), so that what it starts may outlive it.
std::string NoJobLine(bool made, const std::string& why);
/// Returns the status line of a run of tests at once: "[3/10] 2 running".
std::string StatusLineText(std::int64_t ended, std::int64_t tests,
                           std::size_t running);
/// Returns what the status line adds where the oldest test is not done:
/// "; waiting for Test04 (5 s)".
std::string WaitingForText(std::int64_t test, double seconds);

// The lines of --changed.
std::string VersionFolderNotMadeLine(const std::string& folder);
std::string RecordNotWrittenLine(const std::string& record);
/// `why` is "" for a file that is not a record, else why it cannot be
/// read; `aside` is where it was set aside, or "".
std::string RecordSetAsideLine(const std::string& record,
                               const std::string& why,
                               const std::string& aside);
/// `what` says what could not be told: "SUM.PAS could not be read", ...
std::string MakerUnknownLine(const std::string& what);
std::string SourceNotReadable(const std::string& source);
extern const char kPythonVersionUnknown[];
std::string VersionCommandFailed(const std::string& command);
std::string SourceChangedLine(const std::string& source);

#endif  // ANSWERGEN_MESSAGES_H_
