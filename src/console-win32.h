// The console on Windows: the standard streams, and _getch for the final
// key.
#ifndef ANSWERGEN_CONSOLE_WIN32_H_
#define ANSWERGEN_CONSOLE_WIN32_H_

#include "console.h"

class Win32Console : public Console {
 public:
  void Write(const std::string& text) override;
  void WriteError(const std::string& text) override;
  void WriteBytes(const std::string& bytes, Stream to) override;
  bool Copy(const std::string& file, Stream to) override;
  bool OutputIntact() const override { return output_intact_; }
  bool OwnWindow() const override;
  bool ErrorIsTerminal() const override;
  int ErrorWidth() const override;
  bool InputIsTerminal() const override;
  void WaitForKey() override;

 private:
  // Waits for one key, from the console where there is one.
  void AwaitKey();
  void Lost();

  bool output_intact_ = true;
};

#endif  // ANSWERGEN_CONSOLE_WIN32_H_
