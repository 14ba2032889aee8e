#include "signals-win32.h"

#include "write-win32.h"

namespace {

HANDLE g_port = nullptr;
ULONG_PTR g_stop_key = 0;
volatile LONG g_stop = 0;  // a StopRequest
volatile LONG g_stops = 0;

// Set when the run's processes are done with, after its clean-up; never
// closed, as a handler may wait on it until the process ends.
HANDLE RunEnded() {
  static const HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return ended;
}

void RequestStop(StopRequest request) {
  InterlockedCompareExchange(&g_stop, static_cast<LONG>(request), 0);
  InterlockedIncrement(&g_stops);
  PostQueuedCompletionStatus(g_port, 0, g_stop_key, nullptr);
}

DWORD WaitForRunEnd(DWORD milliseconds) {
  return WaitForSingleObject(RunEnded(), milliseconds);
}

// The events reach the programs that share the console too; the tool
// itself goes on to clean up.
BOOL WINAPI OnControl(DWORD event) {
  return HandleConsoleEvent(event, RunControlCalls());
}

}  // namespace

BOOL HandleConsoleEvent(DWORD event, const ControlCalls& calls) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      calls.request_stop(StopRequest::kInterrupt);
      return TRUE;
    case CTRL_CLOSE_EVENT:
      calls.request_stop(StopRequest::kHangUp);
      break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      calls.request_stop(StopRequest::kTerminate);
      break;
    default:
      return FALSE;
  }
  calls.wait_for_run_end(kCloseWait);
  return TRUE;
}

ControlCalls RunControlCalls() { return {RequestStop, WaitForRunEnd}; }

RunSignals::RunSignals(HANDLE port, ULONG_PTR stop_key) {
  g_stop = 0;
  g_stops = 0;
  ResetEvent(RunEnded());
  g_port = port;
  g_stop_key = stop_key;
  handled_ = SetConsoleCtrlHandler(OnControl, TRUE) != 0;
  if (!handled_)
    failure_ = "cannot catch Ctrl+C (" + LastErrorText() +
               "), so a stop could leave the working files behind";
}

RunSignals::~RunSignals() {
  if (handled_) SetConsoleCtrlHandler(OnControl, FALSE);
  g_port = nullptr;
  SetEvent(RunEnded());
}

StopRequest RunSignals::Stop() const {
  return static_cast<StopRequest>(g_stop);
}

int RunSignals::Stops() const { return static_cast<int>(g_stops); }
