#include "times.h"

#include <cstdio>

#include "texts.h"

namespace {

std::string Number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Row(const std::string& folder, const Outcome& outcome) {
  char text[160];
  std::snprintf(text, sizeof text, "%-12s %10.3f %9.3f %11.1f\n",
                folder.c_str(), outcome.wall, outcome.cpu, outcome.memory);
  return text;
}

}  // namespace

std::string TimesTable(const std::vector<TestTime>& times) {
  if (times.empty()) return "";
  std::string text = "\ntest            wall s     CPU s  memory MiB\n";
  const TestTime* slowest = &times.front();
  const TestTime* largest = &times.front();
  for (const TestTime& row : times) {
    text += Row(TestFolder(row.test), row.outcome);
    if (row.outcome.wall > slowest->outcome.wall) slowest = &row;
    if (row.outcome.memory > largest->outcome.memory) largest = &row;
  }
  return text + "slowest: " + TestFolder(slowest->test) + ", " +
         Number(slowest->outcome.wall, 3) +
         " s; most memory: " + TestFolder(largest->test) + ", " +
         Number(largest->outcome.memory, 1) + " MiB\n";
}
