// The Windows command interpreter: each command text goes to cmd, each
// program runs in a job object of its own, so that whatever it starts ends
// with it.

#include <windows.h>

#include "platform.h"
#include "unicode-win32.h"
#include "write-win32.h"

namespace {

volatile LONG g_stop = 0;  // a StopRequest
HANDLE g_stop_event = nullptr;

// Ctrl+C and Ctrl+Break reach the program that is running too (it shares the
// console) and stop the run; the tool itself goes on to clean up.
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedCompareExchange(&g_stop,
                             static_cast<LONG>(StopRequest::kInterrupt), 0);
  SetEvent(g_stop_event);
  return TRUE;
}

std::string LastError() {
  const DWORD error = GetLastError();
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                     FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0,
                 nullptr);
  std::string message = text ? Narrow(text) : "error " + std::to_string(error);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
    message.pop_back();
  return message;
}

void WriteErrorLine(const std::string& line) {
  WriteStandard(STD_ERROR_HANDLE, line + "\n");
}

// The command interpreter cmd: COMSPEC, else the system's own.
std::wstring CommandInterpreterPath() {
  wchar_t path[MAX_PATH * 2];
  DWORD length = GetEnvironmentVariableW(L"COMSPEC", path, MAX_PATH * 2);
  if (length > 0 && length < MAX_PATH * 2) return std::wstring(path, length);
  length = GetSystemDirectoryW(path, MAX_PATH * 2);
  return std::wstring(path, length) + L"\\cmd.exe";
}

// Starts the program with the tool's standard streams in a job object that
// ends whatever it starts. After a stop the program has a second to end on
// its Ctrl+C; then the job is ended. Returns its status, or -1 with the
// reason in *error when it could not be started.
int StartAndWait(const std::wstring& file, std::wstring line,
                 std::string* error) {
  if (g_stop) return 130;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                            sizeof limits);
  }
  PROCESS_INFORMATION process = {};
  line.push_back(L'\0');
  if (!CreateProcessW(file.c_str(), &line[0], nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
    *error = LastError();
    if (job) CloseHandle(job);
    return -1;
  }
  if (job) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  HANDLE waits[] = {process.hProcess, g_stop_event};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 &&
      WaitForSingleObject(process.hProcess, 1000) == WAIT_TIMEOUT) {
    if (job) TerminateJobObject(job, STATUS_CONTROL_C_EXIT);
    TerminateProcess(process.hProcess, STATUS_CONTROL_C_EXIT);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  if (job) {
    TerminateJobObject(job, status);  // whatever it left running
    CloseHandle(job);
  }
  return static_cast<int>(status);
}

class Win32Interpreter : public CommandInterpreter {
 public:
  Win32Interpreter() {
    // copy and move would otherwise ask before replacing a file.
    SetEnvironmentVariableW(L"COPYCMD", L"/Y");
    g_stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnControl, TRUE);
    // The programs get the tool's standard streams.
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
      SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT,
                           HANDLE_FLAG_INHERIT);
  }

  ~Win32Interpreter() override {
    SetConsoleCtrlHandler(OnControl, FALSE);
    if (lock_ != INVALID_HANDLE_VALUE) CloseHandle(lock_);
  }

  // cmd /S takes the text between the first and the last quote as it
  // stands; /V:OFF keeps a user's delayed expansion from eating the ! in
  // names.
  int Run(const std::string& command) override {
    std::string error;
    const int status =
        StartAndWait(CommandInterpreterPath(),
                     L"cmd /V:OFF /S /C \"" + Widen(command) + L"\"", &error);
    if (status == -1) {
      WriteErrorLine("cmd cannot be started: " + error);
      return 9009;
    }
    return status;
  }

  int RunProgram(const std::string& name) override {
    const std::wstring file = Widen(name + ".exe");
    wchar_t path[MAX_PATH * 4];
    const DWORD length =
        GetFullPathNameW(file.c_str(), MAX_PATH * 4, path, nullptr);
    if (length == 0 || length >= MAX_PATH * 4) return 9009;
    std::string error;
    const int status = StartAndWait(path, L"\"" + file + L"\"", &error);
    if (status == -1) {
      WriteErrorLine("'" + name + ".exe' cannot be started: " + error);
      return 9009;
    }
    return status;
  }

  bool FileExists(const std::string& name) override {
    const DWORD attributes = GetFileAttributesW(Widen(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool Remove(const std::string& name) override {
    if (DeleteFileW(Widen(name).c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }

  std::string Obstacle(const std::string& name) override {
    const DWORD attributes = GetFileAttributesW(Widen(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return "";
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      return name +
             " in the working folder is a folder, not a file that answergen "
             "may replace";
    if (attributes & FILE_ATTRIBUTE_READONLY)
      return name + " in the working folder is read-only";
    return "";
  }

  std::optional<std::vector<std::string>> Folders(
      const std::string& folder) override {
    WIN32_FIND_DATAW entry;
    HANDLE find =
        FindFirstFileExW(Widen(folder + "\\*").c_str(), FindExInfoBasic, &entry,
                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<std::string> folders;
    do {
      const std::wstring name = entry.cFileName;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." &&
          name != L"..")
        folders.push_back(Narrow(name));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return folders;
  }

  // A hidden file of the problem's name, open without sharing and deleted
  // when it closes, however the tool ends; names are compared ignoring
  // case here anyway. A waiting run tries again until it is gone.
  LockResult Lock(const std::string& problem, const std::string&, bool wait,
                  std::string* error) override {
    const std::wstring name = Widen(problem + ".answergen-lock");
    for (;;) {
      lock_ = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                          0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                          nullptr);
      if (lock_ != INVALID_HANDLE_VALUE) return LockResult::kTaken;
      const DWORD code = GetLastError();
      if (code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED) {
        *error = "cannot make the lock file " + problem +
                 ".answergen-lock: " + LastError();
        return LockResult::kFailed;
      }
      if (!wait) return LockResult::kBusy;
      if (WaitForSingleObject(g_stop_event, 200) == WAIT_OBJECT_0) {
        *error = "stopped while waiting";
        return LockResult::kFailed;
      }
    }
  }

  StopRequest Stop() const override { return static_cast<StopRequest>(g_stop); }

 private:
  HANDLE lock_ = INVALID_HANDLE_VALUE;
};

}  // namespace

std::unique_ptr<CommandInterpreter> NewSystemInterpreter() {
  return std::make_unique<Win32Interpreter>();
}
