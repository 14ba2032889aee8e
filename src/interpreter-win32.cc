/*
 * Turns a command text into the cmd call that carries it out, and puts into words why cmd, the
 * working folder or a program would not do. Interpret and InterpreterProblem both ask
 * CommandInterpreter, so the check looks at the cmd that commands are given to, as long as COMSPEC
 * stays the same. Nothing is kept between calls: the environment is read anew each time. An empty
 * string means no trouble found, except from FindOnPath, where it means no such file.
 */
#include "interpreter-win32.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "ascii.h"
#include "command_texts.h"
#include "unicode-win32.h"
#include "words.h"
#include "write-win32.h"

namespace {

// The value of an environment variable, or nothing where it is not set.
std::optional<std::wstring> Environment(const wchar_t* name) {
  // The size asked for counts the terminator, so a variable set to nothing gives 1 and comes back
  // as an empty string, apart from one that is not set.
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, &value[0], size);
  // The second call gives the length without the terminator, or a larger size if the value grew in
  // between; then the value is left empty.
  value.resize(length < size ? length : 0);
  return value;
}

// The command interpreter cmd: COMSPEC, else the system's own.
struct Interpreter {
  std::wstring path;
  // Lets InterpreterProblem tell the user whether COMSPEC is to blame.
  bool from_comspec;
};

Interpreter CommandInterpreter() {
  const std::optional<std::wstring> comspec = Environment(L"COMSPEC");
  if (comspec && !comspec->empty()) return {*comspec, true};
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  return {std::wstring(system, length < MAX_PATH ? length : 0) + L"\\cmd.exe",
          false};
}

// Whether the text is one of the tool's own file commands, by its first
// word as cmd reads it.
bool IsFileCommand(const std::string& command) {
  const std::vector<std::string> words = SplitWords(command);
  if (words.empty()) return false;
  for (const char* verb : {"del", "copy", "move"})
    if (EqualsIgnoringCase(words[0], verb)) return true;
  return false;
}

// The parts of a list such as PATH, without their quotes; empty ones are
// dropped.
std::vector<std::wstring> ListParts(const std::wstring& list) {
  // One part is open from the start and each semicolon opens another, so "C:\a b";;D:\c gives C:\a
  // b, an empty part and D:\c.
  std::vector<std::wstring> parts(1);
  for (const wchar_t c : list) {
    if (c == L';')
      parts.emplace_back();
    else if (c != L'"')
      parts.back().push_back(c);
  }
  std::vector<std::wstring> kept;
  for (const std::wstring& part : parts)
    if (!part.empty()) kept.push_back(part);
  return kept;
}

}  // namespace

Invocation Interpret(const std::string& command) {
  // /D keeps AutoRun commands out of the tool's own file commands; other programs still get them,
  // as an AutoRun may set their PATH. /V:OFF leaves exclamation marks in names alone.
  const std::wstring options =
      IsFileCommand(command) ? L"/D /V:OFF /S /C" : L"/V:OFF /S /C";
  // With /S cmd strips just the outer pair of quotes, so those inside the command survive: "a
  // b.exe" x is passed as ""a b.exe" x".
  return {CommandInterpreter().path,
          L"cmd " + options + L" \"" + Widen(command) + L"\""};
}

std::string InterpreterProblem() {
  const Interpreter cmd = CommandInterpreter();
  const DWORD attributes = GetFileAttributesW(cmd.path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // The error text is fetched before another system call can replace the last error.
    const std::string why = attributes == INVALID_FILE_ATTRIBUTES
                                ? LastErrorText()
                                : "it is a folder";
    if (cmd.from_comspec)
      return "COMSPEC is " + Narrow(cmd.path) + ", which cannot be started (" +
             why + "); answergen runs every command with the cmd it names";
    return "the system's cmd " + Narrow(cmd.path) + " cannot be started (" +
           why + "); answergen runs every command with it";
  }
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(size, L'\0');
  const DWORD length = GetCurrentDirectoryW(size, &folder[0]);
  folder.resize(length < size ? length : 0);
  return FolderProblem(Narrow(folder));
}

std::string FolderProblem(const std::string& folder) {
  if (folder.compare(0, 2, "\\\\") != 0) return "";
  // \\?\C:\work also starts with two backslashes but is a drive's long form, so it is let through.
  const bool drive = folder.size() >= 6 &&
                     folder.compare(0, 4, "\\\\?\\") == 0 &&
                     ((folder[4] >= 'A' && folder[4] <= 'Z') ||
                      (folder[4] >= 'a' && folder[4] <= 'z')) &&
                     folder[5] == ':';
  if (drive) return "";
  // pushd takes the share's own name, not its long form.
  std::string share = folder;
  // The prefix is 8 characters long: \\?\UNC\host\work becomes \\host\work.
  if (EqualsIgnoringCase(folder.substr(0, 8), "\\\\?\\UNC\\"))
    share = "\\\\" + folder.substr(8);
  if (NeedsQuotes(share)) share = "\"" + share + "\"";
  return "the working folder " + folder +
         " is a network folder, which cmd cannot work in (it would carry out "
         "every command in the Windows folder); map it to a drive letter and "
         "run answergen there: pushd " +
         share + " does both";
}

std::string MissingProgramHint(const std::string& program) {
  std::wstring extensions = Environment(L"PATHEXT").value_or(L"");
  if (extensions.empty()) extensions = L".COM;.EXE;.BAT;.CMD";
  // cmd looks in the current folder first, then on the PATH.
  const std::wstring folders = L".;" + Environment(L"PATH").value_or(L"");
  // For gcc this tries .\gcc.COM, .\gcc.EXE and so on, then the same in each PATH folder; the
  // first that is a file ends the search without a hint.
  for (const std::wstring& folder : ListParts(folders)) {
    for (const std::wstring& extension : ListParts(extensions)) {
      const std::wstring path = folder + L"\\" + Widen(program) + extension;
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES &&
          !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "";
    }
  }
  return program + " is not on the PATH; an AutoRun may add it for cmd";
}

// Takes the file name with its extension, as PATHEXT is not consulted, and does not add the
// working folder to the search. The first match wins.
std::wstring FindOnPath(const std::wstring& file) {
  for (const std::wstring& folder :
       ListParts(Environment(L"PATH").value_or(L""))) {
    const std::wstring path = folder + L"\\" + file;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      continue;
    std::wstring full(MAX_PATH * 4, L'\0');
    const DWORD length = GetFullPathNameW(
        path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    // Zero is a failure and a length not below the buffer's size means the path did not fit; the
    // search then goes on with the next folder.
    if (length == 0 || length >= full.size()) continue;
    full.resize(length);
    return full;
  }
  return L"";
}
