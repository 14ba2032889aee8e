// The locks that keep two runs in one working folder from sharing their
// working files.
#ifndef ANSWERGEN_LOCK_H_
#define ANSWERGEN_LOCK_H_

#include <string>
#include <vector>

/// How a try to take the locks went.
enum class LockResult { kTaken, kBusy, kFailed };

class Locks {
 public:
  virtual ~Locks() = default;

  /// Tries to take, for as long as the locks live, the locks of the names
  /// (a task's, a program's: compared as the lookup compares names) that
  /// keep two runs in this folder from sharing their working files: all of
  /// them at once, or none, so that a run never holds one while it waits
  /// for another. Returns kTaken; kBusy, with the name another run holds in
  /// *busy; kFailed, with the reason in *why, when they cannot be taken.
  virtual LockResult TryLock(const std::vector<std::string>& names,
                             std::string* busy, std::string* why) = 0;
};

#endif  // ANSWERGEN_LOCK_H_
