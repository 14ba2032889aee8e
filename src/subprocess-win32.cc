#include "subprocess-win32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "interpreter-win32.h"
#include "messages.h"
#include "unicode-win32.h"
#include "write-win32.h"

namespace {

// What the port is told besides the jobs' own messages, whose key is their
// program's number: a program's main process has ended (its number the
// key), a stop came (key 0), the wait is woken (Wake), or a read of a
// relayed program's pipe is done (with the read's OVERLAPPED); the last two
// have keys that no number has.
constexpr DWORD kMainEnded = 0x10000;
constexpr ULONG_PTR kStopKey = 0;
constexpr ULONG_PTR kWakeKey = ~ULONG_PTR{1};
constexpr ULONG_PTR kReadKey = ~ULONG_PTR{0};

// The most that a pipe holds, and that one read of it takes.
constexpr DWORD kPipeBuffer = 1 << 16;

// How often the jobs being emptied are asked whether they are.
constexpr double kAskEvery = 0.05;

// How many times a start that failed for no lasting reason is tried.
constexpr int kStartTries = 3;

// How far above its limit of processor time a job is ended: so that one the
// system ended is past the limit by its own figure too.
constexpr double kPastCpu = 0.001;

// How long the probe of processor time waits for its busy program's job to
// show some: a few of the 15.6 ms steps that Windows counts it in, for a
// program that waits a little for a processor.
constexpr double kProbeFor = 0.2;

// What the probe's cmd carries out: a loop that never ends of itself.
constexpr char kBusyLoop[] = "for /L %i in (0,0,1) do @rem";

// The seconds of 100 ns units.
double Seconds(const LARGE_INTEGER& units) {
  return static_cast<double>(units.QuadPart) * 1e-7;
}

// Posts the end of a program's main process to the port it names.
void CALLBACK OnMainEnded(void* where, BOOLEAN) {
  const auto* end = static_cast<const Win32Processes::MainEnd*>(where);
  PostQueuedCompletionStatus(end->port, kMainEnded, end->id, nullptr);
}

// The full path of a name in the working folder, or "" where it is too
// long.
std::wstring FullPath(const std::string& name) {
  const std::wstring wide = Widen(name);
  std::wstring path(MAX_PATH * 4, L'\0');
  const DWORD length = GetFullPathNameW(
      wide.c_str(), static_cast<DWORD>(path.size()), &path[0], nullptr);
  if (length == 0 || length >= path.size()) return L"";
  path.resize(length);
  return path;
}

// The handles a program starts with: its input the tool's own where it
// shares the console, else the null device; its output and error the write
// ends of its pipes where it has them (which these take over), else the
// files of the streams, else the tool's own.
class Handles {
 public:
  Handles(const Streams& streams, ConsoleUse console,
          const HANDLE (&pipes)[2]) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    input_ = console == ConsoleUse::kShared
                 ? GetStdHandle(STD_INPUT_HANDLE)
                 : Own(CreateFileW(L"NUL", GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherited, OPEN_EXISTING, 0, nullptr));
    output_ = pipes[0]                 ? Own(pipes[0])
              : streams.output.empty() ? GetStdHandle(STD_OUTPUT_HANDLE)
                                       : Own(OpenStream(streams.output));
    error_ = pipes[1]                ? Own(pipes[1])
             : streams.error.empty() ? GetStdHandle(STD_ERROR_HANDLE)
                                     : Own(OpenStream(streams.error));
  }
  ~Handles() {
    for (HANDLE handle : owned_)
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  HANDLE input() const { return input_; }
  HANDLE output() const { return output_; }
  HANDLE error() const { return error_; }
  // Returns why a file could not be opened, or "".
  const std::string& failure() const { return failure_; }

 private:
  HANDLE Own(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE && failure_.empty())
      failure_ = LastErrorText();
    owned_.push_back(handle);
    return handle;
  }
  std::string failure_;
  HANDLE input_, output_, error_;
  std::vector<HANDLE> owned_;
};

// An exit code that is an NTSTATUS of the system's own (facility 0), an
// error or a warning, such as 0xC0000005 or 0x80000003: the exception that
// ended the program, not a status it chose (-1 is 0xFFFFFFFF).
bool IsExceptionCode(DWORD code) {
  const DWORD kind = code & 0xFFFF0000u;
  return kind == 0xC0000000u || kind == 0x80000000u;
}

bool NotFound(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// A read is kept pending on the read end until the pipe ends: when every
// writer has closed it, or, once it is let go, as soon as nothing more
// waits in it.
struct Win32Processes::Pipe {
  explicit Pipe(bool of_error) : error(of_error), buffer(kPipeBuffer, '\0') {}
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  // A read still pending is cancelled, and its end waited for, before the
  // buffer it writes into goes.
  ~Pipe() {
    if (pending) {
      CancelIoEx(read, &overlapped);
      DWORD bytes = 0;
      GetOverlappedResult(read, &overlapped, &bytes, TRUE);
    }
    if (read != INVALID_HANDLE_VALUE) CloseHandle(read);
  }

  const bool error;  // its program's standard error's, else its output's
  HANDLE read = INVALID_HANDLE_VALUE;
  OVERLAPPED overlapped = {};  // of the pending read
  std::string buffer;          // that it reads into
  bool pending = false;        // a read is pending
  bool ended = false;          // nothing more comes of it
  bool let_go = false;         // its writers may outlive its program: see above
};

Win32Processes::Win32Processes(const Win32Calls& calls) : calls_(calls) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  frequency_ = static_cast<double>(frequency.QuadPart);
  // copy and move would otherwise ask before replacing a file.
  SetEnvironmentVariableW(L"COPYCMD", L"/Y");
  // The programs get the tool's standard streams.
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
    SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT,
                         HANDLE_FLAG_INHERIT);
  port_ = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (!port_) {
    unfit_ = "cannot make the port that programs report their ends to (" +
             LastErrorText() + ")";
    return;
  }
  signals_ = std::make_unique<RunSignals>(port_, kStopKey);
  unfit_ =
      signals_->failure().empty() ? InterpreterProblem() : signals_->failure();
}

// The programs go before the run's end lets a handler of a closing console
// go on, and the stops before the port they are posted to.
Win32Processes::~Win32Processes() {
  for (auto& [id, program] : programs_) {
    End(program);
    if (program.wait) UnregisterWaitEx(program.wait, INVALID_HANDLE_VALUE);
    CloseHandle(program.process);
    if (program.job) CloseHandle(program.job);
  }
  programs_.clear();
  signals_.reset();
  if (port_) CloseHandle(port_);
}

bool Win32Processes::TellsProcessorTime() {
  if (!processor_time_told_) processor_time_told_ = ProbeProcessorTime();
  return *processor_time_told_;
}

// What a solution's verdict rests on is its job's figure, so that is the
// figure the probe reads: that of a busy program in a job of its own. The
// tool's own figure would not do: wine tells it (GetProcessTimes of the
// tool), while its job accounting reads 0 for every job, and its
// GetProcessTimes of another process gives the caller's own. The program is
// cmd in a loop, without the user's AutoRun and apart from the console,
// ended with its job. Windows counts processor time in steps of the clock,
// charging each to the program it finds running, so a program that spins
// shows a step within a step or two of its start; the tool sleeps
// meanwhile, so that on one processor the program gets it. Where no job can
// be had, no solution's figure can be read either.
bool Win32Processes::ProbeProcessorTime() {
  HANDLE job = calls_.create_job(nullptr, nullptr);
  if (!job) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  const std::wstring cmd = Interpret(kBusyLoop).file;
  std::wstring line = L"cmd /D /S /C \"" + Widen(kBusyLoop) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  bool told = false;
  if (calls_.set_job_information(job, JobObjectExtendedLimitInformation,
                                 &limits, sizeof limits) &&
      calls_.create_process(
          cmd.c_str(), &line[0], nullptr, nullptr, FALSE,
          CREATE_SUSPENDED | DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP,
          nullptr, nullptr, &startup, &started)) {
    if (calls_.assign_to_job(job, started.hProcess)) {
      ResumeThread(started.hThread);
      const double give_up = Now() + kProbeFor;
      while (!told && Now() < give_up) {
        Sleep(1);
        told = ProcessorSeconds(job) > 0;
      }
      TerminateJobObject(job, 0);
    }
    TerminateProcess(started.hProcess, 0);
    WaitForSingleObject(started.hProcess, 1000);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
  CloseHandle(job);
  return told;
}

std::optional<int> Win32Processes::Start(int id, const Command& command) {
  const Invocation cmd = Interpret(command.text);
  std::string error;
  DWORD code = 0;
  if (Launch(id, cmd.file, cmd.line, L"", command.streams, command.console,
             false, JobLimits(), &error, &code))
    return std::nullopt;
  ReportTo(command.streams.error,
           "cmd (" + Narrow(cmd.file) + ") cannot be started: " + error);
  return kStatusNotFound;
}

// The solution starts directly, never through cmd.
std::optional<int> Win32Processes::Start(int id, const Solution& solution) {
  if (!solution.script.empty()) return StartScript(id, solution);
  const std::wstring path = FullPath(solution.name + ".exe");
  const std::wstring folder =
      solution.folder.empty() ? L"" : FullPath(solution.folder);
  std::string error = "the path is too long";
  DWORD code = ERROR_FILENAME_EXCED_RANGE;
  if (!path.empty() && (solution.folder.empty() || !folder.empty())) {
    if (Launch(id, path, L"\"" + Widen(solution.name + ".exe") + L"\"", folder,
               solution.streams, solution.console, solution.relayed,
               {solution.memory_limit, solution.cpu_limit}, &error, &code))
      return std::nullopt;
  }
  ReportTo(solution.streams.error,
           "'" + solution.name + ".exe' cannot be started: " + error);
  return NotFound(code) ? kStatusNotFound : kStatusCannotRun;
}

// "PY" -3 OPTIONS [-c "CHECK"] "SCRIPT", the launcher py where it is on the
// PATH, else "PYTHON" OPTIONS ...; the script by its full path, so that it
// is reached from the solution's folder too. The check is held to no limit.
std::optional<int> Win32Processes::StartScript(int id,
                                               const Solution& solution) {
  std::wstring python = FindOnPath(L"py.exe");
  const bool launcher = !python.empty();
  if (!launcher) python = FindOnPath(L"python.exe");
  if (python.empty()) {
    ReportTo(solution.streams.error,
             "neither py nor python is on the PATH; install Python from "
             "python.org");
    return kStatusNotFound;
  }
  const std::wstring script = FullPath(solution.script);
  const std::wstring folder =
      solution.folder.empty() ? L"" : FullPath(solution.folder);
  std::string error = "the path is too long";
  DWORD code = ERROR_FILENAME_EXCED_RANGE;
  if (!script.empty() && (solution.folder.empty() || !folder.empty())) {
    std::wstring line = L"\"" + python + L"\"";
    if (launcher) line += L" -3";
    if (!solution.options.empty()) line += L" " + Widen(solution.options);
    if (!solution.check.empty())
      line += L" -c \"" + Widen(solution.check) + L"\"";
    line += L" \"" + script + L"\"";
    const JobLimits limits =
        solution.check.empty()
            ? JobLimits{solution.memory_limit, solution.cpu_limit}
            : JobLimits();
    if (Launch(id, python, line, folder, solution.streams, solution.console,
               solution.relayed, limits, &error, &code))
      return std::nullopt;
  }
  ReportTo(solution.streams.error,
           "'" + Narrow(python) + "' cannot be started: " + error);
  return NotFound(code) ? kStatusNotFound : kStatusCannotRun;
}

bool Win32Processes::Launch(int id, const std::wstring& file, std::wstring line,
                            const std::wstring& folder, const Streams& streams,
                            ConsoleUse console, bool relayed,
                            const JobLimits& limits, std::string* why,
                            DWORD* code) {
  Program program;
  program.apart = console == ConsoleUse::kApart;
  // Where its pipes cannot be made, it writes to the files of its streams.
  HANDLE pipes[2] = {nullptr, nullptr};
  if (relayed) {
    program.pipes[0] = NewPipe(false, &pipes[0]);
    if (program.pipes[0]) program.pipes[1] = NewPipe(true, &pipes[1]);
    if (!program.pipes[1]) {
      if (pipes[0]) CloseHandle(pipes[0]);
      pipes[0] = nullptr;
      program.pipes[0] = nullptr;
    }
  }
  const Handles handles(streams, console, pipes);
  if (!handles.failure().empty()) {
    *code = ERROR_OPEN_FAILED;
    *why = handles.failure();
    return false;
  }
  // A program that changes the console's mode, as Pascal's crt unit does,
  // and is ended leaves it as the tool found it.
  program.restores_console =
      !program.apart && GetConsoleMode(handles.input(), &console_mode_);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles.input();
  startup.hStdOutput = handles.output();
  startup.hStdError = handles.error();
  PROCESS_INFORMATION started = {};
  line.push_back(L'\0');
  // Ctrl+C does not reach a program in a process group of its own.
  const DWORD flags =
      CREATE_SUSPENDED | (program.apart ? CREATE_NEW_PROCESS_GROUP : 0);
  // A start can fail with ERROR_INTERNAL_ERROR for no lasting reason
  // (wine's does about once in 2000 while several start at once): it is
  // tried again.
  for (int tries = 1;; ++tries) {
    if (calls_.create_process(
            file.c_str(), &line[0], nullptr, nullptr, TRUE, flags, nullptr,
            folder.empty() ? nullptr : folder.c_str(), &startup, &started))
      break;
    *code = GetLastError();
    if (*code != ERROR_INTERNAL_ERROR || tries == kStartTries) {
      *why = LastErrorText();
      return false;
    }
  }
  program.process = started.hProcess;
  program.job = NewJob(id, streams.error, limits);
  if (program.job && !calls_.assign_to_job(program.job, started.hProcess)) {
    const std::string reason = LastErrorText();
    CloseHandle(program.job);
    program.job = nullptr;
    if (!warned_) ReportTo(streams.error, NoJobLine(true, reason));
    warned_ = true;
  }
  program.main_end.reset(new MainEnd{port_, static_cast<ULONG_PTR>(id)});
  if (!RegisterWaitForSingleObject(&program.wait, started.hProcess, OnMainEnded,
                                   program.main_end.get(), INFINITE,
                                   WT_EXECUTEONLYONCE)) {
    *code = GetLastError();
    *why = "its end cannot be waited for (" + LastErrorText() + ")";
    End(program);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    if (program.job) CloseHandle(program.job);
    return false;
  }
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  programs_[id] = std::move(program);
  return true;
}

// The read end is overlapped, its reads done on the port; the write end is
// one as a file's, that a program writes to as to any other.
std::unique_ptr<Win32Processes::Pipe> Win32Processes::NewPipe(bool error,
                                                              HANDLE* write) {
  const std::wstring name = L"\\\\.\\pipe\\answergen-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++pipes_made_);
  auto pipe = std::make_unique<Pipe>(error);
  pipe->read = calls_.create_pipe(name.c_str(),
                                  PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED |
                                      FILE_FLAG_FIRST_PIPE_INSTANCE,
                                  PIPE_TYPE_BYTE | PIPE_READMODE_BYTE |
                                      PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                  1, 0, kPipeBuffer, 0, nullptr);
  if (pipe->read == INVALID_HANDLE_VALUE) return nullptr;
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  *write = CreateFileW(name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
                       &inherited, OPEN_EXISTING, 0, nullptr);
  if (*write == INVALID_HANDLE_VALUE) {
    *write = nullptr;
    return nullptr;
  }
  if (!CreateIoCompletionPort(pipe->read, port_, kReadKey, 0)) {
    CloseHandle(*write);
    *write = nullptr;
    return nullptr;
  }
  return pipe;
}

// A pipe that is let go has its read cancelled at once: it ends with the
// first read that finds nothing waiting.
void Win32Processes::Read(Pipe& pipe) {
  pipe.overlapped = {};
  if (!ReadFile(pipe.read, &pipe.buffer[0],
                static_cast<DWORD>(pipe.buffer.size()), nullptr,
                &pipe.overlapped) &&
      GetLastError() != ERROR_IO_PENDING) {
    pipe.ended = true;
    return;
  }
  pipe.pending = true;
  if (pipe.let_go) CancelIoEx(pipe.read, &pipe.overlapped);
}

// A memory limit is on the memory each of its processes commits. A limit of
// processor time is on the user time of them all, the only time the system
// counts there (the verdict adds their kernel time, from the job's figure);
// the job is empty when it is set, so none of it is spent already. Past it
// the system ends the job's processes, with the status
// ERROR_NOT_ENOUGH_QUOTA. A limit past what the system can count is as good
// as none.
HANDLE Win32Processes::NewJob(int id, const std::string& error_stream,
                              const JobLimits& limits) {
  HANDLE job = calls_.create_job(nullptr, nullptr);
  bool made = job != nullptr;
  if (made) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION set = {};
    set.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    constexpr std::int64_t kMost = static_cast<std::int64_t>(SIZE_MAX >> 20);
    if (limits.memory > 0) {
      set.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
      set.ProcessMemoryLimit =
          static_cast<SIZE_T>(std::min(limits.memory, kMost)) << 20;
    }
    const double units = std::ceil((limits.cpu + kPastCpu) * 1e7);
    if (limits.cpu > 0 && units < 9e18) {
      set.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_JOB_TIME;
      set.BasicLimitInformation.PerJobUserTimeLimit.QuadPart =
          static_cast<LONGLONG>(units);
    }
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT port = {
        reinterpret_cast<void*>(static_cast<ULONG_PTR>(id)), port_};
    made = calls_.set_job_information(job, JobObjectExtendedLimitInformation,
                                      &set, sizeof set) &&
           calls_.set_job_information(
               job, JobObjectAssociateCompletionPortInformation, &port,
               sizeof port);
  }
  if (made) return job;
  const std::string why = LastErrorText();
  if (job) CloseHandle(job);
  if (!warned_) ReportTo(error_stream, NoJobLine(false, why));
  warned_ = true;
  return nullptr;
}

std::vector<Chunk> Win32Processes::TakeOutput() {
  std::vector<Chunk> chunks;
  chunks.swap(chunks_);
  return chunks;
}

// Delivery to the port is not guaranteed: where a wait passes its time, and
// every 50 ms while a job is being emptied whatever else comes, the
// processes are asked as well. A pipe's next read is made by the next wait,
// after the run has taken what the last one brought: a program cannot
// write faster than the run takes it. A read may find its pipe ended at
// once, which can end its program. A held program's pipes are read again
// once it is let go, or once its main process has ended.
void Win32Processes::Hold(int id, bool held) {
  if (held)
    held_.insert(id);
  else
    held_.erase(id);
}

std::vector<Exit> Win32Processes::Wait(double until) {
  std::vector<Exit> exits;
  for (;;) {
    for (auto& [id, program] : programs_)
      for (auto& pipe : program.pipes)
        if (pipe && !pipe->pending && !pipe->ended &&
            (!held_.count(id) || program.main_ended))
          Read(*pipe);
    TakeThoseDone(&exits);
    if (!exits.empty()) return exits;
    const bool emptying =
        std::any_of(programs_.begin(), programs_.end(), [](const auto& one) {
          return one.second.main_ended && !one.second.empty;
        });
    double seconds = until - Now();
    if (emptying) seconds = std::min(seconds, asked_ + kAskEvery - Now());
    const DWORD timeout = seconds <= 0 ? 0
                          : seconds > 1e5
                              ? 100000000
                              : static_cast<DWORD>(std::ceil(seconds * 1000));
    bool woken = false;
    const bool got = NoteNext(timeout, &woken);
    if (got) {
      // Whatever else has come is taken with it.
      while (NoteNext(0, &woken)) {
      }
    }
    if (!got || (emptying && Now() >= asked_ + kAskEvery)) AskJobs();
    TakeThoseDone(&exits);
    if (!exits.empty() || !chunks_.empty() || woken || Now() >= until)
      return exits;
  }
}

// A read that failed comes as a failure with its OVERLAPPED; a wait that
// passed its time, as one without.
bool Win32Processes::NoteNext(DWORD timeout, bool* woken) {
  DWORD message = 0;
  ULONG_PTR key = 0;
  OVERLAPPED* overlapped = nullptr;
  const bool done = GetQueuedCompletionStatus(port_, &message, &key,
                                              &overlapped, timeout) != 0;
  if (!done && !overlapped) return false;
  if (key == kReadKey)
    NoteRead(overlapped, message, done);
  else if (Note(message, key))
    *woken = true;
  return true;
}

// The port keeps what is posted until a wait takes it.
void Win32Processes::Wake() {
  PostQueuedCompletionStatus(port_, 0, kWakeKey, nullptr);
}

// A read that fails (the pipe is broken: no writer is left; or it was
// cancelled) ends its pipe. One that brought nothing does not: a program
// may write no bytes.
void Win32Processes::NoteRead(OVERLAPPED* overlapped, DWORD bytes, bool done) {
  for (auto& [id, program] : programs_)
    for (auto& pipe : program.pipes)
      if (pipe && &pipe->overlapped == overlapped) {
        pipe->pending = false;
        if (bytes > 0)
          chunks_.push_back({id, pipe->error, pipe->buffer.substr(0, bytes)});
        if (!done) pipe->ended = true;
        return;
      }
}

bool Win32Processes::Note(DWORD message, ULONG_PTR key) {
  if (key == kStopKey || key == kWakeKey) return true;
  const auto found = programs_.find(static_cast<int>(key));
  if (found == programs_.end()) return false;
  Program& program = found->second;
  if (message == kMainEnded && !program.main_ended) {
    program.main_ended = true;
    program.ended = Now();
    // Whatever it left running ends with it.
    if (program.job && !program.empty) TerminateJobObject(program.job, 0);
  } else if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
    program.empty = true;
  } else if (message == JOB_OBJECT_MSG_PROCESS_MEMORY_LIMIT) {
    program.out_of_memory = true;
  } else if (message == JOB_OBJECT_MSG_END_OF_JOB_TIME && program.job &&
             !program.empty) {
    // Past its processor time. The system ends the job's processes itself;
    // where it only tells the port, they are ended here, with the status
    // it gives them, so that no such end reads as a crash.
    TerminateJobObject(program.job, ERROR_NOT_ENOUGH_QUOTA);
  }
  return false;
}

// A job that is being emptied is ended again, in case a process of it was
// starting when it was ended. A program without a job may have left
// processes that hold its pipes: once its main process has ended they are
// let go, and end when nothing more waits in them.
void Win32Processes::AskJobs() {
  asked_ = Now();
  for (auto& [id, program] : programs_) {
    if (!program.main_ended &&
        WaitForSingleObject(program.process, 0) == WAIT_OBJECT_0)
      Note(kMainEnded, static_cast<ULONG_PTR>(id));
    if (program.main_ended && !program.job)
      for (auto& pipe : program.pipes)
        if (pipe && !pipe->let_go) {
          pipe->let_go = true;
          if (pipe->pending) CancelIoEx(pipe->read, &pipe->overlapped);
        }
    if (!program.main_ended || !program.job || program.empty) continue;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (calls_.query_job_information(program.job,
                                     JobObjectBasicAccountingInformation,
                                     &accounting, sizeof accounting, nullptr) &&
        accounting.ActiveProcesses == 0)
      program.empty = true;
    else
      TerminateJobObject(program.job, 0);
  }
}

// A program has ended when its main process has, nothing of its job is
// left to hold its folders or write its files, and all it wrote to its
// pipes has been read. Its times are its job's.
void Win32Processes::TakeThoseDone(std::vector<Exit>* exits) {
  for (auto it = programs_.begin(); it != programs_.end();) {
    const Program& program = it->second;
    const bool done =
        program.main_ended && (!program.job || program.empty) &&
        std::none_of(std::begin(program.pipes), std::end(program.pipes),
                     [](const auto& pipe) { return pipe && !pipe->ended; });
    if (done)
      exits->push_back(Take(it++));
    else
      ++it;
  }
}

Exit Win32Processes::Take(std::map<int, Program>::iterator found) {
  const int id = found->first;
  Program& program = found->second;
  Exit exit = {id, program.ended, Outcome()};
  Outcome& outcome = exit.outcome;
  outcome.out_of_memory = program.out_of_memory;
  DWORD status = 0;
  GetExitCodeProcess(program.process, &status);
  outcome.status = static_cast<int>(status);
  if (IsExceptionCode(status)) outcome.signal = outcome.status;
  if (program.job) {
    outcome.cpu = ProcessorSeconds(program.job);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    if (calls_.query_job_information(program.job,
                                     JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits, nullptr))
      outcome.memory =
          static_cast<double>(limits.PeakJobMemoryUsed) / (1 << 20);
    CloseHandle(program.job);
  }
  UnregisterWaitEx(program.wait, INVALID_HANDLE_VALUE);
  CloseHandle(program.process);
  if (program.restores_console)
    SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), console_mode_);
  held_.erase(found->first);
  programs_.erase(found);
  return exit;
}

double Win32Processes::ProcessorSeconds(HANDLE job) const {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
  if (!calls_.query_job_information(job, JobObjectBasicAccountingInformation,
                                    &accounting, sizeof accounting, nullptr))
    return 0;
  return Seconds(accounting.TotalUserTime) +
         Seconds(accounting.TotalKernelTime);
}

// One whose main process has ended is not ended again: its end is on its
// way, and its leftovers are being ended already.
bool Win32Processes::EndIfRunning(int id) {
  const auto found = programs_.find(id);
  if (found == programs_.end() || found->second.main_ended ||
      WaitForSingleObject(found->second.process, 0) == WAIT_OBJECT_0)
    return false;
  End(found->second);
  return true;
}

void Win32Processes::End(const Program& program) {
  if (program.job) TerminateJobObject(program.job, STATUS_CONTROL_C_EXIT);
  TerminateProcess(program.process, STATUS_CONTROL_C_EXIT);
}

// Ctrl+C has reached the programs that share the console; the others are
// ended, as it cannot reach them.
void Win32Processes::PassOn(int id) {
  const auto found = programs_.find(id);
  if (found != programs_.end() && found->second.apart) EndIfRunning(id);
}

double Win32Processes::Now() const {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / frequency_;
}

StopRequest Win32Processes::StopRequested() const {
  return signals_ ? signals_->Stop() : StopRequest::kNone;
}

int Win32Processes::Stops() const { return signals_ ? signals_->Stops() : 0; }

std::string Win32Processes::Hint(const std::string& program) const {
  return MissingProgramHint(program);
}
