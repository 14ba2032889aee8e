// The processes of a run on Windows where the system gives a program no job
// object (Windows 7 inside another program's job): one line says that what
// it starts may outlive it, once a run, and the run goes on. Each call is
// made to fail in turn. And a start that fails with ERROR_INTERNAL_ERROR,
// as wine's does now and then, is tried again. And Wake, which ends the
// wait under way or the next one. And a relayed solution (this program,
// copied under another name, plays it): what it writes comes whole and
// before its end, or goes to its files where no pipe can be made; without a
// job, a process it left holding its pipes does not hold up its end. And the
// memory limit: a solution's job (its script's too) holds each process to it, a
// command's and the syntax check's none, and the job's notice that a process
// reached it marks the solution out of memory. And the limit of processor
// time: a solution's job (its script's too, not the check's) gets it, the
// job's notice that it passed it ends the solution with the status the
// system gives, and a solution's figure and the probe of whether the system
// tells processor time both follow the job's accounting. Run in an empty
// folder; ends with 1 on a failure.
#include <stdio.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "signals-win32.h"
#include "subprocess-win32.h"
#include "unicode-win32.h"

namespace {

std::string ReadText(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::wstring OwnPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, length);
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1))
    ++count;
  return count;
}

// Asks the run to stop every 30 s until the event is set, so that a wait
// that nothing else ends ends.
DWORD WINAPI StopUntilDone(void* done) {
  while (WaitForSingleObject(done, 30000) == WAIT_TIMEOUT)
    RunControlCalls().request_stop(StopRequest::kInterrupt);
  return 0;
}

DWORD WINAPI WakeSoon(void* processes) {
  Sleep(100);
  static_cast<Win32Processes*>(processes)->Wake();
  return 0;
}

// Wake ends the wait under way, from another thread, and the next one
// where it came before: neither waits for the stop.
int WakeEndsTheWait() {
  int failures = 0;
  Win32Processes processes;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE stopper = CreateThread(nullptr, 0, StopUntilDone, done, 0, nullptr);
  processes.Wake();
  processes.Wait(kNever);
  const bool next = processes.StopRequested() == StopRequest::kNone;
  HANDLE waker = CreateThread(nullptr, 0, WakeSoon, &processes, 0, nullptr);
  processes.Wait(kNever);
  const bool under_way = processes.StopRequested() == StopRequest::kNone;
  SetEvent(done);
  for (HANDLE thread : {waker, stopper}) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  CloseHandle(done);
  if (!next || !under_way) {
    printf("FAIL [wake]: the %s wait was ended by the stop\n",
           next ? "second" : "first");
    ++failures;
  }
  return failures;
}

// What the writer writes to its standard output and error.
std::string g_pattern_output, g_pattern_error;

void MakePatterns() {
  for (int i = 0; i < 150000; ++i)
    g_pattern_output += static_cast<char>(i % 61 == 60 ? '\n' : 'a' + i % 26);
  for (int i = 0; i < 70000; ++i)
    g_pattern_error += static_cast<char>(i % 37 == 36 ? '\n' : 'A' + i % 26);
}

bool WriteTo(DWORD stream, const std::string& bytes) {
  DWORD written = 0;
  return WriteFile(GetStdHandle(stream), bytes.data(),
                   static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

// The programs that this one plays, by the name it is started as.

// Writes the patterns in pieces of odd sizes, with a write of no bytes
// between them (which on Windows, not under wine, completes a pending read
// with nothing), and ends with status 9.
int Writer() {
  for (size_t at = 0; at < g_pattern_output.size(); at += 40009) {
    WriteTo(STD_OUTPUT_HANDLE, g_pattern_output.substr(at, 40009));
    WriteTo(STD_OUTPUT_HANDLE, "");
  }
  WriteTo(STD_ERROR_HANDLE, g_pattern_error);
  return 9;
}

// Leaves a child with its streams that sleeps a minute, its id in
// "child.id", and ends.
int Holder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring line = L"holder.exe child";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child;
  if (!CreateProcessW(path, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &child))
    return 1;
  std::ofstream("child.id") << child.dwProcessId;
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  WriteTo(STD_OUTPUT_HANDLE, "holding\n");
  return 0;
}

int Linger() {
  Sleep(60000);
  return 0;
}

// Writes a line and sleeps a minute.
int Sleeper() {
  WriteTo(STD_OUTPUT_HANDLE, "sleeping\n");
  return Linger();
}

// The processor time this process has spent, user and kernel, in seconds.
double OwnProcessorTime() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
    return 0;
  const auto seconds = [](const FILETIME& time) {
    return static_cast<double>((ULONGLONG{time.dwHighDateTime} << 32) |
                               time.dwLowDateTime) *
           1e-7;
  };
  return seconds(kernel) + seconds(user);
}

// Spins until its own figure shows a tenth of a second more, or ten seconds
// have passed where it shows none.
int Busy() {
  const double before = OwnProcessorTime();
  const ULONGLONG give_up = GetTickCount64() + 10000;
  volatile unsigned spin = 0;
  while (OwnProcessorTime() < before + 0.1 && GetTickCount64() < give_up)
    for (int i = 0; i < 100000; ++i) spin = spin + 1;
  return 0;
}

// What a relayed program wrote to its pipes and to its files, and how it
// ended.
struct Relayed {
  std::string output, error;  // from its chunks
  std::string output_file, error_file;
  int status = -1;    // -1: it did not end within 30 s
  bool late = false;  // something came after its end
};

// Returns the program that this one plays as `name`, relayed and apart.
Solution RelayedSolution(const char* name) {
  Solution solution;
  solution.name = name;
  solution.relayed = true;
  solution.console = ConsoleUse::kApart;
  return solution;
}

// Runs the program that this one plays as `name`, relayed; where `end`, it
// is ended once it has written.
Relayed RunRelayed(Win32Processes& processes, const char* name, bool end) {
  DeleteFileW(L"out.txt");
  DeleteFileW(L"err.txt");
  Solution solution = RelayedSolution(name);
  solution.streams = {"out.txt", "err.txt"};
  Relayed got;
  if (processes.Start(1, solution)) return got;
  const double until = processes.Now() + 30;
  while (got.status == -1 && processes.Now() < until) {
    const std::vector<Exit> exits = processes.Wait(until);
    for (const Chunk& chunk : processes.TakeOutput())
      (chunk.error ? got.error : got.output) += chunk.bytes;
    if (end && !got.output.empty()) processes.EndIfRunning(1);
    for (const Exit& exit : exits) got.status = exit.outcome.status;
  }
  processes.Wait(processes.Now());
  got.late = !processes.TakeOutput().empty();
  got.output_file = ReadText("out.txt");
  got.error_file = ReadText("err.txt");
  return got;
}

int RelayedSolutions() {
  int failures = 0;
  Win32Calls no_pipe;
  no_pipe.create_pipe = [](LPCWSTR, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                           LPSECURITY_ATTRIBUTES) -> HANDLE {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return INVALID_HANDLE_VALUE;
  };
  Win32Calls no_job;
  no_job.create_job = [](LPSECURITY_ATTRIBUTES, LPCWSTR) -> HANDLE {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  };
  const int ended = static_cast<int>(STATUS_CONTROL_C_EXIT);
  const std::string& out = g_pattern_output;
  const std::string& err = g_pattern_error;
  const struct {
    const char* what;
    Win32Calls calls;
    const char* name;
    bool end;            // ended once it has written
    std::string output;  // what it writes, and to standard error
    std::string error;
    bool to_files;  // which comes in its files rather than relayed
    int status;
    bool warns;  // its error file says what it starts may outlive it
  } cases[] = {
      {"relayed", Win32Calls(), "writer", false, out, err, false, 9, false},
      {"no pipe can be made", no_pipe, "writer", false, out, err, true, 9,
       false},
      {"ended at its limit", Win32Calls(), "sleeper", true, "sleeping\n", "",
       false, ended, false},
      {"no job, a child holds its pipes", no_job, "holder", false, "holding\n",
       "", false, 0, true},
  };
  for (const auto& c : cases) {
    CopyFileW(OwnPath().c_str(), (Widen(c.name) + L".exe").c_str(), FALSE);
    Relayed got;
    {
      Win32Processes processes(c.calls);
      got = RunRelayed(processes, c.name, c.end);
    }
    std::ifstream child("child.id");
    DWORD child_id = 0;
    if (child >> child_id) {
      HANDLE left = OpenProcess(PROCESS_TERMINATE, FALSE, child_id);
      if (left) TerminateProcess(left, 0);
      if (left) CloseHandle(left);
    }
    child.close();
    DeleteFileW(L"child.id");
    const std::string none;
    const bool error_file_right =
        c.warns ? Count(got.error_file, "may outlive it") == 1
                : got.error_file == (c.to_files ? c.error : none);
    if (got.output != (c.to_files ? none : c.output) ||
        got.error != (c.to_files ? none : c.error) ||
        got.output_file != (c.to_files ? c.output : none) ||
        !error_file_right || got.status != c.status || got.late) {
      printf(
          "FAIL [%s]: status %d; relayed %zu + %zu bytes, files %zu + %zu, "
          "%s\n",
          c.what, got.status, got.output.size(), got.error.size(),
          got.output_file.size(), got.error_file.size(),
          got.late ? "some after its end" : "none after its end");
      ++failures;
    }
  }
  // Held, a writer gets no further than its pipes hold, and nothing of it
  // is read; let go, all it wrote comes, whole, and then its end.
  {
    CopyFileW(OwnPath().c_str(), L"writer.exe", FALSE);
    Win32Processes processes;
    processes.Start(1, RelayedSolution("writer"));
    processes.Hold(1, true);
    std::string output, error;
    int status = -1;
    auto take = [&](double until) {
      while (status == -1 && processes.Now() < until) {
        const std::vector<Exit> exits = processes.Wait(until);
        for (const Chunk& chunk : processes.TakeOutput())
          (chunk.error ? error : output) += chunk.bytes;
        for (const Exit& exit : exits) status = exit.outcome.status;
      }
    };
    take(processes.Now() + 1);
    const bool held_back = status == -1 && output.empty() && error.empty();
    processes.Hold(1, false);
    take(processes.Now() + 30);
    if (!held_back || output != out || error != err || status != 9) {
      printf("FAIL [held]: %s; status %d, %zu + %zu bytes\n",
             held_back ? "held back" : "not held back", status, output.size(),
             error.size());
      ++failures;
    }
  }
  // Ended with the run once it has written, a read pending on each pipe:
  // the run's end does not wait for the minute.
  {
    Win32Processes processes;
    processes.Start(1, RelayedSolution("sleeper"));
    processes.Wait(processes.Now() + 30);
    processes.Wait(processes.Now());
  }
  for (const wchar_t* name : {L"writer.exe", L"holder.exe", L"sleeper.exe"})
    DeleteFileW(name);
  DeleteFileW(L"out.txt");
  DeleteFileW(L"err.txt");
  return failures;
}

// What the run set on the jobs it made, by a stand-in for
// SetInformationJobObject that passes each call on.
struct JobSet {
  JOBOBJECTINFOCLASS what;
  DWORD flags = 0;        // of the limits
  SIZE_T memory = 0;      // the limit on a process's memory
  LONGLONG cpu = 0;       // the limit on the job's user time, in 100 ns
  HANDLE port = nullptr;  // that it reports to
  ULONG_PTR key = 0;      // that its messages come with
};
std::vector<JobSet> g_jobs_set;

BOOL WINAPI RecordedJobInformation(HANDLE job, JOBOBJECTINFOCLASS what,
                                   LPVOID information, DWORD size) {
  JobSet set = {what};
  if (what == JobObjectExtendedLimitInformation) {
    const auto* limits =
        static_cast<const JOBOBJECT_EXTENDED_LIMIT_INFORMATION*>(information);
    set.flags = limits->BasicLimitInformation.LimitFlags;
    set.memory = limits->ProcessMemoryLimit;
    set.cpu = limits->BasicLimitInformation.PerJobUserTimeLimit.QuadPart;
  } else if (what == JobObjectAssociateCompletionPortInformation) {
    const auto* port =
        static_cast<const JOBOBJECT_ASSOCIATE_COMPLETION_PORT*>(information);
    set.port = port->CompletionPort;
    set.key = reinterpret_cast<ULONG_PTR>(port->CompletionKey);
  }
  g_jobs_set.push_back(set);
  return SetInformationJobObject(job, what, information, size);
}

// A solution ended by an exception (this program as crash.exe) has its code
// apart from its status; one that ends with -1 (minus.exe) has none.
int ExceptionsStandApart() {
  int failures = 0;
  const struct {
    const wchar_t* file;
    const char* name;
    int status, signal;
  } cases[] = {
      {L"crash.exe", "crash", static_cast<int>(0xC0000005u),
       static_cast<int>(0xC0000005u)},
      {L"minus.exe", "minus", -1, 0},
  };
  for (const auto& c : cases) {
    CopyFileW(OwnPath().c_str(), c.file, FALSE);
    Win32Processes processes;
    const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
    Solution solution;
    solution.name = c.name;
    const Outcome outcome = RunToEnd(*programs, solution);
    if (outcome.status != c.status || outcome.signal != c.signal) {
      printf("FAIL [%s]: status %d and signal %d, not %d and %d\n", c.name,
             outcome.status, outcome.signal, c.status, c.signal);
      ++failures;
    }
    DeleteFileW(c.file);
  }
  return failures;
}

// The program that ends at once with status 0: this one as quick.exe, and
// as py.exe, the Python launcher on the PATH, which ends so whatever its
// script. A limit of processor time is set a millisecond above the limit.
int JobLimits() {
  int failures = 0;
  CopyFileW(OwnPath().c_str(), L"quick.exe", FALSE);
  CreateDirectoryW(L"bin", nullptr);
  CopyFileW(OwnPath().c_str(), L"bin\\py.exe", FALSE);
  wchar_t bin[MAX_PATH];
  GetFullPathNameW(L"bin", MAX_PATH, bin, nullptr);
  const DWORD path_size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  std::wstring path(path_size, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", &path[0], path_size));
  SetEnvironmentVariableW(L"PATH", bin);
  Win32Calls calls;
  calls.set_job_information = RecordedJobInformation;
  enum Kind { kSolution, kScript, kCheck, kCommand };
  const SIZE_T k64MiB = SIZE_T{64} << 20;
  const struct {
    const char* what;
    Kind kind;
    std::int64_t memory_limit;
    bool told;     // the port gets the job's notice that it reached its limit
    SIZE_T limit;  // that its job sets, 0 for none
    double cpu_limit = 0;
    LONGLONG cpu_units = 0;  // that its job sets, 0 for none
  } cases[] = {
      {"a solution under 64 MiB, told", kSolution, 64, true, k64MiB},
      {"a solution under 64 MiB, not told", kSolution, 64, false, k64MiB},
      {"a script under 64 MiB, told", kScript, 64, true, k64MiB},
      {"a solution without a limit", kSolution, 0, false, 0},
      {"the syntax check", kCheck, 64, false, 0},
      {"a command", kCommand, 64, false, 0},
      {"a solution under 1.5 s", kSolution, 0, false, 0, 1.5, 15010000},
      {"a script under 64 MiB and 0.25 s", kScript, 64, false, k64MiB, 0.25,
       2510000},
      {"the syntax check under 1.5 s", kCheck, 0, false, 0, 1.5, 0},
      {"a solution under more seconds than the system counts", kSolution, 0,
       false, 0, 1e13, 0},
  };
  for (const auto& c : cases) {
    g_jobs_set.clear();
    Win32Processes processes(calls);
    const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
    Solution solution;
    solution.name = "quick";
    solution.console = ConsoleUse::kApart;
    solution.memory_limit = c.memory_limit;
    solution.cpu_limit = c.cpu_limit;
    if (c.kind != kSolution) {
      solution.script = "quick.py";
      solution.options = "-B";
    }
    if (c.kind == kCheck) solution.check = "print(1)";
    Command command;
    command.text = "exit 0";
    const int id =
        c.kind == kCommand ? programs->Add(command) : programs->Add(solution);
    const JobSet* limits = nullptr;
    const JobSet* port = nullptr;
    for (const JobSet& set : g_jobs_set) {
      if (set.what == JobObjectExtendedLimitInformation) limits = &set;
      if (set.what == JobObjectAssociateCompletionPortInformation) port = &set;
    }
    if (c.told && port)
      PostQueuedCompletionStatus(
          port->port, JOB_OBJECT_MSG_PROCESS_MEMORY_LIMIT, port->key, nullptr);
    std::optional<Outcome> outcome;
    while (!outcome) {
      while (const std::optional<Finished> finished = programs->NextFinished())
        if (finished->id == id) outcome = finished->outcome;
      if (!outcome) programs->DoWork();
    }
    const DWORD expected = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                           (c.limit ? JOB_OBJECT_LIMIT_PROCESS_MEMORY : 0) |
                           (c.cpu_units ? JOB_OBJECT_LIMIT_JOB_TIME : 0);
    if (!limits || !port || limits->flags != expected ||
        limits->memory != c.limit ||
        (c.cpu_units && limits->cpu != c.cpu_units) || outcome->status != 0 ||
        outcome->out_of_memory != c.told) {
      printf(
          "FAIL [%s]: limits %s, flags 0x%lx, %zu bytes, %lld of user time; "
          "status %d, %s\n",
          c.what, limits && port ? "set" : "not set",
          limits ? limits->flags : 0, limits ? limits->memory : 0,
          limits ? static_cast<long long>(limits->cpu) : 0LL, outcome->status,
          outcome->out_of_memory ? "out of memory" : "not out of memory");
      ++failures;
    }
  }
  SetEnvironmentVariableW(L"PATH", path.c_str());
  DeleteFileW(L"quick.exe");
  DeleteFileW(L"bin\\py.exe");
  RemoveDirectoryW(L"bin");
  return failures;
}

// The job's notice that it passed its processor time ends a solution that
// sleeps (this program as sleeper.exe), with the status the system gives
// the processes it ends so, which is no exception's code.
int EndOfJobTime() {
  int failures = 0;
  CopyFileW(OwnPath().c_str(), L"sleeper.exe", FALSE);
  Win32Calls calls;
  calls.set_job_information = RecordedJobInformation;
  g_jobs_set.clear();
  Win32Processes processes(calls);
  const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
  Solution solution = RelayedSolution("sleeper");
  solution.cpu_limit = 1;
  const int id = programs->Add(solution);
  for (const JobSet& set : g_jobs_set)
    if (set.what == JobObjectAssociateCompletionPortInformation)
      PostQueuedCompletionStatus(set.port, JOB_OBJECT_MSG_END_OF_JOB_TIME,
                                 set.key, nullptr);
  std::optional<Outcome> outcome;
  while (!outcome) {
    while (const std::optional<Finished> finished = programs->NextFinished())
      if (finished->id == id) outcome = finished->outcome;
    while (programs->NextOutput()) {
    }
    if (!outcome) programs->DoWork();
  }
  if (outcome->status != ERROR_NOT_ENOUGH_QUOTA || outcome->signal != 0) {
    printf("FAIL [end of job time]: status %d, signal %d\n", outcome->status,
           outcome->signal);
    ++failures;
  }
  DeleteFileW(L"sleeper.exe");
  return failures;
}

// What a stand-in for QueryInformationJobObject makes of a job's
// accounting: no time, or these added to the system's figures.
enum class Accounting { kNone, kAdded };
Accounting g_accounting = Accounting::kNone;
int g_accounting_reads = 0;
constexpr LONGLONG kAddedUser = 15000000, kAddedKernel = 2500000;  // 1.75 s

BOOL WINAPI ReadJobInformation(HANDLE job, JOBOBJECTINFOCLASS what,
                               LPVOID information, DWORD size,
                               LPDWORD returned) {
  if (!QueryInformationJobObject(job, what, information, size, returned))
    return FALSE;
  if (what != JobObjectBasicAccountingInformation) return TRUE;
  ++g_accounting_reads;
  auto* accounting =
      static_cast<JOBOBJECT_BASIC_ACCOUNTING_INFORMATION*>(information);
  if (g_accounting == Accounting::kNone) {
    accounting->TotalUserTime.QuadPart = 0;
    accounting->TotalKernelTime.QuadPart = 0;
  } else {
    accounting->TotalUserTime.QuadPart += kAddedUser;
    accounting->TotalKernelTime.QuadPart += kAddedKernel;
  }
  return TRUE;
}

// The probe tells processor time where its busy program's job shows some,
// and not where it shows none or no job can hold it; asked again, it
// answers the same without asking the system. A solution's figure is its
// job's user and kernel time.
int ProcessorFigures() {
  int failures = 0;
  CopyFileW(OwnPath().c_str(), L"quick.exe", FALSE);
  Win32Calls read;
  read.query_job_information = ReadJobInformation;
  Win32Calls no_job = read;
  no_job.create_job = [](LPSECURITY_ATTRIBUTES, LPCWSTR) -> HANDLE {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  };
  Win32Calls not_in_job = read;
  not_in_job.assign_to_job = [](HANDLE, HANDLE) -> BOOL {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  };
  Win32Calls no_start = read;
  no_start.create_process = [](LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES,
                               LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID,
                               LPCWSTR, LPSTARTUPINFOW,
                               LPPROCESS_INFORMATION) -> BOOL {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  };
  const struct {
    const char* what;
    Win32Calls calls;
    Accounting accounting;
    bool told;
    double cpu;  // a solution's figure; < 0: none is run
  } cases[] = {
      {"the job shows time", read, Accounting::kAdded, true, 1.75},
      {"the job shows none", read, Accounting::kNone, false, 0},
      {"no job can be made", no_job, Accounting::kAdded, false, -1},
      {"the job takes no process", not_in_job, Accounting::kAdded, false, -1},
      {"cmd cannot be started", no_start, Accounting::kAdded, false, -1},
  };
  for (const auto& c : cases) {
    g_accounting = c.accounting;
    Win32Processes processes(c.calls);
    const bool told = processes.TellsProcessorTime();
    const int reads = g_accounting_reads;
    const bool again = processes.TellsProcessorTime();
    if (told != c.told || again != told || g_accounting_reads != reads) {
      printf("FAIL [%s]: told %d, then %d, %d more reads\n", c.what, told,
             again, g_accounting_reads - reads);
      ++failures;
    }
    if (c.cpu < 0) continue;
    const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
    Solution solution;
    solution.name = "quick";
    solution.console = ConsoleUse::kApart;
    const double cpu = RunToEnd(*programs, solution).cpu;
    // (Windows may count a step of its own for the quick one.)
    if (cpu < c.cpu || cpu > c.cpu + 0.1) {
      printf("FAIL [%s]: a solution's figure %.3f s, not %.3f\n", c.what, cpu,
             c.cpu);
      ++failures;
    }
  }
  DeleteFileW(L"quick.exe");
  return failures;
}

// Where the system tells processor time, it tells a solution's: one that
// spins until its own figure shows a tenth of a second (this program as
// busy.exe) shows some; where it does not, the solution shows none.
int ProbeAgreesWithASolution() {
  CopyFileW(OwnPath().c_str(), L"busy.exe", FALSE);
  Win32Processes processes;
  const bool told = processes.TellsProcessorTime();
  const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
  Solution solution;
  solution.name = "busy";
  solution.console = ConsoleUse::kApart;
  const double cpu = RunToEnd(*programs, solution).cpu;
  DeleteFileW(L"busy.exe");
  if (told == (cpu > 0)) return 0;
  printf("FAIL [the probe]: %s, and a busy solution's figure is %.3f s\n",
         told ? "told" : "not told", cpu);
  return 1;
}

}  // namespace

// Fails the first start of each two with ERROR_INTERNAL_ERROR.
BOOL WINAPI StartOnSecondTry(LPCWSTR file, LPWSTR line,
                             LPSECURITY_ATTRIBUTES process,
                             LPSECURITY_ATTRIBUTES thread, BOOL inherit,
                             DWORD flags, LPVOID environment, LPCWSTR folder,
                             LPSTARTUPINFOW startup,
                             LPPROCESS_INFORMATION started) {
  static int tries = 0;
  if (++tries % 2 == 1) {
    SetLastError(ERROR_INTERNAL_ERROR);
    return FALSE;
  }
  return CreateProcessW(file, line, process, thread, inherit, flags,
                        environment, folder, startup, started);
}

int wmain(int argc, wchar_t**) {
  MakePatterns();
  const std::wstring self =
      OwnPath().substr(OwnPath().find_last_of(L"\\/") + 1);
  if (self == L"writer.exe") return Writer();
  if (self == L"holder.exe") return argc > 1 ? Linger() : Holder();
  if (self == L"sleeper.exe") return Sleeper();
  if (self == L"busy.exe") return Busy();
  if (self == L"quick.exe" || self == L"py.exe") return 0;
  if (self == L"crash.exe") ExitProcess(0xC0000005u);
  if (self == L"minus.exe") ExitProcess(0xFFFFFFFFu);
  int failures = WakeEndsTheWait() + RelayedSolutions() + JobLimits() +
                 EndOfJobTime() + ProcessorFigures() +
                 ProbeAgreesWithASolution() + ExceptionsStandApart();
  {
    Win32Calls calls;
    calls.create_process = StartOnSecondTry;
    Win32Processes processes(calls);
    const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
    Command command;
    command.text = "exit 5";
    const int status = RunToEnd(*programs, command).status;
    if (status != 5) {
      printf("FAIL [ERROR_INTERNAL_ERROR]: status %d, not 5\n", status);
      ++failures;
    }
  }
  const struct {
    const char* call;
    Win32Calls calls;
  } cases[] = {
      {"CreateJobObjectW",
       {CreateProcessW,
        [](LPSECURITY_ATTRIBUTES, LPCWSTR) -> HANDLE {
          SetLastError(ERROR_ACCESS_DENIED);
          return nullptr;
        },
        SetInformationJobObject, AssignProcessToJobObject}},
      {"SetInformationJobObject",
       {CreateProcessW, CreateJobObjectW,
        [](HANDLE, JOBOBJECTINFOCLASS, LPVOID, DWORD) -> BOOL {
          SetLastError(ERROR_INVALID_PARAMETER);
          return FALSE;
        },
        AssignProcessToJobObject}},
      {"AssignProcessToJobObject",
       {CreateProcessW, CreateJobObjectW, SetInformationJobObject,
        [](HANDLE, HANDLE) -> BOOL {
          SetLastError(ERROR_ACCESS_DENIED);
          return FALSE;
        }}},
  };
  for (const auto& c : cases) {
    DeleteFileW(L"err.txt");
    Win32Processes processes(c.calls);
    const std::unique_ptr<SubprocessSet> programs = NewSubprocessSet(processes);
    Command command;
    command.text = "exit 7";
    command.streams = {"out.txt", "err.txt"};
    const int first = RunToEnd(*programs, command).status;
    const int second = RunToEnd(*programs, command).status;
    const std::string error = ReadText("err.txt");
    if (first != 7 || second != 7) {
      printf("FAIL [%s]: statuses %d and %d, not 7\n", c.call, first, second);
      ++failures;
    }
    if (Count(error, "may outlive it") != 1) {
      printf("FAIL [%s]: not one line that says so: %s\n", c.call,
             error.c_str());
      ++failures;
    }
  }
  DeleteFileW(L"out.txt");
  DeleteFileW(L"err.txt");
  if (failures == 0)
    printf(
        "ok: a run without job objects goes on; Wake ends a wait; a relayed "
        "solution's output comes whole before its end; a solution's job "
        "holds it to its memory and processor time limits; the probe and a "
        "solution's figure follow the job's accounting\n");
  return failures == 0 ? 0 : 1;
}
