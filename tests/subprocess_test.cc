#include "subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Processes on a pretend clock. A program runs for the seconds its text (or
// a solution's name) says, "builtin" is done at once; one that is "deaf"
// does not end on a stop. Wait moves the clock to the first end, stop or
// `until`, whichever comes first; `late` makes it wake that much later, as a
// run busy elsewhere would, and `unseen` keeps the ends it finds for the
// next Wait, as a system's do that have not reached the run yet. Where
// none of these comes, it sleeps until Wake is called (10 s at most, which
// it counts as `unwoken`); a Wake that came before makes it return at once.
class FakeProcesses : public Processes {
 public:
  std::string Unfit() const override { return ""; }
  std::string MemoryLimitProblem(std::int64_t) const override { return ""; }
  bool TellsProcessorTime() override { return true; }

  std::optional<int> Start(int id, const Command& command) override {
    if (command.text == "builtin") return 0;
    return Begin(id, command.text);
  }

  std::optional<int> Start(int id, const Solution& solution) override {
    return Begin(id, solution.name);
  }

  std::vector<Exit> Wait(double until) override {
    ++waits;
    untils.push_back(until);
    {
      std::unique_lock<std::mutex> lock(wakes.mutex);
      if (wakes.woken) {
        wakes.woken = false;
        return {};
      }
    }
    double wake = until;
    for (const auto& [id, program] : programs)
      if (!program.held) wake = std::min(wake, program.ends);
    if (stop_at < wake) {
      wake = stop_at;
      stop_at = kNever;
      stop = StopRequest::kInterrupt;
      ++stops;
    }
    if (wake != kNever) now = std::max(now, wake + late);
    if (wake == kNever) {
      std::unique_lock<std::mutex> lock(wakes.mutex);
      wakes.slept = true;
      if (!wakes.woke.wait_for(lock, std::chrono::seconds(10),
                               [this] { return wakes.woken; }))
        ++unwoken;
      wakes.woken = false;
      return {};
    }
    std::vector<Exit> exits;
    if (unseen) {
      unseen = false;
      return exits;
    }
    for (auto it = programs.begin(); it != programs.end();) {
      if (it->second.held || it->second.ends > now) {
        ++it;
        continue;
      }
      Outcome outcome;
      outcome.status = it->second.status;
      exits.push_back({it->first, it->second.ends, outcome});
      it = programs.erase(it);
    }
    return exits;
  }

  void Wake() override {
    std::lock_guard<std::mutex> lock(wakes.mutex);
    wakes.woken = true;
    wakes.woke.notify_all();
  }

  // Returns whether a Wait has slept for want of anything but a Wake.
  bool Slept() {
    std::lock_guard<std::mutex> lock(wakes.mutex);
    return wakes.slept;
  }

  std::vector<Chunk> TakeOutput() override { return {}; }

  // A held program goes no further until it is taken again.
  void Hold(int id, bool held) override {
    Program& program = programs.at(id);
    if (held) {
      program.ends -= now;
      program.held = true;
    } else {
      program.ends += now;
      program.held = false;
    }
  }

  bool EndIfRunning(int id) override {
    const auto found = programs.find(id);
    if (found == programs.end() || found->second.ends <= now) return false;
    found->second.ends = now;
    found->second.status = 137;
    ended[id] = now;
    return true;
  }

  void PassOn(int id) override {
    passed.push_back(id);
    Program& program = programs.at(id);
    if (!program.deaf) program.ends = std::min(program.ends, now + 0.1);
  }

  double Now() const override { return now; }
  StopRequest StopRequested() const override { return stop; }
  int Stops() const override { return stops; }
  std::string Hint(const std::string&) const override { return ""; }

  double now = 0;
  double late = 0;
  bool unseen = false;
  double stop_at = kNever;  // when a stop comes
  StopRequest stop = StopRequest::kNone;
  int stops = 0;
  int waits = 0;
  std::vector<double> untils;   // what each Wait was given
  int unwoken = 0;              // sleeps that no Wake ended
  std::map<int, double> ended;  // those ended here, and when
  std::vector<int> passed;      // those the stop was passed to

 private:
  // Whether Wake has been called since a Wait last returned, and whether a
  // Wait has slept; a fake made anew has done neither.
  struct Wakes {
    Wakes() = default;
    Wakes(const Wakes&) {}
    Wakes& operator=(const Wakes&) {
      std::lock_guard<std::mutex> lock(mutex);
      woken = slept = false;
      return *this;
    }
    std::mutex mutex;
    std::condition_variable woke;
    bool woken = false;
    bool slept = false;
  };

  struct Program {
    double ends;  // while it is held, how long it has left
    int status = 0;
    bool deaf = false;
    bool held = false;
  };

  std::optional<int> Begin(int id, const std::string& text) {
    Program program;
    program.deaf = text.rfind("deaf ", 0) == 0;
    program.ends = now + std::stod(program.deaf ? text.substr(5) : text);
    programs[id] = program;
    return std::nullopt;
  }

  std::map<int, Program> programs;
  Wakes wakes;
};

Solution Timed(const std::string& seconds, double limit) {
  Solution solution;
  solution.name = seconds;
  solution.wall_limit = limit;
  return solution;
}

Command Text(const std::string& text) {
  Command command;
  command.text = text;
  return command;
}

// Takes every finished program, by number.
std::map<int, Outcome> TakeAll(SubprocessSet& set) {
  std::map<int, Outcome> taken;
  while (const std::optional<Finished> finished = set.NextFinished())
    taken[finished->id] = finished->outcome;
  return taken;
}

struct SubprocessSetTest : ::testing::Test {
  FakeProcesses processes;
  std::unique_ptr<SubprocessSet> set = NewSubprocessSet(processes);
};

TEST_F(SubprocessSetTest, BuiltInIsFinishedBeforeAnyWait) {
  const int id = set->Add(Text("builtin"));
  const std::optional<Finished> finished = set->NextFinished();
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->id, id);
  EXPECT_EQ(finished->outcome.status, 0);
  // One waiting to be taken makes a wait return at once.
  set->Add(Text("builtin"));
  set->Add(Text("5"));
  set->DoWork();
  EXPECT_EQ(processes.now, 0);
  EXPECT_EQ(TakeAll(*set).size(), 1u);
}

// A solution is judged by its own clock: late only if it still ran at its
// deadline, however late the run comes to take its end.
TEST_F(SubprocessSetTest, SolutionIsJudgedByItsOwnClock) {
  const struct {
    const char* what;
    std::string runs;
    double late;  // how much later than asked the run wakes
    bool unseen;  // its end reaches the run only after its deadline
    bool timed_out;
    double wall;
  } cases[] = {
      {"ends before its limit", "0.4", 0, false, false, 0.4},
      {"ends before its limit, taken late", "0.4", 2, false, false, 0.4},
      {"ends before its limit, seen after it", "0.45", 0.2, true, false, 0.45},
      {"runs at its limit", "3", 0, false, true, 0.5},
      {"runs at its limit, run woken late", "3", 0.05, false, true, 0.55},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    processes = FakeProcesses();
    processes.late = c.late;
    processes.unseen = c.unseen;
    set = NewSubprocessSet(processes);
    const int id = set->Add(Timed(c.runs, 0.5));
    std::map<int, Outcome> taken;
    while (!taken.count(id)) {
      set->DoWork();
      taken = TakeAll(*set);
    }
    EXPECT_EQ(taken[id].timed_out, c.timed_out);
    EXPECT_NEAR(taken[id].wall, c.wall, 1e-9);
  }
}

// A solution whose output is held waits meanwhile: that time counts against
// no limit and not in its wall time.
TEST_F(SubprocessSetTest, TimeHeldCountsAgainstNoLimit) {
  const int id = set->Add(Timed("0.4", 0.5));
  set->Hold(id, true);
  set->DoWork(3);
  EXPECT_EQ(processes.now, 3);
  EXPECT_TRUE(TakeAll(*set).empty());
  set->Hold(id, false);
  std::map<int, Outcome> taken;
  while (!taken.count(id)) {
    set->DoWork();
    taken = TakeAll(*set);
  }
  EXPECT_FALSE(taken[id].timed_out);
  EXPECT_NEAR(taken[id].wall, 0.4, 1e-9);
}

// Programs that end all the time around it do not keep the set from
// ending one at its limit, at its limit.
TEST_F(SubprocessSetTest, LimitIsKeptWhileOthersEndAllTheTime) {
  const int slow = set->Add(Timed("3", 0.5));
  std::map<int, Outcome> taken;
  for (int others = 0; !taken.count(slow); ++others) {
    ASSERT_LT(others, 1000);
    set->Add(Timed("0.01", 0.5));
    set->DoWork();
    for (const auto& [id, outcome] : TakeAll(*set)) taken[id] = outcome;
  }
  EXPECT_TRUE(taken[slow].timed_out);
  EXPECT_NEAR(processes.ended.at(slow), 0.5, 0.011);
  taken.erase(slow);
  for (const auto& [id, outcome] : taken) EXPECT_FALSE(outcome.timed_out) << id;
}

// A stop reaches each program that runs then, once; those that do not end
// on it are ended a second later, or at once at the next stop. What starts
// after it, the clean-up, is neither stopped nor ended.
TEST_F(SubprocessSetTest, StopIsPassedOnOnceThenEndsTheDeaf) {
  for (const bool second_stop : {false, true}) {
    SCOPED_TRACE(second_stop);
    processes = FakeProcesses();
    set = NewSubprocessSet(processes);
    const int obeys = set->Add(Text("30"));
    const int deaf = set->Add(Text("deaf 30"));
    processes.stop_at = 2;
    set->DoWork();
    EXPECT_EQ(processes.now, 2);
    EXPECT_EQ(processes.passed, (std::vector<int>{obeys, deaf}));
    const int clean_up = set->Add(Text("0.5"));
    if (second_stop) processes.stop_at = 2.05;
    std::map<int, Outcome> taken;
    while (taken.size() < 3) {
      set->DoWork();
      for (const auto& [id, outcome] : TakeAll(*set)) taken[id] = outcome;
    }
    EXPECT_EQ(processes.passed.size(), 2u);
    // The second stop ends at once what has not ended on the first.
    EXPECT_EQ(processes.ended.count(obeys), second_stop ? 1u : 0u);
    EXPECT_NEAR(processes.ended.at(deaf), second_stop ? 2.05 : 3, 1e-9);
    EXPECT_FALSE(processes.ended.count(clean_up));
    EXPECT_EQ(taken[clean_up].status, 0);
  }
}

// A stop that another thread noted (Ctrl+C on Windows) before the set saw
// it is passed on before the next program starts: the clean-up is not
// stopped.
TEST_F(SubprocessSetTest, CleanUpStartedAfterAStopIsNotStopped) {
  const int running = set->Add(Text("deaf 30"));
  processes.stop = StopRequest::kInterrupt;
  processes.stops = 1;
  const int clean_up = set->Add(Text("0.5"));
  EXPECT_EQ(processes.passed, std::vector<int>{running});
  std::map<int, Outcome> taken;
  while (taken.size() < 2) {
    set->DoWork();
    for (const auto& [id, outcome] : TakeAll(*set)) taken[id] = outcome;
  }
  EXPECT_EQ(processes.passed, std::vector<int>{running});
  EXPECT_FALSE(processes.ended.count(clean_up));
  EXPECT_EQ(processes.ended.count(running), 1u);
}

// Takes what finishes until `id` has, into `taken`.
void TakeUntil(SubprocessSet& set, int id, std::map<int, Outcome>& taken) {
  while (!taken.count(id)) {
    set.DoWork();
    for (const auto& [k, outcome] : TakeAll(set)) taken[k] = outcome;
  }
}

// Work on a thread of its own holds up no program: while it runs, a
// solution that runs past its limit is ended at its limit. The work
// finishes as a program does, with its status.
TEST_F(SubprocessSetTest, WorkHoldsUpNoProgram) {
  std::atomic<bool> release{false};
  const int work = set->AddWork([&release](const std::atomic<bool>&) {
    while (!release) std::this_thread::yield();
    return 4;
  });
  const int slow = set->Add(Timed("3", 0.5));
  std::map<int, Outcome> taken;
  TakeUntil(*set, slow, taken);
  EXPECT_TRUE(taken[slow].timed_out);
  EXPECT_NEAR(processes.ended.at(slow), 0.5, 1e-9);
  EXPECT_FALSE(taken.count(work));
  release = true;
  TakeUntil(*set, work, taken);
  EXPECT_EQ(taken[work].status, 4);
}

// A stop tells the work that runs, and it is waited for; so does the end
// of the set.
TEST_F(SubprocessSetTest, AStopReachesWork) {
  const auto until_stopped = [](const std::atomic<bool>& stopped) {
    while (!stopped) std::this_thread::yield();
    return 7;
  };
  const int work = set->AddWork(until_stopped);
  processes.stop_at = 1;
  std::map<int, Outcome> taken;
  TakeUntil(*set, work, taken);
  EXPECT_EQ(taken[work].status, 7);
  EXPECT_GE(processes.now, 1);
  std::atomic<bool> done{false};
  {
    FakeProcesses others;
    const std::unique_ptr<SubprocessSet> gone = NewSubprocessSet(others);
    gone->AddWork([&](const std::atomic<bool>& stopped) {
      const int status = until_stopped(stopped);
      done = true;
      return status;
    });
  }
  EXPECT_TRUE(done);
}

// Work that is done wakes the wait: with nothing else to wait for, the set
// sleeps without a timeout (it does not look at the work now and then), and
// the work's end ends that sleep.
TEST_F(SubprocessSetTest, DoneWorkWakesAWaitWithoutTimeout) {
  const int work = set->AddWork([this](const std::atomic<bool>& stopped) {
    while (!processes.Slept() && !stopped) std::this_thread::yield();
    return 5;
  });
  set->DoWork();
  EXPECT_EQ(processes.untils, std::vector<double>{kNever});
  EXPECT_EQ(processes.unwoken, 0);
  const std::optional<Finished> finished = set->NextFinished();
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->id, work);
  EXPECT_EQ(finished->outcome.status, 5);
}

TEST_F(SubprocessSetTest, IdleWaitSleepsOnlyWithATimeout) {
  set->DoWork();
  EXPECT_EQ(processes.waits, 0);
  set->DoWork(0.25);
  EXPECT_EQ(processes.waits, 1);
  EXPECT_EQ(processes.now, 0.25);
}

}  // namespace
