/*
 * Puts together the closing texts of a run as strings; nothing here writes to the console, and the
 * caller chooses the stream. The counts rest on the job's range, FIRST to LAST, taken inclusively,
 * and tests are named by their folder names. StopReport does the most: it folds the answered tests
 * into ranges, finds where to go on, and rebuilds a command line from the job, with the console
 * only quoting its words. The lists of tests must come in ascending order, as nothing here sorts
 * them.
 */
#include "report.h"

#include <algorithm>

#include "texts.h"

namespace {

// Rounds to whole tenths before splitting, so that a carry reaches the seconds: 59.96 becomes 600
// tenths and reads "60.0 s". The time must not be negative.
std::string Seconds(double seconds) {
  const std::int64_t tenths = static_cast<std::int64_t>(seconds * 10 + 0.5);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

std::string RangeSize(const Job& job) {
  return std::to_string(job.last - job.first + 1);
}

// Without the cast, a char that is signed would make the bytes of non-ASCII UTF-8 letters
// negative, and so count them as control characters.
bool HoldsControl(const std::string& word) {
  return std::any_of(word.begin(), word.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
}

}  // namespace

std::string UnansweredLine(const Job& job,
                           const std::vector<std::int64_t>& failed,
                           std::int64_t first_without_folder,
                           std::int64_t count) {
  constexpr std::int64_t kNamed = 10;
  std::string names;
  std::int64_t named = 0;
  // Both loops below share this count, so the limit of ten holds for them together. With 3 failed,
  // a count of 15 and 41 as the first without a folder, it names the 3, then 41 to 47, and " and 5
  // more" follows.
  const auto name = [&](std::int64_t test) {
    names += (named++ == 0 ? ": " : ", ") + TestFolder(test);
  };
  for (std::size_t i = 0; i < failed.size() && named < kNamed; ++i)
    name(failed[i]);
  const std::int64_t without_folder =
      count - static_cast<std::int64_t>(failed.size());
  for (std::int64_t k = 0; k < without_folder && named < kNamed; ++k)
    name(first_without_folder + k);
  if (count > named) names += " and " + std::to_string(count - named) + " more";
  return "answergen: " + std::to_string(count) + " of " + RangeSize(job) +
         " tests got no answer" + names + "\n";
}

std::string AnsweredLine(const Job& job, double seconds) {
  return "answergen: " + RangeSize(job) + " of " + RangeSize(job) +
         " tests answered in " + Seconds(seconds) + "\n";
}

std::string UpToDateLine(const Job& job, std::int64_t up_to_date,
                         double seconds) {
  return "answergen: " + std::to_string(up_to_date) + " of " + RangeSize(job) +
         " tests up to date; " +
         std::to_string(job.last - job.first + 1 - up_to_date) +
         " answered in " + Seconds(seconds) + "\n";
}

std::string CheckSummary(const Job& job, std::int64_t agree) {
  return std::to_string(agree) + " of " + RangeSize(job) +
         " tests agree with the stored answers\n";
}

std::string StopReport(const Job& job,
                       const std::vector<std::int64_t>& answered,
                       const Console& console) {
  // An empty range has no tests to report and nothing to go on from.
  if (job.last < job.first) return "";
  std::string ranges;
  std::int64_t next = job.first;  // the first test without an answer
  for (std::size_t i = 0; i < answered.size();) {
    std::size_t end = i;
    while (end + 1 < answered.size() && answered[end + 1] == answered[end] + 1)
      ++end;
    ranges += (ranges.empty() ? "" : ", ") + TestFolder(answered[i]) +
              (end > i ? " to " + TestFolder(answered[end]) : "");
    // Moves on only while the ranges join up from FIRST. With FIRST 1 and 1, 2, 3 and 5 answered,
    // it stays at 4: the command takes one unbroken range, so 5 is run again.
    if (answered[i] == next) next = answered[end] + 1;
    i = end + 1;
  }
  std::string text =
      job.check
          ? (ranges.empty() ? "answergen: no test was checked\n"
                            : "answergen: " + ranges +
                                  (answered.size() == 1 ? " was checked\n"
                                                        : " were checked\n"))
      : ranges.empty() ? "answergen: no test got its answer\n"
                       : "answergen: " + ranges +
                             (answered.size() == 1 ? " got its answer\n"
                                                   : " got their answers\n");
  if (next > job.last) return text;
  const std::string count = std::to_string(job.last - next + 1);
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
  words.insert(words.end(), {job.source, count, std::to_string(next),
                             job.answer_suffix, job.compiler_options});
  // Must come before the command is built, since quoting a word would still print its control
  // characters.
  if (std::any_of(words.begin(), words.end(), HoldsControl))
    return text + "answergen: to go on, run it again from FIRST " +
           std::to_string(next) + " with COUNT " + count + "\n";
  std::string command;
  for (const std::string& word : words)
    command += (command.empty() ? "" : " ") + console.ShellWord(word);
  return text + "answergen: to go on from " + TestFolder(next) + ": " +
         command + "\n";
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
  // Makes the three names shown independent of the order in which the folders were listed.
  std::sort(named.begin(), named.end());
  std::string list;
  for (std::size_t i = 0; i < named.size() && i < kShown; ++i)
    list += (i == 0 ? "" : ", ") + named[i];
  if (named.size() > kShown) list += ", ...";
  return " (it has " + list +
         "; a test folder is Test and the number in two digits at least: "
         "Test01, Test02, ..., Test100)";
}
