/*
 * Turns a verdict and a program's status into the short English words shown to the user, by fixed
 * choices that keep no state.
 */
#include "verdict.h"

#include <cstdint>

std::string StatusText(int status) {
  if (status >= 0) return std::to_string(status);
  static const char kHex[] = "0123456789ABCDEF";
  std::uint32_t value = static_cast<std::uint32_t>(status);
  std::string hex = "0x00000000";
  // Fills the eight digits from the right, lowest four bits first, leaving "0x" alone: -1073741819
  // becomes 0xC0000005.
  for (std::size_t i = hex.size(); i > 2; --i, value >>= 4)
    hex[i - 1] = kHex[value & 0xF];
  return hex;
}

std::string VerdictWords(Verdict verdict, int status) {
  switch (verdict) {
    case Verdict::kOk:
      return "ok";
    case Verdict::kTime:
      return "time";
    case Verdict::kMemory:
      return "memory";
    case Verdict::kStatus:
      return "status " + StatusText(status);
    case Verdict::kNoOutput:
      return "no output";
    case Verdict::kNotStored:
      return "not stored";
    case Verdict::kNoInput:
      return "no input";
    case Verdict::kWrong:
      return "wrong";
    case Verdict::kNoAnswer:
      return "no answer";
    case Verdict::kNotChecked:
      // Leaves the switch for the return below, which also serves a value outside the enum.
      break;
  }
  return "not checked";
}

std::string CheckPhrase(Verdict verdict) {
  switch (verdict) {
    case Verdict::kNoAnswer:
      return "no stored answer";
    case Verdict::kNoOutput:
      return "no output";
    case Verdict::kNoInput:
      return "no input";
    // kTime, kMemory, kStatus and kNotStored land here too, their cause unsaid.
    default:
      return "not checked";
  }
}
