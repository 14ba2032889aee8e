// The disk of a run on Windows, where the file system reads names as the
// command interpreter does.
#ifndef ANSWERGEN_DISK_WIN32_H_
#define ANSWERGEN_DISK_WIN32_H_

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "disk.h"

// Answers Disk's questions through Win32 calls and holds no state: each call looks at the disk
// afresh, so what Look or FindObstacle told may be outdated by the next call. Remove, MakeFolder,
// RemoveFolder and ReplaceFile share one recursive removal.
class Win32Disk : public Disk {
 public:
  bool SameName(const std::string& a, const std::string& b) const override;
  std::size_t NameLength(const std::string& name) const override;
  const char* LengthUnit() const override;
  bool FileExists(const std::string& name) override;
  Entry Look(const std::string& name, bool follow_links) override;
  std::string NameOnDisk(const std::string& name) override;
  bool Remove(const std::string& name) override;
  bool MakeWritable(const std::string& name) override;
  // Asks GetFullPathNameW twice: first for the size with the ending null, then for the path. Where
  // that fails the length is 0; the most is 259, MAX_PATH less the null.
  PathLength MeasurePath(const std::string& path) override;
  Obstacle FindObstacle(const std::string& name) override;
  std::optional<std::vector<std::string>> Folders(
      const std::string& folder) override;
  bool MakeFolder(const std::string& name) override;
  // False even where the folder was made anew; "" is true without a look at the disk.
  bool KeepFolder(const std::string& folder) override;
  // Goes on past what cannot be removed: *why keeps the first failure, and stays untouched on
  // success.
  bool RemoveFolder(const std::string& name, std::string* why) override;
  std::uint64_t FreeSpace(const std::string& folder) override;
  bool Append(const std::string& file, const std::string& text) override;
  // Unlike Append, skips WriteWithLineEnds; a failed close counts as a failed write in both.
  bool AppendBytes(const std::string& file, const std::string& bytes) override;
  std::unique_ptr<FileReader> OpenFile(const std::string& name,
                                       bool follow_links,
                                       std::string* why) override;
  bool ReplaceFile(const std::string& name, const std::string& text) override;
  bool MoveAside(const std::string& name, const std::string& to) override;
};

#endif  // ANSWERGEN_DISK_WIN32_H_
