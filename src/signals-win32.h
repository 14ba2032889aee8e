// The stops of a run on Windows: the console's control signals (Ctrl+C,
// Ctrl+Break, a closed window, logging off, shutting down), taken by a
// handler that notes them and wakes the run through its completion port.
#ifndef ANSWERGEN_SIGNALS_WIN32_H_
#define ANSWERGEN_SIGNALS_WIN32_H_

#include <windows.h>

#include <string>

#include "subprocess.h"

/// The calls that the handler of a console event makes, so that a test can
/// drive it.
struct ControlCalls {
  // Records the stop, if it is the first, and wakes the run.
  void (*request_stop)(StopRequest request);
  // Waits at most the milliseconds for the run to end, its clean-up done.
  // Returns WAIT_OBJECT_0 when it has, else WAIT_TIMEOUT.
  DWORD (*wait_for_run_end)(DWORD milliseconds);
};

/// How long the handler of a closing console waits for the run's end: less
/// than the 5 seconds Windows gives before it ends the process.
constexpr DWORD kCloseWait = 4000;

/// Handles a console event. Ctrl+C and Ctrl+Break ask the run to stop.
/// Closing the console window (a hang-up), logging off and shutting down
/// (a termination) ask it to stop too, and then wait, at most kCloseWait,
/// for the run to end with its clean-up, since Windows ends the process
/// once this returns. Returns whether the event was handled.
BOOL HandleConsoleEvent(DWORD event, const ControlCalls& calls);

/// Returns the calls that act on the run of the RunSignals that lives: its
/// port, and its end.
ControlCalls RunControlCalls();

class RunSignals {
 public:
  /// For as long as it lives, the console's events stop the run
  /// (HandleConsoleEvent): a stop is posted to the port with `stop_key`,
  /// and its end is the run's end.
  RunSignals(HANDLE port, ULONG_PTR stop_key);
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;
  ~RunSignals();

  /// Returns why the events could not be taken so, or "".
  const std::string& failure() const { return failure_; }

  /// Returns the first stop that came, or StopRequest::kNone.
  StopRequest Stop() const;

  /// Returns how many stops have come.
  int Stops() const;

 private:
  std::string failure_;
  bool handled_ = false;
};

#endif  // ANSWERGEN_SIGNALS_WIN32_H_
