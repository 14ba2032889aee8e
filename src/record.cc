#include "record.h"

#include <cstring>
#include <vector>

#include "command_texts.h"
#include "hash.h"
#include "run_files.h"
#include "test_number.h"

namespace {

// The first line, which names the format; a record of another is not read.
const char kHeading[] = "answergen answers 1";
constexpr std::size_t kDigestDigits = 32;
// Longer than any line of a record: a test, a name of 255 characters and
// three digests.
constexpr std::size_t kLongestLine = 4096;
// The most lines read (their digests take some 300 MiB): a file of more is
// taken for no record rather than read on.
constexpr std::size_t kMostLines = std::size_t{1} << 20;

bool IsDigest(const std::string& text) {
  if (text.size() != kDigestDigits) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Splits a line at its tabs.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab - from));
    if (tab == std::string::npos) return fields;
    from = tab + 1;
  }
}

}  // namespace

// A line is read as it comes, and one longer than any record's line ends
// the read: a file that is not a record is never held whole.
bool AnswerRecord::Read(FileReader& file) {
  lines_.clear();
  std::string line;
  bool heading = true;
  std::size_t taken = 0;  // the lines after the heading
  char buffer[1 << 14];
  for (;;) {
    const std::int64_t got = file.Read(buffer, sizeof buffer);
    if (got < 0) break;
    if (got == 0) {
      if (!heading && line.empty()) return true;
      break;
    }
    const char* const end = buffer + got;
    const char* from = buffer;
    bool whole = true;
    while (whole && from < end) {
      const char* feed = static_cast<const char*>(
          std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
      line.append(from, feed ? feed : end);
      from = feed ? feed + 1 : end;
      whole = line.size() <= kLongestLine;
      if (!whole || !feed) continue;
      whole =
          heading ? line == kHeading : ++taken <= kMostLines && TakeLine(line);
      heading = false;
      line.clear();
    }
    if (!whole) break;
  }
  lines_.clear();
  return false;
}

bool AnswerRecord::TakeLine(const std::string& line) {
  const std::vector<std::string> fields = Fields(line);
  const std::optional<std::int64_t> test =
      fields.size() == 5 ? TestNumberAsWritten(fields[0]) : std::nullopt;
  if (!test || fields[1].empty() || !IsDigest(fields[2]) ||
      !IsDigest(fields[3]) || !IsDigest(fields[4]))
    return false;
  lines_[{*test, fields[1]}] = {fields[2], fields[3], fields[4]};
  return true;
}

std::string AnswerRecord::Text() const {
  std::string text = std::string(kHeading) + "\n";
  for (const auto& [key, digests] : lines_)
    text += TestFolder(key.first) + "\t" + key.second + "\t" + digests.input +
            "\t" + digests.answer + "\t" + digests.maker + "\n";
  return text;
}

std::optional<StoredAnswer> AnswerRecord::Find(
    std::int64_t test, const std::string& answer) const {
  const auto found = lines_.find({test, answer});
  if (found == lines_.end()) return std::nullopt;
  return found->second;
}

void AnswerRecord::Set(std::int64_t test, const std::string& answer,
                       const StoredAnswer& digests) {
  lines_[{test, answer}] = digests;
}

void AnswerRecord::Erase(std::int64_t test, const std::string& answer) {
  lines_.erase({test, answer});
}

std::string MakerDigest(const Job& job, const std::string& source_digest,
                        const std::string& version_line) {
  const std::string command = job.language == Language::kPython
                                  ? PythonOptions(job)
                                  : CompileCommand(job);
  return HashText(source_digest + "\n" + command + "\n" + version_line);
}
