#include "compare.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 16;
// The characters of a word that a line shows, and the bytes kept of each
// word to show them: four for each character at the most.
constexpr std::size_t kShownCharacters = 40;
constexpr std::size_t kKeptBytes = 4 * kShownCharacters + 4;

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One file, read through a buffer of its own.
class Cursor {
 public:
  explicit Cursor(FileReader& file) : file_(file), buffer_(kBufferSize) {}

  // Returns the next byte, or -1 at the end (or a failed read).
  int Peek() {
    if (at_ == end_ && !Fill()) return -1;
    return static_cast<unsigned char>(buffer_[at_]);
  }
  void Skip() { ++at_; }

  // Returns the bytes buffered from the next on, reading more where none
  // is; empty at the end.
  std::pair<const char*, std::size_t> Available() {
    if (at_ == end_ && !Fill()) return {nullptr, 0};
    return {buffer_.data() + at_, end_ - at_};
  }
  void Skip(std::size_t bytes) { at_ += bytes; }

  bool failed() const { return failed_; }

 private:
  bool Fill() {
    if (done_) return false;
    const std::int64_t got = file_.Read(buffer_.data(), buffer_.size());
    if (got <= 0) {
      done_ = true;
      failed_ = got < 0;
      return false;
    }
    at_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }

  FileReader& file_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool done_ = false;
  bool failed_ = false;
};

// Where a cursor is, as a line says it.
struct Place {
  std::int64_t line = 1;
  std::int64_t word = 0;  // of the line: the word, or the byte where exact
};

std::string Escaped(unsigned char c) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("\\x") + kDigits[c >> 4] + kDigits[c & 15];
}

// The length of the UTF-8 character that starts with the byte, or 0 where
// none does.
std::size_t CharacterLength(unsigned char c) {
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

std::string Differ(const Place& place, const char* unit,
                   const std::string& expected, const std::string& got) {
  return "line " + std::to_string(place.line) + ", " + unit + " " +
         std::to_string(place.word) + ": expected " + expected + ", got " + got;
}

// Skips blanks, tabs and line ends, counting lines.
void SkipSpaces(Cursor& cursor, Place& place) {
  for (;;) {
    const auto [bytes, size] = cursor.Available();
    if (size == 0) return;
    std::size_t k = 0;
    while (k < size && IsSpace(bytes[k])) {
      if (bytes[k] == '\n') {
        ++place.line;
        place.word = 0;
      }
      ++k;
    }
    cursor.Skip(k);
    if (k < size) return;
  }
}

// Takes the rest of a word, keeping its first bytes.
void TakeWord(Cursor& cursor, std::string& kept) {
  for (int c = cursor.Peek(); c >= 0 && !IsSpace(c); c = cursor.Peek()) {
    if (kept.size() < kKeptBytes) kept += static_cast<char>(c);
    cursor.Skip();
  }
}

Comparison Unreadable(Cursor& answer) {
  Comparison comparison;
  comparison.result = answer.failed() ? Comparison::kAnswerUnreadable
                                      : Comparison::kOutputUnreadable;
  return comparison;
}

Comparison Differs(std::string difference) {
  Comparison comparison;
  comparison.result = Comparison::kDiffer;
  comparison.difference = std::move(difference);
  return comparison;
}

// Where the files hold the same bytes, they are taken a buffer at a time;
// the bytes of a word that differ are taken one by one.
Comparison CompareWords(Cursor& answer, Cursor& output) {
  Place expected, got;
  for (;;) {
    SkipSpaces(answer, expected);
    SkipSpaces(output, got);
    if (answer.failed() || output.failed()) return Unreadable(answer);
    const bool answer_ended = answer.Peek() < 0;
    const bool output_ended = output.Peek() < 0;
    if (answer_ended && output_ended) {
      if (answer.failed() || output.failed()) return Unreadable(answer);
      return Comparison();
    }
    ++expected.word;
    ++got.word;
    std::string common;
    // The word's bytes as long as both files agree.
    for (;;) {
      const auto [a, a_size] = answer.Available();
      const auto [b, b_size] = output.Available();
      const std::size_t size = std::min(a_size, b_size);
      std::size_t k = 0;
      while (k < size && a[k] == b[k] && !IsSpace(a[k])) ++k;
      if (common.size() < kKeptBytes)
        common.append(a, std::min(k, kKeptBytes - common.size()));
      answer.Skip(k);
      output.Skip(k);
      if (k == size && size > 0) continue;
      break;
    }
    const int a = answer.Peek();
    const int b = output.Peek();
    if (answer.failed() || output.failed()) return Unreadable(answer);
    const bool a_ends = a < 0 || IsSpace(a);
    const bool b_ends = b < 0 || IsSpace(b);
    if (a_ends && b_ends) continue;
    std::string expected_word = common, got_word = common;
    TakeWord(answer, expected_word);
    TakeWord(output, got_word);
    if (answer.failed() || output.failed()) return Unreadable(answer);
    if (expected_word.empty())
      return Differs(Differ(got, "word", "end of file", ShownWord(got_word)));
    return Differs(
        Differ(expected, "word", ShownWord(expected_word),
               got_word.empty() ? "end of file" : ShownWord(got_word)));
  }
}

std::string ShownByte(int c) {
  if (c < 0) return "end of file";
  if (c == '\n') return "\"\\n\"";
  if (c == '\r') return "\"\\r\"";
  if (c == '\t') return "\"\\t\"";
  if (c < 0x20 || c >= 0x7F)
    return "\"" + Escaped(static_cast<unsigned char>(c)) + "\"";
  return "\"" + std::string(1, static_cast<char>(c)) + "\"";
}

Comparison CompareBytes(Cursor& answer, Cursor& output) {
  Place place;
  for (;;) {
    const auto [a, a_size] = answer.Available();
    const auto [b, b_size] = output.Available();
    const std::size_t size = std::min(a_size, b_size);
    const std::size_t same =
        static_cast<std::size_t>(std::mismatch(a, a + size, b).first - a);
    for (const char* p = a; p < a + same;) {
      const void* line_end =
          std::memchr(p, '\n', static_cast<std::size_t>(a + same - p));
      if (!line_end) {
        place.word += a + same - p;
        break;
      }
      ++place.line;
      place.word = 0;
      p = static_cast<const char*>(line_end) + 1;
    }
    answer.Skip(same);
    output.Skip(same);
    if (same == size && size > 0) continue;
    const int x = answer.Peek();
    const int y = output.Peek();
    if (answer.failed() || output.failed()) return Unreadable(answer);
    if (x < 0 && y < 0) return Comparison();
    ++place.word;
    return Differs(Differ(place, "byte", ShownByte(x), ShownByte(y)));
  }
}

}  // namespace

std::string ShownWord(const std::string& word) {
  std::string shown;
  std::size_t characters = 0, k = 0;
  while (k < word.size() && characters < kShownCharacters) {
    const unsigned char c = static_cast<unsigned char>(word[k]);
    std::size_t length = CharacterLength(c);
    if (length > 1 && k + length <= word.size()) {
      for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(word[k + i]) & 0xC0) != 0x80)
          length = 0;
    } else if (length > 1) {
      length = 0;
    }
    if (length == 0 || c < 0x20 || c == 0x7F) {
      shown += Escaped(c);
      k += 1;
    } else {
      shown.append(word, k, length);
      k += length;
    }
    ++characters;
  }
  if (k < word.size()) shown += "...";
  return shown;
}

Comparison Compare(FileReader& answer, FileReader& output, bool exact) {
  Cursor expected(answer), got(output);
  return exact ? CompareBytes(expected, got) : CompareWords(expected, got);
}
