// The file operations a run asks of the platform. Names are read by the
// interpreter's rules (either separator; on Linux, found ignoring case as on
// Windows).
#ifndef ANSWERGEN_DISK_H_
#define ANSWERGEN_DISK_H_

#include <optional>
#include <string>
#include <vector>

/// How a try to take the lock of a problem's working files went.
enum class LockResult { kTaken, kBusy, kFailed };

class Disk {
 public:
  virtual ~Disk() = default;

  /// Returns whether a file (not a folder) of this name exists, links
  /// followed.
  virtual bool FileExists(const std::string& name) = 0;

  /// Removes what stands at the name: a file, or a link but never its
  /// target, with any other names the interpreter gave that file. Returns
  /// whether nothing stands there now.
  virtual bool Remove(const std::string& name) = 0;

  /// Returns why the run could not make, replace and remove a working file
  /// of this name (a folder stands there, say), or "" when it can.
  virtual std::string Obstacle(const std::string& name) = 0;

  /// Returns the names of the folders in a folder, or nothing when that
  /// folder is not there.
  virtual std::optional<std::vector<std::string>> Folders(
      const std::string& folder) = 0;

  /// Makes an empty folder for a solution to run in, hidden where the
  /// system hides files, after removing whatever stood there. Returns
  /// whether it is made.
  virtual bool MakeFolder(const std::string& name) = 0;

  /// Removes the folder with all it holds, links removed and never
  /// followed. Returns whether nothing stands at the name now.
  virtual bool RemoveFolder(const std::string& name) = 0;

  /// Appends text to a file as the tool's own lines are written to files
  /// here. Returns whether all of it got there.
  virtual bool Append(const std::string& file, const std::string& text) = 0;

  /// Tries to take, for as long as the disk lives, the lock that keeps two
  /// runs of one problem (names compared ignoring case) in this folder from
  /// sharing its working files. Returns kTaken; kBusy while another run
  /// holds it; kFailed, with the reason in *error, when it cannot be taken.
  virtual LockResult TryLock(const std::string& problem,
                             const std::string& source, std::string* error) = 0;
};

#endif  // ANSWERGEN_DISK_H_
