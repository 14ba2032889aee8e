// The locks of a run on POSIX systems.
#ifndef ANSWERGEN_LOCK_POSIX_H_
#define ANSWERGEN_LOCK_POSIX_H_

#include <map>
#include <string>
#include <vector>

#include "lock.h"

class PosixLocks : public Locks {
 public:
  PosixLocks() = default;
  PosixLocks(const PosixLocks&) = delete;
  PosixLocks& operator=(const PosixLocks&) = delete;
  ~PosixLocks() override;

  LockResult TryLock(const std::vector<std::string>& names, std::string* busy,
                     std::string* why) override;

 private:
  // The sockets whose addresses are the locks it holds, by their names'
  // folded forms.
  std::map<std::string, int> locks_;
};

#endif  // ANSWERGEN_LOCK_POSIX_H_
