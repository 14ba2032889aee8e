/*
 * Widens both names and has Windows compare them ordinally ignoring case; a failed comparison
 * counts as two different names.
 */
#include "names-win32.h"

#include <windows.h>

#include "unicode-win32.h"

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  const std::wstring wide_a = Widen(a), wide_b = Widen(b);
  return CompareStringOrdinal(wide_a.c_str(), static_cast<int>(wide_a.size()),
                              wide_b.c_str(), static_cast<int>(wide_b.size()),
                              TRUE) == CSTR_EQUAL;
}
