// The signals of a run on POSIX systems, blocked all the time and taken in
// one place, so that none is acted on half-way through another step.
#ifndef ANSWERGEN_SIGNALS_POSIX_H_
#define ANSWERGEN_SIGNALS_POSIX_H_

#include <signal.h>

#include <string>

#include "calls-posix.h"
#include "subprocess.h"

class RunSignals {
 public:
  /// For as long as it lives: SIGINT, SIGTERM, and SIGHUP and SIGQUIT unless
  /// they were ignored at the start, stop the run; SIGTSTP (unless ignored)
  /// pauses it; these, SIGCONT, SIGCHLD and SIGIO (what comes down a pipe)
  /// are blocked and taken by Wait;
  /// SIGCHLD is at its default, SIGPIPE ignored. Where a stop comes while
  /// they are unblocked (the final wait), a handler notes it.
  explicit RunSignals(const PosixCalls& calls);
  ~RunSignals();

  /// Returns why the signals could not be set up so, or "".
  const std::string& failure() const { return failure_; }

  /// Sleeps until one of the run's signals comes or `seconds` pass. Returns
  /// that signal (a stop has been noted already), or 0.
  int Wait(double seconds);

  /// Stops the process as the terminal's Ctrl+Z would have, until it is
  /// continued.
  void StopThisProcess();

  /// Returns the mask that programs start with: the one the tool had, less
  /// the run's signals.
  const sigset_t& start_mask() const { return start_mask_; }

  /// Returns the first stop that came, or StopRequest::kNone.
  StopRequest Stop() const;

  /// Returns how many stops have come.
  int Stops() const;

  /// Returns the signal of the first stop, or 0.
  int StopSignal() const;

 private:
  bool Check(int result, const std::string& what);

  static constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction old_stops_[sizeof kStops / sizeof kStops[0]];
  struct sigaction old_pipe_, old_child_;
  bool handled_[sizeof kStops / sizeof kStops[0]] = {};
  bool pipe_set_ = false, child_set_ = false, masked_ = false;
  sigset_t old_mask_;
  sigset_t taken_;  // the signals Wait takes
  sigset_t start_mask_;
  std::string failure_;
  int outer_stop_signal_, outer_stops_;  // those of a set that lives on
  PosixCalls calls_;
};

#endif  // ANSWERGEN_SIGNALS_POSIX_H_
