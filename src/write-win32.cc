#include "write-win32.h"

#include "unicode-win32.h"

bool WriteStandard(DWORD which, const std::string& text) {
  HANDLE handle = GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  DWORD mode, written;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Widen(text);
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                         &written, nullptr) != 0;
  }
  // A saved transcript has Windows line ends throughout.
  std::string bytes;
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    if (!WriteFile(handle, bytes.data() + done,
                   static_cast<DWORD>(bytes.size() - done), &written,
                   nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}
