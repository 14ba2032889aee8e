// The disk of a run on Windows: a file is opened to read, where a folder, a
// device or a missing file is refused with its reason; a file is replaced
// whole, hidden, through name.new, over an older read-only one too; a file
// is moved aside over another, while it is being read too. Nothing is left
// then. Run in an empty folder; ends with 1 on a failure.
#include <stdio.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk-win32.h"
#include "unicode-win32.h"

namespace {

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

// Makes a file of these bytes and attributes. Returns whether it is made.
bool Put(const std::string& name, const std::string& bytes, DWORD attributes) {
  const HANDLE file = CreateFileW(Widen(name).c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_NEW, attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                nullptr) &&
      written == bytes.size();
  return CloseHandle(file) && whole;
}

// Returns the bytes of a file, or nothing where it cannot be read.
std::optional<std::string> Bytes(const std::string& name) {
  const HANDLE file =
      CreateFileW(Widen(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// Returns the file's bytes as OpenFile's reader reads them with a buffer of
// this size, or nothing where a read fails.
std::optional<std::string> ReadAll(FileReader& reader, std::size_t size) {
  std::vector<char> buffer(size);
  std::string bytes;
  std::int64_t got;
  while ((got = reader.Read(buffer.data(), size)) > 0)
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  if (got < 0) return std::nullopt;
  return bytes;
}

DWORD Attributes(const std::string& name) {
  return GetFileAttributesW(Widen(name).c_str());
}

int FileFailures() {
  int failures = 0;
  const auto fail = [&failures](const std::string& name,
                                const std::string& what) {
    printf("FAIL [%s]: %s\n", name.c_str(), what.c_str());
    ++failures;
  };
  // Bytes that a read in text mode would change or end at.
  std::string data("a\r\nb\n\x1a\0\xff", 9);
  for (int i = 0; i < 1000; ++i) data += static_cast<char>('0' + i % 10);
  const std::string kept = "kept\r\n";
  if (!CreateDirectoryW(L"files", nullptr) ||
      !CreateDirectoryW(L"files\\folder", nullptr) ||
      !Put("files\\data", data, FILE_ATTRIBUTE_NORMAL) ||
      !Put("files\\readonly", kept, FILE_ATTRIBUTE_READONLY)) {
    fail("files", "cannot make the files to read");
    return failures;
  }
  Win32Disk disk;

  const struct {
    const char* name;
    const char* why;  // nullptr where it opens
    const std::string* bytes;
    std::size_t buffer;
  } opens[] = {
      {"files\\missing", "", nullptr, 0},
      {"files\\missing\\deeper", "", nullptr, 0},
      {"files\\folder", "a folder", nullptr, 0},
      {"NUL", "not a regular file", nullptr, 0},
      {"files\\data", nullptr, &data, 3},
      {"files\\data", nullptr, &data, 1 << 16},
      {"files\\readonly", nullptr, &kept, 1},
  };
  for (const auto& open : opens) {
    std::string why = "unset";
    const std::unique_ptr<FileReader> reader =
        disk.OpenFile(open.name, false, &why);
    if (!open.why) {
      if (!reader) {
        fail(open.name, "not opened: " + why);
        continue;
      }
      if (reader->Size() != open.bytes->size())
        fail(open.name, "its size is " + std::to_string(reader->Size()) +
                            ", not " + std::to_string(open.bytes->size()));
      const std::optional<std::string> got = ReadAll(*reader, open.buffer);
      if (got != *open.bytes)
        fail(open.name, "read " +
                            (got ? std::to_string(got->size()) + " bytes"
                                 : std::string("failed")) +
                            ", not its " + std::to_string(open.bytes->size()) +
                            " with a buffer of " + std::to_string(open.buffer));
    } else if (reader) {
      fail(open.name, "opened, not refused as '" + std::string(open.why) + "'");
    } else if (why != open.why) {
      fail(open.name, "refused as '" + why + "', not '" + open.why + "'");
    }
  }

  const struct {
    const char* name;
    const char* before;  // the older file there, or nullptr
    DWORD attributes;    // of the older file
    bool left_new;       // a read-only name.new from a stopped run is there
    const char* text;
    bool placed;
  } replaces[] = {
      {"files\\A.OUT", nullptr, 0, false, "3\r\n", true},
      {"files\\B.OUT", "an older and longer answer\n", FILE_ATTRIBUTE_NORMAL,
       true, "5\n", true},
      {"files\\C.OUT", "old", FILE_ATTRIBUTE_READONLY, false, "", true},
      {"files\\D.OUT", "old", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
       false, "7", true},
      // A folder is left as it is.
      {"files\\folder", nullptr, 0, false, "x", false},
  };
  for (const auto& replace : replaces) {
    const std::string name = replace.name, fresh = name + ".new";
    if ((replace.before && !Put(name, replace.before, replace.attributes)) ||
        (replace.left_new &&
         !Put(fresh, "from a stopped run", FILE_ATTRIBUTE_READONLY))) {
      fail(name, "cannot make the older files");
      continue;
    }
    if (disk.ReplaceFile(name, replace.text) != replace.placed)
      fail(name, replace.placed ? "not replaced" : "replaced");
    const DWORD attributes = Attributes(name);
    if (!replace.placed) {
      if (attributes == INVALID_FILE_ATTRIBUTES ||
          !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        fail(name, "the folder is gone");
    } else if (Bytes(name) != std::string(replace.text)) {
      fail(name, "holds '" + Bytes(name).value_or("nothing") + "', not '" +
                     replace.text + "'");
    } else if (!(attributes & FILE_ATTRIBUTE_HIDDEN) ||
               (attributes & FILE_ATTRIBUTE_READONLY)) {
      fail(name, "attributes " + std::to_string(attributes) +
                     ", not hidden and writable");
    }
    if (Attributes(fresh) != INVALID_FILE_ATTRIBUTES)
      fail(name, fresh + " is left behind");
  }

  const struct {
    const char* name;
    const char* bytes;  // of the file to move, or nullptr for none
    const char* to;
    const char* older;  // of the file at `to`, or nullptr for none
    bool reading;       // the file to move is open in OpenFile's reader
    bool moved;
  } moves[] = {
      {"files\\E.OUT", "e", "files\\E.OLD", nullptr, false, true},
      {"files\\F.OUT", "f", "files\\F.OLD", "older", false, true},
      {"files\\G.OUT", "g", "files\\G.OLD", "older", true, true},
      {"files\\H.OUT", nullptr, "files\\H.OLD", "kept", false, false},
  };
  for (const auto& move : moves) {
    const std::string name = move.name;
    if ((move.bytes && !Put(name, move.bytes, FILE_ATTRIBUTE_NORMAL)) ||
        (move.older && !Put(move.to, move.older, FILE_ATTRIBUTE_NORMAL))) {
      fail(name, "cannot make the files to move");
      continue;
    }
    std::string why;
    const std::unique_ptr<FileReader> reader =
        move.reading ? disk.OpenFile(name, false, &why) : nullptr;
    if (disk.MoveAside(name, move.to) != move.moved)
      fail(name, move.moved ? "not moved" : "moved");
    const char* const at_to = move.moved ? move.bytes : move.older;
    if (Bytes(move.to) != std::string(at_to))
      fail(name, std::string(move.to) + " holds '" +
                     Bytes(move.to).value_or("nothing") + "', not '" + at_to +
                     "'");
    if (move.moved && Attributes(name) != INVALID_FILE_ATTRIBUTES)
      fail(name, "is still there");
    if (move.reading && (!reader || ReadAll(*reader, 16) != move.bytes))
      fail(name, "not read whole while it moved: " + why);
  }

  std::string left;
  if (!disk.RemoveFolder("files", &left)) fail("files", "not removed: " + left);
  return failures;
}

}  // namespace

int wmain() {
  const int failures = FileFailures();
  const std::string left = FolderHolds();
  if (!left.empty()) printf("FAIL: left behind:%s\n", left.c_str());
  if (failures > 0 || !left.empty()) return 1;
  printf(
      "ok: a run reads plain files only, and replaces and moves files "
      "whole\n");
  return 0;
}
