#include "console-win32.h"

#include <conio.h>
#include <windows.h>

#include "unicode-win32.h"
#include "write-win32.h"

namespace {

HANDLE g_wait_event = nullptr;

// Ctrl+C ends the wait as a key does. Closing the console ends it too, and
// goes on to the run's own handler, which waits for the run's end.
BOOL WINAPI OnControlDuringWait(DWORD event) {
  SetEvent(g_wait_event);
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

// Once standard output is found broken it becomes the null device, so that
// the programs started after that do not fail on it.
void Win32Console::Write(const std::string& text) {
  if (!WriteStandard(STD_OUTPUT_HANDLE, text)) Lost();
}

void Win32Console::Lost() {
  output_intact_ = false;
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE null =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherited, OPEN_EXISTING, 0, nullptr);
  if (null != INVALID_HANDLE_VALUE) SetStdHandle(STD_OUTPUT_HANDLE, null);
}

void Win32Console::WriteError(const std::string& text) {
  WriteStandard(STD_ERROR_HANDLE, text);
}

// The bytes go out as the program wrote them, in the console's code page
// where it is a console: not through the UTF-16 conversion of Write, nor
// with line ends of the tool's.
void Win32Console::WriteBytes(const std::string& bytes, Stream to) {
  const bool error = to == Stream::kError;
  HANDLE out = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (!::WriteBytes(out, bytes.data(), bytes.size()) && !error) Lost();
}

bool Win32Console::Copy(const std::string& file, Stream to) {
  HANDLE in = CreateFileW(Widen(file).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (in == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  std::string buffer(1 << 16, '\0');
  DWORD read = 0;
  bool whole = true;
  while ((whole = ReadFile(in, &buffer[0], static_cast<DWORD>(buffer.size()),
                           &read, nullptr) != 0) &&
         read > 0)
    WriteBytes(std::string(buffer, 0, read), to);
  CloseHandle(in);
  return whole;
}

// Alone on its console, the tool was started by a double-click and the
// window closes with it. Where the list cannot be had it is not alone, nor
// under wine, whose console is the Unix terminal it was started in (which
// wine reports as a console of one process).
bool Win32Console::OwnWindow() const {
  DWORD processes[2];
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll && GetProcAddress(ntdll, "wine_get_version")) return false;
  return GetConsoleProcessList(processes, 2) == 1;
}

// On a console: one key, unechoed, without Enter; keys typed before the
// wait began do not count; Ctrl+C ends the wait as a key does. Elsewhere:
// one byte, or the end of input.
// On a console the prompt that follows starts a line of its own, however
// the wait ended.
void Win32Console::WaitForKey() {
  AwaitKey();
  DWORD mode;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (GetConsoleMode(output, &mode)) {
    DWORD written = 0;
    WriteFile(output, "\r\n", 2, &written, nullptr);
  }
}

void Win32Console::AwaitKey() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (!GetConsoleMode(input, &mode)) {  // NUL is a device, but no console
    char key;
    DWORD read = 0;
    ReadFile(input, &key, 1, &read, nullptr);
    return;
  }
  FlushConsoleInputBuffer(input);
  g_wait_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControlDuringWait, TRUE);
  for (;;) {
    HANDLE waits[] = {input, g_wait_event};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
      break;
    INPUT_RECORD record;
    DWORD count = 0;
    if (!PeekConsoleInputW(input, &record, 1, &count)) break;
    if (count == 0) continue;
    const bool key = record.EventType == KEY_EVENT &&
                     record.Event.KeyEvent.bKeyDown &&
                     record.Event.KeyEvent.uChar.UnicodeChar != 0;
    const bool extended =
        record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        (record.Event.KeyEvent.dwControlKeyState & ENHANCED_KEY);
    if (key || extended) {
      const int first = _getch();
      if (first == 0 || first == 0xE0) _getch();  // the second half
      break;
    }
    ReadConsoleInputW(input, &record, 1, &count);  // not a key: dropped
  }
  SetConsoleCtrlHandler(OnControlDuringWait, FALSE);
  CloseHandle(g_wait_event);
}

bool Win32Console::ErrorIsTerminal() const {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int Win32Console::ErrorWidth() const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
    return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

bool Win32Console::InputIsTerminal() const {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
