#include "test.h"

#include "texts.h"

std::optional<int> Test::Begin() {
  transcript_.Say(block_, TestHeading(block_.test) + kClearingMessage);
  return Run(ClearAnswerCommand(job_, block_.test), &Test::FetchInput);
}

std::optional<int> Test::Resume(const Outcome& ended) {
  const Step step = next_;
  next_ = nullptr;
  return (this->*step)(ended);
}

// The working copy is always a new file: whatever stands at its name, a link
// to another test's input say, goes first.
std::optional<int> Test::FetchInput(const Outcome&) {
  transcript_.Say(block_, kInputMessage);
  const std::string input = InFolder(slot_.folder, WorkingInputFile(job_));
  if (!disk_.Remove(input))
    return EndUnsolved("the old " + input + " could not be deleted");
  return Run(FetchInputCommand(job_, block_.test, slot_.folder),
             &Test::StartSolution);
}

// In the working folder the solution shares the console with the tool; in a
// private folder, among others at once, it runs apart.
std::optional<int> Test::StartSolution(const Outcome& fetched) {
  if (fetched.status != 0)
    return EndUnsolved("its input " + InputFile(job_, block_.test) +
                       " could not be copied");
  if (!slot_.output_gone && !RemoveOutput())
    return EndUnsolved("the old " + Output() + " could not be deleted");
  slot_.output_gone = false;
  Solution solution;
  solution.name = job_.problem;
  solution.folder = slot_.folder;
  solution.streams = block_.streams;
  solution.console =
      slot_.folder.empty() ? ConsoleUse::kShared : ConsoleUse::kApart;
  solution.time_limit = job_.time_limit;
  next_ = &Test::StoreAnswer;
  return programs_.Add(solution);
}

// What the solution wrote for its test, and only that, becomes the answer.
std::optional<int> Test::StoreAnswer(const Outcome& solved) {
  solution_ = solved;
  transcript_.Say(block_, kOutputMessage);
  if (solved.timed_out)
    return EndUnanswered(job_.problem + " ran past " + job_.time_limit_text +
                         " seconds");
  if (solved.status != 0)
    return EndUnanswered(job_.problem + " ended with status " +
                         StatusText(solved.status));
  if (!disk_.FileExists(Output()))  // a dangling link, say
    return EndUnanswered(job_.problem + " wrote no " + OutputFile(job_));
  return Run(StoreAnswerCommand(job_, block_.test, slot_.folder),
             &Test::CheckAnswer);
}

// Not every interpreter's move tells by its status whether the answer got
// there: it is looked for.
std::optional<int> Test::CheckAnswer(const Outcome& moved) {
  slot_.output_gone =
      moved.status == 0 && disk_.FileExists(AnswerFile(job_, block_.test));
  if (!slot_.output_gone)
    transcript_.Fail(block_, Output() + " could not be moved to " +
                                 AnswerFile(job_, block_.test));
  return std::nullopt;
}

std::optional<int> Test::Run(const std::string& command, Step next) {
  next_ = next;
  Command program;
  program.text = command;
  program.streams = block_.streams;
  return programs_.Add(program);
}

std::optional<int> Test::EndUnsolved(const std::string& why) {
  transcript_.Fail(block_, why);
  transcript_.Say(block_, kOutputMessage);
  return std::nullopt;
}

std::optional<int> Test::EndUnanswered(const std::string& why) {
  transcript_.Fail(block_, why);
  RemoveOutput();
  return std::nullopt;
}

bool Test::RemoveOutput() {
  slot_.output_gone = disk_.Remove(Output());
  return slot_.output_gone;
}

std::string Test::Output() const {
  return InFolder(slot_.folder, OutputFile(job_));
}
