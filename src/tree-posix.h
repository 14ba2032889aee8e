// Ending what a program left running. The tool is the subreaper of its
// descendants, so whatever a program leaves behind comes to it when the
// program ends, one generation at a time.
#ifndef ANSWERGEN_TREE_POSIX_H_
#define ANSWERGEN_TREE_POSIX_H_

#include <sys/types.h>

#include <set>

/// Kills every process of the group and reaps those that come to this
/// process, until none is left (or a bounded time has passed, where one
/// cannot die). Returns once the group is gone.
void EndGroup(pid_t group);

/// Kills and reaps, until none is left, the children of this process that
/// are neither running programs nor in a running program's group: what an
/// ended program left behind, or its children that left its group.
void EndStrays(const std::set<pid_t>& running, const std::set<pid_t>& groups);

#endif  // ANSWERGEN_TREE_POSIX_H_
