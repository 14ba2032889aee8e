// The decisions of cmd's side that a run under wine cannot show: which
// command texts run without the user's AutoRun, which working folders cmd
// cannot work in, and where cmd would find a program, for the hint after a
// failed compile. Run in an empty folder; ends with 1 on a failure.
#include <stdio.h>
#include <windows.h>

#include <string>
#include <vector>

#include "interpreter-win32.h"
#include "unicode-win32.h"

namespace {

int failures = 0;

void Fail(const std::string& what) {
  printf("FAIL %s\n", what.c_str());
  ++failures;
}

// The tool's own del, copy and move, by their first word in any case, and
// nothing else.
void FileCommandsRunWithoutAutoRun() {
  const struct {
    const char* text;
    bool without_autorun;
  } cases[] = {
      {"del SUM\\Test01\\SUM.OUT", true},
      {"DEL SUM.INP", true},
      {"Copy SUM\\Test01\\SUM.INP SUM.INP", true},
      {"MOVE SUM.OUT SUM\\Test01\\SUM.OUT", true},
      {"del \"MY SUM\\Test01\\MY SUM.OUT\"", true},
      {"fpc  SUM.PAS", false},
      {"fpc -O2 DEL.PAS", false},
      {"deltree SUM", false},
      {"copyx a b", false},
  };
  for (const auto& c : cases) {
    const std::wstring options =
        c.without_autorun ? L"/D /V:OFF /S /C" : L"/V:OFF /S /C";
    const std::wstring line = Interpret(c.text).line;
    if (line != L"cmd " + options + L" \"" + Widen(c.text) + L"\"")
      Fail("[" + std::string(c.text) + "] " + Narrow(line));
  }
}

void NetworkFoldersAreRefused() {
  const struct {
    const char* folder;
    const char* pushd;  // what the refusal says to run; nullptr: none
  } cases[] = {
      {"C:\\tasks", nullptr},
      {"Z:\\", nullptr},
      {"\\\\?\\C:\\tasks\\long", nullptr},
      {"\\\\?\\z:\\tasks", nullptr},
      {"\\\\server\\share", "pushd \\\\server\\share does both"},
      {"\\\\server\\share\\my tasks",
       "pushd \"\\\\server\\share\\my tasks\" does both"},
      {"\\\\?\\UNC\\server\\share\\tasks",
       "pushd \\\\server\\share\\tasks does both"},
  };
  for (const auto& c : cases) {
    const std::string why = FolderProblem(c.folder);
    if (c.pushd ? why.find(c.pushd) == std::string::npos : !why.empty())
      Fail("[" + std::string(c.folder) + "] " + (why.empty() ? "fit" : why));
  }
  const std::string why = FolderProblem("\\\\server\\share");
  if (why !=
      "the working folder \\\\server\\share is a network folder, which cmd "
      "cannot work in (it would carry out every command in the Windows "
      "folder); map it to a drive letter and run answergen there: pushd "
      "\\\\server\\share does both")
    Fail("the refusal reads " + why);
}

void Make(const std::wstring& path, bool folder) {
  if (folder) {
    CreateDirectoryW(path.c_str(), nullptr);
    return;
  }
  CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                          CREATE_ALWAYS, 0, nullptr));
}

void Unmake(const std::wstring& path) {
  if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
}

// cmd looks in the working folder, then in each folder of the PATH (quoted
// or not), for the name with each extension of PATHEXT.
void HintLooksWhereCmdLooks() {
  wchar_t here[MAX_PATH];
  const std::wstring folder(here, GetCurrentDirectoryW(MAX_PATH, here));
  CreateDirectoryW(L"bin", nullptr);
  const std::wstring path =
      folder + L"\\none;;\"" + folder + L"\\bin\";C:\\windows";
  SetEnvironmentVariableW(L"PATH", path.c_str());
  const std::string hint =
      "fpc is not on the PATH; an AutoRun may add it for cmd";
  const struct {
    const wchar_t* file;  // made for the case; nullptr: none
    bool folder;
    const wchar_t* pathext;  // nullptr: not set
    bool found;
  } cases[] = {
      {nullptr, false, nullptr, false},
      {L"bin\\fpc.exe", false, nullptr, true},
      {L"bin\\FPC.BAT", false, nullptr, true},
      {L"bin\\fpc.cmd", false, nullptr, true},
      {L"bin\\fpc.com", false, nullptr, true},
      {L"bin\\fpc.txt", false, nullptr, false},
      {L"bin\\fpc", false, nullptr, false},
      {L"bin\\fpc.exe", true, nullptr, false},
      {L"fpc.bat", false, nullptr, true},
      {L"bin\\fpc.bat", false, L".EXE", false},
      {L"bin\\fpc.bat", false, L".EXE;.BAT", true},
  };
  for (const auto& c : cases) {
    if (c.file) Make(c.file, c.folder);
    SetEnvironmentVariableW(L"PATHEXT", c.pathext);
    const std::string got = MissingProgramHint("fpc");
    if (got != (c.found ? "" : hint))
      Fail("[" + Narrow(c.file ? c.file : L"nothing") + "] " +
           (got.empty() ? "found" : got));
    if (c.file) Unmake(c.file);
  }
  RemoveDirectoryW(L"bin");
}

}  // namespace

int wmain() {
  FileCommandsRunWithoutAutoRun();
  NetworkFoldersAreRefused();
  HintLooksWhereCmdLooks();
  if (failures == 0) printf("ok: cmd's side decides as it should\n");
  return failures == 0 ? 0 : 1;
}
