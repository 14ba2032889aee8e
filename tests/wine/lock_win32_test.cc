// The locks of a run on Windows: they take the locks of the task's name and
// of its program's at once, or none of them; one they hold already (in any
// case) is taken again at once, where other locks find each of them busy
// until the first are gone. Nothing is left then. Run in an empty folder;
// ends with 1 on a failure.
#include <stdio.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "lock-win32.h"

namespace {

const char* Said(LockResult result) {
  switch (result) {
    case LockResult::kTaken:
      return "taken";
    case LockResult::kBusy:
      return "busy";
    case LockResult::kFailed:
      break;
  }
  return "failed";
}

int LockFailures() {
  int failures = 0;
  std::unique_ptr<Win32Locks> locks[2] = {std::make_unique<Win32Locks>(),
                                          std::make_unique<Win32Locks>()};
  const struct {
    int gone;  // the locks that go (and new ones come) first, or -1
    int disk;  // the locks that try
    std::vector<std::string> names;
    LockResult result;
  } steps[] = {
      {-1, 0, {"SUM", "SUM_REF"}, LockResult::kTaken},
      {-1, 0, {"sum"}, LockResult::kTaken},
      {-1, 0, {"SUM_REF", "sum"}, LockResult::kTaken},
      {-1, 1, {"SUM"}, LockResult::kBusy},
      {-1, 1, {"OTHER", "sum_ref"}, LockResult::kBusy},
      // A try that finds one busy holds none of them.
      {-1, 0, {"OTHER"}, LockResult::kTaken},
      {0, 1, {"SUM", "SUM_REF"}, LockResult::kTaken},
      {-1, 0, {"sum_ref", "THIRD"}, LockResult::kBusy},
      {-1, 1, {"THIRD"}, LockResult::kTaken},
  };
  for (const auto& step : steps) {
    if (step.gone >= 0) locks[step.gone] = std::make_unique<Win32Locks>();
    const int disk = step.disk;
    std::string busy, why;
    const LockResult result = locks[disk]->TryLock(step.names, &busy, &why);
    if (result != step.result) {
      printf("FAIL [locks %d, %s]: %s, not %s %s\n", disk,
             step.names[0].c_str(), Said(result), Said(step.result),
             why.c_str());
      ++failures;
    }
  }
  return failures;
}

}  // namespace

int wmain() {
  const int failures = LockFailures();
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(L"*", &entry);
  bool left = false;
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      left = left || (name != L"." && name != L"..");
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  if (left) printf("FAIL: a lock file is left behind\n");
  if (failures > 0 || left) return 1;
  printf(
      "ok: a run takes its task's and its program's locks at once or none, "
      "and takes one it holds again\n");
  return 0;
}
