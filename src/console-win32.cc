// The Windows console: UTF-16 to a console window, bytes to a file or pipe,
// and _getch for the final key.

#include <conio.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include "platform.h"
#include "unicode-win32.h"

namespace {

// Writes the whole text. Returns false when the output is gone; the text is
// lost then, but not the run.
bool WriteTo(DWORD which, const std::string& text) {
  HANDLE handle = GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  DWORD mode, written;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Widen(text);
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                         &written, nullptr) != 0;
  }
  size_t done = 0;
  while (done < text.size()) {
    if (!WriteFile(handle, text.data() + done,
                   static_cast<DWORD>(text.size() - done), &written, nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

class Win32Console : public Console {
 public:
  void Write(const std::string& text) override {
    if (!WriteTo(STD_OUTPUT_HANDLE, text)) output_intact_ = false;
  }

  bool OutputIntact() const override { return output_intact_; }

  void WriteError(const std::string& text) override {
    WriteTo(STD_ERROR_HANDLE, text);
  }

  // On a console: one key, unechoed, without Enter. Elsewhere: one byte, or
  // the end of input.
  void WaitForKey() override {
    if (_isatty(_fileno(stdin))) {
      const int key = _getch();
      if (key == 0 || key == 0xE0) _getch();  // the second half of an arrow
      return;
    }
    char byte;
    DWORD read = 0;
    ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr);
  }

 private:
  bool output_intact_ = true;
};

}  // namespace

std::unique_ptr<Console> NewSystemConsole() {
  return std::make_unique<Win32Console>();
}
