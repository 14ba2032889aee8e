#include "compare.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Below the size that malloc maps anew each time, so that a run's many small
// comparisons reuse the same memory.
constexpr std::size_t kBufferSize = std::size_t{1} << 16;
// The characters of a word that a line shows, and the bytes kept of each
// word to show them: four for each character at the most.
constexpr std::size_t kShownCharacters = 40;
constexpr std::size_t kKeptBytes = 4 * kShownCharacters + 4;

// A blank, a tab, CR or LF: one shift and one test of a mask of them.
bool IsSpace(char c) {
  constexpr std::uint64_t kSpaces =
      (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t') |
      (std::uint64_t{1} << '\r') | (std::uint64_t{1} << '\n');
  const unsigned char u = static_cast<unsigned char>(c);
  return u <= ' ' && ((kSpaces >> u) & 1) != 0;
}

// One file, read through a buffer of its own.
class Cursor {
 public:
  explicit Cursor(FileReader& file)
      : file_(file), buffer_(new char[kBufferSize]) {}

  // Returns the next byte, or -1 at the end (or a failed read).
  int Peek() {
    if (at_ == end_ && !Fill()) return -1;
    return static_cast<unsigned char>(buffer_[at_]);
  }

  // Returns the bytes buffered from the next on, reading more where none
  // is; empty at the end.
  std::pair<const char*, std::size_t> Available() {
    if (at_ == end_ && !Fill()) return {nullptr, 0};
    return {buffer_.get() + at_, end_ - at_};
  }
  void Skip(std::size_t bytes) { at_ += bytes; }

  bool failed() const { return failed_; }

 private:
  bool Fill() {
    if (done_) return false;
    const std::int64_t got = file_.Read(buffer_.get(), kBufferSize);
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
  std::unique_ptr<char[]> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool done_ = false;
  bool failed_ = false;
};

// The first bytes of a word, as many as a line may show, and how many it
// has had.
class Kept {
 public:
  void Clear() { size_ = total_ = 0; }
  void Append(const char* bytes, std::size_t size) {
    total_ += size;
    const std::size_t n = std::min(size, kKeptBytes - size_);
    if (n == 0) return;
    std::memcpy(bytes_ + size_, bytes, n);
    size_ += n;
  }
  std::string Text() const { return std::string(bytes_, size_); }
  std::uint64_t total() const { return total_; }
  // The bytes it has room for still.
  std::size_t room() const { return kKeptBytes - size_; }

 private:
  char bytes_[kKeptBytes];
  std::size_t size_ = 0;
  std::uint64_t total_ = 0;
};

// Where a cursor is, as a line says it.
struct Place {
  std::int64_t line = 1;
  std::int64_t word = 0;  // of the line: the word, or the byte where exact
};

// Returns how many of the bytes are line feeds, sixteen at a time (in the
// compiler's vectors, which every target has).
std::int64_t LineFeeds(const char* bytes, std::size_t size) {
  typedef unsigned char Lanes __attribute__((vector_size(16)));
  const Lanes feeds = {'\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n',
                       '\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n'};
  std::int64_t count = 0;
  std::size_t k = 0;
  while (k + 16 <= size) {
    // Each lane counts to 255 at the most before they are added up.
    Lanes sums = {};
    for (int round = 0; round < 255 && k + 16 <= size; ++round, k += 16) {
      Lanes chunk;
      std::memcpy(&chunk, bytes + k, 16);
      sums -= reinterpret_cast<Lanes>(chunk == feeds);
    }
    for (int lane = 0; lane < 16; ++lane) count += sums[lane];
  }
  for (; k < size; ++k) count += bytes[k] == '\n';
  return count;
}

// Returns how many bytes the two have the same from their start: the
// first few eight at a time, for files that part at every line's end, then
// a block at a time.
std::size_t SameBytes(const char* a, const char* b, std::size_t size) {
  std::size_t k = 0;
  for (; k < 64 && k + 8 <= size; k += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + k, 8);
    std::memcpy(&y, b + k, 8);
    if (x == y) continue;
    while (a[k] == b[k]) ++k;
    return k;
  }
  if (k == size || std::memcmp(a + k, b + k, size - k) == 0) return size;
  constexpr std::size_t kBlock = 256;
  while (k + kBlock <= size && std::memcmp(a + k, b + k, kBlock) == 0)
    k += kBlock;
  while (k < size && a[k] == b[k]) ++k;
  return k;
}

std::string Escaped(unsigned char c) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("\\x") + kDigits[c >> 4] + kDigits[c & 15];
}

// Returns the length of the well-formed UTF-8 character at the byte (no
// overlong form, no surrogate, nothing past U+10FFFF) and sets *code to
// it, or returns 0 where none starts there.
std::size_t Character(const std::string& text, std::size_t at,
                      std::uint32_t* code) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (c < 0x80) {
    *code = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  std::uint32_t value = c & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  *code = value;
  return length;
}

// Whether a character could work a terminal, turn the line's text around,
// or not be seen: the C0 and C1 controls and DEL, the bidirectional marks,
// embeddings, overrides and isolates, the line and paragraph separators,
// and the characters of no width or no glyph (the soft hyphen, the
// zero-width ones, the byte order mark, the fillers, the tags).
bool NotShownAsIs(std::uint32_t code) {
  static const std::uint32_t kRanges[][2] = {
      {0x0000, 0x001F}, {0x007F, 0x009F},   {0x00AD, 0x00AD}, {0x061C, 0x061C},
      {0x115F, 0x1160}, {0x180E, 0x180E},   {0x200B, 0x200F}, {0x2028, 0x202E},
      {0x2060, 0x206F}, {0x3164, 0x3164},   {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0},
      {0xFFF9, 0xFFFB}, {0xE0000, 0xE007F},
  };
  for (const auto& range : kRanges)
    if (code >= range[0] && code <= range[1]) return true;
  return false;
}

std::string Differ(const Place& place, const char* unit,
                   const std::string& expected, const std::string& got) {
  return "line " + std::to_string(place.line) + ", " + unit + " " +
         std::to_string(place.word) + ": expected " + expected + ", got " + got;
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

// Where each file is, and the word both are in, if any, with its first
// bytes. Bytes that both files hold move both places alike: past a word
// that agrees, each file is at the start of a line or of a word (a
// difference of spacing or of line ends), and alike bytes from there on
// add the same lines and words to each.
struct WordState {
  Place expected, got;
  bool in_word = false;
  Kept kept;

  // Goes on over bytes that both files hold.
  void Pass(const char* bytes, std::size_t size) {
    const char* end = bytes + size;
    const char* tail = bytes;  // the bytes after the last line feed
    if (const std::int64_t feeds = LineFeeds(bytes, size); feeds > 0) {
      expected.line += feeds;
      got.line += feeds;
      expected.word = got.word = 0;
      in_word = false;
      tail = end;
      while (tail[-1] != '\n') --tail;
    }
    // The words that start in the last line's part, and the bytes of the
    // last of them.
    bool space = !in_word;
    const char* last_space = nullptr;
    std::int64_t words = 0;
    for (const char* p = tail; p < end; ++p) {
      const bool now = IsSpace(*p);
      words += space && !now;
      if (now) last_space = p;
      space = now;
    }
    expected.word += words;
    got.word += words;
    if (last_space || (tail < end && !in_word)) kept.Clear();
    const char* word = last_space ? last_space + 1 : tail;
    kept.Append(word, static_cast<std::size_t>(end - word));
    in_word = !space;
  }
};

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

// Takes the rest of a word as far as a line shows it: once its first bytes
// are kept (at least 41 characters, so a line shows 40 and "..."), what
// follows them cannot change the line, and is not read.
void TakeWord(Cursor& cursor, Kept& kept) {
  while (kept.room() > 0) {
    const auto [bytes, size] = cursor.Available();
    const std::size_t most = std::min(size, kept.room());
    std::size_t k = 0;
    while (k < most && !IsSpace(bytes[k])) ++k;
    kept.Append(bytes, k);
    cursor.Skip(k);
    if (k < most || size == 0) return;
  }
}

// Takes the bytes both files hold alike, a buffer at a time, handing each
// stretch to `pass` before it is skipped; returns where they part, or
// where one of them ends.
template <typename Pass>
void TakeAlike(Cursor& answer, Cursor& output, Pass pass) {
  for (;;) {
    const auto [a, a_size] = answer.Available();
    const auto [b, b_size] = output.Available();
    const std::size_t size = std::min(a_size, b_size);
    const std::size_t same = SameBytes(a, b, size);
    pass(a, same);
    answer.Skip(same);
    output.Skip(same);
    if (same < size || size == 0) return;
  }
}

// The bytes both files hold alike are taken a buffer at a time; where they
// part, by spacing or by line ends, each skips its blanks to the next word,
// and they are taken alike again from there.
Comparison CompareWords(Cursor& answer, Cursor& output) {
  WordState same;
  for (;;) {
    TakeAlike(answer, output, [&same](const char* bytes, std::size_t size) {
      same.Pass(bytes, size);
    });
    const int a = answer.Peek();
    const int b = output.Peek();
    if (answer.failed() || output.failed()) return Unreadable(answer);
    const bool a_ends = a < 0 || IsSpace(static_cast<char>(a));
    const bool b_ends = b < 0 || IsSpace(static_cast<char>(b));
    if (same.in_word && !(a_ends && b_ends)) break;  // the word differs
    SkipSpaces(answer, same.expected);
    SkipSpaces(output, same.got);
    if (answer.failed() || output.failed()) return Unreadable(answer);
    if (answer.Peek() < 0 && output.Peek() < 0) {
      if (answer.failed() || output.failed()) return Unreadable(answer);
      return Comparison();
    }
    ++same.expected.word;
    ++same.got.word;
    same.kept.Clear();
    same.in_word = true;
  }
  Kept expected_kept = same.kept, got_kept = same.kept;
  TakeWord(answer, expected_kept);
  TakeWord(output, got_kept);
  const std::string expected_word = expected_kept.Text();
  const std::string got_word = got_kept.Text();
  if (answer.failed() || output.failed()) return Unreadable(answer);
  if (expected_word.empty())
    return Differs(
        Differ(same.got, "word", "end of file", ShownWord(got_word)));
  const std::string shown_expected = ShownWord(expected_word);
  const std::string shown_got =
      got_word.empty() ? "end of file" : ShownWord(got_word);
  // Words that part past what is shown of them would look alike.
  return Differs(Differ(same.expected, "word", shown_expected, shown_got) +
                 (shown_expected == shown_got
                      ? " (they part at their byte " +
                            std::to_string(same.kept.total() + 1) + ")"
                      : ""));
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
  TakeAlike(answer, output, [&place](const char* bytes, std::size_t size) {
    if (const std::int64_t feeds = LineFeeds(bytes, size); feeds > 0) {
      place.line += feeds;
      const char* last = bytes + size;
      while (last[-1] != '\n') --last;
      place.word = bytes + size - last;
    } else {
      place.word += static_cast<std::int64_t>(size);
    }
  });
  const int x = answer.Peek();
  const int y = output.Peek();
  if (answer.failed() || output.failed()) return Unreadable(answer);
  if (x < 0 && y < 0) return Comparison();
  ++place.word;
  return Differs(Differ(place, "byte", ShownByte(x), ShownByte(y)));
}

}  // namespace

std::string ShownWord(const std::string& word) {
  std::string shown;
  std::size_t characters = 0, k = 0;
  while (k < word.size() && characters < kShownCharacters) {
    std::uint32_t code = 0;
    const std::size_t length = Character(word, k, &code);
    if (length == 0) {
      shown += Escaped(static_cast<unsigned char>(word[k++]));
    } else if (NotShownAsIs(code)) {
      for (std::size_t i = 0; i < length; ++i)
        shown += Escaped(static_cast<unsigned char>(word[k++]));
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
