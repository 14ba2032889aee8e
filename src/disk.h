// The file operations a run asks of the platform, and what the file system
// tells of the names it holds. Names are read by the interpreter's rules
// (either separator; on Linux, found ignoring case as on Windows).
#ifndef ANSWERGEN_DISK_H_
#define ANSWERGEN_DISK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "names.h"

/// What stands at a name.
struct Entry {
  enum Kind { kNothing, kFile, kLink, kFolder, kPipe, kDevice, kOther };
  Kind kind = kNothing;
  std::uint64_t names = 0;  // of a file: its names, itself among them
};

/// What keeps the run from making, replacing and removing a working file
/// at a name: a folder there, a read-only file, or (where the file system
/// tells cases apart) a folder or a file of another case of the name, which
/// on Windows would be the working file itself.
struct Obstacle {
  enum Kind { kNone, kFolder, kReadOnly, kFolderInOtherCase, kFileInOtherCase };
  Kind kind = kNone;
  std::string other;  // the name in another case
};

/// A path as the system's limit on a whole path counts it.
struct PathLength {
  std::string path;        // as the limit counts it: on Windows in full
  std::size_t length = 0;  // in NameLength's units
  std::size_t most = 0;    // the longest the system takes
};

/// A file open for reading, from its start.
class FileReader {
 public:
  virtual ~FileReader() = default;

  /// Reads the file's next bytes, at most `size` of them, into `into`.
  /// Returns how many it read, 0 at the file's end, or -1 where the read
  /// failed.
  virtual std::int64_t Read(char* into, std::size_t size) = 0;

  /// Returns the file's size in bytes as it was when opened.
  virtual std::uint64_t Size() const = 0;
};

class Disk : public NameRules {
 public:
  /// Returns whether a file (not a folder) of this name exists, links
  /// followed.
  virtual bool FileExists(const std::string& name) = 0;

  /// Returns what stands at the name, found as FileExists finds it; a link
  /// is followed only where asked.
  virtual Entry Look(const std::string& name, bool follow_links) = 0;

  /// Returns the name of the file the name finds, as the folder writes it
  /// (the case of its letters may differ), or the name itself where none.
  virtual std::string NameOnDisk(const std::string& name) = 0;

  /// Removes what stands at a working file's name, whatever made it there:
  /// a file (read-only too), a link but never its target, or a folder with
  /// all it holds, with any other names the interpreter gave that file.
  /// Returns whether nothing stands there now.
  virtual bool Remove(const std::string& name) = 0;

  /// Makes a working file that the run copied writable, whatever the file
  /// it was copied from. Returns whether it is.
  virtual bool MakeWritable(const std::string& name) = 0;

  /// Returns a path (relative to the working folder) as the system's limit
  /// on a whole path counts it, with that limit.
  virtual PathLength MeasurePath(const std::string& path) = 0;

  /// Returns what stands in the way of a working file of this name, if
  /// anything.
  virtual Obstacle FindObstacle(const std::string& name) = 0;

  /// Returns the names of the folders in a folder, or nothing when that
  /// folder is not there.
  virtual std::optional<std::vector<std::string>> Folders(
      const std::string& folder) = 0;

  /// Makes an empty folder for a solution to run in, hidden where the
  /// system hides files, after removing whatever stood there. Returns
  /// whether it is made.
  virtual bool MakeFolder(const std::string& name) = 0;

  /// Makes sure that a folder solutions run in ("" for the working folder)
  /// is still theirs as the run made it: the very folder, not a link or
  /// another folder a solution put in its place (one that is not is made
  /// anew, empty), with the user's rights to read and write it and the
  /// folder that holds it. Returns whether it was still the very folder.
  virtual bool KeepFolder(const std::string& folder) = 0;

  /// Removes the folder with all it holds, links removed and never
  /// followed. Returns whether nothing stands at the name now; where
  /// something does, the path of what is left and why in *why.
  virtual bool RemoveFolder(const std::string& name, std::string* why) = 0;

  /// Returns the bytes left for the user on the disk that holds the
  /// folder, or the most a count can hold where that cannot be told.
  virtual std::uint64_t FreeSpace(const std::string& folder) = 0;

  /// Appends text to a file as the tool's own lines are written to files
  /// here. Returns whether all of it got there.
  virtual bool Append(const std::string& file, const std::string& text) = 0;

  /// Appends a program's bytes unchanged to a file. Returns whether all of
  /// them got there.
  virtual bool AppendBytes(const std::string& file,
                           const std::string& bytes) = 0;

  /// Opens a regular file for reading, found as FileExists finds it, a
  /// link (or, on Windows, a reparse point) at the name followed only
  /// where asked, and never a device or a pipe that could keep a read
  /// waiting. Returns the reader; or nothing, with why in *why: "" where
  /// nothing stands at the name, else what stands there or the system's
  /// reason.
  virtual std::unique_ptr<FileReader> OpenFile(const std::string& name,
                                               bool follow_links,
                                               std::string* why) = 0;

  /// Writes the text whole to a new file beside the name (name.new), hidden
  /// where the system hides files, and puts it in place of whatever stood
  /// at the name (a link itself, never its target), so that a stop or a
  /// full disk leaves the old file or the new one and never a part of one.
  /// Returns whether the new file is in place.
  virtual bool ReplaceFile(const std::string& name,
                           const std::string& text) = 0;

  /// Renames what stands at the name (a link itself, never its target) to
  /// `to`, in place of what stood there. Returns whether it is done.
  virtual bool MoveAside(const std::string& name, const std::string& to) = 0;
};

#endif  // ANSWERGEN_DISK_H_
