#include "help.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

namespace {

// What --help and the manual say and what the README's command line
// section says agree: the usage line, and every spelling of every option
// of its table.
TEST(Help, HelpAndManualGiveEveryOptionOfTheReadme) {
  std::ifstream readme(ANSWERGEN_README);
  ASSERT_TRUE(readme) << ANSWERGEN_README;
  const std::string help = HelpText(System::kPosix);
  std::string line;
  std::vector<std::string> spellings;
  bool usage = false, table = false;
  while (std::getline(readme, line)) {
    if (line.rfind("answergen [OPTION]...", 0) == 0) {
      usage = true;
      EXPECT_EQ(help.substr(0, help.find('\n')), "usage: " + line);
    }
    if (line == "| option | meaning |") table = true;
    if (table && line.empty()) break;
    if (!table || line.rfind("| `", 0) != 0) continue;
    const std::string cell = line.substr(2, line.find(" | ") - 2);
    for (std::size_t at = cell.find('`'); at != std::string::npos;
         at = cell.find('`', cell.find('`', at + 1) + 1))
      spellings.push_back(cell.substr(at + 1, cell.find('`', at + 1) - at - 1));
  }
  EXPECT_TRUE(usage) << "the README gives no usage line";
  EXPECT_GE(spellings.size(), 15u);
  for (const std::string& spelling : spellings)
    EXPECT_NE(help.find(spelling), std::string::npos) << spelling;
  // The manual gives the same spellings, and every exit status.
  std::ifstream manual(ANSWERGEN_MANUAL);
  ASSERT_TRUE(manual) << ANSWERGEN_MANUAL;
  std::string page((std::istreambuf_iterator<char>(manual)),
                   std::istreambuf_iterator<char>());
  for (std::size_t at; (at = page.find("\\-")) != std::string::npos;)
    page.replace(at, 2, "-");
  for (const std::string& spelling : spellings)
    EXPECT_NE(page.find(spelling), std::string::npos) << spelling;
  // Each status stands in its section as a number of its own.
  const std::string statuses = page.substr(page.find(".SH EXIT STATUS"));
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
  // Paths are written as the system writes them.
  EXPECT_NE(help.find("SUM/Test07/SUM.OUT"), std::string::npos);
  EXPECT_NE(HelpText(System::kWindows).find("SUM\\Test07\\SUM.OUT"),
            std::string::npos);
}

}  // namespace
