/*
 * Lays out the times table as text: TimesTable has Row format each test and, in the same pass,
 * picks the slowest test and the largest memory user for the closing line.
 */
#include "times.h"

#include <cstdio>

#include "texts.h"

namespace {

std::string Number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Both formats use the same column widths as the heading in TimesTable, so a change to one belongs
// in all three. A line is cut at 199 characters, so verdicts must be short.
std::string Row(const TestTime& row) {
  char text[200];
  const std::string folder = TestFolder(row.test);
  if (row.outcome)
    std::snprintf(text, sizeof text, "%-12s %10.3f %9.3f %11.1f  %s\n",
                  folder.c_str(), row.outcome->wall, row.outcome->cpu,
                  row.outcome->memory, row.verdict.c_str());
  else
    std::snprintf(text, sizeof text, "%-12s %10s %9s %11s  %s\n",
                  folder.c_str(), "-", "-", "-", row.verdict.c_str());
  return text;
}

}  // namespace

std::string TimesTable(const std::vector<TestTime>& times) {
  if (times.empty()) return "";
  std::string text = "\ntest            wall s     CPU s  memory MiB  ended\n";
  const TestTime* slowest = nullptr;
  const TestTime* largest = nullptr;
  for (const TestTime& row : times) {
    text += Row(row);
    if (!row.outcome) continue;
    // Only a greater value replaces the current one, so the earlier test wins a tie.
    if (!slowest || row.outcome->wall > slowest->outcome->wall) slowest = &row;
    if (!largest || row.outcome->memory > largest->outcome->memory)
      largest = &row;
  }
  // The first row with an outcome sets both pointers, so this one test covers largest too.
  if (!slowest) return text;
  return text + "slowest: " + TestFolder(slowest->test) + ", " +
         Number(slowest->outcome->wall, 3) +
         " s; most memory: " + TestFolder(largest->test) + ", " +
         Number(largest->outcome->memory, 1) + " MiB\n";
}
