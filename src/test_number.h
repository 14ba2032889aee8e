// Reading a test's number back from its folder's name.
#ifndef ANSWERGEN_TEST_NUMBER_H_
#define ANSWERGEN_TEST_NUMBER_H_

#include <cstdint>
#include <optional>
#include <string>

#include "names.h"

/// Returns the number of the test whose folder this is (its name as
/// TestFolder makes it, ignoring case as the file system does), or nothing.
std::optional<std::int64_t> TestNumber(const std::string& folder,
                                       const NameRules& names);

/// Returns the number of the test whose folder's name this is exactly as
/// TestFolder writes it, or nothing.
std::optional<std::int64_t> TestNumberAsWritten(const std::string& folder);

#endif  // ANSWERGEN_TEST_NUMBER_H_
