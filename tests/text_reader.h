// A file of a text, for the units that read files through a FileReader.
#ifndef ANSWERGEN_TESTS_TEXT_READER_H_
#define ANSWERGEN_TESTS_TEXT_READER_H_

#include <algorithm>
#include <cstdint>
#include <string>

#include "disk.h"

// Reads the text a few bytes at a time, so that words and lines fall across
// reads; or fails after its first read; or, endless, gives the text over
// and over, counting the bytes it gave.
class TextReader : public FileReader {
 public:
  explicit TextReader(std::string text, std::size_t step = 3,
                      bool fails = false, bool endless = false)
      : text_(std::move(text)), step_(step), fails_(fails), endless_(endless) {}
  std::int64_t Read(char* into, std::size_t size) override {
    if (fails_ && at_ > 0) return -1;
    if (endless_ && at_ == text_.size()) at_ = 0;
    const std::size_t n = std::min({size, step_, text_.size() - at_});
    text_.copy(into, n, at_);
    at_ += n;
    given_ += n;
    return static_cast<std::int64_t>(n);
  }
  std::uint64_t Size() const override { return text_.size(); }
  std::uint64_t given() const { return given_; }

 private:
  std::string text_;
  std::size_t step_;
  bool fails_;
  bool endless_;
  std::size_t at_ = 0;
  std::uint64_t given_ = 0;
};

#endif  // ANSWERGEN_TESTS_TEXT_READER_H_
