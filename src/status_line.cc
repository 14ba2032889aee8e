#include "status_line.h"

bool StatusLine::Enable(bool wanted) {
  enabled_ = wanted && console_.ErrorIsTerminal();
  return enabled_;
}

// The line is overwritten from its start, and blanks cover what is left of
// a longer one: nothing but a carriage return and blanks, which every
// terminal and console takes.
void StatusLine::Show(const std::string& whole) {
  if (!enabled_ || !line_start_) return;
  // A line as wide as the terminal would wrap, and a carriage return
  // would not take it back.
  const int width = console_.ErrorWidth();
  const std::string text =
      width > 1 && whole.size() >= static_cast<std::size_t>(width)
          ? whole.substr(0, static_cast<std::size_t>(width) - 1)
          : whole;
  if (text == shown_) return;
  std::string line = "\r" + text;
  if (shown_.size() > text.size())
    line += std::string(shown_.size() - text.size(), ' ') + "\r" + text;
  console_.WriteError(line);
  shown_ = text;
}

void StatusLine::Clear() {
  if (shown_.empty()) return;
  console_.WriteError("\r" + std::string(shown_.size(), ' ') + "\r");
  shown_.clear();
}

void StatusLine::Wrote(const std::string& text) {
  if (!text.empty()) line_start_ = text.back() == '\n';
}

void StatusLine::Write(const std::string& text) {
  Clear();
  console_.Write(text);
  Wrote(text);
}

void StatusLine::WriteError(const std::string& text) {
  Clear();
  console_.WriteError(text);
  Wrote(text);
}

void StatusLine::WriteBytes(const std::string& bytes, Stream to) {
  Clear();
  console_.WriteBytes(bytes, to);
  Wrote(bytes);
}

// A file's end is not known here: the line waits for the next write that
// ends a line.
bool StatusLine::Copy(const std::string& file, Stream to) {
  Clear();
  line_start_ = false;
  return console_.Copy(file, to);
}

void StatusLine::WaitForKey() {
  Clear();
  console_.WaitForKey();
}
