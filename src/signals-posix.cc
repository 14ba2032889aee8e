#include "signals-posix.h"

#include <errno.h>
#include <string.h>

namespace {

volatile sig_atomic_t g_stop_signal = 0;  // the first stop signal that came
volatile sig_atomic_t g_stops = 0;        // how many came
// Whether each event has come since it was taken, by RunSignals::Event.
volatile sig_atomic_t g_events[4] = {};

void NoteStop(int signal) {
  if (g_stop_signal == 0) g_stop_signal = signal;
  g_stops = g_stops + 1;
}

void NoteCpuTimer(int) { g_events[RunSignals::kCpuTimer] = 1; }

void NoteEvent(int signal) {
  g_events[signal == SIGCHLD   ? RunSignals::kChild
           : signal == SIGTSTP ? RunSignals::kPause
                               : RunSignals::kContinued] = 1;
}

}  // namespace

constexpr int RunSignals::kStops[];
constexpr int RunSignals::kEvents[];

RunSignals::RunSignals(const PosixCalls& calls)
    : outer_stop_signal_(g_stop_signal), outer_stops_(g_stops), calls_(calls) {
  g_stop_signal = 0;
  g_stops = 0;
  for (volatile sig_atomic_t& event : g_events) event = 0;
  sigemptyset(&taken_);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < sizeof kStops / sizeof kStops[0]; ++i) {
    const int signal = kStops[i];
    if (!Check(calls_.sigaction(signal, nullptr, &old_stops_[i]),
               std::string("read how ") + strsignal(signal) + " is handled"))
      return;
    // Under nohup a closed terminal is meant not to stop the run.
    const bool optional = signal == SIGHUP || signal == SIGQUIT;
    if (optional && old_stops_[i].sa_handler == SIG_IGN) continue;
    action.sa_handler = NoteStop;
    if (!Check(calls_.sigaction(signal, &action, nullptr),
               std::string("catch ") + strsignal(signal)))
      return;
    handled_[i] = true;
    sigaddset(&taken_, signal);
  }
  // An ignored SIGCHLD, inherited from the parent, would leave no status to
  // wait for; an ignored SIGTSTP stays so.
  const char* const names[] = {"SIGCHLD", "SIGCONT", "Ctrl+Z"};
  const char* const catches[] = {"take the ends of programs", "catch SIGCONT",
                                 "catch Ctrl+Z"};
  for (std::size_t i = 0; i < sizeof kEvents / sizeof kEvents[0]; ++i) {
    const int signal = kEvents[i];
    if (!Check(calls_.sigaction(signal, nullptr, &old_events_[i]),
               std::string("read how ") + names[i] + " is handled"))
      return;
    if (signal == SIGTSTP && old_events_[i].sa_handler == SIG_IGN) continue;
    action.sa_handler = NoteEvent;
    if (!Check(calls_.sigaction(signal, &action, nullptr), catches[i])) return;
    noted_[i] = true;
    sigaddset(&taken_, signal);
  }
  action.sa_handler = NoteCpuTimer;
  if (!Check(calls_.sigaction(CpuTimerSignal(), &action, &old_timer_),
             "take the ends of solutions' processor time"))
    return;
  timer_set_ = true;
  sigaddset(&taken_, CpuTimerSignal());
  // A closed standard output must not end the run half-way.
  action.sa_handler = SIG_IGN;
  if (!Check(calls_.sigaction(SIGPIPE, &action, &old_pipe_),
             "ignore a closed standard output"))
    return;
  pipe_set_ = true;
  if (!Check(calls_.sigprocmask(SIG_BLOCK, &taken_, &old_mask_),
             "block the run's signals"))
    return;
  masked_ = true;
  wait_mask_ = old_mask_;
  start_mask_ = old_mask_;
  for (int signal : kStops) {
    if (sigismember(&taken_, signal)) sigdelset(&wait_mask_, signal);
    sigdelset(&start_mask_, signal);
  }
  for (int signal : kEvents) {
    if (sigismember(&taken_, signal)) sigdelset(&wait_mask_, signal);
    sigdelset(&start_mask_, signal);
  }
  sigdelset(&wait_mask_, CpuTimerSignal());
  sigdelset(&start_mask_, CpuTimerSignal());
}

int RunSignals::CpuTimerSignal() { return SIGRTMIN; }

// What came after the last wait is let through at the old actions.
RunSignals::~RunSignals() {
  for (std::size_t i = 0; i < sizeof kStops / sizeof kStops[0]; ++i)
    if (handled_[i]) calls_.sigaction(kStops[i], &old_stops_[i], nullptr);
  for (std::size_t i = 0; i < sizeof kEvents / sizeof kEvents[0]; ++i)
    if (noted_[i]) calls_.sigaction(kEvents[i], &old_events_[i], nullptr);
  // One still pending would end the process at its default action: being
  // ignored first discards it.
  if (timer_set_) {
    struct sigaction ignore;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    calls_.sigaction(CpuTimerSignal(), &ignore, nullptr);
    calls_.sigaction(CpuTimerSignal(), &old_timer_, nullptr);
  }
  if (pipe_set_) calls_.sigaction(SIGPIPE, &old_pipe_, nullptr);
  if (masked_) calls_.sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
  g_stop_signal = outer_stop_signal_;
  g_stops = outer_stops_;
}

bool RunSignals::Check(int result, const std::string& what) {
  if (result == 0) return true;
  failure_ = "cannot " + what + " (" + strerror(errno) + ")";
  return false;
}

// The handlers run only inside the wait, on the thread that takes them.
bool RunSignals::Take(Event event) {
  const bool came = g_events[event] != 0;
  g_events[event] = 0;
  return came;
}

bool RunSignals::PauseWaits() const {
  sigset_t pending;
  return g_events[kPause] != 0 ||
         (sigpending(&pending) == 0 && sigismember(&pending, SIGTSTP));
}

// SIGTSTP is caught here, and blocked: at its default, raised and let
// through, it stops the process; SIGCONT goes on from here.
void RunSignals::StopThisProcess() {
  struct sigaction defaults, caught;
  memset(&defaults, 0, sizeof defaults);
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  sigaction(SIGTSTP, &defaults, &caught);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &caught, nullptr);
}

StopRequest RunSignals::Stop() const {
  switch (g_stop_signal) {
    case 0:
      return StopRequest::kNone;
    case SIGINT:
      return StopRequest::kInterrupt;
    case SIGHUP:
      return StopRequest::kHangUp;
    case SIGQUIT:
      return StopRequest::kQuit;
    default:
      return StopRequest::kTerminate;
  }
}

int RunSignals::Stops() const { return g_stops; }

int RunSignals::StopSignal() const { return g_stop_signal; }
