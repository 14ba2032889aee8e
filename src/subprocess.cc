#include "subprocess.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <system_error>
#include <thread>

namespace {

// How long programs that a stop was passed to have to end on it before they
// are ended.
constexpr double kStopGrace = 1;

// The books of a run's programs: when each started, its deadline, whether
// the stop has reached it. A program is judged by its own clock: it ran past
// its limit only if it was still running at its deadline, however late the
// run takes its end.
class SystemSubprocessSet : public SubprocessSet {
 public:
  explicit SystemSubprocessSet(Processes& processes) : processes_(processes) {}

  // Work still running gives up, and is waited for.
  ~SystemSubprocessSet() override {
    stopped_ = true;
    for (auto& [id, work] : works_) work.thread.join();
  }

  std::string Unfit() const override { return processes_.Unfit(); }

  std::string MemoryLimitProblem(std::int64_t mib) const override {
    return processes_.MemoryLimitProblem(mib);
  }

  bool TellsProcessorTime() override { return processes_.TellsProcessorTime(); }

  int Add(const Command& command) override {
    const int id = next_id_++;
    const double started = processes_.Now();
    PassOnANewStop(started);
    Book(id, started, processes_.Start(id, command), kNever);
    return id;
  }

  int Add(const Solution& solution) override {
    const int id = next_id_++;
    const double started = processes_.Now();
    PassOnANewStop(started);
    const double deadline =
        solution.wall_limit > 0 ? started + solution.wall_limit : kNever;
    Book(id, started, processes_.Start(id, solution), deadline);
    return id;
  }

  // The work's result is there before it wakes the wait.
  int AddWork(Work work) override {
    const int id = next_id_++;
    std::packaged_task<int()> task([this, work] { return work(stopped_); });
    Working working;
    working.result = task.get_future();
    try {
      working.thread = std::thread([this, task = std::move(task)]() mutable {
        task();
        processes_.Wake();
      });
      works_.emplace(id, std::move(working));
    } catch (const std::system_error&) {
      Outcome outcome;
      outcome.status = work(stopped_);
      finished_.push_back({id, outcome});
    }
    return id;
  }

  void DoWork(double timeout) override {
    TakeDoneWork();
    if (finished_.empty() && running_.empty() && works_.empty() &&
        timeout == kNever)
      return;
    const bool waiting = !finished_.empty() || !output_.empty();
    double until = waiting ? 0 : processes_.Now() + timeout;
    for (const auto& [id, program] : running_) {
      if (program.held_since == kNever)
        until = std::min(until, program.deadline);
      if (program.stop_passed && !program.ended)
        until = std::min(until, kill_at_);
    }
    const std::vector<Exit> exits = processes_.Wait(until);
    for (Chunk& chunk : processes_.TakeOutput())
      output_.push_back(std::move(chunk));
    for (const Exit& exit : exits) Take(exit);
    const double now = processes_.Now();
    EndThoseAtTheirLimit(now);
    PassOnANewStop(now);
    EndThoseDeafToTheStop(now);
    TakeDoneWork();
  }

  std::optional<Chunk> NextOutput() override {
    if (output_.empty()) return std::nullopt;
    Chunk chunk = std::move(output_.front());
    output_.pop_front();
    return chunk;
  }

  void Hold(int id, bool held) override {
    const auto found = running_.find(id);
    if (found == running_.end()) return;
    Running& program = found->second;
    if (held == (program.held_since != kNever)) return;
    const double now = processes_.Now();
    if (held) {
      program.held_since = now;
    } else {
      program.deadline += now - program.held_since;
      program.held += now - program.held_since;
      program.held_since = kNever;
    }
    processes_.Hold(id, held);
  }

  std::optional<Finished> NextFinished() override {
    if (finished_.empty()) return std::nullopt;
    const Finished finished = finished_.front();
    finished_.pop_front();
    return finished;
  }

  StopRequest StopRequested() const override {
    return processes_.StopRequested();
  }

  double Now() const override { return processes_.Now(); }

  std::string Hint(const std::string& program) const override {
    return processes_.Hint(program);
  }

 private:
  struct Running {
    double started = 0;
    double deadline = kNever;    // when its time limit ends it
    double held_since = kNever;  // while its output is not taken
    double held = 0;             // seconds it was held before
    bool timed_out = false;
    bool stop_passed = false;  // the stop has been passed on to it
    bool ended = false;        // it has been ended, at its limit or a stop
  };

  // Work that runs on a thread of its own.
  struct Working {
    std::future<int> result;
    std::thread thread;
  };

  void Book(int id, double started, std::optional<int> done, double deadline) {
    if (done) {
      Outcome outcome;
      outcome.status = *done;
      finished_.push_back({id, outcome});
      return;
    }
    Running& program = running_[id];
    program.started = started;
    program.deadline = deadline;
  }

  void Take(const Exit& exit) {
    const auto found = running_.find(exit.id);
    if (found == running_.end()) return;
    const Running& program = found->second;
    Outcome outcome = exit.outcome;
    outcome.timed_out = program.timed_out;
    const double held =
        program.held +
        (program.held_since == kNever ? 0 : exit.ended - program.held_since);
    outcome.wall = std::max(0.0, exit.ended - program.started - held);
    finished_.push_back({exit.id, outcome});
    running_.erase(found);
  }

  // A solution still running at its deadline is ended; one that ended
  // before it, but is not taken yet, is not late.
  void EndThoseAtTheirLimit(double now) {
    for (auto& [id, program] : running_) {
      if (now < program.deadline || program.held_since != kNever) continue;
      program.deadline = kNever;
      if (processes_.EndIfRunning(id)) program.timed_out = program.ended = true;
    }
  }

  void TakeDoneWork() {
    for (auto work = works_.begin(); work != works_.end();) {
      if (work->second.result.wait_for(std::chrono::seconds(0)) !=
          std::future_status::ready) {
        ++work;
        continue;
      }
      work->second.thread.join();
      Outcome outcome;
      outcome.status = work->second.result.get();
      finished_.push_back({work->first, outcome});
      work = works_.erase(work);
    }
  }

  // A stop is passed on once, to every program that runs when it is seen:
  // before any program starts after it (the clean-up), which it does not
  // stop. Work that runs gives up.
  void PassOnANewStop(double now) {
    if (processes_.StopRequested() == StopRequest::kNone || stop_passed_)
      return;
    stop_passed_ = true;
    stopped_ = true;
    stops_then_ = processes_.Stops();
    kill_at_ = now + kStopGrace;
    for (auto& [id, program] : running_) {
      program.stop_passed = true;
      processes_.PassOn(id);
    }
  }

  // Those it was passed to that have not ended a second later, or at the
  // next stop, are ended.
  void EndThoseDeafToTheStop(double now) {
    if (!stop_passed_ || (now < kill_at_ && processes_.Stops() <= stops_then_))
      return;
    for (auto& [id, program] : running_) {
      if (!program.stop_passed || program.ended) continue;
      processes_.EndIfRunning(id);
      program.ended = true;
    }
  }

  Processes& processes_;
  int next_id_ = 1;
  std::map<int, Running> running_;
  std::deque<Finished> finished_;
  std::deque<Chunk> output_;
  std::atomic<bool> stopped_{false};  // what work is told of a stop
  std::map<int, Working> works_;
  bool stop_passed_ = false;
  int stops_then_ = 0;       // how many stops had come when it was passed on
  double kill_at_ = kNever;  // when those it was passed to are ended
};

}  // namespace

std::unique_ptr<SubprocessSet> NewSubprocessSet(Processes& processes) {
  return std::make_unique<SystemSubprocessSet>(processes);
}

namespace {

Outcome RunToEnd(SubprocessSet& programs, int id) {
  for (;;) {
    while (const std::optional<Finished> finished = programs.NextFinished())
      if (finished->id == id) return finished->outcome;
    programs.DoWork();
  }
}

}  // namespace

Outcome RunToEnd(SubprocessSet& programs, const Command& command) {
  return RunToEnd(programs, programs.Add(command));
}

Outcome RunToEnd(SubprocessSet& programs, const Solution& solution) {
  return RunToEnd(programs, programs.Add(solution));
}
