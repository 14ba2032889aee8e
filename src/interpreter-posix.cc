#include "interpreter-posix.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "ascii.h"
#include "builtins-posix.h"
#include "names-posix.h"
#include "subprocess.h"
#include "words.h"
#include "write-posix.h"

namespace {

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
  return FindOnPath(name);
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// The Debian packages of the compilers a run calls.
const struct {
  const char* program;
  const char* package;
} kPackages[] = {
    {"fpc", "fp-compiler"},
    {"gcc", "gcc"},
    {"g++", "g++"},
};

}  // namespace

std::optional<std::string> FindOnPath(const std::string& name) {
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

namespace {

Invocation Done(int status) {
  Invocation done;
  done.status = status;
  return done;
}

// A built-in command, to carry out. Whether its target is in a folder a
// solution runs in is told now, on the run's own thread.
BuiltIn MakeBuiltIn(const std::vector<std::string>& words,
                    const SolutionFolders& folders) {
  const std::string& verb = words[0];
  const size_t operands = words.size() - 1;
  BuiltIn run = [](const std::atomic<bool>&, std::string*) { return 1; };
  if (EqualsIgnoringCase(verb, "del") && operands == 1)
    run = [name = words[1]](const std::atomic<bool>&, std::string* message) {
      return DeleteFile(name, message);
    };
  else if (EqualsIgnoringCase(verb, "copy") && operands == 2)
    run = [from = words[1], to = words[2],
           aliased = folders.InSolutionFolder(words[2])](
              const std::atomic<bool>& stopped, std::string* message) {
      return CopyFile(from, to, aliased, stopped, message);
    };
  else if (EqualsIgnoringCase(verb, "move") && operands == 2)
    run = [from = words[1], to = words[2]](const std::atomic<bool>& stopped,
                                           std::string* message) {
      return MoveFile(from, to, stopped, message);
    };
  return [run](const std::atomic<bool>& stopped, std::string* message) {
    if (run(stopped, message) == 0) return 0;
    if (message->empty()) *message = "The syntax of the command is incorrect.";
    return 1;
  };
}

// More than this is copied off the run's loop: a mebibyte takes well under
// a millisecond from the page cache.
constexpr std::uint64_t kCopiedAtOnce = std::uint64_t{1} << 20;

}  // namespace

std::string MissingProgramHint(const std::string& program) {
  return FindProgram(program) ? "" : program + " is not on the PATH";
}

std::string RunnablePath(const std::string& path) {
  return path.find('/') == std::string::npos ? "./" + path : path;
}

Invocation Interpret(const std::string& command,
                     const std::string& error_stream,
                     const SolutionFolders& folders) {
  Invocation what;
  what.words = SplitWords(command);
  if (what.words.empty()) return Done(0);
  const std::string verb = what.words[0];
  if (EqualsIgnoringCase(verb, "del") || EqualsIgnoringCase(verb, "copy") ||
      EqualsIgnoringCase(verb, "move")) {
    what.built_in = MakeBuiltIn(what.words, folders);
    const bool moved = EqualsIgnoringCase(verb, "move");
    what.long_work =
        what.words.size() == 3 && !EqualsIgnoringCase(verb, "del") &&
        BytesToCopy(what.words[1], what.words[2], moved) > kCopiedAtOnce;
    return what;
  }
  // Arguments that name existing files by Windows rules reach the program
  // as their POSIX paths; the value of an option (gcc's -x c) is no file.
  for (size_t i = 1; i < what.words.size(); ++i) {
    if (StartsWith(what.words[i], "-")) continue;
    if (what.words[i - 1] == "-x" || what.words[i - 1] == "-o") continue;
    if (std::optional<std::string> path = FindFile(what.words[i]))
      what.words[i] = *path;
  }
  // NAME.exe as written is tried straight away; only where it is not there
  // is it looked for by the other rules.
  const std::string exe = RunnablePath(PosixSeparators(verb + ".exe"));
  if (IsRegularFile(exe)) {
    what.file = exe;
    return what;
  }
  const std::optional<std::string> program = FindProgram(verb);
  if (!program) {
    std::string line = "'" + verb + "' is not recognized as a command";
    for (const auto& compiler : kPackages)
      if (EqualsIgnoringCase(verb, compiler.program))
        line += "; install it (Debian: apt-get install " +
                std::string(compiler.package) + ")";
    ReportTo(error_stream, line);
    return Done(kStatusNotFound);
  }
  what.file = RunnablePath(*program);
  return what;
}
