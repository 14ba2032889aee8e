#include "lock-posix.h"

#include <errno.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>

#include "names-posix.h"

PosixLocks::~PosixLocks() {
  for (const auto& [key, lock] : locks_) close(lock);
}

namespace {

// FNV-1a, 64 bits: a short, stable digest of a name for a socket's address.
std::uint64_t Digest(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (char c : text)
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  return hash;
}

std::string Hex(std::uint64_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return hex;
}

}  // namespace

// A lock is the address of a socket in the abstract namespace, made of the
// working folder's identity and the name's folded form: it needs no file,
// leaves nothing behind, and ends with the last process that holds the
// socket, however it ends. The names of one task, or one program, in any
// case fold alike; a task's lock and a program's of the same name are one.
// Every program the run starts holds the sockets too (they are inherited),
// so a solution that outlives a run killed with SIGKILL keeps the next run
// waiting until it ends, rather than writing into that run's tests; and no
// program can give a lock back, as closing its own copy does not.
LockResult PosixLocks::TryLock(const std::vector<std::string>& names,
                               std::string* busy, std::string* why) {
  struct stat folder;
  if (stat(".", &folder) != 0) {
    *why = std::string("cannot read the working folder to lock it: ") +
           strerror(errno);
    return LockResult::kFailed;
  }
  std::map<std::string, int> taken;
  const auto give_back = [&taken] {
    for (const auto& [key, fd] : taken) close(fd);
  };
  for (const std::string& name : names) {
    const std::string key = UpperCase(LowerCase(name));
    if (locks_.count(key) || taken.count(key)) continue;
    const std::string address =
        "answergen-lock/" + Hex(static_cast<std::uint64_t>(folder.st_dev)) +
        "/" + Hex(static_cast<std::uint64_t>(folder.st_ino)) + "/" +
        Hex(Digest(key));
    struct sockaddr_un socket_address = {};
    socket_address.sun_family = AF_UNIX;
    address.copy(socket_address.sun_path + 1, address.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const socklen_t length = static_cast<socklen_t>(
        offsetof(struct sockaddr_un, sun_path) + 1 + address.size());
    if (fd >= 0 && bind(fd, reinterpret_cast<struct sockaddr*>(&socket_address),
                        length) == 0) {
      taken[key] = fd;
      continue;
    }
    const int error = errno;
    if (fd >= 0) close(fd);
    give_back();
    if (error == EADDRINUSE) {
      *busy = name;
      return LockResult::kBusy;
    }
    *why = "cannot lock " + name + ": " + strerror(error);
    return LockResult::kFailed;
  }
  locks_.insert(taken.begin(), taken.end());
  return LockResult::kTaken;
}
