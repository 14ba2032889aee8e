#include "disk-win32.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "names-win32.h"
#include "unicode-win32.h"
#include "write-win32.h"

namespace {

// Removes what stands at the path: a folder with all it holds, links (and
// junctions) removed themselves, never followed; a read-only attribute is
// cleared first. Returns whether nothing stands there now; where something
// does, the path of what is left first and why in *left.
bool RemoveTree(const std::wstring& path, std::string* left) {
  const auto fail = [&](const std::wstring& where) {
    *left = Narrow(where) + ": " + LastErrorText();
    return false;
  };
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           fail(path);
  }
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return DeleteFileW(path.c_str()) || fail(path);
  bool gone = true;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic,
                                   &entry, FindExSearchNameMatch, nullptr, 0);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        std::string failed;
        if (!RemoveTree(path + L"\\" + name, &failed) && gone) {
          gone = false;
          *left = failed;
        }
      } while (FindNextFileW(find, &entry));
      FindClose(find);
    }
  }
  if (!RemoveDirectoryW(path.c_str()) && gone) return fail(path);
  return gone;
}

bool RemoveTree(const std::wstring& path) {
  std::string left;
  return RemoveTree(path, &left);
}

}  // namespace

bool Win32Disk::SameName(const std::string& a, const std::string& b) const {
  return SameNameIgnoringCase(a, b);
}

std::size_t Win32Disk::NameLength(const std::string& name) const {
  return Widen(name).size();
}

const char* Win32Disk::LengthUnit() const { return "characters"; }

Entry Win32Disk::Look(const std::string& name, bool follow_links) {
  const std::wstring path = Widen(name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return {};
    return {Entry::kOther, 0};
  }
  if (!follow_links && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return {Entry::kLink, 0};
  // Opened for its attributes only: no read, and never a device's wait.
  HANDLE file =
      CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS |
                      (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                  nullptr);
  if (file == INVALID_HANDLE_VALUE) return {Entry::kOther, 0};
  Entry entry{Entry::kOther, 0};
  BY_HANDLE_FILE_INFORMATION information;
  switch (GetFileType(file)) {
    case FILE_TYPE_DISK:
      if (!GetFileInformationByHandle(file, &information)) break;
      if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        entry = {Entry::kFolder, 0};
      else
        entry = {Entry::kFile, information.nNumberOfLinks};
      break;
    case FILE_TYPE_PIPE:
      entry = {Entry::kPipe, 0};
      break;
    case FILE_TYPE_CHAR:
      entry = {Entry::kDevice, 0};
      break;
    default:
      break;
  }
  CloseHandle(file);
  return entry;
}

// The file system finds names in any case itself.
std::string Win32Disk::NameOnDisk(const std::string& name) { return name; }

bool Win32Disk::MakeWritable(const std::string& name) {
  const std::wstring path = Widen(name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return true;
  return SetFileAttributesW(path.c_str(),
                            attributes & ~FILE_ATTRIBUTE_READONLY) != 0;
}

// Programs started here (cmd above all) take no path of MAX_PATH or more,
// in full.
PathLength Win32Disk::MeasurePath(const std::string& path) {
  const std::wstring wide = Widen(path);
  PathLength measured{"", 0, MAX_PATH - 1};
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return measured;
  std::wstring full(size, L'\0');
  const DWORD length =
      GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  full.resize(length < size ? length : 0);
  measured.path = Narrow(full);
  measured.length = full.size();
  return measured;
}

bool Win32Disk::FileExists(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(Widen(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Disk::Remove(const std::string& name) {
  return RemoveTree(Widen(name));
}

// The file system finds every case of the name itself.
Obstacle Win32Disk::FindObstacle(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(Widen(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {Obstacle::kFolder, ""};
  if (attributes & FILE_ATTRIBUTE_READONLY) return {Obstacle::kReadOnly, ""};
  return {};
}

std::optional<std::vector<std::string>> Win32Disk::Folders(
    const std::string& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileExW(Widen(folder + "\\*").c_str(), FindExInfoBasic,
                                 &entry, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<std::string> folders;
  do {
    const std::wstring name = entry.cFileName;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." &&
        name != L"..")
      folders.push_back(Narrow(name));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return folders;
}

bool Win32Disk::MakeFolder(const std::string& name) {
  const std::wstring path = Widen(name);
  if (!RemoveTree(path) || !CreateDirectoryW(path.c_str(), nullptr))
    return false;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
  return true;
}

// A folder a solution ran in is still the run's where it is a folder and
// not a link (a junction, say) put in its place.
bool Win32Disk::KeepFolder(const std::string& folder) {
  if (folder.empty()) return true;
  const DWORD attributes = GetFileAttributesW(Widen(folder).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return true;
  MakeFolder(folder);
  return false;
}

bool Win32Disk::RemoveFolder(const std::string& name, std::string* why) {
  return RemoveTree(Widen(name), why);
}

std::uint64_t Win32Disk::FreeSpace(const std::string& folder) {
  ULARGE_INTEGER free;
  if (!GetDiskFreeSpaceExW(Widen(folder).c_str(), &free, nullptr, nullptr))
    return ~std::uint64_t{0};
  return free.QuadPart;
}

bool Win32Disk::Append(const std::string& file, const std::string& text) {
  HANDLE handle = OpenStream(file);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteWithLineEnds(handle, text);
  return CloseHandle(handle) && written;
}

bool Win32Disk::AppendBytes(const std::string& file, const std::string& bytes) {
  HANDLE handle = OpenStream(file);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteBytes(handle, bytes.data(), bytes.size());
  return CloseHandle(handle) && written;
}

namespace {

class Win32FileReader : public FileReader {
 public:
  Win32FileReader(HANDLE file, std::uint64_t size) : file_(file), size_(size) {}
  Win32FileReader(const Win32FileReader&) = delete;
  Win32FileReader& operator=(const Win32FileReader&) = delete;
  ~Win32FileReader() override { CloseHandle(file_); }

  std::int64_t Read(char* into, std::size_t size) override {
    // ReadFile counts in a DWORD: a larger buffer is filled in parts.
    const DWORD most =
        size < (DWORD{1} << 30) ? static_cast<DWORD>(size) : DWORD{1} << 30;
    DWORD got = 0;
    if (!ReadFile(file_, into, most, &got, nullptr)) return -1;
    return got;
  }
  std::uint64_t Size() const override { return size_; }

 private:
  HANDLE file_;
  std::uint64_t size_;
};

// Returns what a name that is not a plain file is, by its attributes, or ""
// where they tell nothing against it.
std::string NotAFile(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "a link";
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "a folder";
  if (attributes & FILE_ATTRIBUTE_DEVICE) return "not a regular file";
  return "";
}

}  // namespace

// A reparse point is opened itself, and refused; a name such as NUL or COM1
// opens a device, which is refused by its type before anything is read.
std::unique_ptr<FileReader> Win32Disk::OpenFile(const std::string& name,
                                                bool follow_links,
                                                std::string* why) {
  const std::wstring path = Widen(name);
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING,
                  (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT) |
                      FILE_FLAG_SEQUENTIAL_SCAN,
                  nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const std::string reason = LastErrorText();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      why->clear();
      return nullptr;
    }
    // A folder is not opened without backup semantics: its attributes say
    // why the open was refused.
    // Those of the link itself, where it was to be followed, say nothing of
    // what it leads to.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (follow_links && attributes != INVALID_FILE_ATTRIBUTES)
      attributes &= ~DWORD{FILE_ATTRIBUTE_REPARSE_POINT};
    *why = attributes == INVALID_FILE_ATTRIBUTES ? "" : NotAFile(attributes);
    if (why->empty()) *why = reason;
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(file) != FILE_TYPE_DISK)
    *why = "not a regular file";
  else if (!GetFileInformationByHandle(file, &information))
    *why = LastErrorText();
  else
    *why = NotAFile(information.dwFileAttributes);
  if (!why->empty()) {
    CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<Win32FileReader>(
      file, (std::uint64_t{information.nFileSizeHigh} << 32) |
                information.nFileSizeLow);
}

// The new file is made afresh, hidden: whatever stood at its own name goes
// first. A move that replaces a read-only file is refused (and, by some
// file systems, one over a hidden or system file), so those attributes of
// the old file are cleared for one more try (and put back where that fails
// too).
bool Win32Disk::ReplaceFile(const std::string& name, const std::string& text) {
  constexpr DWORD kRefusing =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const std::wstring path = Widen(name);
  const std::wstring fresh = Widen(name + ".new");
  if (!RemoveTree(fresh)) return false;
  const HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool written =
      WriteBytes(file, text.data(), text.size()) && FlushFileBuffers(file);
  bool placed = CloseHandle(file) && written;
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (placed && !MoveFileExW(fresh.c_str(), path.c_str(), flags)) {
    placed = false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY) && (attributes & kRefusing) &&
        SetFileAttributesW(path.c_str(), attributes & ~kRefusing)) {
      placed = MoveFileExW(fresh.c_str(), path.c_str(), flags) != 0;
      if (!placed) SetFileAttributesW(path.c_str(), attributes);
    }
  }
  if (!placed) DeleteFileW(fresh.c_str());
  return placed;
}

// A rename: a reparse point is moved itself, and never across volumes.
bool Win32Disk::MoveAside(const std::string& name, const std::string& to) {
  return MoveFileExW(Widen(name).c_str(), Widen(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING) != 0;
}
