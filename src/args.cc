#include "args.h"

#include <limits>

#include "ascii.h"

namespace {

const char* const kArgumentNames[] = {"SOURCE", "COUNT", "FIRST",
                                      "ANSWER_SUFFIX", "COMPILER_OPTIONS"};

enum class Scan { kOk, kNoNumber, kOutOfRange };

// Reads a decimal integer as a %d scan does: white space skipped, an optional
// sign, digits up to the first other character; the rest is ignored.
Scan ScanInteger(const std::string& text, std::int32_t* value) {
  std::size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size() || text[i] < '0' || text[i] > '9')
    return Scan::kNoNumber;
  const std::int64_t limit =
      negative
          ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
          : std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) return Scan::kOutOfRange;
  }
  *value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return Scan::kOk;
}

// The text of an argument as it may be shown in a message.
std::string Shown(const std::string& text) {
  std::string shown = "\"";
  for (char c : text)
    shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return shown + "\"";
}

// A name that goes into command texts must not hold a quote, a percent sign,
// a wildcard or a control character: quoting cannot keep those harmless.
bool IsSafeName(const std::string& text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '"' || c == '%' || c == '*' || c == '?')
      return false;
  }
  return true;
}

CommandLine Refuse(std::string error) {
  CommandLine line;
  line.error = "answergen: " + std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (!args.empty() && args[0] == "--help") {
    line.request = Request::kHelp;
    return line;
  }
  if (!args.empty() && args[0] == "--version") {
    line.request = Request::kVersion;
    return line;
  }
  if (args.size() < 5)
    return Refuse(std::string(kArgumentNames[args.size()]) + " is missing");

  const std::string& source = args[0];
  if (source.size() <= 4)
    return Refuse("SOURCE " + Shown(source) +
                  " is too short: the problem name is SOURCE less its last "
                  "four characters, so it needs more than four");
  if (!IsSafeName(source))
    return Refuse("SOURCE must not hold \", %, *, ? or control characters");
  if (!IsSafeName(args[3]))
    return Refuse(
        "ANSWER_SUFFIX must not hold \", %, *, ? or control characters");
  if (EqualsIgnoringCase(args[3], ".INP"))
    return Refuse("ANSWER_SUFFIX .INP would replace each test's input");

  std::int32_t numbers[2] = {0, 0};
  for (std::size_t k = 0; k < 2; ++k) {
    const std::string& text = args[1 + k];
    const std::string name = kArgumentNames[1 + k];
    switch (ScanInteger(text, &numbers[k])) {
      case Scan::kOk:
        break;
      case Scan::kNoNumber:
        return Refuse(name + " " + Shown(text) +
                      " does not begin with a whole number");
      case Scan::kOutOfRange:
        return Refuse(name + " " + Shown(text) +
                      " is beyond the range of a 32-bit integer");
    }
  }
  const std::int64_t count = numbers[0];
  const std::int64_t first = numbers[1];
  const std::int64_t last = first + count - 1;
  if (count > 0 && last >= std::numeric_limits<std::int32_t>::max())
    return Refuse("the last test number, FIRST + COUNT - 1 = " +
                  std::to_string(last) + ", must be below " +
                  std::to_string(std::numeric_limits<std::int32_t>::max()));

  line.request = Request::kRun;
  line.job.source = source;
  line.job.answer_suffix = args[3];
  line.job.compiler_options = args[4];
  line.job.problem = source.substr(0, source.size() - 4);
  line.job.first = first;
  line.job.last = count > 0 ? last : first - 1;
  return line;
}
