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

class PosixDisk : public Disk {
 public:
  /// Notes the working folder's mode, which solutions are not to change.
  PosixDisk();
  ~PosixDisk() override;

  bool SameName(const std::string& a, const std::string& b) const override;
  std::size_t NameLength(const std::string& name) const override;
  const char* LengthUnit() const override;
  char Separator() const override { return '/'; }
  bool FileExists(const std::string& name) override;
  Entry Look(const std::string& name, bool follow_links) override;
  std::string NameOnDisk(const std::string& name) override;
  bool Remove(const std::string& name) override;
  bool MakeWritable(const std::string& name) override;
  std::string PathProblem(const std::vector<std::string>& paths) override;
  std::string Obstacle(const std::string& name) override;
  std::optional<std::vector<std::string>> Folders(
      const std::string& folder) override;
  bool MakeFolder(const std::string& name) override;
  bool KeepFolder(const std::string& folder) override;
  std::string RemoveFolder(const std::string& name) override;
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
  LockResult TryLock(const std::vector<std::string>& names,
                     std::string* why) override;

  /// Returns whether the name is that of a file in a folder a solution runs
  /// in: the working folder, or one that MakeFolder made and that holds no
  /// other folder it made.
  bool InSolutionFolder(const std::string& name) const;

 private:
  // The sockets whose addresses are the locks it holds, by their names'
  // folded forms.
  std::map<std::string, int> locks_;
  std::set<std::string> made_;
  std::map<std::string, std::pair<dev_t, ino_t>> identities_;  // of made_
  int working_ = -1;         // the working folder, open
  mode_t working_mode_ = 0;  // its mode at the start
};

/// Returns whether a POSIX path is a regular file, links followed.
bool IsRegularFile(const std::string& path);

/// Returns the regular file a Windows name means, links followed: as
/// written, else found ignoring case; nothing where there is none.
std::optional<std::string> FindFile(const std::string& name);

#endif  // ANSWERGEN_DISK_POSIX_H_
