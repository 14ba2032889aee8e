// The record of the answers a run stored with --changed, kept in the task
// folder: for each, the digests of its test's input, of the answer, and of
// what made it. An answer whose three digests are those of its line is up
// to date.
#ifndef ANSWERGEN_RECORD_H_
#define ANSWERGEN_RECORD_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "disk.h"
#include "job.h"

/// The digests of one stored answer.
struct StoredAnswer {
  std::string input;   // of the test's input when its solution started
  std::string answer;  // of the answer as it was stored
  std::string maker;   // of the source, the compile's command and compiler
  bool operator==(const StoredAnswer& other) const {
    return input == other.input && answer == other.answer &&
           maker == other.maker;
  }
};

class AnswerRecord {
 public:
  /// Reads the record from the file, in place of what it held. Returns
  /// whether the file could be read to its end and holds a record; where it
  /// does not, the record is left empty.
  bool Read(FileReader& file);

  /// Returns the record's text, a line for each answer in test order.
  std::string Text() const;

  /// Returns the digests of a test's answer of this name (the answer
  /// file's name in the test folder), or nothing where it has no line.
  std::optional<StoredAnswer> Find(std::int64_t test,
                                   const std::string& answer) const;

  /// Gives a test's answer its line, in place of the one it had.
  void Set(std::int64_t test, const std::string& answer,
           const StoredAnswer& digests);

  /// Takes away a test's answer's line, where it has one.
  void Erase(std::int64_t test, const std::string& answer);

 private:
  // Takes a line of the record after its heading. Returns whether it is one.
  bool TakeLine(const std::string& line);

  std::map<std::pair<std::int64_t, std::string>, StoredAnswer> lines_;
};

/// Returns the digest of what makes a source's answers: the digest of the
/// source's bytes, the compile's command text (for Python, the
/// interpreter's options) and the compiler's (or the interpreter's)
/// version line.
std::string MakerDigest(const Job& job, const std::string& source_digest,
                        const std::string& version_line);

#endif  // ANSWERGEN_RECORD_H_
