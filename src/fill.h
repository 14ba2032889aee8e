// Filling a template's %s and %02d conversions, as formatted printing
// does: the command texts, the names of a run's files and its messages are
// all made so.
#ifndef ANSWERGEN_FILL_H_
#define ANSWERGEN_FILL_H_

#include <cstdint>
#include <initializer_list>
#include <string>

/// One value to fill into a template: a name (quoted in a command text where
/// it needs it), a text that goes in verbatim, or a test number.
struct Field {
  enum Kind { kName, kVerbatim, kNumber };
  Field(const std::string& name) : kind(kName), text(name) {}
  static Field Verbatim(const std::string& text) {
    Field field(text);
    field.kind = kVerbatim;
    return field;
  }
  Field(std::int64_t value) : kind(kNumber), number(value) {}

  Kind kind;
  std::string text;
  std::int64_t number = 0;
};

/// Returns the template with its %s and %02d conversions filled by the fields
/// in order; %02d gives at least two digits, zero-padded, a minus sign before
/// a negative number. A template and fields that do not match throw
/// std::logic_error: that is the tool's own fault.
std::string Fill(const char* pattern, std::initializer_list<Field> fields);

/// The same for one stretch of a template, [begin, end), taking fields from
/// *next on and moving it past those it took. Sets *verbatim when a verbatim
/// field went into it, *named when a name did.
std::string FillStretch(const char* begin, const char* end, const Field*& next,
                        const Field* fields_end, bool* verbatim, bool* named);

#endif  // ANSWERGEN_FILL_H_
