/*
 * Sends text out through Windows handles: a console gets UTF-16, while anything else goes through
 * WriteWithLineEnds and then WriteBytes, which repeats WriteFile until every byte is taken.
 */
#include "write-win32.h"

#include "unicode-win32.h"

bool WriteStandard(DWORD which, const std::string& text) {
  HANDLE handle = GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  DWORD mode, written;
  // GetConsoleMode succeeds only on a console handle, so the call serves as the test; the mode
  // itself is not used.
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
    // "a\nb" grows from 3 bytes to 4.
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return WriteBytes(handle, bytes.data(), bytes.size());
}

bool WriteBytes(HANDLE handle, const char* bytes, size_t size) {
  size_t done = 0;
  DWORD written;
  while (done < size) {
    // A write that succeeds with zero bytes counts as failure, since the loop would otherwise
    // never end.
    if (!WriteFile(handle, bytes + done, static_cast<DWORD>(size - done),
                   &written, nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

HANDLE OpenStream(const std::string& name) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  // Append access without general write access makes every write land at the end of the file,
  // whoever else writes to it.
  return CreateFileW(Widen(name).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherited, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void ReportTo(const std::string& error_stream, const std::string& line) {
  if (error_stream.empty()) {
    WriteStandard(STD_ERROR_HANDLE, line + "\n");
    return;
  }
  HANDLE file = OpenStream(error_stream);
  if (file == INVALID_HANDLE_VALUE) return;
  WriteWithLineEnds(file, line + "\n");
  CloseHandle(file);
}

std::string LastErrorText() {
  // Read first, because later calls may replace the thread's error value.
  const DWORD error = GetLastError();
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system stores the address of its own buffer in `text`, hence the cast
  // and the LocalFree below.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                     FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0,
                 nullptr);
  // `text` stays null when the system has no message, and error 5 would then read "error 5".
  std::string message = text ? Narrow(text) : "error " + std::to_string(error);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
    message.pop_back();
  return message;
}
