#include "lock-win32.h"

#include "names-win32.h"
#include "run_files.h"
#include "unicode-win32.h"
#include "write-win32.h"

Win32Locks::~Win32Locks() {
  for (const auto& [name, lock] : locks_) CloseHandle(lock);
}

// A hidden file of the problem's name, open without sharing and deleted when
// it closes, however the tool ends; names are compared ignoring case here
// anyway. A lock this disk holds already is taken again at once.
LockResult Win32Locks::TryLock(const std::vector<std::string>& names,
                               std::string* busy, std::string* why) {
  std::vector<std::pair<std::string, HANDLE>> taken;
  const auto held = [](const std::string& name, const auto& locks) {
    for (const auto& lock : locks)
      if (SameNameIgnoringCase(lock.first, name)) return true;
    return false;
  };
  for (const std::string& name : names) {
    if (held(name, locks_) || held(name, taken)) continue;
    const HANDLE lock = CreateFileW(
        Widen(LockFile(name)).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
        nullptr);
    if (lock != INVALID_HANDLE_VALUE) {
      taken.emplace_back(name, lock);
      continue;
    }
    const DWORD code = GetLastError();
    const std::string reason = LastErrorText();
    for (const auto& [other, handle] : taken) CloseHandle(handle);
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED) {
      *busy = name;
      return LockResult::kBusy;
    }
    *why = "cannot make the lock file " + LockFile(name) + ": " + reason;
    return LockResult::kFailed;
  }
  locks_.insert(locks_.end(), taken.begin(), taken.end());
  return LockResult::kTaken;
}
