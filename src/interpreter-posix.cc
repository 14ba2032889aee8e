#include "interpreter-posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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

// Starts the program with the inherited streams and working folder, and
// SIGPIPE back at its default (the tool itself ignores it). Returns 0 with
// *pid set, or an errno (ECANCELED when a stop was asked for first).
int Spawn(const std::string& file, char* const* argv, pid_t* pid) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  // A stop that comes while the child starts finds no child to pass it to;
  // it is passed on here instead.
  if (g_stop_signal != 0) {
    posix_spawnattr_destroy(&attributes);
    return ECANCELED;
  }
  const int error =
      posix_spawn(pid, file.c_str(), nullptr, &attributes, argv, environ);
  if (error == 0) {
    g_child = *pid;
    if (g_stop_signal != 0) {
      kill(*pid, g_stop_signal);
      kill(*pid, SIGCONT);
    }
  }
  posix_spawnattr_destroy(&attributes);
  return error;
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
// behind come to it as their subreaper). Returns how many it found.
int KillChildren() {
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
      if (pid > 0 && kill(static_cast<pid_t>(pid), SIGKILL) == 0) ++found;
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
  for (size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; ++i) {
    sigaction(kCaught[i], nullptr, &old_[i]);
    // Under nohup a closed terminal is meant not to stop the run.
    const bool optional = kCaught[i] == SIGHUP || kCaught[i] == SIGQUIT;
    if (optional && old_[i].sa_handler == SIG_IGN) continue;
    action.sa_handler = OnStopSignal;
    sigaction(kCaught[i], &action, nullptr);
  }
  // A closed standard output must not end the run half-way.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, &old_pipe_);
  // An ignored SIGCHLD, inherited from the parent, would leave no status to
  // wait for.
  action.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &action, &old_child_);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
}

PosixInterpreter::~PosixInterpreter() {
  if (lock_ >= 0) close(lock_);
  for (size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; ++i)
    sigaction(kCaught[i], &old_[i], nullptr);
  sigaction(SIGPIPE, &old_pipe_, nullptr);
  sigaction(SIGCHLD, &old_child_, nullptr);
}

int PosixInterpreter::Run(const std::string& command) {
  std::vector<std::string> words = SplitWords(command);
  if (words.empty()) return 0;
  const std::string& verb = words[0];
  const size_t operands = words.size() - 1;
  std::string message;
  int status;
  if (EqualsIgnoringCase(verb, "del")) {
    status = operands == 1 ? DeleteFile(words[1], &message) : 1;
  } else if (EqualsIgnoringCase(verb, "copy")) {
    status = operands == 2 ? CopyFile(words[1], words[2], &message) : 1;
  } else if (EqualsIgnoringCase(verb, "move")) {
    status = operands == 2 ? MoveFile(words[1], words[2], &message) : 1;
  } else {
    return StartProgram(std::move(words));
  }
  if (status != 0 && message.empty())
    message = "The syntax of the command is incorrect.";
  if (!message.empty()) WriteErrorLine(message);
  return status;
}

int PosixInterpreter::StartProgram(std::vector<std::string> words) {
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
  if (IsRegularFile(exe)) return Start(exe, shown, std::move(words));
  const std::optional<std::string> program = FindProgram(words[0]);
  if (!program) {
    std::string line = "'" + words[0] + "' is not recognized as a command";
    if (EqualsIgnoringCase(words[0], "fpc"))
      line += "; install Free Pascal (Debian: apt-get install fp-compiler)";
    WriteErrorLine(line);
    return 9009;
  }
  return Start(RunnablePath(*program), shown, std::move(words));
}

int PosixInterpreter::RunProgram(const std::string& name) {
  // name.exe as written is tried straight away; only where it is not there
  // is it looked for ignoring case.
  const std::string exe = RunnablePath(PosixSeparators(name + ".exe"));
  const int status = Start(exe, name, {name}, true);
  if (status != kNotThere) return status;
  const std::optional<std::string> found = FindFile(name + ".exe");
  if (found && RunnablePath(*found) != exe)
    return Start(RunnablePath(*found), name, {name});
  WriteErrorLine("'" + name + ".exe' is not in the working folder");
  return 9009;
}

int PosixInterpreter::Start(const std::string& file, const std::string& shown,
                            std::vector<std::string> words, bool may_miss) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = Spawn(file, argv.data(), &pid);
  if (may_miss && (error == ENOENT || error == ENOTDIR)) return kNotThere;
  if (error == ECANCELED) return 128 + g_stop_signal;
  if (error != 0) {
    WriteErrorLine("'" + shown + "' cannot be started: " + strerror(error));
    return 126;
  }
  const int wait_status = WaitFor(pid);
  if (wait_status == -1) {
    WriteErrorLine("'" + shown +
                   "' could not be waited for: " + strerror(errno));
    return 1;
  }
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  const int signal = WTERMSIG(wait_status);
  if (g_stop_signal == 0)  // a stop the user asked for is no news
    WriteErrorLine("'" + shown + "' was ended by " + Describe(signal));
  return 128 + signal;
}

bool PosixInterpreter::FileExists(const std::string& name) {
  return FindFile(name).has_value();
}

bool PosixInterpreter::Remove(const std::string& name) {
  std::string ignored;
  return DeleteFile(name, &ignored) == 0;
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
