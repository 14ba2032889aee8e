#include "run_files.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace {

TEST(RunFiles, NameTheFilesTheRunChecks) {
  const Job job = MakeJob("MY SUM.PAS", ".ANS", "");
  EXPECT_EQ(ProgramFile(job), "MY SUM.exe");
  EXPECT_EQ(OutputFile(job), "MY SUM.OUT");
  EXPECT_EQ(InputFile(job, 9), "MY SUM\\Test09\\MY SUM.INP");
  EXPECT_EQ(AnswerFile(job, 9), "MY SUM\\Test09\\MY SUM.ANS");
}

// The working files are what each compiler makes, then the working copy of
// the input and the output, and the clean-up removes them with those
// commands and no others; the program is named after the source, the rest
// after the task.
TEST(RunFiles, WorkingFilesAreWhatTheCompileMakesAndTheRunCopies) {
  Job task = MakeJob("SUM_REF.CPP", ".OUT", "-O2", Language::kCpp);
  task.problem = "SUM";
  const struct {
    Job job;
    std::vector<std::string> working;  // each file, then its removal
  } cases[] = {
      {MakeJob("SUM.PAS", ".OUT", "-O2"),
       {"SUM.exe", "del SUM.exe", "SUM.o", "del SUM.o", "SUM.INP",
        "del SUM.INP", "SUM.OUT", ""}},
      {MakeJob("A B.PP", ".OUT", ""),
       {"A B.exe", "del \"A B.exe\"", "A B.o", "del \"A B.o\"", "A B.INP",
        "del \"A B.INP\"", "A B.OUT", ""}},
      {MakeJob("SUM.C", ".OUT", "", Language::kC),
       {"SUM.exe", "del SUM.exe", "SUM.INP", "del SUM.INP", "SUM.OUT", ""}},
      {task,
       {"SUM_REF.exe", "del SUM_REF.exe", "SUM.INP", "del SUM.INP", "SUM.OUT",
        ""}},
      {MakeJob("SUM.PY", ".OUT", "", Language::kPython),
       {"SUM.INP", "del SUM.INP", "SUM.OUT", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job.source);
    std::vector<std::string> working;
    for (const RunFile& file : RunFiles(c.job)) {
      if (!file.working) continue;
      working.insert(working.end(), {file.name, file.removal});
    }
    EXPECT_EQ(working, c.working);
  }
}

// Every name the run makes is on the list: the locks of the task and the
// program, the run folder, the answer and the part a move across file
// systems writes, and with --changed the record's.
TEST(RunFiles, TheListNamesEveryFileTheJobNames) {
  Job job = MakeJob("SUM_REF.PAS", ".ANS", "");
  job.problem = "SUM";
  job.changed = true;
  std::vector<std::string> names;
  for (const RunFile& file : RunFiles(job)) names.push_back(file.name);
  for (const char* name :
       {"SUM_REF.exe", "SUM_REF.o", "SUM.INP", "SUM.OUT", ".answergen-SUM",
        "SUM.answergen-lock", "SUM_REF.answergen-lock", "SUM.ANS",
        ".answergen-SUM.ANS.part", ".answergen-answers",
        ".answergen-answers.new", ".answergen-answers.bad", "version.out",
        "version.err"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace
