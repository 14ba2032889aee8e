// The lock of a run on Windows: a disk takes the locks of the task's name
// and of its program's at once, or none of them; taking one it holds
// already (in any case) is taken at once, where another disk finds each of
// them busy until the first is gone. Nothing of the locks is left then. Run in
// an empty folder; ends with 1 on a failure.
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "disk-win32.h"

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

// The names in the current folder, less . and ..
std::string FolderHolds() {
  std::string names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(L"*", &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..")
      names += " " + std::string(name.begin(), name.end());
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

}  // namespace

int wmain() {
  int failures = 0;
  std::unique_ptr<Win32Disk> disks[2] = {std::make_unique<Win32Disk>(),
                                         std::make_unique<Win32Disk>()};
  const struct {
    int gone;  // the disk that goes (and a new one comes) first, or -1
    int disk;  // the disk that tries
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
    if (step.gone >= 0) disks[step.gone] = std::make_unique<Win32Disk>();
    const int disk = step.disk;
    std::string why;
    const LockResult result = disks[disk]->TryLock(step.names, &why);
    if (result != step.result) {
      printf("FAIL [disk %d, %s]: %s, not %s %s\n", disk, step.names[0].c_str(),
             Said(result), Said(step.result), why.c_str());
      ++failures;
    }
  }
  for (auto& disk : disks) disk.reset();
  const std::string left = FolderHolds();
  if (!left.empty()) {
    printf("FAIL: left behind:%s\n", left.c_str());
    ++failures;
  }
  if (failures == 0)
    printf(
        "ok: a run takes its task's and its program's locks at once or "
        "none, and takes one it holds again\n");
  return failures == 0 ? 0 : 1;
}
