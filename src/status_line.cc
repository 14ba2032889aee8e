#include "status_line.h"

bool StatusLine::Enable(bool wanted) {
  enabled_ = wanted && console_.ErrorIsTerminal();
  return enabled_;
}

// The line is overwritten from its start, and blanks cover what is left of
// a longer one: nothing but a carriage return and blanks, which every
// terminal and console takes.
void StatusLine::Show(const std::string& text) {
  if (!enabled_ || text == shown_) return;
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

void StatusLine::Write(const std::string& text) {
  Clear();
  console_.Write(text);
}

void StatusLine::WriteError(const std::string& text) {
  Clear();
  console_.WriteError(text);
}

void StatusLine::WriteBytes(const std::string& bytes, Stream to) {
  Clear();
  console_.WriteBytes(bytes, to);
}

bool StatusLine::Copy(const std::string& file, Stream to) {
  Clear();
  return console_.Copy(file, to);
}

void StatusLine::WaitForKey() {
  Clear();
  console_.WaitForKey();
}
