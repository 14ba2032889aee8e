/*
 * Replaces each %s and %02d of a template with the next field in turn: Fill hands the whole
 * pattern to FillStretch, which moves the caller's field pointer on, and then checks that no field
 * is left over.
 */
#include "fill.h"

#include <cstring>
#include <stdexcept>

namespace {

// 7 gives 07 and 100 stays 100; -5 has two characters already and gets no zero, as with printf.
std::string TwoDigits(std::int64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return digits;
}

}  // namespace

std::string FillStretch(const char* begin, const char* end, const Field*& next,
                        const Field* fields_end, bool* verbatim, bool* named) {
  std::string out;
  for (const char* p = begin; p != end; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (next == fields_end)
      throw std::logic_error("template needs more fields");
    const Field& field = *next++;
    if (end - p >= 2 && std::strncmp(p, "%s", 2) == 0 &&
        field.kind != Field::kNumber) {
      out += field.text;
      if (field.kind == Field::kVerbatim) *verbatim = true;
      if (field.kind == Field::kName) *named = true;
      // The loop's own ++p passes the conversion's last character, so this skips one less than its
      // length.
      p += 1;
    } else if (end - p >= 4 && std::strncmp(p, "%02d", 4) == 0 &&
               field.kind == Field::kNumber) {
      out += TwoDigits(field.number);
      p += 3;
    } else {
      // A %% throws as well: a template has no way to write a plain percent sign.
      throw std::logic_error("template and field do not match");
    }
  }
  return out;
}

std::string Fill(const char* pattern, std::initializer_list<Field> fields) {
  const Field* next = fields.begin();
  bool verbatim = false, named = false;
  std::string out = FillStretch(pattern, pattern + std::strlen(pattern), next,
                                fields.end(), &verbatim, &named);
  if (next != fields.end())
    throw std::logic_error("template needs fewer fields");
  return out;
}
