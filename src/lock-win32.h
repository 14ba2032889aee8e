// The locks of a run on Windows.
#ifndef ANSWERGEN_LOCK_WIN32_H_
#define ANSWERGEN_LOCK_WIN32_H_

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "lock.h"

class Win32Locks : public Locks {
 public:
  Win32Locks() = default;
  Win32Locks(const Win32Locks&) = delete;
  Win32Locks& operator=(const Win32Locks&) = delete;
  ~Win32Locks() override;

  LockResult TryLock(const std::vector<std::string>& names, std::string* busy,
                     std::string* why) override;

 private:
  // The locks it holds, by their names.
  std::vector<std::pair<std::string, HANDLE>> locks_;
};

#endif  // ANSWERGEN_LOCK_WIN32_H_
