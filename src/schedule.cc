#include "schedule.h"

#include <algorithm>

#include "messages.h"

Schedule::Schedule(const Workspace& workspace, StatusLine& status,
                   std::vector<Slot>& slots)
    : workspace_(workspace), status_(status), slots_(slots) {
  for (std::size_t k = slots.size(); k-- > 0;) free_.push_back(k);
}

// Tests at once keep their solutions off the terminal, which the status
// line then has to itself between the transcript's writes; it is looked at
// again at least once a second, for the time of the oldest test.
std::vector<TestResult> Schedule::Run(
    std::int64_t first, std::int64_t last,
    const std::vector<std::int64_t>& skipped) {
  first_ = next_ = first;
  last_ = last;
  skipped_ = skipped;
  const bool ticking = status_.Enable(slots_.size() > 1);
  constexpr double kTick = 1;
  for (;;) {
    StartTests();
    const bool took = TakeFinished();
    if (!Stopped()) PutOutDoneBlocks();
    if (awaited_.empty() && (Stopped() || next_ > last_)) break;
    if (ticking) ShowStatus();
    if (!took) workspace_.programs.DoWork(ticking ? kTick : kNever);
  }
  status_.Clear();
  status_.Enable(false);
  std::sort(
      results_.begin(), results_.end(),
      [](const TestResult& a, const TestResult& b) { return a.test < b.test; });
  return std::move(results_);
}

void Schedule::ShowStatus() {
  std::string text = StatusLineText(
      static_cast<std::int64_t>(results_.size()),
      last_ - first_ + 1 - static_cast<std::int64_t>(skipped_.size()),
      awaited_.size());
  if (!tests_.empty() && !tests_.front().done)
    text += WaitingForText(tests_.front().test.result().test,
                           workspace_.programs.Now() - tests_.front().started);
  status_.Show(text);
}

bool Schedule::Stopped() const {
  return workspace_.programs.StopRequested() != StopRequest::kNone;
}

// While the held blocks take too much of their disk, the tests that hold
// them end and come out first.
void Schedule::StartTests() {
  for (;;) {
    while (next_skipped_ < skipped_.size() &&
           skipped_[next_skipped_] <= next_) {
      if (skipped_[next_skipped_] == next_) ++next_;
      ++next_skipped_;
    }
    if (Stopped() || next_ > last_ || free_.empty() ||
        workspace_.transcript.Full())
      break;
    const std::size_t slot = free_.back();
    free_.pop_back();
    tests_.emplace_back(workspace_, next_++, slots_, slot);
    tests_.back().started = workspace_.programs.Now();
    Test& test = tests_.back().test;
    if (tests_.size() == 1) test.MakeLive();
    Await(tests_.back(), test.Begin());
  }
}

bool Schedule::TakeFinished() {
  bool took = false;
  while (const std::optional<Chunk> chunk = workspace_.programs.NextOutput()) {
    took = true;
    const auto found = awaited_.find(chunk->id);
    if (found != awaited_.end() && !Stopped()) Relay(*found->second, *chunk);
  }
  while (const std::optional<Finished> finished =
             workspace_.programs.NextFinished()) {
    took = true;
    const auto found = awaited_.find(finished->id);
    if (found == awaited_.end()) continue;
    Entry& entry = *found->second;
    awaited_.erase(found);
    // After a stop, what ends is not looked at.
    if (!Stopped()) Await(entry, entry.test.Resume(finished->outcome));
  }
  return took;
}

void Schedule::Await(Entry& entry, std::optional<int> program) {
  if (program) {
    awaited_[*program] = &entry;
    return;
  }
  entry.done = true;
  free_.push_back(entry.slot);
  results_.push_back(entry.test.result());
}

// While the held blocks take too much of their disk, what a later test's
// solution writes is not taken: it waits at its next write, its time
// stopped, until its block is live or the held ones are out.
void Schedule::Relay(Entry& entry, const Chunk& chunk) {
  entry.test.Relay(chunk);
  if (!entry.test.live() && held_.count(chunk.id) == 0 &&
      workspace_.transcript.Full()) {
    held_.insert(chunk.id);
    workspace_.programs.Hold(chunk.id, true);
  }
}

void Schedule::ReleaseHeld() {
  if (held_.empty()) return;
  const bool full = workspace_.transcript.Full();
  for (auto id = held_.begin(); id != held_.end();) {
    const auto found = awaited_.find(*id);
    if (full && found != awaited_.end() && !found->second->test.live()) {
      ++id;
      continue;
    }
    workspace_.programs.Hold(*id, false);
    id = held_.erase(id);
  }
}

// The oldest block not out is live: it goes out as it is written.
void Schedule::PutOutDoneBlocks() {
  while (!tests_.empty() && tests_.front().done) {
    tests_.front().test.PutOut();
    tests_.pop_front();
  }
  if (!tests_.empty()) tests_.front().test.MakeLive();
  ReleaseHeld();
}
