// The signals of a run on POSIX systems, blocked all the time but inside the
// run's one wait (and the final key's), where handlers that only note them
// take them, so that none is acted on half-way through another step.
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
  /// pauses it; these, SIGCONT, SIGCHLD and the signal of the solutions'
  /// processor-time timers (CpuTimerSignal) are blocked, and noted by
  /// handlers where wait_mask() lets them through. SIGPIPE is ignored.
  explicit RunSignals(const PosixCalls& calls);
  ~RunSignals();

  /// Returns why the signals could not be set up so, or "".
  const std::string& failure() const { return failure_; }

  /// Returns the mask to sleep with (in ppoll): the one the run has, less
  /// its signals.
  const sigset_t& wait_mask() const { return wait_mask_; }

  /// What the handlers note besides the stops.
  enum Event {
    kChild,      // a child has ended or stopped (SIGCHLD)
    kPause,      // Ctrl+Z asks the run to pause (SIGTSTP)
    kContinued,  // the process was continued (SIGCONT)
    kCpuTimer,   // a solution's processor-time timer has fired
  };

  /// Returns the signal that a solution's processor-time timer sends: the
  /// first real-time signal the C library leaves free.
  static int CpuTimerSignal();

  /// Returns whether the event has come since it was last taken, and
  /// forgets it.
  bool Take(Event event);

  /// Returns whether a pause has come that is not taken yet, noted or still
  /// blocked.
  bool PauseWaits() const;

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
  // Those noted as events; SIGTSTP is left alone where it was ignored.
  static constexpr int kEvents[] = {SIGCHLD, SIGCONT, SIGTSTP};
  struct sigaction old_stops_[sizeof kStops / sizeof kStops[0]];
  struct sigaction old_events_[sizeof kEvents / sizeof kEvents[0]];
  struct sigaction old_timer_;
  bool timer_set_ = false;
  struct sigaction old_pipe_;
  bool handled_[sizeof kStops / sizeof kStops[0]] = {};
  bool noted_[sizeof kEvents / sizeof kEvents[0]] = {};
  bool pipe_set_ = false, masked_ = false;
  sigset_t old_mask_;
  sigset_t taken_;  // the run's signals: those it has handlers for
  sigset_t wait_mask_;
  sigset_t start_mask_;
  std::string failure_;
  int outer_stop_signal_, outer_stops_;  // those of a set that lives on
  PosixCalls calls_;
};

#endif  // ANSWERGEN_SIGNALS_POSIX_H_
