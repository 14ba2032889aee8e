#include "schedule.h"

Schedule::Schedule(const Workspace& workspace, std::vector<Slot>& slots)
    : workspace_(workspace), slots_(slots) {
  for (std::size_t k = slots.size(); k-- > 0;) free_.push_back(k);
}

void Schedule::Run(std::int64_t first, std::int64_t last) {
  next_ = first;
  last_ = last;
  for (;;) {
    StartTests();
    const bool took = TakeFinished();
    if (!Stopped()) PutOutDoneBlocks();
    if (awaited_.empty() && (Stopped() || next_ > last_)) return;
    if (!took) workspace_.programs.DoWork();
  }
}

bool Schedule::Stopped() const {
  return workspace_.programs.StopRequested() != StopRequest::kNone;
}

void Schedule::StartTests() {
  while (!Stopped() && next_ <= last_ && !free_.empty()) {
    const std::size_t slot = free_.back();
    free_.pop_back();
    tests_.emplace_back(workspace_, next_++, slots_, slot);
    Await(tests_.back(), tests_.back().test.Begin());
  }
}

bool Schedule::TakeFinished() {
  bool took = false;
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
  if (entry.test.block().failed) ++failed_;
}

void Schedule::PutOutDoneBlocks() {
  while (!tests_.empty() && tests_.front().done) {
    const Test& test = tests_.front().test;
    workspace_.transcript.PutOut(test.block());
    if (test.solution())
      times_.push_back({test.block().test, *test.solution()});
    tests_.pop_front();
  }
}
