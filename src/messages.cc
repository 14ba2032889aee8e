/*
 * Builds the text a run shows to its user, from the values passed in; nothing here writes output
 * or keeps state. The results come in two shapes. Whole lines begin with "answergen: " or a test's
 * name and mostly carry their own newline, while reasons and notes have neither, so that they can
 * be set inside a line: InputMissing gives the reason that UnansweredTestLine can frame, and a
 * note that opens with a space or "; " goes straight after a reason. When changing a text, keep
 * its opening and its end, since the joining code adds no separator of its own.
 */
#include "messages.h"

#include "fill.h"
#include "run_files.h"
#include "verdict.h"

namespace {

// Fill puts the test's number in the one placeholder, so the list TestHeading passes must stay at
// one value.
const char kTestHeading[] = "\nThuc hien Test%02d:\n";

// Expects a time of zero or more: the remainder of a negative count of tenths would bring a minus
// sign in after the point.
std::string Seconds(double seconds) {
  // Rounding to whole tenths before splitting lets a carry reach the seconds: 59.96 becomes 600
  // tenths and so "60.0 s", and 2.34 becomes 23 tenths and so "2.3 s".
  const std::int64_t tenths = static_cast<std::int64_t>(seconds * 10 + 0.5);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

// What stands at a name, as a line says it: "a folder", ...
std::string EntryWords(const Entry& entry) {
  // There is no default case, so a compiler that checks switches over enums can point out a kind
  // added later; the kinds without words of their own leave the switch for the general phrase at
  // the end.
  switch (entry.kind) {
    case Entry::kFile:
      // The count of names matters where a plain file would be accepted but a hard link is not:
      // with 2 names the text is "a file with 2 names (a hard link)", which gives the reader the
      // reason.
      return entry.names == 1 ? "a file"
                              : "a file with " + std::to_string(entry.names) +
                                    " names (a hard link)";
    case Entry::kLink:
      return "a link";
    case Entry::kFolder:
      return "a folder";
    case Entry::kPipe:
      return "a named pipe";
    case Entry::kDevice:
      return "a device";
    case Entry::kNothing:
    case Entry::kOther:
      break;
  }
  return "something that is not a file";
}

// "Test09", or "Test09 to Test12".
std::string Tests(std::int64_t first, std::int64_t last) {
  // Only equality is tested, so first must not lie above last; 9 and 9 give "Test09", 9 and 12
  // give "Test09 to Test12".
  return TestFolder(first) + (first == last ? "" : " to " + TestFolder(last));
}

}  // namespace

std::string TestHeading(std::int64_t test) {
  return Fill(kTestHeading, {test});
}

// Has no newline at its end, so what is written next continues the line; kInputMessage opens with
// the newline that closes it.
const char kClearingMessage[] = " - Delete file cu! ";
const char kInputMessage[] = "\n - File Input\n";
const char kOutputMessage[] = " - File Output\n";
// Ends without a newline, which leaves the cursor behind the prompt while the user is asked for
// Enter.
const char kClosingMessage[] =
    "\nChuong trinh da hoan thanh. An Enter de tiep tuc...";

// The text comes without a newline, as one is added here.
std::string CheckLine(std::int64_t test, const std::string& text) {
  return TestFolder(test) + ": " + text + "\n";
}

std::string NoTestFolderCheckLine(std::int64_t first, std::int64_t last) {
  return Tests(first, last) + ": no test folder\n";
}

std::string CheckSummary(std::int64_t agree, std::int64_t range) {
  return std::to_string(agree) + " of " + std::to_string(range) +
         " tests agree with the stored answers\n";
}

// Promises that no test was touched, so it is only true for a problem found before anything in a
// test folder is changed. The reason goes in mid-sentence, without a full stop or newline.
std::string Refusal(const std::string& why) {
  return "answergen: " + why + "; no test was touched\n";
}

std::string NoTaskFolder(const std::string& task) {
  return "there is no task folder " + task + " here";
}

// The last argument is joined directly to the folder's name, so it is either "" or a note with its
// own leading space, as MisnamedFoldersNote returns.
std::string NoTestFolderInRange(const std::string& task, std::int64_t first,
                                std::int64_t last,
                                const std::string& misnamed) {
  return task + " has no test folder from " + TestFolder(first) + " to " +
         TestFolder(last) + misnamed;
}

// With names "test1, test2" and more set, the note starts " (it has test1, test2, ...; a test
// folder is"; the dots tell the reader that the list was cut short.
std::string MisnamedFoldersNote(const std::string& names, bool more) {
  return " (it has " + names + (more ? ", ..." : "") +
         "; a test folder is Test and the number in two digits at least: "
         "Test01, Test02, ..., Test100)";
}

// Returns "" for kNone, so an empty result means that nothing is in the way. The two other-case
// kinds name obstacle.other first, since that is the entry the user has to find, and then the
// working file it collides with.
std::string ObstacleToWorkingFile(const std::string& name,
                                  const Obstacle& obstacle) {
  switch (obstacle.kind) {
    case Obstacle::kNone:
      break;
    case Obstacle::kFolder:
      return name +
             " in the working folder is a folder, not a file that answergen "
             "may replace";
    case Obstacle::kReadOnly:
      return name + " in the working folder is read-only";
    case Obstacle::kFolderInOtherCase:
      return obstacle.other +
             " in the working folder is a folder, and on Windows it is the "
             "working file " +
             name;
    case Obstacle::kFileInOtherCase:
      return obstacle.other +
             " in the working folder is a file of yours whose name differs "
             "from the working file " +
             name +
             " only in case (on Windows they are one file); rename or move it";
  }
  return "";
}

std::string PathTooLong(System system, const PathLength& path) {
  // The subtraction is unsigned, so the path must be longer than the limit, or the result wraps to
  // a huge number. A length of 262 with a limit of 259 gives 3.
  const std::size_t over = path.length - path.most;
  // The unit follows the system: lengths are reported in bytes on POSIX and in characters on
  // Windows.
  if (system == System::kPosix)
    return "the path " + path.path + " is " + std::to_string(over) +
           " bytes too long for this system (at most " +
           std::to_string(path.most) + ")";
  return "the path " + path.path + " would be " + std::to_string(over) +
         (over == 1 ? " character" : " characters") +
         " too long for Windows, which takes at most " +
         std::to_string(path.most) +
         "; run answergen in a folder with a shorter path";
}

std::string WorkingFileNotRemovable(const std::string& name) {
  return name + " in the working folder cannot be removed";
}

std::string EarlierRunFolderStays(const std::string& folder,
                                  const std::string& left) {
  return folder + " left by an earlier run cannot be removed (" + left + ")";
}

std::string RunFolderNotMade(const std::string& folder) {
  return "the folder " + folder +
         " for the tests' private folders cannot be made";
}

std::string CompileFailed(int status) {
  return "the compile failed (status " + StatusText(status) + ")";
}

std::string CompileMadeNo(const std::string& program) {
  return "the compile made no " + program;
}

const char kNoPython[] = "no Python interpreter is on the PATH";

std::string SyntaxCheckFailed(const std::string& source, int status) {
  return "the syntax check of " + source + " failed (status " +
         StatusText(status) + ")";
}

// Takes a bare reason: for test 3, InputMissing("A.INP") makes it "answergen: Test03 got no
// answer: its input A.INP is missing".
std::string UnansweredTestLine(std::int64_t test, const std::string& why) {
  return "answergen: " + TestFolder(test) + " got no answer: " + why + "\n";
}

std::string FolderAtAnswer(const std::string& answer) {
  return answer + " is a folder, which answergen leaves alone";
}

std::string OldFileNotDeleted(const std::string& name) {
  return "the old " + name + " could not be deleted";
}

std::string InputNotAFile(const std::string& input, const Entry& entry) {
  return "its input " + NotAFile(input, entry);
}

std::string InputMissing(const std::string& input) {
  return "its input " + IsMissing(input);
}

std::string InputNotCopied(const std::string& input) {
  return "its input " + input + " could not be copied";
}

std::string FolderReplaced(const std::string& program,
                           const std::string& folder) {
  return program + " put something else in place of " + folder + ", its folder";
}

// The limit comes as text and is shown unchanged, so no rounding can make it differ from what the
// caller holds.
std::string RanPastItsLimit(bool cpu, const std::string& seconds) {
  return std::string("ran past its ") +
         (cpu ? "CPU time limit" : "wall-clock limit") + " of " + seconds +
         " s";
}

// Opens with "; " because it extends a reason such as the one from RanPastItsLimit, and makes no
// sentence alone.
std::string ReadsTheKeyboardNote(const std::string& input) {
  return "; it used next to no CPU, as one that reads the keyboard does: a "
         "solution reads " +
         input;
}

std::string RanOutOfItsMemory(std::int64_t mib) {
  return "ran out of its " + std::to_string(mib) + " MiB";
}

std::string EndedWithStatus(int status) {
  return "ended with status " + StatusText(status);
}

// A limit of 0 stands for no limit and gives "", so the result can be appended without a test by
// the caller.
std::string UnderMemoryLimit(std::int64_t mib) {
  if (mib == 0) return "";
  return " under a memory limit of " + std::to_string(mib) + " MiB";
}

// An empty run_folder means that the working folder's disk is the one to name.
std::string FullDiskNote(const std::string& run_folder) {
  return "; the disk of " +
         (run_folder.empty() ? std::string("the working folder") : run_folder) +
         " is full";
}

std::string WroteNoOutput(const std::string& program,
                          const std::string& output) {
  return program + " wrote no " + output;
}

// Suits an entry that exists but is not an ordinary file of one name; for a folder it reads "P
// left a folder at A.OUT, not a file it wrote".
std::string LeftNoFile(const std::string& program, const Entry& entry,
                       const std::string& output) {
  return program + " left " + EntryWords(entry) + " at " + output +
         ", not a file it wrote";
}

std::string IsMissing(const std::string& name) { return name + " is missing"; }

std::string NotAFile(const std::string& name, const Entry& entry) {
  return name + " is " + EntryWords(entry) + ", not a file";
}

// An empty reason is taken to mean that nothing stands at the name. Any other must read on after
// "is", unlike the one for CannotBeRead, which follows a colon.
std::string NotOpened(const std::string& name, const std::string& why) {
  return why.empty() ? IsMissing(name) : name + " is " + why;
}

std::string CannotBeRead(const std::string& name, const std::string& why) {
  return name + " cannot be read" + (why.empty() ? "" : ": " + why);
}

std::string NotReadToItsEnd(const std::string& name) {
  return name + " could not be read to its end";
}

std::string WrongAnswer(const std::string& difference) {
  return "wrong answer: " + difference;
}

std::string NotMoved(const std::string& output, const std::string& answer) {
  return output + " could not be moved to " + answer;
}

std::string WallTimeOnlyLine(const std::string& seconds) {
  return "answergen: this system tells no processor time of the programs "
         "it runs, so -t " +
         seconds + " limits each solution's wall-clock time\n";
}

std::string WaitingForLockLine(const std::string& name) {
  return "answergen: another run of " + name +
         " works in this folder; waiting for it to end\n";
}

// Says the same as NoTestFolderCheckLine, but with the tool's prefix and a verb that agrees with
// one test or several.
std::string NoTestFolderLine(std::int64_t first, std::int64_t last) {
  return "answergen: " + Tests(first, last) +
         (first == last ? " has" : " have") + " no test folder\n";
}

// The last argument follows "no answer" directly, so it brings its own separator or is "".
std::string UnansweredLine(std::int64_t count, std::int64_t range,
                           const std::string& named) {
  return "answergen: " + std::to_string(count) + " of " +
         std::to_string(range) + " tests got no answer" + named + "\n";
}

// Prints the range as both counts, so it fits only a run in which every test of the range was
// answered.
std::string AnsweredLine(std::int64_t range, double seconds) {
  return "answergen: " + std::to_string(range) + " of " +
         std::to_string(range) + " tests answered in " + Seconds(seconds) +
         "\n";
}

// Counts every test that was not up to date as answered, so it holds only when none failed: 7 of
// 10 up to date reports 3 answered.
std::string UpToDateLine(std::int64_t up_to_date, std::int64_t range,
                         double seconds) {
  return "answergen: " + std::to_string(up_to_date) + " of " +
         std::to_string(range) + " tests up to date; " +
         std::to_string(range - up_to_date) + " answered in " +
         Seconds(seconds) + "\n";
}

// The leading newline sets the message apart from a transcript that broke off within a line, as
// after kClearingMessage.
const char kOutputLostLine[] =
    "\nanswergen: standard output could not be written; the transcript is "
    "incomplete\n";

std::string TranscriptLostLine(const std::string& folder) {
  return "\nanswergen: a test's part of the transcript could not be kept in " +
         folder + "; the transcript is incomplete\n";
}

const char kStoppedLine[] =
    "\nanswergen: stopped; the working files are removed\n";

// An empty ranges text means that nothing was finished, and count is then ignored. Otherwise count
// is not printed and only picks the verb: 1 gives "was checked" or "got its answer", anything else
// the plural.
std::string DoneAfterStopLine(bool check, const std::string& ranges,
                              std::size_t count) {
  if (check)
    return ranges.empty()
               ? "answergen: no test was checked\n"
               : "answergen: " + ranges +
                     (count == 1 ? " was checked\n" : " were checked\n");
  return ranges.empty()
             ? "answergen: no test got its answer\n"
             : "answergen: " + ranges +
                   (count == 1 ? " got its answer\n" : " got their answers\n");
}

// The command is placed last and unaltered, so that it can be copied from the line whole.
std::string GoOnLine(std::int64_t first, const std::string& command) {
  return "answergen: to go on from " + TestFolder(first) + ": " + command +
         "\n";
}

std::string GoOnByNumbersLine(std::int64_t first, std::int64_t count) {
  return "answergen: to go on, run it again from FIRST " +
         std::to_string(first) + " with COUNT " + std::to_string(count) + "\n";
}

std::string FolderNotRemovedLine(const std::string& folder,
                                 const std::string& left) {
  return "answergen: " + folder + " could not be removed: " + left + "\n";
}

std::string WorkingFileNotRemovedLine(const std::string& name) {
  return "answergen: the working file " + name + " could not be removed\n";
}

std::string ProgramStoppedLine(const std::string& program, int signal) {
  return "answergen: " + program + " is stopped by signal " +
         std::to_string(signal) + "; Ctrl+C ends the run\n";
}

// The flag tells which step failed: true when the job object exists but a program could not be put
// in it, false when there is no job object. Unlike its neighbours, the text ends without a
// newline.
std::string NoJobLine(bool made, const std::string& why) {
  return made ? "answergen: a program cannot be put in a job object here (" +
                    why + "); what it starts may outlive it"
              : "answergen: a job object cannot be made here (" + why +
                    "); what a program starts may outlive it";
}

// Leaves the line open so that WaitingForText can follow: "[3/10] 2 running; waiting for Test04
// (12 s)".
std::string StatusLineText(std::int64_t ended, std::int64_t tests,
                           std::size_t running) {
  return "[" + std::to_string(ended) + "/" + std::to_string(tests) + "] " +
         std::to_string(running) + " running";
}

// Cuts the fraction off instead of rounding as Seconds does, so 12.9 shows as 12 and a second
// counts only once it has passed.
std::string WaitingForText(std::int64_t test, double seconds) {
  return "; waiting for " + TestFolder(test) + " (" +
         std::to_string(static_cast<std::int64_t>(seconds)) + " s)";
}

std::string VersionFolderNotMadeLine(const std::string& folder) {
  return "answergen: " + folder +
         " cannot be made for the compiler's version, so what makes the "
         "answers is not known: every test runs, and the record is left as "
         "it is\n";
}

std::string RecordNotWrittenLine(const std::string& record) {
  return "answergen: the record " + record +
         " could not be written; the next run with --changed runs these "
         "tests again\n";
}

// Two arguments may be empty. Without a reason the record was read but not understood; without an
// aside name the clause about setting it aside is dropped, so the line never claims a move that
// did not happen.
std::string RecordSetAsideLine(const std::string& record,
                               const std::string& why,
                               const std::string& aside) {
  return "answergen: " + record +
         (why.empty() ? " is not a record that answergen can read"
                      : " cannot be read: " + why) +
         (aside.empty() ? "" : "; it is set aside as " + aside) +
         "; every test runs\n";
}

// Takes a clause without prefix or full stop, the shape of kPythonVersionUnknown and of what
// SourceNotReadable and VersionCommandFailed return, and continues it after a comma.
std::string MakerUnknownLine(const std::string& what) {
  return "answergen: " + what +
         ", so what makes the answers is not known: every test runs, and the "
         "record keeps no line for them\n";
}

std::string SourceNotReadable(const std::string& source) {
  return source + " could not be read";
}

const char kPythonVersionUnknown[] =
    "the Python interpreter's version could not be read";

std::string VersionCommandFailed(const std::string& command) {
  return command + " failed";
}

std::string SourceChangedLine(const std::string& source) {
  return "answergen: " + source +
         " changed while it was compiled: the record keeps no line for the "
         "answers of this run\n";
}
