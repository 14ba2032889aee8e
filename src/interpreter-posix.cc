#include "interpreter-posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "ascii.h"
#include "builtins-posix.h"
#include "names-posix.h"
#include "platform.h"
#include "words.h"
#include "write-posix.h"

extern char** environ;

namespace {

volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_stops = 0;  // how many stop signals came
volatile sig_atomic_t g_child = 0;

// A stopped program cannot act on a signal: it is continued as well.
void OnStopSignal(int signal) {
  if (g_stop_signal == 0) g_stop_signal = signal;
  g_stops = g_stops + 1;
  const pid_t child = static_cast<pid_t>(g_child);
  if (child > 0) {
    kill(child, signal);
    kill(child, SIGCONT);
  }
}

void WriteErrorLine(const std::string& line) {
  WriteAll(STDERR_FILENO, line + "\n");
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The regular file a Windows name means: as written, else found ignoring
// case.
std::optional<std::string> FindFile(const std::string& name) {
  std::string path = PosixSeparators(name);
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return path;
    return std::nullopt;
  }
  if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
  std::optional<std::string> found = FindIgnoringCase(name);
  if (found && IsRegularFile(*found)) return found;
  return std::nullopt;
}

// The folder a Windows name means: as written, else found ignoring case.
std::optional<std::string> FindFolder(const std::string& name) {
  const std::string path = PosixSeparators(name);
  struct stat st;
  if (stat(path.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? std::optional(path) : std::nullopt;
  std::optional<std::string> found = FindIgnoringCase(name);
  if (found && stat(found->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return found;
  return std::nullopt;
}

// The folders a program is looked for in: PATH, or the system's default
// path where PATH is not set.
std::string SearchPath() {
  if (const char* path = getenv("PATH")) return path;
  std::string path(confstr(_CS_PATH, nullptr, 0), '\0');
  if (!path.empty()) {
    confstr(_CS_PATH, &path[0], path.size());
    path.pop_back();  // the terminator
  }
  return path;
}

// The file a program name starts: NAME.exe in the working folder, else NAME
// on PATH; a name with a folder part is taken from the working folder.
std::optional<std::string> FindProgram(const std::string& name) {
  if (std::optional<std::string> exe = FindFile(name + ".exe")) return exe;
  if (name.find_first_of("\\/") != std::string::npos) return FindFile(name);
  const std::string folders = SearchPath();
  size_t start = 0;
  for (;;) {
    const size_t end = folders.find(':', start);
    std::string folder = folders.substr(start, end - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + name;
    if (IsRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// fpc on Linux names its program after the source with no suffix, which is
// the task folder's name; give it the name the run expects, STEM.exe.
void NameFpcOutput(std::vector<std::string>* words) {
  const std::string* source = nullptr;
  for (size_t i = 1; i < words->size(); ++i) {
    const std::string& word = (*words)[i];
    if (StartsWith(word, "-o")) return;
    if (!StartsWith(word, "-")) source = &word;
  }
  if (!source) return;
  std::string stem = PosixSeparators(*source);
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos && stem.find('/', dot) == std::string::npos)
    stem.erase(dot);
  if (std::optional<std::string> path = PathForWriting(stem)) stem = *path;
  words->push_back("-o" + stem + ".exe");
}

// A path that exec takes as one: a bare name gets "./".
std::string RunnablePath(const std::string& path) {
  return path.find('/') == std::string::npos ? "./" + path : path;
}

// The signal mask programs start with: the tool's own before it blocked
// SIGCHLD.
sigset_t g_start_mask;

// How a program is started: where, with which streams (-1 for the tool's
// own), and whether in a process group of its own.
struct Child {
  std::string folder;
  int input = -1, output = -1, error = -1;
  bool own_group = false;
  bool passed_stops = true;  // whether the stop handler passes stops to it
};

// Starts the program with SIGPIPE back at its default (the tool itself
// ignores it). Returns 0 with *pid set, or an errno (ECANCELED when a stop
// was asked for first).
int Spawn(const std::string& file, char* const* argv, const Child& child,
          pid_t* pid) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &g_start_mask);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (child.own_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  posix_spawnattr_setflags(&attributes, flags);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int streams[] = {child.input, child.output, child.error};
  for (int fd = 0; fd < 3; ++fd)
    if (streams[fd] >= 0)
      posix_spawn_file_actions_adddup2(&actions, streams[fd], fd);
  if (!child.folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, child.folder.c_str());

  // A stop that comes while the child starts finds no child to pass it to;
  // it is passed on here instead.
  int error = ECANCELED;
  if (g_stop_signal == 0) {
    error =
        posix_spawn(pid, file.c_str(), &actions, &attributes, argv, environ);
    if (error == 0 && child.passed_stops) {
      g_child = *pid;
      if (g_stop_signal != 0) {
        kill(*pid, g_stop_signal);
        kill(*pid, SIGCONT);
      }
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

// A file that a program's stream is appended to. Returns its descriptor, or
// -1 for "" and on failure.
int OpenStream(const std::string& name) {
  if (name.empty()) return -1;
  return open(PosixSeparators(name).c_str(),
              O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
              0666);
}

// Writes a line of the interpreter's own where the streams send errors.
void Report(const std::string& error, const std::string& line) {
  if (error.empty()) {
    WriteErrorLine(line);
    return;
  }
  const int fd = OpenStream(error);
  if (fd < 0) return;
  WriteAll(fd, line + "\n");
  close(fd);
}

std::string Describe(int signal) {
  const char* name = strsignal(signal);
  return "signal " + std::to_string(signal) +
         (name ? " (" + std::string(name) + ")" : "");
}

void Pause(long nanoseconds) {
  struct timespec pause = {0, nanoseconds};
  nanosleep(&pause, nullptr);
}

double Now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) +
         static_cast<double>(now.tv_nsec) * 1e-9;
}

// Kills every child of this process (programs a finished program left
// behind come to it as their subreaper) but those in the spared process
// groups. Returns how many it killed.
int KillChildren(const std::vector<pid_t>& spared = {}) {
  int found = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return 0;
  while (const struct dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    const std::string path =
        std::string("/proc/self/task/") + task->d_name + "/children";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<size_t>(n));
    close(fd);
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find(' ', at);
      const long pid = strtol(text.substr(at, end - at).c_str(), nullptr, 10);
      const pid_t child = static_cast<pid_t>(pid);
      const bool spare =
          !spared.empty() && std::find(spared.begin(), spared.end(),
                                       getpgid(child)) != spared.end();
      if (pid > 0 && !spare && kill(child, SIGKILL) == 0) ++found;
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  closedir(tasks);
  return found;
}

// Ends and reaps whatever the last program left running, its own children
// and theirs, which come to this process as their subreaper one generation
// at a time.
void EndLeftovers() {
  for (;;) {
    int status;
    const pid_t reaped = waitpid(-1, &status, WNOHANG);
    if (reaped > 0 || (reaped < 0 && errno == EINTR)) continue;
    if (reaped < 0) return;  // no child is left
    if (KillChildren() > 0) {
      while (waitpid(-1, &status, 0) < 0 && errno == EINTR) {
      }
    } else {
      Pause(1000000);  // one is on its way to this process
    }
  }
}

// Waits for the program and everything it left running. After a stop the
// program has a second to end on the signal, less when a second stop comes;
// then it is killed. Returns the wait status, or -1 when the wait failed.
int WaitFor(pid_t pid) {
  int status = 0;
  double deadline = 0;
  bool killed = false;
  for (;;) {
    const pid_t done = waitpid(pid, &status, g_stop_signal ? WNOHANG : 0);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      g_child = 0;
      kill(pid, SIGKILL);
      EndLeftovers();
      return -1;
    }
    if (g_stop_signal == 0 || killed) continue;
    if (deadline == 0) deadline = Now() + 1;
    if (Now() >= deadline || g_stops > 1) {
      kill(pid, SIGKILL);
      killed = true;
    } else {
      Pause(5000000);
    }
  }
  g_child = 0;
  EndLeftovers();
  return status;
}

}  // namespace

constexpr int PosixInterpreter::kCaught[];

PosixInterpreter::PosixInterpreter() {
  g_stop_signal = 0;
  g_stops = 0;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  sigemptyset(&waited_);
  sigaddset(&waited_, SIGCHLD);
  for (size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; ++i) {
    sigaction(kCaught[i], nullptr, &old_[i]);
    // Under nohup a closed terminal is meant not to stop the run.
    const bool optional = kCaught[i] == SIGHUP || kCaught[i] == SIGQUIT;
    if (optional && old_[i].sa_handler == SIG_IGN) continue;
    action.sa_handler = OnStopSignal;
    sigaction(kCaught[i], &action, nullptr);
    sigaddset(&waited_, kCaught[i]);
  }
  // A closed standard output must not end the run half-way.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, &old_pipe_);
  // An ignored SIGCHLD, inherited from the parent, would leave no status to
  // wait for. It stays blocked, and pending, for Wait to take.
  action.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &action, &old_child_);
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigprocmask(SIG_BLOCK, &child, &old_mask_);
  g_start_mask = old_mask_;
  prctl(PR_SET_CHILD_SUBREAPER, 1);
}

PosixInterpreter::~PosixInterpreter() {
  if (lock_ >= 0) close(lock_);
  for (size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; ++i)
    sigaction(kCaught[i], &old_[i], nullptr);
  sigaction(SIGPIPE, &old_pipe_, nullptr);
  sigaction(SIGCHLD, &old_child_, nullptr);
  sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

int PosixInterpreter::Run(const std::string& command, const Streams& streams) {
  std::vector<std::string> words = SplitWords(command);
  if (words.empty()) return 0;
  const std::string& verb = words[0];
  const size_t operands = words.size() - 1;
  std::string message;
  int status;
  if (EqualsIgnoringCase(verb, "del")) {
    status =
        operands == 1 ? DeleteFile(words[1], Aliased(words[1]), &message) : 1;
  } else if (EqualsIgnoringCase(verb, "copy")) {
    status = operands == 2
                 ? CopyFile(words[1], words[2], Aliased(words[2]), &message)
                 : 1;
  } else if (EqualsIgnoringCase(verb, "move")) {
    status = operands == 2 ? MoveFile(words[1], words[2], &message) : 1;
  } else {
    return StartProgram(std::move(words), streams);
  }
  if (status != 0 && message.empty())
    message = "The syntax of the command is incorrect.";
  if (!message.empty()) Report(streams.error, message);
  return status;
}

int PosixInterpreter::StartProgram(std::vector<std::string> words,
                                   const Streams& streams) {
  // Arguments that name existing files by Windows rules reach the program
  // as their POSIX paths.
  for (size_t i = 1; i < words.size(); ++i) {
    if (StartsWith(words[i], "-")) continue;
    if (std::optional<std::string> path = FindFile(words[i])) words[i] = *path;
  }
  if (EqualsIgnoringCase(words[0], "fpc")) NameFpcOutput(&words);
  // NAME.exe as written is tried straight away; only where it is not there
  // is it looked for by the other rules.
  const std::string shown = words[0];
  const std::string exe = RunnablePath(PosixSeparators(shown + ".exe"));
  if (IsRegularFile(exe)) return Launch(exe, shown, std::move(words), streams);
  const std::optional<std::string> program = FindProgram(words[0]);
  if (!program) {
    std::string line = "'" + words[0] + "' is not recognized as a command";
    if (EqualsIgnoringCase(words[0], "fpc"))
      line += "; install Free Pascal (Debian: apt-get install fp-compiler)";
    Report(streams.error, line);
    return 9009;
  }
  return Launch(RunnablePath(*program), shown, std::move(words), streams);
}

int PosixInterpreter::Launch(const std::string& file, const std::string& shown,
                             std::vector<std::string> words,
                             const Streams& streams) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  Child child;
  child.output = OpenStream(streams.output);
  child.error = OpenStream(streams.error);
  pid_t pid = 0;
  const int error = Spawn(file, argv.data(), child, &pid);
  if (child.output >= 0) close(child.output);
  if (child.error >= 0) close(child.error);
  if (error == ECANCELED) return 128 + g_stop_signal;
  if (error != 0) {
    Report(streams.error,
           "'" + shown + "' cannot be started: " + strerror(error));
    return 126;
  }
  const int wait_status = WaitFor(pid);
  if (wait_status == -1) {
    Report(streams.error,
           "'" + shown + "' could not be waited for: " + strerror(errno));
    return 1;
  }
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  const int signal = WTERMSIG(wait_status);
  if (g_stop_signal == 0)  // a stop the user asked for is no news
    Report(streams.error, "'" + shown + "' was ended by " + Describe(signal));
  return 128 + signal;
}

// A solution runs in a process group of its own when it has no console to
// share: ending its group ends what it started and nothing else.
int PosixInterpreter::Start(const Solution& solution) {
  const int id = next_id_++;
  const Streams& streams = solution.streams;
  // name.exe as written is tried straight away; only where it is not there
  // is it looked for ignoring case. Started in another folder, it is named
  // by its full path.
  std::string here;
  if (!solution.folder.empty()) {
    char* folder = getcwd(nullptr, 0);
    if (folder) here = std::string(folder) + "/";
    free(folder);
  }
  std::string exe = here + PosixSeparators(solution.name + ".exe");
  Child child;
  child.folder = PosixSeparators(solution.folder);
  child.own_group = !streams.output.empty();
  child.passed_stops = false;  // Wait passes them on
  if (child.own_group) {
    child.input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    child.output = OpenStream(streams.output);
    child.error = OpenStream(streams.error);
  } else if (isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    terminal_saved_ = tcgetattr(STDIN_FILENO, &terminal_) == 0;
  }
  std::string name = solution.name;
  char* argv[] = {&name[0], nullptr};
  Running running;
  running.id = id;
  running.own_group = child.own_group;
  running.name = solution.name;
  running.error = streams.error;
  running.started = Now();
  int error = Spawn(RunnablePath(exe), argv, child, &running.pid);
  if (error == ENOENT || error == ENOTDIR) {
    const std::optional<std::string> found = FindFile(solution.name + ".exe");
    error = ENOENT;
    if (found && here + *found != exe)
      error = Spawn(RunnablePath(here + *found), argv, child, &running.pid);
  }
  for (int fd : {child.input, child.output, child.error})
    if (fd >= 0) close(fd);
  Outcome failed;
  if (error == 0) {
    if (solution.time_limit > 0)
      running.deadline = running.started + solution.time_limit;
    running_.push_back(running);
    return id;
  } else if (error == ECANCELED) {
    failed.status = 128 + g_stop_signal;
  } else if (error == ENOENT) {
    Report(streams.error,
           "'" + solution.name + ".exe' is not in the working folder");
    failed.status = 9009;
  } else {
    Report(streams.error,
           "'" + solution.name + "' cannot be started: " + strerror(error));
    failed.status = 126;
  }
  ended_.push_back({id, failed});
  return id;
}

std::vector<Ended> PosixInterpreter::Wait() {
  std::vector<Ended> ended;
  ended.swap(ended_);
  int status = 0;
  struct rusage usage;
  pid_t pid;
  // One solution without a limit, the common case, is simply waited for;
  // a stop breaks the wait, and is passed on below.
  if (ended.empty() && running_.size() == 1 && running_[0].deadline == 0 &&
      g_stop_signal == 0 &&
      wait4(running_[0].pid, &status, 0, &usage) == running_[0].pid) {
    ended.push_back({running_[0].id, Finish(running_[0], status, usage)});
    running_.clear();
  }
  while (ended.empty() && !running_.empty()) {
    while ((pid = wait4(-1, &status, WNOHANG, &usage)) > 0) {
      for (auto run = running_.begin(); run != running_.end(); ++run) {
        if (run->pid != pid) continue;
        ended.push_back({run->id, Finish(*run, status, usage)});
        running_.erase(run);
        break;
      }  // else a program one of them left behind
    }
    if (!ended.empty()) break;

    const double now = Now();
    // A stop that reaches another thread of the process wakes no sleep
    // here: the sleep is short.
    double wake = now + 0.1;
    if (g_stop_signal != 0) {
      PassOnStop(now);
      wake = std::min(wake, kill_at_);
    }
    for (Running& run : running_) {
      if (run.deadline == 0 || run.timed_out) continue;
      if (now >= run.deadline) {
        run.timed_out = true;
        Signal(run, SIGKILL);
      } else {
        wake = std::min(wake, run.deadline);
      }
    }
    // Sleeps until a child ends, a stop comes or the next deadline. The
    // stop signals are blocked meanwhile, and taken here, so that one that
    // comes just before the sleep cannot go unseen.
    sigset_t before;
    sigprocmask(SIG_BLOCK, &waited_, &before);
    if (g_stop_signal == 0 || stop_passed_) {
      const double pause = std::max(0.0, wake - Now());
      struct timespec timeout;
      timeout.tv_sec = static_cast<time_t>(pause);
      timeout.tv_nsec = static_cast<long>(
          (pause - static_cast<double>(timeout.tv_sec)) * 1e9);
      const int signal = sigtimedwait(&waited_, nullptr, &timeout);
      if (signal > 0 && signal != SIGCHLD) OnStopSignal(signal);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }
  // What the ended ones left running goes; the others' groups stay.
  if (running_.empty()) {
    EndLeftovers();
  } else {
    std::vector<pid_t> groups;
    for (const Running& run : running_)
      if (run.own_group) groups.push_back(run.pid);
    KillChildren(groups);
  }
  return ended;
}

void PosixInterpreter::Signal(const Running& running, int signal) const {
  kill(running.own_group ? -running.pid : running.pid, signal);
}

void PosixInterpreter::PassOnStop(double now) {
  if (!stop_passed_) {
    stop_passed_ = true;
    kill_at_ = now + 1;
    for (const Running& run : running_) {
      Signal(run, g_stop_signal);
      Signal(run, SIGCONT);  // a stopped program cannot act on it
    }
  }
  if (now >= kill_at_ || g_stops > 1) {
    for (const Running& run : running_) Signal(run, SIGKILL);
    kill_at_ = now + 60;
  }
}

Outcome PosixInterpreter::Finish(const Running& running, int status,
                                 const struct rusage& usage) {
  Outcome outcome;
  outcome.wall = Now() - running.started;
  outcome.cpu =
      static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) *
          1e-6;
  outcome.memory = static_cast<double>(usage.ru_maxrss) / 1024;  // KiB
  outcome.timed_out = running.timed_out;
  if (running.own_group) {
    kill(-running.pid, SIGKILL);  // whatever it left in its group
  } else if (terminal_saved_) {
    // A solution that switched the terminal to raw mode and was ended
    // leaves it as the tool found it.
    if (tcgetpgrp(STDIN_FILENO) == getpgrp())
      tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal_);
    terminal_saved_ = false;
  }
  if (WIFEXITED(status)) {
    outcome.status = WEXITSTATUS(status);
    return outcome;
  }
  const int signal = WTERMSIG(status);
  outcome.status = 128 + signal;
  // A stop the user asked for, or a time limit, is no news.
  if (g_stop_signal == 0 && !running.timed_out)
    Report(running.error,
           "'" + running.name + "' was ended by " + Describe(signal));
  return outcome;
}

bool PosixInterpreter::Aliased(const std::string& name) const {
  const std::string path = PosixSeparators(name);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || made_.count(path.substr(0, slash)) > 0;
}

bool PosixInterpreter::Append(const std::string& file,
                              const std::string& text) {
  const int fd = OpenStream(file);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text);
  return close(fd) == 0 && written;
}

bool PosixInterpreter::MakeFolder(const std::string& name) {
  const std::string path = PosixSeparators(name);
  if (RemoveTree(path) != 0 || mkdir(path.c_str(), 0777) != 0) return false;
  made_.insert(path);
  return true;
}

bool PosixInterpreter::RemoveFolder(const std::string& name) {
  const std::string path = PosixSeparators(name);
  for (auto made = made_.begin(); made != made_.end();)
    made =
        made->compare(0, path.size(), path) == 0 ? made_.erase(made) : ++made;
  return RemoveTree(path) == 0;
}

bool PosixInterpreter::FileExists(const std::string& name) {
  return FindFile(name).has_value();
}

bool PosixInterpreter::Remove(const std::string& name) {
  std::string ignored;
  return DeleteFile(name, Aliased(name), &ignored) == 0;
}

std::string PosixInterpreter::Obstacle(const std::string& name) {
  return WorkingFileObstacle(name);
}

std::optional<std::vector<std::string>> PosixInterpreter::Folders(
    const std::string& folder) {
  const std::optional<std::string> path = FindFolder(folder);
  if (!path) return std::nullopt;
  return SubFolders(*path);
}

// The lock is the task folder's, which the run never makes or removes and
// which both names of one problem find; flock leaves nothing behind and
// ends with the process, however it ends. Without a task folder (an empty
// range) the source's is taken instead.
LockResult PosixInterpreter::Lock(const std::string& problem,
                                  const std::string& source, bool wait,
                                  std::string* error) {
  if (lock_ < 0) {
    std::optional<std::string> path = FindFolder(problem);
    if (!path) path = FindFile(source);
    if (!path) return LockResult::kTaken;  // nothing here to share
    lock_ = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (lock_ < 0) {
      *error = "cannot open " + *path + " to lock it: " + strerror(errno);
      return LockResult::kFailed;
    }
  }
  while (flock(lock_, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    if (errno == EWOULDBLOCK && !wait) return LockResult::kBusy;
    if (errno == EINTR && g_stop_signal == 0) continue;
    *error = errno == EINTR ? "stopped while waiting"
                            : "cannot lock " + problem + ": " + strerror(errno);
    return LockResult::kFailed;
  }
  return LockResult::kTaken;
}

StopRequest PosixInterpreter::Stop() const {
  switch (g_stop_signal) {
    case 0:
      return StopRequest::kNone;
    case SIGINT:
      return StopRequest::kInterrupt;
    case SIGHUP:
      return StopRequest::kHangUp;
    case SIGQUIT:
      return StopRequest::kQuit;
    default:
      return StopRequest::kTerminate;
  }
}

std::unique_ptr<CommandInterpreter> NewSystemInterpreter() {
  return std::make_unique<PosixInterpreter>();
}
