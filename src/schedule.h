// The order of a run's tests: each starts as soon as a slot is free, in test
// order, and its block of the transcript comes out as soon as it and every
// earlier test are done.
#ifndef ANSWERGEN_SCHEDULE_H_
#define ANSWERGEN_SCHEDULE_H_

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "status_line.h"
#include "test.h"
#include "test_result.h"

class Schedule {
 public:
  /// The slots stay where they are while the schedule lives. A run of
  /// tests at once tells how it goes on the status line.
  Schedule(const Workspace& workspace, StatusLine& status,
           std::vector<Slot>& slots);

  /// Runs the tests from first to last but those to skip (in test order),
  /// each in a free slot, and puts out their blocks in test order. Returns
  /// when every block is out, or, after a stop, once every program has
  /// ended (no test starts after a stop), with the results of the tests
  /// that ended, in test order.
  std::vector<TestResult> Run(std::int64_t first, std::int64_t last,
                              const std::vector<std::int64_t>& skipped = {});

 private:
  // A test from its start until its block is out.
  struct Entry {
    Entry(const Workspace& workspace, std::int64_t number,
          std::vector<Slot>& slots, std::size_t slot_number)
        : test(workspace, number, slots[slot_number]), slot(slot_number) {}
    Test test;
    std::size_t slot;
    bool done = false;
    double started = 0;  // on the run's clock
  };

  bool Stopped() const;
  // Shows how the run goes on the status line.
  void ShowStatus();
  void StartTests();
  // Hands what relayed programs wrote, and then each finished program, to
  // the test that waits for it. Returns whether anything came.
  bool TakeFinished();
  // Notes what the test waits for next, or that it is done.
  void Await(Entry& entry, std::optional<int> program);
  void PutOutDoneBlocks();
  // Writes what a relayed solution wrote, and holds it where its block
  // would take too much.
  void Relay(Entry& entry, const Chunk& chunk);
  // Takes again what held solutions write, where they may.
  void ReleaseHeld();

  Workspace workspace_;
  StatusLine& status_;
  std::vector<Slot>& slots_;
  std::vector<std::size_t> free_;  // the slots no test runs in, next last
  std::int64_t first_ = 0;
  std::int64_t next_ = 0;  // the next test to start
  std::int64_t last_ = -1;
  std::vector<std::int64_t> skipped_;
  std::size_t next_skipped_ = 0;  // the first of them not passed yet
  std::deque<Entry> tests_;  // in test order, from the oldest block not out
  std::map<int, Entry*> awaited_;    // by the program each waits for
  std::set<int> held_;               // solutions whose output is not taken
  std::vector<TestResult> results_;  // of those that ended, as they did
};

#endif  // ANSWERGEN_SCHEDULE_H_
