// Tests at once: each in a slot of its own, their blocks out in test
// order, a stop that ends them all, and the status line.
#include "schedule.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "status_line.h"
#include "transcript.h"

namespace {

using ScheduleTest = RunTest;

// The schedule runs its tests two at a time in their slots and hands their
// results back in test order, however they ended: each with its verdict,
// the words of its reason, and how its solution's run went; a test skipped
// has none.
TEST_F(ScheduleTest, HandsBackEachTestsResultInTestOrder) {
  disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 ticks 3"},
                {"SUM\\Test02\\SUM.INP", "fail ticks 1"},
                {"SUM\\Test04\\SUM.INP", "silent"},
                {"SUM\\Test05\\SUM.INP", "ok 5"}};
  const Job job = MakeJob("SUM.PAS", ".OUT", "");
  StatusLine status(console);
  Transcript transcript(status, disk);
  transcript.HoldBlocksIn(".answergen-SUM");
  std::vector<Slot> slots = {{".answergen-SUM\\1", true},
                             {".answergen-SUM\\2", true}};
  Schedule schedule({job, set, disk, transcript, false, {}}, status, slots);
  const std::vector<TestResult> results = schedule.Run(1, 5, {3});
  const struct {
    std::int64_t test;
    Verdict verdict;
    std::string reason;
    int status;
    double wall;
  } expected[] = {
      {1, Verdict::kOk, "", 0, 3},
      {2, Verdict::kStatus, "SUM ended with status 3", 3, 1},
      {4, Verdict::kNoOutput, "SUM wrote no SUM.OUT", 0, 1},
      {5, Verdict::kOk, "", 0, 1},
  };
  ASSERT_EQ(results.size(), std::size(expected));
  for (std::size_t k = 0; k < results.size(); ++k) {
    SCOPED_TRACE(expected[k].test);
    EXPECT_EQ(results[k].test, expected[k].test);
    EXPECT_EQ(results[k].verdict, expected[k].verdict);
    EXPECT_EQ(results[k].reason, expected[k].reason);
    ASSERT_TRUE(results[k].solution);
    EXPECT_EQ(results[k].solution->status, expected[k].status);
    EXPECT_EQ(results[k].solution->wall, expected[k].wall);
  }
  EXPECT_EQ(disk.files["SUM\\Test05\\SUM.OUT"], "5");
  EXPECT_EQ(set.most_at_once, 2u);
}

bool IsStatus(const std::string& entry) {
  return entry.rfind("err \r", 0) == 0;
}

bool IsErased(const std::string& entry) {
  return IsStatus(entry) &&
         entry.find_first_not_of("\r ", 4) == std::string::npos;
}

TEST_F(ScheduleTest, TestsAtOnceGiveTheTranscriptOfOneAfterAnother) {
  // They end out of order; the fourth fails half-way.
  const std::map<std::string, std::string> inputs = {
      {"SUM\\Test01\\SUM.INP", "ok 1 ticks 5 print"},
      {"SUM\\Test02\\SUM.INP", "ok 2 ticks 1 print"},
      {"SUM\\Test03\\SUM.INP", "ok 3 ticks 3"},
      {"SUM\\Test04\\SUM.INP", "fail ticks 1 print"},
      {"SUM\\Test05\\SUM.INP", "ok 5 ticks 2 print"},
      {"SUM\\Test06\\SUM.INP", "silent"}};
  std::string out[2], err[2];
  std::map<std::string, std::string> files[2];
  for (int parallel = 0; parallel < 2; ++parallel) {
    SCOPED_TRACE(parallel);
    Reset();
    set.chatty = true;
    for (const auto& [name, text] : inputs) disk.files[name] = text;
    std::vector<std::string> args = {"SUM.PAS", "6", "1", ".OUT", ""};
    if (parallel) args.insert(args.begin(), "-j3");
    EXPECT_EQ(RunWith(args), kExitFailure);
    out[parallel] = Stream(log, "out ");
    err[parallel] = Stream(log, "err ");
    files[parallel] = disk.files;
    EXPECT_EQ(set.most_at_once, parallel ? 3u : 1u);
  }
  EXPECT_EQ(out[1], out[0]);
  EXPECT_EQ(err[1], err[0]);
  EXPECT_NE(out[0].find("printed by SUM\n"), std::string::npos) << out[0];
  // The same answers; nothing left of the private folders.
  for (const std::string nn : {"01", "02", "03", "05"})
    EXPECT_EQ(files[1]["SUM\\Test" + nn + "\\SUM.OUT"], nn.substr(1));
  EXPECT_FALSE(files[1].count("SUM\\Test04\\SUM.OUT"));
  for (const auto& [name, text] : files[1])
    EXPECT_EQ(name.find(".answergen"), std::string::npos) << name;
  EXPECT_FALSE(disk.folders.count(".answergen-SUM"));
  const Log made = {"make .answergen-SUM", "make .answergen-SUM\\1",
                    "make .answergen-SUM\\2", "make .answergen-SUM\\3"};
  EXPECT_EQ(Log(log.begin() + 5, log.begin() + 9), made);
  EXPECT_NE(std::find(log.begin(), log.end(), "remove folder .answergen-SUM"),
            log.end());
}

TEST_F(ScheduleTest, StopWhileSeveralRunEndsThemAndStoresNothing) {
  disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 ticks 1"},
                {"SUM\\Test02\\SUM.INP", "ok 2 ticks 9"},
                {"SUM\\Test03\\SUM.INP", "terminate ticks 9"},
                {"SUM\\Test04\\SUM.INP", "ok 4"}};
  EXPECT_EQ(RunWith({"SUM.PAS", "4", "1", ".OUT", "", "-j", "4"}),
            kExitTerminated);
  for (const std::string nn : {"01", "02", "03", "04"})
    EXPECT_FALSE(disk.files.count("SUM\\Test" + nn + "\\SUM.OUT")) << nn;
  // No test was started after the stop, and no held block came out: only
  // the oldest test's, live, as far as it had got.
  EXPECT_EQ(set.most_at_once, 3u);
  EXPECT_EQ(Stream(log, "out "),
            "\nThuc hien Test01:\n - Delete file cu! \n - File Input\n");
  // The clean-up ran after the stop, and the private folders are gone.
  const Log steps = Steps(log);
  EXPECT_EQ(Log(steps.end() - 3, steps.end()),
            (Log{"run del SUM.exe", "run del SUM.o",
                 "err \nanswergen: stopped; the working files are removed\n"
                 "answergen: no test got its answer\n"
                 "answergen: to go on from Test01: answergen -j 4 SUM.PAS 4 1 "
                 ".OUT \"\"\n"}));
  EXPECT_FALSE(disk.folders.count(".answergen-SUM"));
  EXPECT_FALSE(disk.files.count("SUM.OUT"));
}

// Tests at once on a terminal show how they go on standard error, a line
// that is erased before anything else is written and at the end; the
// transcript is the same without it, and there is none without -j or on
// a file.
TEST_F(ScheduleTest, TestsAtOnceShowAStatusLineOnlyOnATerminal) {
  std::string transcripts[3];
  const struct {
    bool terminal;
    const char* jobs;
    bool shown;
  } cases[] = {
      {true, "-j3", true}, {false, "-j3", false}, {true, "-j1", false}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    Reset();
    console.error_terminal = cases[k].terminal;
    disk.files = {{"SUM\\Test01\\SUM.INP", "ok 1 ticks 5"},
                  {"SUM\\Test02\\SUM.INP", "ok 2 ticks 1"},
                  {"SUM\\Test03\\SUM.INP", "fail ticks 2"},
                  {"SUM\\Test04\\SUM.INP", "ok 4 ticks 1"}};
    EXPECT_EQ(RunWith({cases[k].jobs, "SUM.PAS", "4", "1", ".OUT", ""}),
              kExitFailure);
    transcripts[k] = Stream(log, "out ");
    bool shown = false, erased = true;
    for (const std::string& entry : log) {
      if (IsStatus(entry)) {
        shown = shown || !IsErased(entry);
        erased = IsErased(entry) || entry.find('\n') != std::string::npos;
        if (entry.find("[0/4] 3 running; waiting for Test01 (0 s)") !=
            std::string::npos) {
          EXPECT_FALSE(IsErased(entry));
        }
        continue;
      }
      if (entry.rfind("out ", 0) == 0 || entry.rfind("err ", 0) == 0) {
        EXPECT_TRUE(erased) << "written over the status line: " << entry;
      }
    }
    EXPECT_EQ(shown, cases[k].shown);
  }
  EXPECT_EQ(transcripts[0], transcripts[1]);
  EXPECT_EQ(transcripts[0], transcripts[2]);
}

}  // namespace
