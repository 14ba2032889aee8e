// The disk of a run on Windows, where the file system reads names as the
// command interpreter does.
#ifndef ANSWERGEN_DISK_WIN32_H_
#define ANSWERGEN_DISK_WIN32_H_

#include <windows.h>

#include "disk.h"

class Win32Disk : public Disk {
 public:
  ~Win32Disk() override;

  bool FileExists(const std::string& name) override;
  bool Remove(const std::string& name) override;
  std::string Obstacle(const std::string& name) override;
  std::optional<std::vector<std::string>> Folders(
      const std::string& folder) override;
  bool MakeFolder(const std::string& name) override;
  bool RemoveFolder(const std::string& name) override;
  bool Append(const std::string& file, const std::string& text) override;
  LockResult TryLock(const std::string& problem, const std::string& source,
                     std::string* error) override;

 private:
  HANDLE lock_ = INVALID_HANDLE_VALUE;
};

#endif  // ANSWERGEN_DISK_WIN32_H_
