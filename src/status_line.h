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
  /// is enabled and the terminal's cursor is at the start of a line (not
  /// after a solution's half-written one), cut to the terminal's width.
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
  int ErrorWidth() const override { return console_.ErrorWidth(); }
  bool InputIsTerminal() const override { return console_.InputIsTerminal(); }
  void WaitForKey() override;

 private:
  Console& console_;
  // Notes where the terminal's cursor is after the text.
  void Wrote(const std::string& text);

  bool enabled_ = false;
  bool line_start_ = true;  // whether what was written last ended a line
  std::string shown_;       // the line on the terminal now, or ""
};

#endif  // ANSWERGEN_STATUS_LINE_H_
