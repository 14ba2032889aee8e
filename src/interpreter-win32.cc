// The Windows command interpreter: each command text goes to cmd, each
// program runs in a job object of its own, so that whatever it starts ends
// with it.

#include <windows.h>

#include <algorithm>
#include <vector>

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

// A file a program's stream is appended to, inherited by the program.
// Returns its handle, or INVALID_HANDLE_VALUE.
HANDLE OpenStream(const std::string& name) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  return CreateFileW(Widen(name).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherited, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The handles a program starts with: the files of the streams, else the
// tool's own; with files, the null device for its input.
struct Handles {
  explicit Handles(const Streams& streams) {
    if (streams.output.empty()) {
      input = GetStdHandle(STD_INPUT_HANDLE);
      output = GetStdHandle(STD_OUTPUT_HANDLE);
      error = GetStdHandle(STD_ERROR_HANDLE);
      return;
    }
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    input =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    output = OpenStream(streams.output);
    error = OpenStream(streams.error);
    owned = true;
  }
  ~Handles() {
    if (!owned) return;
    for (HANDLE handle : {input, output, error})
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  HANDLE input, output, error;
  bool owned = false;
};

// Writes a line of the interpreter's own where the streams send errors.
void Report(const Streams& streams, const std::string& line) {
  if (streams.error.empty()) {
    WriteErrorLine(line);
    return;
  }
  HANDLE file = OpenStream(streams.error);
  if (file == INVALID_HANDLE_VALUE) return;
  WriteWithLineEnds(file, line + "\n");
  CloseHandle(file);
}

// A job object that ends every process in it when it closes.
HANDLE NewJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                            sizeof limits);
  }
  return job;
}

// A started program in its job.
struct Process {
  HANDLE process = nullptr;
  HANDLE job = nullptr;
};

// Starts the program in a job object of its own, in `folder` (nullptr for
// the working folder), with the handles. Returns whether it started, with
// the reason in *error when not.
bool StartInJob(const std::wstring& file, std::wstring line,
                const wchar_t* folder, const Handles& handles, DWORD flags,
                Process* started, std::string* error) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles.input;
  startup.hStdOutput = handles.output;
  startup.hStdError = handles.error;
  started->job = NewJob();
  PROCESS_INFORMATION process = {};
  line.push_back(L'\0');
  if (!CreateProcessW(file.c_str(), &line[0], nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | flags, nullptr, folder, &startup,
                      &process)) {
    *error = LastError();
    if (started->job) CloseHandle(started->job);
    started->job = nullptr;
    return false;
  }
  if (started->job) AssignProcessToJobObject(started->job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  started->process = process.hProcess;
  return true;
}

// Ends what the program left running and lets go of it. Returns its status.
int EndProcess(Process* process) {
  DWORD status = 0;
  GetExitCodeProcess(process->process, &status);
  CloseHandle(process->process);
  if (process->job) {
    TerminateJobObject(process->job, status);  // whatever it left running
    // They go on holding their folders until they are gone: a moment, at
    // most a second.
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    for (int i = 0; i < 1000 &&
                    QueryInformationJobObject(
                        process->job, JobObjectBasicAccountingInformation,
                        &accounting, sizeof accounting, nullptr) &&
                    accounting.ActiveProcesses > 0;
         ++i)
      Sleep(1);
    CloseHandle(process->job);
  }
  return static_cast<int>(status);
}

// Starts the program with the streams in a job object that ends whatever it
// starts, and waits for it. After a stop the program has a second to end on
// its Ctrl+C; then the job is ended. Returns its status, or -1 with the
// reason in *error when it could not be started.
int StartAndWait(const std::wstring& file, std::wstring line,
                 const Streams& streams, std::string* error) {
  if (g_stop) return 130;
  const Handles handles(streams);
  Process process;
  if (!StartInJob(file, std::move(line), nullptr, handles, 0, &process, error))
    return -1;
  HANDLE waits[] = {process.process, g_stop_event};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 &&
      WaitForSingleObject(process.process, 1000) == WAIT_TIMEOUT) {
    if (process.job) TerminateJobObject(process.job, STATUS_CONTROL_C_EXIT);
    TerminateProcess(process.process, STATUS_CONTROL_C_EXIT);
    WaitForSingleObject(process.process, INFINITE);
  }
  return EndProcess(&process);
}

double Seconds() { return static_cast<double>(GetTickCount64()) / 1000; }

// The full path of a name in the working folder.
std::wstring FullPath(const std::string& name) {
  const std::wstring wide = Widen(name);
  std::wstring path(MAX_PATH * 4, L'\0');
  const DWORD length = GetFullPathNameW(
      wide.c_str(), static_cast<DWORD>(path.size()), &path[0], nullptr);
  if (length == 0 || length >= path.size()) return L"";
  path.resize(length);
  return path;
}

// Removes what stands at the path: a folder with all it holds, links (and
// junctions) removed themselves, never followed. Returns whether it is gone.
bool RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return GetLastError() == ERROR_FILE_NOT_FOUND ||
           GetLastError() == ERROR_PATH_NOT_FOUND;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return DeleteFileW(path.c_str());
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic,
                                   &entry, FindExSearchNameMatch, nullptr, 0);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
      } while (FindNextFileW(find, &entry));
      FindClose(find);
    }
  }
  return RemoveDirectoryW(path.c_str()) != 0;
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
  using CommandInterpreter::Run;
  int Run(const std::string& command, const Streams& streams) override {
    std::string error;
    const int status = StartAndWait(
        CommandInterpreterPath(),
        L"cmd /V:OFF /S /C \"" + Widen(command) + L"\"", streams, &error);
    if (status == -1) {
      Report(streams, "cmd cannot be started: " + error);
      return 9009;
    }
    return status;
  }

  // The solution starts directly, in a job object of its own; with files
  // for its streams also in a process group of its own, which Ctrl+C does
  // not reach: the stop ends its job.
  int Start(const Solution& solution) override {
    const int id = next_id_++;
    const std::wstring path = FullPath(solution.name + ".exe");
    const std::wstring folder =
        solution.folder.empty() ? L"" : FullPath(solution.folder);
    Running running;
    running.id = id;
    running.own_group = !solution.streams.output.empty();
    running.started = Seconds();
    if (solution.time_limit > 0)
      running.deadline = running.started + solution.time_limit;
    std::string error = "the path is too long";
    const Handles handles(solution.streams);
    // A solution that changes the console's mode, as Pascal's crt unit
    // does, and is ended leaves it as the tool found it.
    if (!running.own_group)
      console_saved_ = GetConsoleMode(handles.input, &console_mode_) != 0;
    if (g_stop) {
      ended_.push_back({id, Outcome{130}});
    } else if (!path.empty() &&
               StartInJob(path, L"\"" + Widen(solution.name + ".exe") + L"\"",
                          folder.empty() ? nullptr : folder.c_str(), handles,
                          running.own_group ? CREATE_NEW_PROCESS_GROUP : 0,
                          &running.process, &error)) {
      running_.push_back(running);
    } else {
      Report(solution.streams,
             "'" + solution.name + ".exe' cannot be started: " + error);
      ended_.push_back({id, Outcome{9009}});
    }
    return id;
  }

  std::vector<Ended> Wait() override {
    std::vector<Ended> ended;
    ended.swap(ended_);
    while (ended.empty() && !running_.empty()) {
      const double now = Seconds();
      double wake = now + 60;
      if (g_stop) {
        if (kill_at_ == 0) kill_at_ = now + 1;
        for (Running& run : running_)
          // Ctrl+C reached only those that share the console.
          if (run.own_group || now >= kill_at_) End(&run);
        wake = std::min(wake, kill_at_);
      }
      for (Running& run : running_) {
        if (run.deadline == 0 || run.timed_out) continue;
        if (now >= run.deadline) {
          run.timed_out = true;
          End(&run);
        } else {
          wake = std::min(wake, run.deadline);
        }
      }
      const std::size_t at = WaitForOne(wake - now);
      if (at < running_.size()) {
        ended.push_back({running_[at].id, Finish(&running_[at])});
        running_.erase(running_.begin() + static_cast<long>(at));
      }
    }
    return ended;
  }

  bool Append(const std::string& file, const std::string& text) override {
    HANDLE handle = OpenStream(file);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool written = WriteWithLineEnds(handle, text);
    return CloseHandle(handle) && written;
  }

  bool MakeFolder(const std::string& name) override {
    const std::wstring path = Widen(name);
    if (!RemoveTree(path) || !CreateDirectoryW(path.c_str(), nullptr))
      return false;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    return true;
  }

  bool RemoveFolder(const std::string& name) override {
    return RemoveTree(Widen(name));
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
  // A solution that has been started and not yet taken by Wait.
  struct Running {
    int id = 0;
    Process process;
    bool own_group = false;
    double started = 0;
    double deadline = 0;  // when its time limit ends it; 0 for never
    bool timed_out = false;
  };

  static void End(Running* run) {
    if (run->process.job)
      TerminateJobObject(run->process.job, STATUS_CONTROL_C_EXIT);
    TerminateProcess(run->process.process, STATUS_CONTROL_C_EXIT);
  }

  // Waits at most `seconds` for a running solution to end, or a stop.
  // Returns the index of one that ended, or running_.size().
  std::size_t WaitForOne(double seconds) {
    const DWORD timeout =
        seconds <= 0 ? 0 : static_cast<DWORD>(seconds * 1000) + 1;
    // A wait takes at most 64 handles: beyond 63 solutions and the stop,
    // they are looked at in turns.
    const std::size_t chunk = MAXIMUM_WAIT_OBJECTS - 1;
    const bool turns = running_.size() > chunk;
    for (std::size_t first = 0; first < running_.size(); first += chunk) {
      std::vector<HANDLE> handles;
      for (std::size_t i = first; i < running_.size() && i < first + chunk; ++i)
        handles.push_back(running_[i].process.process);
      handles.push_back(g_stop_event);
      const DWORD result =
          WaitForMultipleObjects(static_cast<DWORD>(handles.size()),
                                 handles.data(), FALSE, turns ? 0 : timeout);
      if (result < WAIT_OBJECT_0 + handles.size() - 1)
        return first + (result - WAIT_OBJECT_0);
      if (result == WAIT_OBJECT_0 + handles.size() - 1 && !stop_seen_) {
        stop_seen_ = true;  // the event stays set: it wakes each wait
        return running_.size();
      }
    }
    if (turns || stop_seen_) Sleep(std::min<DWORD>(timeout, 10));
    return running_.size();
  }

  // How a solution that ended went, from its job's accounting.
  Outcome Finish(Running* run) {
    Outcome outcome;
    outcome.wall = Seconds() - run->started;
    outcome.timed_out = run->timed_out;
    if (run->process.job) {
      JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
      if (QueryInformationJobObject(run->process.job,
                                    JobObjectBasicAccountingInformation,
                                    &accounting, sizeof accounting, nullptr))
        outcome.cpu = static_cast<double>(accounting.TotalUserTime.QuadPart +
                                          accounting.TotalKernelTime.QuadPart) *
                      1e-7;
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
      if (QueryInformationJobObject(run->process.job,
                                    JobObjectExtendedLimitInformation, &limits,
                                    sizeof limits, nullptr))
        outcome.memory =
            static_cast<double>(limits.PeakJobMemoryUsed) / (1 << 20);
    }
    outcome.status = EndProcess(&run->process);
    if (!run->own_group && console_saved_) {
      SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), console_mode_);
      console_saved_ = false;
    }
    return outcome;
  }

  HANDLE lock_ = INVALID_HANDLE_VALUE;
  std::vector<Running> running_;
  std::vector<Ended> ended_;  // solutions that could not start
  int next_id_ = 1;
  double kill_at_ = 0;  // when solutions are ended after a stop
  bool stop_seen_ = false;
  bool console_saved_ = false;
  DWORD console_mode_ = 0;
};

}  // namespace

std::unique_ptr<CommandInterpreter> NewSystemInterpreter() {
  return std::make_unique<Win32Interpreter>();
}
