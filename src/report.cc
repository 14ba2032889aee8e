/*
 * Composes reports from a run's facts: which tests stay unanswered, what a stopped run got done
 * and how to take up the rest, and which numbered folders are no test folders. The functions
 * gather, sort and shorten the facts, then leave the wording to the message functions. They keep
 * no state and print nothing.
 */
#include "report.h"

#include <algorithm>

#include "command_texts.h"
#include "messages.h"
#include "run_files.h"
#include "test_number.h"

namespace {

std::int64_t RangeSize(const Job& job) { return job.last - job.first + 1; }

bool HoldsControl(const std::string& word) {
  return std::any_of(word.begin(), word.end(), [](char c) {
    // Without the cast, a UTF-8 byte above 0x7f would be negative where char is signed and pass
    // for a control character.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
}

// The words of the command that runs the job again from test `first`, for
// `count` tests.
std::vector<std::string> GoOnWords(const Job& job, std::int64_t first,
                                   std::int64_t count) {
  std::vector<std::string> words = {"answergen"};
  if (job.jobs > 1) words.insert(words.end(), {"-j", std::to_string(job.jobs)});
  if (job.time_limit > 0)
    words.insert(words.end(), {"-t", job.time_limit_text});
  if (job.memory_limit > 0)
    words.insert(words.end(), {"-m", std::to_string(job.memory_limit)});
  if (!job.task.empty()) words.insert(words.end(), {"--task", job.task});
  if (job.times) words.push_back("--times");
  if (job.check) words.push_back("--check");
  if (job.exact) words.push_back("--exact");
  if (job.changed) words.push_back("--changed");
  // These five go by position, so an empty suffix or option text still takes its place.
  words.insert(words.end(),
               {job.source, std::to_string(count), std::to_string(first),
                job.answer_suffix, job.compiler_options});
  return words;
}

}  // namespace

std::string UnansweredReport(const Job& job,
                             const std::vector<TestResult>& results,
                             std::int64_t first_without_folder,
                             std::int64_t without_folder) {
  constexpr std::int64_t kNamed = 10;
  std::string names;
  std::int64_t count = without_folder;
  std::int64_t named = 0;
  const auto name = [&](std::int64_t test) {
    if (named == kNamed) return;
    names += (named++ == 0 ? ": " : ", ") + TestFolder(test);
  };
  for (const TestResult& result : results)
    if (result.verdict != Verdict::kOk) {
      ++count;
      name(result.test);
    }
  // The count already holds these tests, so only names are added, ten at most however long the
  // range. With 4 failed tests and 8 without a folder, count is 12 and " and 2 more" follows the
  // names.
  for (std::int64_t k = 0; k < without_folder && named < kNamed; ++k)
    name(first_without_folder + k);
  if (count > named) names += " and " + std::to_string(count - named) + " more";
  return UnansweredLine(count, RangeSize(job), names);
}

std::string StopReport(const Job& job, const std::vector<TestResult>& results,
                       const std::vector<std::int64_t>& up_to_date,
                       System system) {
  if (job.last < job.first) return "";
  std::vector<std::int64_t> done = up_to_date;
  // A checked test is done whatever its verdict; otherwise it must have its answer.
  for (const TestResult& result : results)
    if (job.check || result.verdict == Verdict::kOk)
      done.push_back(result.test);
  // The loop below joins neighbours into ranges, which needs ascending order.
  std::sort(done.begin(), done.end());
  std::string ranges;
  std::int64_t next = job.first;  // the first test not done
  for (std::size_t i = 0; i < done.size();) {
    std::size_t end = i;
    while (end + 1 < done.size() && done[end + 1] == done[end] + 1) ++end;
    ranges += (ranges.empty() ? "" : ", ") + TestFolder(done[i]) +
              (end > i ? " to " + TestFolder(done[end]) : "");
    // Only a range that starts at next moves it, so it stays at the first gap. From first 1, done
    // 1, 2, 3 and 5 give next 4; with last 10 the command covers 7 tests, Test05 again among them.
    if (done[i] == next) next = done[end] + 1;
    i = end + 1;
  }
  std::string text = DoneAfterStopLine(job.check, ranges, done.size());
  if (next > job.last) return text;
  const std::int64_t count = job.last - next + 1;
  const std::vector<std::string> words = GoOnWords(job, next, count);
  // A line break or other control character would garble the command as shown, so only the numbers
  // are told.
  if (std::any_of(words.begin(), words.end(), HoldsControl))
    return text + GoOnByNumbersLine(next, count);
  std::string command;
  for (const std::string& word : words)
    command += (command.empty() ? "" : " ") + ShellWord(word, system);
  return text + GoOnLine(next, command);
}

std::string MisnamedFolders(const std::vector<std::string>& folders,
                            const NameRules& names) {
  constexpr std::size_t kShown = 3;
  std::vector<std::string> named;
  for (const std::string& folder : folders)
    if (folder.find_first_of("0123456789") != std::string::npos &&
        !TestNumber(folder, names))
      named.push_back(folder);
  if (named.empty()) return "";
  // Sorted before the cut to three, so the names shown don't depend on the order of the listing.
  std::sort(named.begin(), named.end());
  std::string list;
  for (std::size_t i = 0; i < named.size() && i < kShown; ++i)
    list += (i == 0 ? "" : ", ") + named[i];
  return MisnamedFoldersNote(list, named.size() > kShown);
}
