#include "test_number.h"

#include "run_files.h"

namespace {

// The number a test folder's name ends in, a sign before it, at most ten
// digits; whether the name is that number's folder is for the caller.
std::optional<std::int64_t> TrailingNumber(const std::string& folder) {
  std::size_t digits = folder.size();
  while (digits > 0 && folder[digits - 1] >= '0' && folder[digits - 1] <= '9')
    --digits;
  if (digits == folder.size() || folder.size() - digits > 10)
    return std::nullopt;
  const bool negative = digits > 0 && folder[digits - 1] == '-';
  std::int64_t number = 0;
  for (std::size_t i = digits; i < folder.size(); ++i)
    number = number * 10 + (folder[i] - '0');
  return negative ? -number : number;
}

}  // namespace

// Only the name TestFolder gives the number: no other count of digits.
std::optional<std::int64_t> TestNumber(const std::string& folder,
                                       const NameRules& names) {
  const std::optional<std::int64_t> number = TrailingNumber(folder);
  if (!number || !names.SameName(TestFolder(*number), folder))
    return std::nullopt;
  return number;
}

std::optional<std::int64_t> TestNumberAsWritten(const std::string& folder) {
  const std::optional<std::int64_t> number = TrailingNumber(folder);
  if (!number || TestFolder(*number) != folder) return std::nullopt;
  return number;
}
