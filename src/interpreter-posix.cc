#include "interpreter-posix.h"

#include <errno.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
volatile sig_atomic_t g_child = 0;

void OnStopSignal(int signal) {
  g_stop_signal = signal;
  if (g_child > 0) kill(static_cast<pid_t>(g_child), signal);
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

// The file a program name starts: NAME.exe in the working folder, else NAME
// on PATH; a name with a folder part is taken from the working folder.
std::optional<std::string> FindProgram(const std::string& name) {
  if (std::optional<std::string> exe = FindFile(name + ".exe")) return exe;
  if (name.find_first_of("\\/") != std::string::npos) return FindFile(name);
  const char* path = getenv("PATH");
  std::string folders = path ? path : "";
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
    if (g_stop_signal != 0) kill(*pid, g_stop_signal);
  }
  posix_spawnattr_destroy(&attributes);
  return error;
}

std::string Describe(int signal) {
  const char* name = strsignal(signal);
  return "signal " + std::to_string(signal) +
         (name ? " (" + std::string(name) + ")" : "");
}

}  // namespace

PosixInterpreter::PosixInterpreter() {
  g_stop_signal = 0;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &old_int_);
  sigaction(SIGTERM, &action, &old_term_);
  // A closed standard output must not end the run half-way.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, &old_pipe_);
}

PosixInterpreter::~PosixInterpreter() {
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
  sigaction(SIGPIPE, &old_pipe_, nullptr);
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
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  // NAME.exe as written is tried straight away; only where it is not there
  // is it looked for by the other rules.
  pid_t pid = 0;
  int error = Spawn(RunnablePath(PosixSeparators(words[0] + ".exe")),
                    argv.data(), &pid);
  if (error == ENOENT || error == ENOTDIR) {
    const std::optional<std::string> program = FindProgram(words[0]);
    if (!program) {
      std::string line = "'" + words[0] + "' is not recognized as a command";
      if (EqualsIgnoringCase(words[0], "fpc"))
        line += "; install Free Pascal (Debian: apt-get install fp-compiler)";
      WriteErrorLine(line);
      return 9009;
    }
    error = Spawn(RunnablePath(*program), argv.data(), &pid);
  }
  if (error == ECANCELED) return 128 + g_stop_signal;
  if (error != 0) {
    WriteErrorLine("'" + words[0] + "' cannot be started: " + strerror(error));
    return 126;
  }

  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  g_child = 0;
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  const int signal = WTERMSIG(wait_status);
  if (signal != g_stop_signal)  // a stop the user asked for is no news
    WriteErrorLine("'" + words[0] + "' was ended by " + Describe(signal));
  return 128 + signal;
}

bool PosixInterpreter::FileExists(const std::string& name) {
  return FindFile(name).has_value();
}

StopRequest PosixInterpreter::Stop() const {
  switch (g_stop_signal) {
    case 0:
      return StopRequest::kNone;
    case SIGINT:
      return StopRequest::kInterrupt;
    default:
      return StopRequest::kTerminate;
  }
}

std::unique_ptr<CommandInterpreter> NewSystemInterpreter() {
  return std::make_unique<PosixInterpreter>();
}
