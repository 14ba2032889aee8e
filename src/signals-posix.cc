#include "signals-posix.h"

#include <errno.h>
#include <string.h>
#include <time.h>

namespace {

volatile sig_atomic_t g_stop_signal = 0;  // the first stop signal that came
volatile sig_atomic_t g_stops = 0;        // how many came

void NoteStop(int signal) {
  if (g_stop_signal == 0) g_stop_signal = signal;
  g_stops = g_stops + 1;
}

}  // namespace

constexpr int RunSignals::kStops[];

RunSignals::RunSignals(const PosixCalls& calls)
    : outer_stop_signal_(g_stop_signal), outer_stops_(g_stops), calls_(calls) {
  g_stop_signal = 0;
  g_stops = 0;
  sigemptyset(&taken_);
  sigaddset(&taken_, SIGCHLD);
  sigaddset(&taken_, SIGCONT);
  sigaddset(&taken_, SIGIO);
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
  struct sigaction stop;
  if (!Check(calls_.sigaction(SIGTSTP, nullptr, &stop),
             "read how Ctrl+Z is handled"))
    return;
  if (stop.sa_handler != SIG_IGN) sigaddset(&taken_, SIGTSTP);
  // A closed standard output must not end the run half-way.
  action.sa_handler = SIG_IGN;
  if (!Check(calls_.sigaction(SIGPIPE, &action, &old_pipe_),
             "ignore a closed standard output"))
    return;
  pipe_set_ = true;
  // An ignored SIGCHLD, inherited from the parent, would leave no status to
  // wait for.
  action.sa_handler = SIG_DFL;
  if (!Check(calls_.sigaction(SIGCHLD, &action, &old_child_),
             "take the ends of programs"))
    return;
  child_set_ = true;
  if (!Check(calls_.sigprocmask(SIG_BLOCK, &taken_, &old_mask_),
             "block the run's signals"))
    return;
  masked_ = true;
  start_mask_ = old_mask_;
  sigdelset(&start_mask_, SIGCHLD);
  sigdelset(&start_mask_, SIGCONT);
  sigdelset(&start_mask_, SIGIO);
  sigdelset(&start_mask_, SIGTSTP);
  for (int signal : kStops) sigdelset(&start_mask_, signal);
}

RunSignals::~RunSignals() {
  for (std::size_t i = 0; i < sizeof kStops / sizeof kStops[0]; ++i)
    if (handled_[i]) calls_.sigaction(kStops[i], &old_stops_[i], nullptr);
  if (pipe_set_) calls_.sigaction(SIGPIPE, &old_pipe_, nullptr);
  if (child_set_) calls_.sigaction(SIGCHLD, &old_child_, nullptr);
  if (masked_) {
    // A SIGIO of a pipe that closed after the last wait is the run's: let
    // through, it would end the process.
    sigset_t pipes;
    sigemptyset(&pipes);
    sigaddset(&pipes, SIGIO);
    const struct timespec now = {0, 0};
    while (sigtimedwait(&pipes, nullptr, &now) == SIGIO) {
    }
    calls_.sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  g_stop_signal = outer_stop_signal_;
  g_stops = outer_stops_;
}

bool RunSignals::Check(int result, const std::string& what) {
  if (result == 0) return true;
  failure_ = "cannot " + what + " (" + strerror(errno) + ")";
  return false;
}

int RunSignals::Wait(double seconds) {
  struct timespec timeout = {0, 0};
  if (seconds > 0) {
    // Beyond a day is as good as never; the sleep is taken again.
    if (seconds > 86400) seconds = 86400;
    timeout.tv_sec = static_cast<time_t>(seconds);
    timeout.tv_nsec = static_cast<long>(
        (seconds - static_cast<double>(timeout.tv_sec)) * 1e9);
  }
  const int signal = sigtimedwait(&taken_, nullptr, &timeout);
  if (signal <= 0) return 0;
  if (signal != SIGCHLD && signal != SIGCONT && signal != SIGTSTP &&
      signal != SIGIO)
    NoteStop(signal);
  return signal;
}

// SIGTSTP is at its default here, and blocked: raised again and let
// through, it stops the process; SIGCONT goes on from here.
void RunSignals::StopThisProcess() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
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
