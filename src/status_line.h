// A line on standard error that tells how a run of tests at once is going,
// rewritten in place, and gone before anything else is written.
#ifndef ANSWERGEN_STATUS_LINE_H_
#define ANSWERGEN_STATUS_LINE_H_

#include <string>

#include "console.h"

/// The console, with a status line on its standard error while one is
/// shown: every text written to either stream goes out after the line is
/// erased, so that what stays on the terminal is as it would be without it.
class StatusLine : public Console {
 public:
  explicit StatusLine(Console& console) : console_(console) {}

  /// Shows the line from now on where standard error is a terminal, and
  /// where `wanted` says so. Returns whether it will be shown.
  bool Enable(bool wanted);

  /// Shows the text as the line, in place of the one shown, where the line
  /// is enabled.
  void Show(const std::string& text);

  /// Erases the line, where it is shown.
  void Clear();

  void Write(const std::string& text) override;
  void WriteError(const std::string& text) override;
  void WriteBytes(const std::string& bytes, Stream to) override;
  bool Copy(const std::string& file, Stream to) override;
  bool OutputIntact() const override { return console_.OutputIntact(); }
  bool OwnWindow() const override { return console_.OwnWindow(); }
  bool ErrorIsTerminal() const override { return console_.ErrorIsTerminal(); }
  bool InputIsTerminal() const override { return console_.InputIsTerminal(); }
  std::string ShellWord(const std::string& word) const override {
    return console_.ShellWord(word);
  }
  void WaitForKey() override;

 private:
  Console& console_;
  bool enabled_ = false;
  std::string shown_;  // the line on the terminal now, or ""
};

#endif  // ANSWERGEN_STATUS_LINE_H_
