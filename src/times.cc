/*
 * Lays out results as text in one pass, adding a row for each and remembering which runs took
 * longest and used the most memory, for the closing line.
 */
#include "times.h"

#include <cstdio>

#include "run_files.h"

namespace {

std::string Number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Row(const TestResult& row) {
  char text[200];
  const std::string folder = TestFolder(row.test);
  const std::optional<Outcome>& ran = row.solution;
  // A test without a run has no status to read, so 0 stands in for it.
  const std::string ended = VerdictWords(row.verdict, ran ? ran->status : 0);
  if (ran)
    std::snprintf(text, sizeof text, "%-12s %10.3f %9.3f %11.1f  %s\n",
                  folder.c_str(), ran->wall, ran->cpu, ran->memory,
                  ended.c_str());
  else
    std::snprintf(text, sizeof text, "%-12s %10s %9s %11s  %s\n",
                  folder.c_str(), "-", "-", "-", ended.c_str());
  return text;
}

}  // namespace

std::string TimesTable(const std::vector<TestResult>& results) {
  if (results.empty()) return "";
  std::string text = "\ntest            wall s     CPU s  memory MiB  ended\n";
  // Both point into `results`, which does not change during the call.
  const TestResult* slowest = nullptr;
  const TestResult* largest = nullptr;
  for (const TestResult& row : results) {
    text += Row(row);
    if (!row.solution) continue;
    // Only a strictly greater figure replaces the held one, so of two tests at 1.5 s the earlier
    // is named.
    if (!slowest || row.solution->wall > slowest->solution->wall)
      slowest = &row;
    if (!largest || row.solution->memory > largest->solution->memory)
      largest = &row;
  }
  // The first row that ran sets both pointers, so this check covers `largest` too; where none ran,
  // the table ends after its rows.
  if (!slowest) return text;
  return text + "slowest: " + TestFolder(slowest->test) + ", " +
         Number(slowest->solution->wall, 3) +
         " s; most memory: " + TestFolder(largest->test) + ", " +
         Number(largest->solution->memory, 1) + " MiB\n";
}
