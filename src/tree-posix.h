// Ending what a program left running: a concern of POSIX alone, as on
// Windows each program's job object ends what it leaves. The tool is the
// subreaper of its descendants, so whatever a program leaves behind comes to
// it when the program ends, one generation at a time.
#ifndef ANSWERGEN_TREE_POSIX_H_
#define ANSWERGEN_TREE_POSIX_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

/// What is not a stray among the children of this process: the programs
/// that run, their process groups, and the children it had before the run.
struct Kept {
  std::set<pid_t> programs;
  std::set<pid_t> groups;
  std::set<pid_t> others;
  bool starting = false;  // whether a program is starting, its pid not known
};

/// Returns the children of this process, or nothing when the system does
/// not list them.
std::optional<std::vector<pid_t>> Children();

/// Kills every process of the ended programs' groups, and every child of
/// this process that is not kept (what an ended program left behind, or its
/// children that left its group), and reaps those that come to this
/// process, until none is left or a bounded time has passed (a process in
/// the kernel's uninterruptible sleep cannot die until that ends). Returns
/// the seconds of processor time that what it reaped spent, with what each
/// waited for, by the process group it was in (0 where that is not known).
std::map<pid_t, double> EndLeftovers(const std::vector<pid_t>& ended_groups,
                                     const Kept& kept);

/// Returns the seconds of processor time, user and system, of a usage.
double ProcessorSeconds(const struct rusage& usage);

#endif  // ANSWERGEN_TREE_POSIX_H_
