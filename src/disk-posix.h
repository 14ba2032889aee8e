// The disk of a run on POSIX systems: Windows names (see names-posix.h), and
// folders that solutions run in, whose working copies answer to their names
// in other cases too.
#ifndef ANSWERGEN_DISK_POSIX_H_
#define ANSWERGEN_DISK_POSIX_H_

#include <sys/types.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "disk.h"
#include "interpreter-posix.h"

class PosixDisk : public Disk, public SolutionFolders {
 public:
  /// Notes the working folder's mode, which solutions are not to change.
  PosixDisk();
  ~PosixDisk() override;

  bool SameName(const std::string& a, const std::string& b) const override;
  std::size_t NameLength(const std::string& name) const override;
  const char* LengthUnit() const override;
  bool FileExists(const std::string& name) override;
  Entry Look(const std::string& name, bool follow_links) override;
  std::string NameOnDisk(const std::string& name) override;
  bool Remove(const std::string& name) override;
  bool MakeWritable(const std::string& name) override;
  PathLength MeasurePath(const std::string& path) override;
  Obstacle FindObstacle(const std::string& name) override;
  std::optional<std::vector<std::string>> Folders(
      const std::string& folder) override;
  bool MakeFolder(const std::string& name) override;
  bool KeepFolder(const std::string& folder) override;
  bool RemoveFolder(const std::string& name, std::string* why) override;
  std::uint64_t FreeSpace(const std::string& folder) override;
  bool Append(const std::string& file, const std::string& text) override;
  bool AppendBytes(const std::string& file, const std::string& bytes) override {
    return Append(file, bytes);  // the tool's own lines are bytes as well
  }
  std::unique_ptr<FileReader> OpenFile(const std::string& name,
                                       bool follow_links,
                                       std::string* why) override;
  bool ReplaceFile(const std::string& name, const std::string& text) override;
  bool MoveAside(const std::string& name, const std::string& to) override;
  /// The folders a solution runs in are the working folder, and those that
  /// MakeFolder made and that hold no other folder it made.
  bool InSolutionFolder(const std::string& name) const override;

 private:
  std::set<std::string> made_;
  std::map<std::string, std::pair<dev_t, ino_t>> identities_;  // of made_
  int working_ = -1;         // the working folder, open
  mode_t working_mode_ = 0;  // its mode at the start
};

#endif  // ANSWERGEN_DISK_POSIX_H_
