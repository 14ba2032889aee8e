// The console on POSIX systems: the standard streams, and the terminal for
// the final key.
#ifndef ANSWERGEN_CONSOLE_POSIX_H_
#define ANSWERGEN_CONSOLE_POSIX_H_

#include "console.h"

class PosixConsole : public Console {
 public:
  /// Standard streams that are closed get /dev/null, so that no file the
  /// run opens takes their place.
  PosixConsole();

  void Write(const std::string& text) override;
  void WriteError(const std::string& text) override;
  void WriteBytes(const std::string& bytes, Stream to) override;
  bool Copy(const std::string& file, Stream to) override;
  bool OutputIntact() const override { return output_intact_; }
  bool OwnWindow() const override { return false; }
  bool ErrorIsTerminal() const override;
  int ErrorWidth() const override;
  bool InputIsTerminal() const override;
  void WaitForKey() override;

 private:
  // Waits for one key, unechoed where the input is a terminal.
  void AwaitKey();

  bool output_intact_;
};

#endif  // ANSWERGEN_CONSOLE_POSIX_H_
