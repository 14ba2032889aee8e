// What the documents say of the command line agrees with --help: the
// manual's option list is the help's, the README's short table names only
// spellings of the manual's, and the usage line and the exit statuses are
// where a reader looks for them.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "help.h"

namespace {

std::string ReadText(const char* path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The spellings of a list such as "-j N, -jN, --jobs N, --jobs=N".
std::set<std::string> Spellings(const std::string& list) {
  std::set<std::string> spellings;
  for (std::size_t at = 0; at <= list.size();) {
    std::size_t end = list.find(", ", at);
    if (end == std::string::npos) end = list.size();
    spellings.insert(list.substr(at, end - at));
    at = end + 2;
  }
  return spellings;
}

// A line of roff as it reads: font changes dropped, \- a hyphen.
std::string Plain(std::string line) {
  for (std::size_t at; (at = line.find("\\f")) != std::string::npos;)
    line.erase(at, 3);
  for (std::size_t at; (at = line.find("\\-")) != std::string::npos;)
    line.replace(at, 2, "-");
  return line;
}

// Every spelling the manual's OPTIONS section gives: the tag line of each
// of its .TP paragraphs.
std::set<std::string> ManualOptions(const std::string& page) {
  std::set<std::string> spellings;
  bool options = false, tag = false;
  for (const std::string& line : Lines(page)) {
    if (line.rfind(".SH", 0) == 0) options = line == ".SH OPTIONS";
    if (!options) continue;
    if (tag) {
      std::string text = Plain(line);
      if (text.rfind(".B ", 0) == 0) text.erase(0, 3);
      for (const std::string& spelling : Spellings(text))
        spellings.insert(spelling);
    }
    tag = line == ".TP";
  }
  return spellings;
}

// Every spelling the help's option list gives: the lines that begin with
// two blanks and a dash, up to two blanks that start the meaning.
std::set<std::string> HelpOptions(const std::string& help) {
  std::set<std::string> spellings;
  bool options = false;
  for (const std::string& line : Lines(help)) {
    if (line.rfind("Options,", 0) == 0) options = true;
    if (options && line.empty()) break;
    if (!options || line.rfind("  -", 0) != 0) continue;
    for (const std::string& spelling :
         Spellings(line.substr(2, line.find("  ", 2) - 2)))
      spellings.insert(spelling);
  }
  return spellings;
}

// The spellings in the first cells of the README's table of options.
std::set<std::string> ReadmeOptions(const std::string& readme) {
  std::set<std::string> spellings;
  bool table = false;
  for (const std::string& line : Lines(readme)) {
    if (line == "| option | meaning |") table = true;
    if (table && line.empty()) break;
    if (!table || line.rfind("| `", 0) != 0) continue;
    const std::string cell = line.substr(2, line.find(" | ") - 2);
    for (std::size_t at = cell.find('`'); at != std::string::npos;
         at = cell.find('`', cell.find('`', at + 1) + 1))
      spellings.insert(cell.substr(at + 1, cell.find('`', at + 1) - at - 1));
  }
  return spellings;
}

TEST(Docs, ManualGivesEveryOptionOfTheHelpAndTheReadmeNoOther) {
  const std::string help = HelpText(System::kPosix);
  const std::set<std::string> manual =
      ManualOptions(ReadText(ANSWERGEN_MANUAL));
  const std::set<std::string> readme =
      ReadmeOptions(ReadText(ANSWERGEN_README));
  ASSERT_FALSE(manual.empty()) << "the manual has no OPTIONS list";
  ASSERT_FALSE(readme.empty()) << "the README has no table of options";
  for (const std::string& spelling : manual)
    EXPECT_NE(help.find(spelling), std::string::npos)
        << "the manual's " << spelling << " is not in --help";
  for (const std::string& spelling : HelpOptions(help))
    EXPECT_TRUE(manual.count(spelling))
        << "--help's " << spelling << " is not in the manual's OPTIONS";
  for (const std::string& spelling : readme)
    EXPECT_TRUE(manual.count(spelling))
        << "the README's " << spelling << " is not in the manual's OPTIONS";
}

TEST(Docs, ReadmeGivesTheUsageLineOfTheHelp) {
  const std::string help = HelpText(System::kPosix);
  bool usage = false;
  for (const std::string& line : Lines(ReadText(ANSWERGEN_README)))
    if (line.rfind("answergen [OPTION]...", 0) == 0) {
      usage = true;
      EXPECT_EQ(help.substr(0, help.find('\n')), "usage: " + line);
    }
  EXPECT_TRUE(usage) << "the README gives no usage line";
  // Paths are written as the system writes them.
  EXPECT_NE(help.find("SUM/Test07/SUM.OUT"), std::string::npos);
  EXPECT_NE(HelpText(System::kWindows).find("SUM\\Test07\\SUM.OUT"),
            std::string::npos);
}

TEST(Docs, ManualGivesEveryExitStatus) {
  const std::string page = ReadText(ANSWERGEN_MANUAL);
  std::size_t section = page.find(".SH \"EXIT STATUS\"");
  if (section == std::string::npos) section = page.find(".SH EXIT STATUS");
  ASSERT_NE(section, std::string::npos) << "the manual has no EXIT STATUS";
  const std::string statuses =
      page.substr(section, page.find("\n.SH", section + 1) - section);
  // Each status stands in its section as a number of its own.
  const auto stands = [&statuses](const std::string& status) {
    for (std::size_t at = statuses.find(status); at != std::string::npos;
         at = statuses.find(status, at + 1))
      if (!std::isdigit(static_cast<unsigned char>(statuses[at - 1])) &&
          !std::isdigit(
              static_cast<unsigned char>(statuses[at + status.size()])))
        return true;
    return false;
  };
  for (const char* status : {"0", "1", "2", "129", "130", "131", "143"})
    EXPECT_TRUE(stands(status)) << status;
}

}  // namespace
