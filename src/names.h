// How the file system reads names: which two names are one, and how long a
// name is as its limit counts.
#ifndef ANSWERGEN_NAMES_H_
#define ANSWERGEN_NAMES_H_

#include <cstddef>
#include <string>

class NameRules {
 public:
  virtual ~NameRules() = default;

  /// Returns whether the file system's lookup finds the one by the other:
  /// equal but for case, by the very mapping the lookup uses.
  virtual bool SameName(const std::string& a, const std::string& b) const = 0;

  /// Returns the length of a name as the file system's limit on one folder
  /// entry counts it (bytes on Linux, UTF-16 units on Windows).
  virtual std::size_t NameLength(const std::string& name) const = 0;

  /// Returns the unit NameLength counts, in the plural ("bytes").
  virtual const char* LengthUnit() const = 0;
};

/// The longest name of one folder entry that the file systems take.
constexpr std::size_t kLongestName = 255;

#endif  // ANSWERGEN_NAMES_H_
