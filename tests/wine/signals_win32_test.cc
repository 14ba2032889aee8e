// The stops of a run on Windows: the console's events, which wine does not
// send when its terminal closes. Ctrl+C and Ctrl+Break ask the run to stop;
// closing the window, logging off and shutting down ask it too, and wait,
// bounded, for its clean-up; with the real calls, a hang-up wakes the run,
// and the handler's wait ends with the run's processes. Run in an empty
// folder; ends with 1 on a failure.
#include <stdio.h>

#include <string>
#include <vector>

#include "signals-win32.h"
#include "subprocess-win32.h"

namespace {

// What the handler of a console event asked, by fake calls.
std::vector<std::string> g_asked;
DWORD g_run_end = WAIT_OBJECT_0;  // what a wait for the run's end gives

void FakeStop(StopRequest request) {
  const char* names[] = {"none", "interrupt", "terminate", "hang-up", "quit"};
  g_asked.push_back(std::string("stop ") + names[static_cast<int>(request)]);
}

// A wait long enough for the clean-up, within the 5 s Windows gives.
DWORD FakeWait(DWORD milliseconds) {
  g_asked.push_back(milliseconds >= 1000 && milliseconds < 5000
                        ? "wait"
                        : "wait " + std::to_string(milliseconds) + " ms");
  return g_run_end;
}

int ConsoleEventsStopTheRun() {
  int failures = 0;
  using Asked = std::vector<std::string>;
  const struct {
    DWORD event;
    const char* name;
    BOOL handled;
    Asked asked;
  } cases[] = {
      {CTRL_C_EVENT, "Ctrl+C", TRUE, {"stop interrupt"}},
      {CTRL_BREAK_EVENT, "Ctrl+Break", TRUE, {"stop interrupt"}},
      {CTRL_CLOSE_EVENT, "close", TRUE, {"stop hang-up", "wait"}},
      {CTRL_LOGOFF_EVENT, "logoff", TRUE, {"stop terminate", "wait"}},
      {CTRL_SHUTDOWN_EVENT, "shutdown", TRUE, {"stop terminate", "wait"}},
      {7, "unknown", FALSE, {}},
  };
  // The handler returns after its one wait whether the run ended or not.
  for (const DWORD run_end : {DWORD{WAIT_OBJECT_0}, DWORD{WAIT_TIMEOUT}}) {
    g_run_end = run_end;
    for (const auto& c : cases) {
      g_asked.clear();
      const BOOL handled = HandleConsoleEvent(c.event, {FakeStop, FakeWait});
      if (handled != c.handled || g_asked != c.asked) {
        std::string asked;
        for (const std::string& one : g_asked) asked += " [" + one + "]";
        printf("FAIL [%s]: handled %d, asked%s\n", c.name, handled,
               asked.c_str());
        ++failures;
      }
    }
  }
  return failures;
}

// With the real calls: the run is woken by a hang-up, and the handler's
// wait ends with the run's processes.
DWORD g_waited = 0;
DWORD RecordedWait(DWORD milliseconds) {
  g_waited = RunControlCalls().wait_for_run_end(milliseconds);
  return g_waited;
}

DWORD WINAPI CloseTheConsole(void*) {
  ControlCalls calls = RunControlCalls();
  calls.wait_for_run_end = RecordedWait;
  HandleConsoleEvent(CTRL_CLOSE_EVENT, calls);
  return 0;
}

int ClosedConsoleWaitsForTheRunsEnd() {
  int failures = 0;
  HANDLE handler = nullptr;
  {
    Win32Processes processes;
    handler = CreateThread(nullptr, 0, CloseTheConsole, nullptr, 0, nullptr);
    processes.Wait(processes.Now() + 60);
    if (processes.StopRequested() != StopRequest::kHangUp) {
      printf("FAIL [close]: the run was not stopped by a hang-up\n");
      ++failures;
    }
  }
  WaitForSingleObject(handler, INFINITE);
  CloseHandle(handler);
  if (g_waited != WAIT_OBJECT_0) {
    printf("FAIL [close]: the handler's wait ended with %lu, not the run\n",
           g_waited);
    ++failures;
  }
  return failures;
}

}  // namespace

int wmain() {
  const int failures =
      ConsoleEventsStopTheRun() + ClosedConsoleWaitsForTheRunsEnd();
  if (failures > 0) return 1;
  printf(
      "ok: the console's events stop the run, and a closed console waits for "
      "its clean-up\n");
  return 0;
}
