#include "disk-win32.h"

#include "unicode-win32.h"
#include "write-win32.h"

namespace {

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

}  // namespace

Win32Disk::~Win32Disk() {
  if (lock_ != INVALID_HANDLE_VALUE) CloseHandle(lock_);
}

bool Win32Disk::FileExists(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(Widen(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Disk::Remove(const std::string& name) {
  if (DeleteFileW(Widen(name).c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::string Win32Disk::Obstacle(const std::string& name) {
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

std::optional<std::vector<std::string>> Win32Disk::Folders(
    const std::string& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileExW(Widen(folder + "\\*").c_str(), FindExInfoBasic,
                                 &entry, FindExSearchNameMatch, nullptr, 0);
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

bool Win32Disk::MakeFolder(const std::string& name) {
  const std::wstring path = Widen(name);
  if (!RemoveTree(path) || !CreateDirectoryW(path.c_str(), nullptr))
    return false;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
  return true;
}

bool Win32Disk::RemoveFolder(const std::string& name) {
  return RemoveTree(Widen(name));
}

bool Win32Disk::Append(const std::string& file, const std::string& text) {
  HANDLE handle = OpenStream(file);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteWithLineEnds(handle, text);
  return CloseHandle(handle) && written;
}

// A hidden file of the problem's name, open without sharing and deleted when
// it closes, however the tool ends; names are compared ignoring case here
// anyway.
LockResult Win32Disk::TryLock(const std::string& problem, const std::string&,
                              std::string* error) {
  lock_ = CreateFileW(
      Widen(problem + ".answergen-lock").c_str(),
      GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (lock_ != INVALID_HANDLE_VALUE) return LockResult::kTaken;
  const DWORD code = GetLastError();
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED)
    return LockResult::kBusy;
  *error = "cannot make the lock file " + problem +
           ".answergen-lock: " + LastErrorText();
  return LockResult::kFailed;
}
