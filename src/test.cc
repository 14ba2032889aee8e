#include "test.h"

#include "command_texts.h"
#include "hash.h"
#include "messages.h"
#include "run_files.h"

// A folder at the answer's name is the user's: cmd's del would ask to
// delete the files in it, and no answer can take its place.
std::optional<int> Test::Begin() {
  if (job_.check) return FindStoredAnswer();
  transcript_.Say(block_, TestHeading(result_.test) + kClearingMessage);
  const std::string answer = AnswerFile(job_, result_.test);
  if (disk_.Look(answer, false).kind == Entry::kFolder) {
    transcript_.Say(block_, kInputMessage);
    return EndUnsolved(Verdict::kNotStored, FolderAtAnswer(answer));
  }
  return Run(ClearAnswerCommand(job_, result_.test), &Test::FetchInput);
}

std::optional<int> Test::Resume(const Outcome& ended) {
  const Step step = next_;
  next_ = nullptr;
  writing_files_ = false;
  if (live_wanted_) {
    live_wanted_ = false;
    transcript_.MakeLive(block_);
  }
  return (this->*step)(ended);
}

// The working copy is always a new file: whatever stands at its name, a link
// to another test's input say, goes first.
std::optional<int> Test::FetchInput(const Outcome&) {
  if (!job_.check) transcript_.Say(block_, kInputMessage);
  // Another test's solution may have put something in place of the slot.
  if (!slot_.folder.empty() && !disk_.KeepFolder(slot_.folder))
    slot_.output_gone = true;
  const std::string input = InFolder(slot_.folder, WorkingInputFile(job_));
  if (!disk_.Remove(input))
    return EndUnsolved(Verdict::kNoInput, OldFileNotDeleted(input));
  // Only a file is copied: not every interpreter's copy refuses a folder
  // (cmd's joins the files in it). What is missing the copy reports.
  const std::string from = InputFile(job_, result_.test);
  if (!disk_.FileExists(from)) {
    const Entry entry = disk_.Look(from, true);
    if (entry.kind != Entry::kNothing)
      return EndUnsolved(Verdict::kNoInput, InputNotAFile(from, entry));
    // A check has no copy's word for it.
    if (job_.check)
      return EndUnsolved(Verdict::kNoInput, InputMissing(from),
                         CheckPhrase(Verdict::kNoInput));
  }
  return Run(FetchInputCommand(job_, result_.test, slot_.folder),
             &Test::StartSolution);
}

// In the working folder the solution shares the console with the tool; in a
// private folder, among others at once, it runs apart.
std::optional<int> Test::StartSolution(const Outcome& fetched) {
  // A copy that says it worked is taken at its word only where its file is
  // there; the working copy is the run's, writable whatever the input is.
  if (fetched.status != 0 ||
      !disk_.MakeWritable(InFolder(slot_.folder, WorkingInputFile(job_))))
    return EndUnsolved(Verdict::kNoInput,
                       InputNotCopied(InputFile(job_, result_.test)));
  if (!slot_.output_gone && !RemoveOutput())
    return EndUnsolved(job_.check ? Verdict::kNotChecked : Verdict::kNotStored,
                       OldFileNotDeleted(Output()));
  slot_.output_gone = false;
  // The input as the solution reads it: a change of the test's input while
  // the run goes on is not taken for this one.
  if (job_.changed)
    return Digest(InFolder(slot_.folder, WorkingInputFile(job_)), false,
                  &result_.digests.input, &Test::DigestScript);
  return LaunchSolution(Outcome());
}

// Its interpreter reads the script anew for each test.
std::optional<int> Test::DigestScript(const Outcome&) {
  if (job_.language != Language::kPython) return LaunchSolution(Outcome());
  return Digest(job_.source, true, &result_.digests.script,
                &Test::LaunchSolution);
}

std::optional<int> Test::LaunchSolution(const Outcome&) {
  Solution solution;
  solution.name = job_.program;
  solution.folder = slot_.folder;
  if (job_.language == Language::kPython) {
    solution.script = job_.source;
    solution.options = PythonOptions(job_);
  }
  solution.streams = transcript_.StreamsOf(block_);
  // A check's solution is relayed in the working folder too, so that the
  // run sees whether its output ends a line before the test's own line.
  solution.relayed = !slot_.folder.empty() || job_.check;
  writing_files_ = !solution.relayed && !solution.streams.output.empty();
  solution.console =
      slot_.folder.empty() ? ConsoleUse::kShared : ConsoleUse::kApart;
  solution.cpu_limit = time_limits_.cpu;
  solution.wall_limit = time_limits_.wall;
  solution.memory_limit = job_.memory_limit;
  next_ = &Test::StoreAnswer;
  return programs_.Add(solution);
}

// What the solution wrote for its test, and only that, becomes the answer.
std::optional<int> Test::StoreAnswer(const Outcome& solved) {
  result_.solution = solved;
  if (!job_.check) transcript_.Say(block_, kOutputMessage);
  // Through a link in place of its folder the output would be another's.
  if (!disk_.KeepFolder(slot_.folder)) {
    slot_.output_gone = true;
    Judge(job_.check ? Verdict::kNotChecked : Verdict::kNotStored,
          FolderReplaced(job_.program, slot_.folder), "");
    return std::nullopt;
  }
  if (const PastLimit past = LimitPassed(solved, time_limits_);
      past != PastLimit::kNone) {
    const std::string ran =
        past == PastLimit::kCpu
            ? RanPastItsLimit(true, time_limits_.cpu_text)
            : RanPastItsLimit(false, time_limits_.wall_text) +
                  KeyboardNote(solved);
    return EndUnanswered(Verdict::kTime, job_.program + " " + ran, ran);
  }
  if (RanOutOfMemory(solved)) {
    const std::string ran = RanOutOfItsMemory(job_.memory_limit);
    return EndUnanswered(Verdict::kMemory, job_.program + " " + ran, ran);
  }
  if (solved.status != 0) {
    const std::string ended = EndedWithStatus(solved.status) +
                              UnderMemoryLimit(job_.memory_limit) + DiskNote();
    return EndUnanswered(Verdict::kStatus, job_.program + " " + ended, ended);
  }
  // Only a file with no other name can be the answer: a link's target, or
  // another name's file, is not what the solution wrote for this test. Nor
  // is such a file an output to check: a link to the stored answer would
  // agree with it.
  const Entry output = disk_.Look(Output(), false);
  if (output.kind == Entry::kNothing)
    return EndUnanswered(Verdict::kNoOutput,
                         WroteNoOutput(job_.program, OutputFile(job_)),
                         CheckPhrase(Verdict::kNoOutput));
  if (output.kind != Entry::kFile || output.names != 1)
    return EndUnanswered(Verdict::kNoOutput,
                         LeftNoFile(job_.program, output, OutputFile(job_)));
  if (job_.check) return CompareOutput();
  // What the solution wrote, as it is stored; an answer changed later is
  // found changed.
  if (job_.changed)
    return Digest(Output(), false, &result_.digests.answer, &Test::MoveAnswer);
  return MoveAnswer(Outcome());
}

std::optional<int> Test::MoveAnswer(const Outcome&) {
  return Run(StoreAnswerCommand(job_, result_.test, slot_.folder),
             &Test::CheckAnswer);
}

// A check touches no file of the task: it runs the solution only where
// there is a stored answer, a regular file, to compare its output with.
std::optional<int> Test::FindStoredAnswer() {
  const std::string answer = AnswerFile(job_, result_.test);
  const Entry entry = disk_.Look(answer, false);
  if (entry.kind == Entry::kNothing)
    return EndUnsolved(Verdict::kNoAnswer, IsMissing(answer),
                       CheckPhrase(Verdict::kNoAnswer));
  if (entry.kind != Entry::kFile)
    return EndUnsolved(Verdict::kNoAnswer, NotAFile(answer, entry));
  return FetchInput(Outcome());
}

namespace {

// A file of a comparison that reads as failed once the run is stopped, so
// that a long comparison ends with it.
class UntilStopped : public FileReader {
 public:
  UntilStopped(FileReader& file, const std::atomic<bool>& stopped)
      : file_(file), stopped_(stopped) {}
  std::int64_t Read(char* into, std::size_t size) override {
    return stopped_ ? -1 : file_.Read(into, size);
  }
  std::uint64_t Size() const override { return file_.Size(); }

 private:
  FileReader& file_;
  const std::atomic<bool>& stopped_;
};

}  // namespace

// The bytes read at once, in the run's loop, for a comparison or a digest:
// a few milliseconds at the slowest. More would hold up the other tests'
// solutions, their output not taken and their ends not seen: that work
// runs beside them.
constexpr std::uint64_t kReadAtOnce = std::uint64_t{1} << 20;

// A file that cannot be opened has no digest; one that cannot be read to
// its end neither.
std::optional<int> Test::Digest(const std::string& name, bool follow_links,
                                std::string* digest, Step next) {
  std::string why;
  digest_read_ = disk_.OpenFile(name, follow_links, &why);
  if (!digest_read_) {
    digest->clear();
    return (this->*next)(Outcome());
  }
  if (digest_read_->Size() <= kReadAtOnce) {
    *digest = HashReader(*digest_read_).value_or("");
    digest_read_.reset();
    return (this->*next)(Outcome());
  }
  next_ = next;
  writing_files_ = false;
  return programs_.AddWork([this, digest](const std::atomic<bool>& stopped) {
    UntilStopped file(*digest_read_, stopped);
    *digest = HashReader(file).value_or("");
    digest_read_.reset();
    return 0;
  });
}

// Both files are closed before the comparison ends, so before the output
// goes, as Windows wants.
std::optional<int> Test::CompareOutput() {
  const std::string answer_name = AnswerFile(job_, result_.test);
  std::string why;
  answer_read_ = disk_.OpenFile(answer_name, false, &why);
  if (!answer_read_)
    return EndUnanswered(Verdict::kNoAnswer, NotOpened(answer_name, why),
                         why.empty() ? CheckPhrase(Verdict::kNoAnswer) : "");
  output_read_ = disk_.OpenFile(Output(), false, &why);
  if (!output_read_) {
    answer_read_.reset();
    return EndUnanswered(Verdict::kNoOutput, CannotBeRead(Output(), why));
  }
  if (answer_read_->Size() + output_read_->Size() <= kReadAtOnce) {
    static const std::atomic<bool> kGoingOn{false};
    CompareFiles(kGoingOn);
    return JudgeComparison(Outcome());
  }
  next_ = &Test::JudgeComparison;
  writing_files_ = false;
  return programs_.AddWork([this](const std::atomic<bool>& stopped) {
    return CompareFiles(stopped);
  });
}

int Test::CompareFiles(const std::atomic<bool>& stopped) {
  UntilStopped answer(*answer_read_, stopped), output(*output_read_, stopped);
  comparison_ = Compare(answer, output, job_.exact);
  answer_read_.reset();
  output_read_.reset();
  return 0;
}

std::optional<int> Test::JudgeComparison(const Outcome&) {
  const std::string answer_name = AnswerFile(job_, result_.test);
  switch (comparison_.result) {
    case Comparison::kAgree:
      RemoveOutput();
      Judge(Verdict::kOk, "", VerdictWords(Verdict::kOk, 0));
      return std::nullopt;
    case Comparison::kDiffer:
      return EndUnanswered(Verdict::kWrong, comparison_.difference,
                           WrongAnswer(comparison_.difference));
    case Comparison::kAnswerUnreadable:
      return EndUnanswered(Verdict::kNoAnswer, NotReadToItsEnd(answer_name));
    case Comparison::kOutputUnreadable:
      break;
  }
  return EndUnanswered(Verdict::kNoOutput, NotReadToItsEnd(Output()));
}

// Not every interpreter's move tells by its status whether the answer got
// there: it is looked for.
std::optional<int> Test::CheckAnswer(const Outcome& moved) {
  const std::string answer = AnswerFile(job_, result_.test);
  slot_.output_gone = moved.status == 0 && disk_.FileExists(answer);
  if (!slot_.output_gone)
    Judge(Verdict::kNotStored, NotMoved(Output(), answer), "");
  return std::nullopt;
}

std::optional<int> Test::Run(const std::string& command, Step next) {
  next_ = next;
  Command program;
  program.text = command;
  program.streams = transcript_.StreamsOf(block_);
  writing_files_ = !program.streams.output.empty();
  return programs_.Add(program);
}

// A program that writes to the block's files while it goes live would
// write on into files already put out: the block goes live once it ends.
void Test::MakeLive() {
  if (writing_files_)
    live_wanted_ = true;
  else
    transcript_.MakeLive(block_);
}

std::optional<int> Test::EndUnsolved(Verdict verdict, const std::string& why,
                                     const std::string& checked) {
  Judge(verdict, why, checked);
  if (!job_.check) transcript_.Say(block_, kOutputMessage);
  return std::nullopt;
}

std::optional<int> Test::EndUnanswered(Verdict verdict, const std::string& why,
                                       const std::string& checked) {
  Judge(verdict, why, checked);
  RemoveOutput();
  return std::nullopt;
}

void Test::Judge(Verdict verdict, const std::string& why,
                 const std::string& checked) {
  result_.verdict = verdict;
  result_.reason = why;
  if (!job_.check) {
    transcript_.Fail(block_, UnansweredTestLine(result_.test, why));
    return;
  }
  transcript_.Judge(
      block_,
      CheckLine(result_.test,
                checked.empty() ? CheckPhrase(verdict) + ": " + why : checked));
}

bool Test::RemoveOutput() {
  slot_.output_gone = disk_.Remove(Output());
  return slot_.output_gone;
}

// A solution that fails under a memory limit may have failed of it; where
// the system or its runtime tells so (fpc's programs end with runtime
// error 203 when their heap is used up), it did.
bool Test::RanOutOfMemory(const Outcome& solved) const {
  constexpr int kPascalHeapOverflow = 203;
  return job_.memory_limit > 0 &&
         (solved.out_of_memory || (job_.language == Language::kPascal &&
                                   solved.status == kPascalHeapOverflow));
}

// A solution that waited out its wall-clock limit at the keyboard, with
// next to no processor time, most likely reads it rather than its input
// file. Where the system tells no processor time, nothing shows it.
std::string Test::KeyboardNote(const Outcome& solved) const {
  // Of its limit: room for an interpreter's start, well below what a
  // solution that computes takes.
  constexpr double kIdle = 0.5;
  if (!keyboard_ || !slot_.folder.empty() || time_limits_.cpu <= 0 ||
      solved.cpu >= kIdle * time_limits_.cpu)
    return "";
  return ReadsTheKeyboardNote(WorkingInputFile(job_));
}

// A solution that fails on a full disk most likely failed of it.
std::string Test::DiskNote() {
  constexpr std::uint64_t kFull = 64 << 10;
  const std::string folder = slot_.folder.empty() ? "." : slot_.folder;
  if (disk_.FreeSpace(folder) >= kFull) return "";
  return FullDiskNote(slot_.folder.empty() ? "" : RunFolder(job_));
}

std::string Test::Output() const {
  return InFolder(slot_.folder, OutputFile(job_));
}
