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
  return WriteWithLineEnds(handle, text);
}

// A saved transcript has Windows line ends throughout.
bool WriteWithLineEnds(HANDLE handle, const std::string& text) {
  std::string bytes;
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return WriteBytes(handle, bytes.data(), bytes.size());
}

bool WriteBytes(HANDLE handle, const char* bytes, size_t size) {
  size_t done = 0;
  DWORD written;
  while (done < size) {
    if (!WriteFile(handle, bytes + done, static_cast<DWORD>(size - done),
                   &written, nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}
