#include "subprocess-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "interpreter-posix.h"
#include "messages.h"
#include "names-posix.h"
#include "spawn-posix.h"
#include "tree-posix.h"
#include "words.h"
#include "write-posix.h"

namespace {

double Seconds(const struct timespec& time) {
  return static_cast<double>(time.tv_sec) +
         static_cast<double>(time.tv_nsec) * 1e-9;
}

struct timespec Timespec(double seconds) {
  struct timespec time;
  time.tv_sec = static_cast<time_t>(seconds);
  time.tv_nsec =
      static_cast<long>((seconds - static_cast<double>(time.tv_sec)) * 1e9);
  return time;
}

double Monotonic() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return Seconds(now);
}

// The run made the folder, each part a folder of its own and none a link,
// so as many steps up lead back; a path from the root could pass the
// system's limit where the working folder's own path is long.
std::string FromElsewhere(const std::string& folder, const std::string& name) {
  std::string up;
  bool in_part = false;
  for (char c : PosixSeparators(folder)) {
    if (c != '/' && !in_part) up += "../";
    in_part = c != '/';
  }
  return up + name;
}

std::string Describe(int signal) {
  const char* name = strsignal(signal);
  return "signal " + std::to_string(signal) +
         (name ? " (" + std::string(name) + ")" : "");
}

}  // namespace

PosixProcesses::PosixProcesses(const SolutionFolders& folders,
                               const PosixCalls& calls)
    : folders_(folders),
      calls_(calls),
      signals_(calls_),
      null_(open("/dev/null", O_RDONLY | O_CLOEXEC)),
      spawner_(std::make_unique<Spawner>(
          calls_, [this](pid_t pid) { return end_times_.Watch(pid); },
          [this] { WakeForAStart(); })),
      terminal_input_(isatty(STDIN_FILENO)) {
  const std::optional<std::vector<pid_t>> children = calls_.children();
  const std::string unlisted = strerror(errno);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const std::string unwakable = strerror(errno);
  const std::string outlives =
      "), so what a solution leaves running could outlive the run";
  if (!signals_.failure().empty()) {
    unfit_ = signals_.failure() + ", so a stop could leave the working " +
             "files behind";
  } else if (calls_.become_subreaper() != 0) {
    unfit_ = "cannot become the subreaper of the programs it starts (" +
             std::string(strerror(errno)) + outlives;
  } else if (!children) {
    unfit_ = "cannot list the processes it starts (" + unlisted + outlives;
  } else if (wake_ < 0) {
    unfit_ =
        "cannot make the eventfd that wakes the run when its own work "
        "is done (" +
        unwakable + ")";
  } else {
    // Children it had before it started any, such as one that a shell
    // started before it became the tool, are none of its programs' leavings.
    kept_.others.insert(children->begin(), children->end());
  }
}

PosixProcesses::~PosixProcesses() {
  spawner_.reset();
  for (auto& [id, work] : working_) work->stopped = true;
  for (auto& [id, work] : working_) work->thread.join();
  for (auto& [id, program] : programs_)
    if (program.timer) timer_delete(*program.timer);
  if (null_ >= 0) close(null_);
  if (wake_ >= 0) close(wake_);
  for (auto& [id, relay] : relays_) relay.Close();
}

// A hard limit on the tool's address space binds its programs too: raising
// it for them, where the tool may, would undo what the one who set it
// wanted, and where it may not, every solution would fail to start.
std::string PosixProcesses::MemoryLimitProblem(std::int64_t mib) const {
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_max == RLIM_INFINITY ||
      static_cast<rlim_t>(mib) << 20 <= limit.rlim_max)
    return "";
  return "the memory limit of " + std::to_string(mib) +
         " MiB is above the one answergen runs under, " +
         std::to_string(limit.rlim_max >> 20) +
         " MiB of address space (ulimit -v), which it does not raise";
}

// The probe spends processor time until the tool's own figure moves, which
// on Linux takes a few microseconds; a system that tells none is given a
// tenth of a second to show it.
bool PosixProcesses::TellsProcessorTime() {
  if (cpu_told_) return *cpu_told_;
  const auto spent = [] {
    struct rusage usage;
    return getrusage(RUSAGE_SELF, &usage) == 0 ? ProcessorSeconds(usage) : 0;
  };
  const double before = spent();
  const double give_up = Monotonic() + 0.1;
  volatile unsigned spin = 0;
  bool moved = false;
  while (!moved && Monotonic() < give_up) {
    for (int i = 0; i < 10000; ++i) spin = spin + 1;
    moved = spent() > before;
  }
  cpu_told_ = moved;
  return moved;
}

std::optional<int> PosixProcesses::Start(int id, const Command& command) {
  Invocation what = Interpret(command.text, command.streams.error, folders_);
  if (what.status) return what.status;
  if (what.built_in && what.long_work)
    return StartWork(id, what.built_in, command.streams.error);
  if (what.built_in) {
    static const std::atomic<bool> kGoingOn{false};
    std::string message;
    const int status = what.built_in(kGoingOn, &message);
    if (!message.empty()) ReportTo(command.streams.error, message);
    return status;
  }
  const std::string name = what.words[0];
  Failures failures;
  failures.cannot = "'" + name + "' cannot be started: ";
  return Launch(id, what.file, std::move(what.words), "", command.streams,
                command.console, Limits(), failures);
}

// The work's status is there before it wakes the wait.
std::optional<int> PosixProcesses::StartWork(int id, const BuiltIn& built_in,
                                             const std::string& error_stream) {
  auto work = std::make_unique<Working>();
  Working* const working = work.get();
  const auto carry_out = [working, built_in, error_stream] {
    std::string message;
    working->status = built_in(working->stopped, &message);
    if (!message.empty()) ReportTo(error_stream, message);
  };
  try {
    working->thread = std::thread([this, working, carry_out] {
      carry_out();
      working->done = true;
      Wake();
    });
  } catch (const std::system_error&) {
    carry_out();
    return working->status;
  }
  working_[id] = std::move(work);
  return std::nullopt;
}

void PosixProcesses::TakeDoneWork(std::vector<Exit>* exits) {
  for (auto work = working_.begin(); work != working_.end();) {
    if (!work->second->done) {
      ++work;
      continue;
    }
    work->second->thread.join();
    Outcome outcome;
    outcome.status = work->second->status;
    exits->push_back({work->first, Now(), outcome});
    work = working_.erase(work);
  }
}

// name.exe as written is tried straight away; only where it is not there is
// it looked for ignoring case. A script's interpreter is found on the PATH.
std::optional<int> PosixProcesses::Start(int id, const Solution& solution) {
  Limits limits;
  limits.relayed = solution.relayed;
  limits.memory = solution.memory_limit;
  limits.cpu = solution.cpu_limit;
  limits.timed = solution.wall_limit > 0;
  if (!solution.script.empty()) return StartScript(id, solution, limits);
  Failures failures;
  failures.missing = "'" + solution.name + ".exe' is not in the working folder";
  failures.cannot = "'" + solution.name + "' cannot be started: ";
  // Whatever stands at the name is started, and says why it cannot be.
  std::string exe = PosixSeparators(solution.name + ".exe");
  struct stat there;
  if (lstat(exe.c_str(), &there) != 0) {
    const std::optional<std::string> found = FindFile(solution.name + ".exe");
    if (!found) {
      ReportTo(solution.streams.error, failures.missing);
      return kStatusNotFound;
    }
    exe = *found;
  }
  return Launch(id, RunnablePath(FromElsewhere(solution.folder, exe)),
                {solution.name}, solution.folder, solution.streams,
                solution.console, limits, failures);
}

// python3 OPTIONS [-c CHECK] SCRIPT, the script reached from the solution's
// folder.
std::optional<int> PosixProcesses::StartScript(int id, const Solution& solution,
                                               const Limits& limits) {
  const char kPython[] = "python3";
  const std::optional<std::string> python = FindOnPath(kPython);
  if (!python) {
    ReportTo(solution.streams.error,
             std::string(kPython) +
                 " is not on the PATH; install Python (Debian: apt-get "
                 "install python3)");
    return kStatusNotFound;
  }
  std::vector<std::string> words = SplitWords(solution.options);
  words.insert(words.begin(), kPython);
  if (!solution.check.empty()) {
    words.push_back("-c");
    words.push_back(solution.check);
  }
  const std::string script =
      FindFile(solution.script).value_or(PosixSeparators(solution.script));
  words.push_back(FromElsewhere(solution.folder, script));
  Failures failures;
  failures.cannot = *python + " cannot be started: ";
  return Launch(id, *python, std::move(words), solution.folder,
                solution.streams, solution.console, limits, failures);
}

// Where a start fails before it is asked for, it is done already.
std::optional<int> PosixProcesses::Launch(
    int id, const std::string& file, std::vector<std::string> words,
    const std::string& folder, const Streams& streams, ConsoleUse console,
    const Limits& limits, const Failures& failures) {
  const bool relayed = limits.relayed;
  Child how;
  how.folder = PosixSeparators(folder);
  how.memory_limit = limits.memory;
  how.own_group = console == ConsoleUse::kApart;
  how.mask = &signals_.start_mask();
  if (how.own_group) how.input = null_;
  const auto failed = [&](int error) {
    return SayNotStarted(failures, streams.error, error);
  };
  Relay relay;
  if (relayed) {
    int output[2], errors[2];
    if (pipe2(output, O_CLOEXEC) != 0) return failed(errno);
    if (pipe2(errors, O_CLOEXEC) != 0) {
      const int error = errno;
      close(output[0]);
      close(output[1]);
      return failed(error);
    }
    relay.fds[0] = output[0];
    relay.fds[1] = errors[0];
    how.output = output[1];
    how.error = errors[1];
    // The wait reads a read end when it is readable, and no further.
    for (int fd : relay.fds) fcntl(fd, F_SETFL, O_NONBLOCK);
  } else {
    how.output = OpenStream(streams.output);
    how.error = OpenStream(streams.error);
    // Without its files, what it writes would go to the tool's own streams.
    if ((!streams.output.empty() && how.output < 0) ||
        (!streams.error.empty() && how.error < 0)) {
      const int error = errno;
      for (int fd : {how.output, how.error})
        if (fd >= 0) close(fd);
      return failed(error);
    }
  }
  // A program that shares the terminal and is ended (a crt solution at its
  // limit, say) leaves it in the mode the tool found it in.
  const bool restores_terminal = !how.own_group && OwnsTerminal() &&
                                 tcgetattr(STDIN_FILENO, &terminal_) == 0;
  Program program;
  program.name = words[0];
  program.apart = how.own_group;
  program.restores_terminal = restores_terminal;
  program.error = streams.error;
  program.cpu_limit = limits.cpu;
  program.failures = failures;
  if (relayed) relays_[id] = relay;
  programs_[id] = program;
  std::vector<int> owned;
  for (int fd : {how.output, how.error})
    if (fd >= 0) owned.push_back(fd);
  const std::optional<Spawner::Started> now = spawner_->Ask(
      {id, file, std::move(words), how, std::move(owned), limits.timed});
  if (!now) return std::nullopt;
  std::vector<Exit> exits;
  Register(*now, &exits);
  if (exits.empty()) return std::nullopt;
  return exits.front().outcome.status;
}

int PosixProcesses::SayNotStarted(const Failures& failures,
                                  const std::string& error_stream, int error) {
  const bool missing =
      !failures.missing.empty() && (error == ENOENT || error == ENOTDIR);
  ReportTo(error_stream,
           missing ? failures.missing : failures.cannot + strerror(error));
  return missing ? kStatusNotFound : kStatusCannotRun;
}

void PosixProcesses::TakeStarted(std::vector<Exit>* exits) {
  for (const Spawner::Started& started : spawner_->Take())
    Register(started, exits);
}

// A start that failed ends its program as a command's does; one that was
// ended or stopped while it started is ended or stopped now.
void PosixProcesses::Register(const Spawner::Started& started,
                              std::vector<Exit>* exits) {
  const auto found = programs_.find(started.id);
  if (found == programs_.end()) return;
  Program& program = found->second;
  if (started.pid == 0) {
    Outcome outcome;
    outcome.status =
        SayNotStarted(program.failures, program.error, started.error);
    const auto relay = relays_.find(started.id);
    if (relay != relays_.end()) {
      relay->second.Close();
      relays_.erase(relay);
    }
    held_.erase(started.id);
    programs_.erase(found);
    exits->push_back({started.id, Now(), outcome});
    return;
  }
  program.pid = started.pid;
  ids_[program.pid] = started.id;
  if (program.cpu_limit > 0) SetCpuTimer(program);
  program.end = started.end;
  if (program.pass_on_when_started) PassOn(started.id);
  if (program.ended_here) kill(Target(program), SIGKILL);
}

// The timer fires once the main process's clock has passed the limit (the
// clock counts every thread of it, and what it spent before the timer was
// set); what it waits for and leaves behind counts in its figure at its end.
// A millisecond above the limit, so that one ended at the timer is past it
// by its own figure too. Without a timer the wall-clock backstop ends it.
void PosixProcesses::SetCpuTimer(Program& program) {
  constexpr double kPast = 0.001;
  if (clock_getcpuclockid(program.pid, &program.clock) != 0) return;
  struct sigevent event;
  memset(&event, 0, sizeof event);
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = RunSignals::CpuTimerSignal();
  timer_t timer;
  if (timer_create(program.clock, &event, &timer) != 0) return;
  struct itimerspec when;
  memset(&when, 0, sizeof when);
  when.it_value = Timespec(program.cpu_limit + kPast);
  if (timer_settime(timer, TIMER_ABSTIME, &when, nullptr) != 0) {
    timer_delete(timer);
    return;
  }
  program.timer = timer;
}

// A program whose clock cannot be read any more has ended: its end comes.
void PosixProcesses::EndThosePastTheirCpu() {
  for (auto& [id, program] : programs_) {
    if (!program.timer || program.ended_here) continue;
    struct timespec spent;
    if (clock_gettime(program.clock, &spent) == 0 &&
        Seconds(spent) > program.cpu_limit)
      EndIfRunning(id);
  }
}

void PosixProcesses::Relay::Close() {
  for (int& fd : fds)
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
}

// A pipe is at its end once every writer has closed it, or where it cannot
// be read; one that is empty for now is read again when it is readable.
bool PosixProcesses::ReadPipe(int id, Relay& relay, int k) {
  int& fd = relay.fds[k];
  if (fd < 0) return false;
  std::string buffer(kRelayRead, '\0');
  ssize_t n;
  while ((n = read(fd, &buffer[0], buffer.size())) < 0 && errno == EINTR) {
  }
  if (n > 0) {
    chunks_.push_back(
        {id, k == 1, std::string(buffer, 0, static_cast<std::size_t>(n))});
    return true;
  }
  if (n == 0 || errno != EAGAIN) {
    close(fd);
    fd = -1;
  }
  return false;
}

// A held program's pipes are left out of the wait, and read again by the
// wait after it is let go.
void PosixProcesses::Hold(int id, bool held) {
  if (held)
    held_.insert(id);
  else
    held_.erase(id);
}

std::vector<Chunk> PosixProcesses::TakeOutput() {
  std::vector<Chunk> chunks;
  chunks.swap(chunks_);
  return chunks;
}

// The eventfd keeps a count until it is read: a Wake that comes before the
// wait ends the next one.
void PosixProcesses::Wake() {
  woken_ = true;
  WakeForAStart();
}

void PosixProcesses::WakeForAStart() {
  const int saved = errno;
  const uint64_t one = 1;
  while (write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  errno = saved;
}

// One ppoll sleeps on the wake descriptor and on the pipes of the relayed
// programs that are not held, with the run's signals let through: it cannot
// miss a signal that comes just before it. Each turn then reads each
// readable pipe once, so that a quick writer cannot keep the others
// waiting, and takes every signal that came: a stop does not wait behind
// the ends that came with it.
std::vector<Exit> PosixProcesses::Wait(double until) {
  std::vector<Exit> exits;
  const int stops = signals_.Stops();
  std::vector<struct pollfd> fds;
  std::vector<std::pair<int, int>> pipes;  // each pipe's program and stream
  for (;;) {
    fds.assign(1, {wake_, POLLIN, 0});
    pipes.clear();
    for (const auto& [id, relay] : relays_)
      for (int k = 0; k < 2; ++k)
        if (relay.fds[k] >= 0 && !held_.count(id)) {
          fds.push_back({relay.fds[k], POLLIN, 0});
          pipes.emplace_back(id, k);
        }
    const double seconds = exits.empty() && chunks_.empty() ? until - Now() : 0;
    // Beyond a day is as good as never; the sleep is taken again.
    const struct timespec timeout =
        Timespec(std::max(0.0, std::min(seconds, 86400.0)));
    bool woken = false;
    if (ppoll(fds.data(), fds.size(), seconds == kNever ? nullptr : &timeout,
              &signals_.wait_mask()) > 0) {
      uint64_t count;
      if (fds[0].revents != 0 && read(wake_, &count, sizeof count) > 0)
        woken = woken_.exchange(false);
      for (std::size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents != 0)
          ReadPipe(pipes[i - 1].first, relays_.at(pipes[i - 1].first),
                   pipes[i - 1].second);
    }
    const bool child = signals_.Take(RunSignals::kChild);
    if (signals_.Take(RunSignals::kContinued) || child)
      for (const Exit& exit : Reap()) exits.push_back(exit);
    TakeDoneWork(&exits);
    TakeStarted(&exits);
    if (signals_.Take(RunSignals::kCpuTimer)) EndThosePastTheirCpu();
    if (signals_.Take(RunSignals::kPause)) Pause(&exits);
    if (woken || !exits.empty() || !chunks_.empty() ||
        signals_.Stops() != stops || Now() >= until)
      return exits;
  }
}

std::vector<Exit> PosixProcesses::Reap() {
  std::vector<Exit> exits;
  std::map<int, pid_t> groups;  // of the programs taken, by their ids
  std::vector<pid_t> ended_groups;
  for (;;) {
    // Looked at before it is reaped, so that a stray's group is known.
    siginfo_t info;
    info.si_pid = 0;
    pid_t pid = waitid(P_ALL, 0, &info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT);
    // One not known may be a program whose start is not taken yet.
    if (pid == 0 && info.si_pid > 0 && !ids_.count(info.si_pid)) {
      spawner_->Finish();
      TakeStarted(&exits);
    }
    const bool peeked = pid == 0 && info.si_pid > 0;
    // A stray's group is looked at while it is a zombie.
    const pid_t group =
        peeked && !ids_.count(info.si_pid) ? getpgid(info.si_pid) : -1;
    int status;
    struct rusage usage;
    if (pid == 0)
      pid = info.si_pid == 0
                ? 0
                : wait4(info.si_pid, &status, WNOHANG | WUNTRACED, &usage);
    const int error = errno;
    if (pid < 0 && error == EINTR) continue;
    // The one looked at is gone: a start that failed in its child, reaped
    // by the spawner's thread while this one waited for it to finish.
    if (pid < 0 && error == ECHILD && peeked) continue;
    if (pid < 0 && error == ECHILD) {
      // No child is left, nor anything the ended ones started. Programs
      // that were running were taken by someone else: nothing tells how
      // they went. Those still starting are not among them.
      for (auto program = programs_.begin(); program != programs_.end();) {
        if (program->second.pid == 0) {
          ++program;
          continue;
        }
        ReportTo(program->second.error,
                 "'" + program->second.name +
                     "' could not be waited for: " + strerror(ECHILD));
        Outcome unknown;
        unknown.status = 1;
        exits.push_back({program->first, Now(), unknown});
        program = programs_.erase(program);
      }
      ids_.clear();
      break;
    }
    if (pid <= 0) break;
    const auto found = ids_.find(pid);
    if (WIFSTOPPED(status)) {
      if (found != ids_.end()) SayStopped(programs_.at(found->second), status);
      continue;
    }
    if (found == ids_.end()) {  // what a program left, or a child from before
      if (kept_.others.erase(pid) == 0)
        spent_by_group_[group < 0 ? 0 : group] += ProcessorSeconds(usage);
      continue;
    }
    const Program& program = programs_.at(found->second);
    if (program.apart) ended_groups.push_back(pid);
    groups[found->second] = program.apart ? program.pid : getpgrp();
    exits.push_back(Take(found->second, status, usage));
    ids_.erase(found);
  }
  if (exits.empty()) return exits;
  // What the ended ones left running goes before their output is looked
  // at; the running ones' groups stay, the tool's own among them while a
  // program that shares the console runs in it.
  Kept kept = kept_;
  for (const auto& [id, program] : programs_) {
    if (program.pid == 0) {
      kept.starting = true;
      continue;
    }
    kept.programs.insert(program.pid);
    kept.groups.insert(program.apart ? program.pid : getpgrp());
  }
  for (const auto& [group, seconds] : EndLeftovers(ended_groups, kept))
    spent_by_group_[group] += seconds;
  AddLeftoversSpent(groups, kept.groups, &exits);
  EndRelays(exits);
  return exits;
}

// What was reaped in an ended program's group is that program's. What left
// its group (setsid, say), or whose group is not known, can be told apart
// no further: it is the program's that ended now, where one alone did, and
// else nobody's; so is what is left of groups no program runs in any more.
void PosixProcesses::AddLeftoversSpent(const std::map<int, pid_t>& groups,
                                       const std::set<pid_t>& running_groups,
                                       std::vector<Exit>* exits) {
  for (Exit& exit : *exits) {
    const auto group = groups.find(exit.id);
    if (group == groups.end()) continue;  // not waited for
    const auto found = spent_by_group_.find(group->second);
    if (found == spent_by_group_.end()) continue;
    exit.outcome.cpu += found->second;
    spent_by_group_.erase(found);
  }
  for (auto spent = spent_by_group_.begin(); spent != spent_by_group_.end();) {
    if (running_groups.count(spent->first)) {
      ++spent;
      continue;
    }
    if (exits->size() == 1) exits->front().outcome.cpu += spent->second;
    spent = spent_by_group_.erase(spent);
  }
}

// What the ended ones wrote is all read once nothing they started runs.
void PosixProcesses::EndRelays(const std::vector<Exit>& exits) {
  for (const Exit& exit : exits) {
    const auto found = relays_.find(exit.id);
    if (found == relays_.end()) continue;
    for (int k = 0; k < 2; ++k)
      while (ReadPipe(exit.id, found->second, k)) {
      }
    found->second.Close();
    relays_.erase(found);
    held_.erase(exit.id);
  }
}

Exit PosixProcesses::Take(int id, int status, const struct rusage& usage) {
  const Program program = programs_.at(id);
  programs_.erase(id);
  if (program.timer) timer_delete(*program.timer);
  const std::optional<double> ended =
      program.end ? end_times_.Take(*program.end) : std::nullopt;
  Exit exit = {id, ended.value_or(Now()), Outcome()};
  Outcome& outcome = exit.outcome;
  outcome.cpu = ProcessorSeconds(usage);
  outcome.memory = static_cast<double>(usage.ru_maxrss) / 1024;  // KiB
  if (program.restores_terminal && OwnsTerminal())
    tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal_);
  if (WIFEXITED(status)) {
    outcome.status = WEXITSTATUS(status);
    return exit;
  }
  const int signal = WTERMSIG(status);
  outcome.status = 128 + signal;
  outcome.signal = signal;
  // A stop the user asked for, or a time limit, is no news.
  if (signals_.Stop() == StopRequest::kNone && !program.ended_here)
    ReportTo(program.error,
             "'" + program.name + "' was ended by " + Describe(signal));
  return exit;
}

// A program that stops itself (or reads a terminal it does not own) would
// hang the run without a word. A stop that came with the tool's own, the
// user's Ctrl+Z, is the tool's to handle.
void PosixProcesses::SayStopped(const Program& program, int status) {
  if (signals_.PauseWaits()) return;
  WriteAll(STDERR_FILENO, ProgramStoppedLine(program.name, WSTOPSIG(status)));
}

// A program that has ended but is not taken yet is a zombie: it is not
// ended again, and its pid cannot have gone to another process.
bool PosixProcesses::EndIfRunning(int id) {
  if (const auto work = working_.find(id); work != working_.end()) {
    work->second->stopped = true;
    return !work->second->done;
  }
  const auto found = programs_.find(id);
  if (found == programs_.end()) return false;
  Program& program = found->second;
  if (program.pid == 0) {  // ended once it has started
    program.ended_here = true;
    return true;
  }
  siginfo_t info;
  info.si_pid = 0;
  if (waitid(P_PID, static_cast<id_t>(program.pid), &info,
             WEXITED | WNOHANG | WNOWAIT) == 0 &&
      info.si_pid == program.pid)
    return false;
  program.ended_here = true;
  kill(Target(program), SIGKILL);
  return true;
}

// A stopped program cannot act on the signal: it is continued as well.
void PosixProcesses::PassOn(int id) {
  if (const auto work = working_.find(id); work != working_.end())
    work->second->stopped = true;
  const auto found = programs_.find(id);
  if (found == programs_.end()) return;
  Program& program = found->second;
  if (program.pid == 0) {  // passed on once it has started
    program.pass_on_when_started = true;
    return;
  }
  kill(Target(program), signals_.StopSignal());
  kill(Target(program), SIGCONT);
}

pid_t PosixProcesses::Target(const Program& program) {
  return program.apart ? -program.pid : program.pid;
}

double PosixProcesses::Now() const { return Monotonic() - paused_; }

std::string PosixProcesses::Hint(const std::string& program) const {
  return MissingProgramHint(program);
}

bool PosixProcesses::OwnsTerminal() const {
  return terminal_input_ && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// Every start asked for is made first, so that none runs on through the
// pause.
void PosixProcesses::Pause(std::vector<Exit>* exits) {
  const double stopped = Monotonic();
  spawner_->Finish();
  TakeStarted(exits);
  for (const auto& [id, program] : programs_) kill(Target(program), SIGSTOP);
  signals_.StopThisProcess();
  paused_ = paused_ + (Monotonic() - stopped);
  for (const auto& [id, program] : programs_) kill(Target(program), SIGCONT);
}
