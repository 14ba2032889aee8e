/*
 * Builds each name and path from the job's program and problem names, touching no disk. Small
 * functions fill patterns or join strings, and RunFiles gathers their results into one list of
 * bare entry names. The run clears the list's working entries before the compile and removes them
 * in list order at its end.
 */
#include "run_files.h"

#include "command_texts.h"
#include "fill.h"

namespace {

const char kProgramFile[] = "%s.exe";
const char kObjectFile[] = "%s.o";
const char kWorkingInputFile[] = "%s.INP";
const char kOutputFile[] = "%s.OUT";
// Pads to two digits but does not cut: 7 gives Test07, 123 gives Test123. The two patterns below
// repeat this part, so all three must change together.
const char kTestFolder[] = "Test%02d";
const char kInputFile[] = "%s\\Test%02d\\%s.INP";
// The last two fields together must spell what AnswerName returns.
const char kAnswerFile[] = "%s\\Test%02d\\%s%s";
const char kRecordName[] = ".answergen-answers";
const char kSetAsideRecordName[] = ".answergen-answers.bad";

}  // namespace

std::string ProgramFile(const Job& job) {
  return Fill(kProgramFile, {job.program});
}

std::string ObjectFile(const Job& job) {
  return Fill(kObjectFile, {job.program});
}

std::string WorkingInputFile(const Job& job) {
  return Fill(kWorkingInputFile, {job.problem});
}

std::string OutputFile(const Job& job) {
  return Fill(kOutputFile, {job.problem});
}

std::string AnswerName(const Job& job) {
  return job.problem + job.answer_suffix;
}

std::string InputFile(const Job& job, std::int64_t test) {
  return Fill(kInputFile, {job.problem, test, job.problem});
}

std::string AnswerFile(const Job& job, std::int64_t test) {
  return Fill(kAnswerFile, {job.problem, test, job.problem, job.answer_suffix});
}

std::string TestFolder(std::int64_t test) { return Fill(kTestFolder, {test}); }

// Without the empty case, a bare name would become "\name", a path from the drive's root.
std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "\\" + name;
}

std::string RunFolder(const Job& job) { return ".answergen-" + job.problem; }

std::string LockFile(const std::string& problem) {
  return problem + ".answergen-lock";
}

// Takes an entry's name, not a path, since the prefix goes in front: SUM.OUT gives
// .answergen-SUM.OUT.part.
std::string PartialFile(const std::string& answer) {
  return ".answergen-" + answer + ".part";
}

std::string RecordFile(const Job& job) {
  return InFolder(job.problem, kRecordName);
}

std::string SetAsideRecordFile(const Job& job) {
  return InFolder(job.problem, kSetAsideRecordName);
}

std::string VersionOutputFile(const std::string& folder) {
  return InFolder(folder, "version.out");
}

std::string VersionErrorFile(const std::string& folder) {
  return InFolder(folder, "version.err");
}

std::vector<RunFile> RunFiles(const Job& job) {
  std::vector<RunFile> files;
  const auto add = [&files](const std::string& name) {
    files.push_back({name, false, ""});
  };
  const auto working = [&files](const std::string& name,
                                const std::string& removal) {
    files.push_back({name, true, removal});
  };
  if (job.language != Language::kPython)
    working(ProgramFile(job), RemoveProgramCommand(job));
  if (job.language == Language::kPascal)
    working(ObjectFile(job), RemoveObjectCommand(job));
  working(WorkingInputFile(job), RemoveInputCommand(job));
  // With no command given, the clean-up leaves this file to its direct removal from the disk.
  working(OutputFile(job), "");
  add(RunFolder(job));
  add(LockFile(job.problem));
  // Equals the entry before it when program and problem share a name.
  add(LockFile(job.program));
  add(AnswerName(job));
  add(PartialFile(AnswerName(job)));
  if (job.changed) {
    add(kRecordName);
    add(std::string(kRecordName) + ".new");
    add(kSetAsideRecordName);
    // The empty folder yields the bare entry name, version.out.
    add(VersionOutputFile(""));
    add(VersionErrorFile(""));
  }
  return files;
}
