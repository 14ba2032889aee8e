#include "changed.h"

#include <memory>

#include "command_texts.h"
#include "hash.h"
#include "messages.h"
#include "run_files.h"

namespace {

// The most of a version command's output that is read.
constexpr std::size_t kVersionBytes = 4096;

}  // namespace

std::vector<std::int64_t> ChangedTests::FindUpToDate(
    const std::vector<std::int64_t>& tests, const std::string& folder) {
  ReadRecord();
  const std::optional<std::string> maker = Maker(folder);
  std::vector<std::int64_t> up_to_date;
  if (!maker) return up_to_date;
  for (const std::int64_t test : tests) {
    if (programs_.StopRequested() != StopRequest::kNone) break;
    const std::optional<StoredAnswer> line =
        record_.Find(test, AnswerName(job_));
    if (!line || line->maker != *maker) continue;
    // The input as the copy reads it, through a link.
    if (HashFile(disk_, InputFile(job_, test), true) == line->input &&
        HashFile(disk_, AnswerFile(job_, test)) == line->answer)
      up_to_date.push_back(test);
  }
  return up_to_date;
}

// An answer is given its line only where what made it is known, and so are
// the digests its test took as its solution started and as its output was
// stored.
bool ChangedTests::Keep(const std::vector<TestResult>& results) {
  const std::string answer = AnswerName(job_);
  for (const TestResult& result : results) {
    const std::optional<StoredAnswer> before =
        record_.Find(result.test, answer);
    const AnswerDigests& taken = result.digests;
    // What made the answer: the program compiled, or the script as its
    // interpreter read it for this test.
    const std::string& source =
        job_.language == Language::kPython ? taken.script : compiled_;
    if (result.verdict != Verdict::kOk || !version_ || source.empty() ||
        taken.input.empty() || taken.answer.empty()) {
      changed_ = changed_ || before.has_value();
      record_.Erase(result.test, answer);
      continue;
    }
    const StoredAnswer now = {taken.input, taken.answer,
                              MakerDigest(job_, source, *version_)};
    changed_ = changed_ || !before || !(*before == now);
    record_.Set(result.test, answer, now);
  }
  if (!changed_) return true;
  if (disk_.ReplaceFile(RecordFile(job_), record_.Text())) {
    changed_ = false;
    return true;
  }
  console_.WriteError(RecordNotWrittenLine(RecordFile(job_)));
  return false;
}

void ChangedTests::ReadRecord() {
  const std::string name = RecordFile(job_);
  std::string why;
  const std::unique_ptr<FileReader> file = disk_.OpenFile(name, false, &why);
  if (!file && why.empty()) return;  // the first run with --changed
  if (file && record_.Read(*file)) return;
  changed_ = true;
  const std::string aside = SetAsideRecordFile(job_);
  console_.WriteError(RecordSetAsideLine(
      name, file ? "" : why, disk_.MoveAside(name, aside) ? aside : ""));
}

// The source is digested before the compile, and so a source changed
// while it runs is found changed by the next run.
std::optional<std::string> ChangedTests::Maker(const std::string& folder) {
  const std::optional<std::string> source = HashFile(disk_, job_.source, true);
  version_ = source ? VersionLine(folder) : std::nullopt;
  if (source && version_) return MakerDigest(job_, *source, *version_);
  if (programs_.StopRequested() == StopRequest::kNone)
    console_.WriteError(
        MakerUnknownLine(!source ? SourceNotReadable(job_.source)
                         : job_.language == Language::kPython
                             ? kPythonVersionUnknown
                             : VersionCommandFailed(VersionCommand(job_))));
  return std::nullopt;
}

// The source is digested right before and right after the compile: the
// program is made of the bytes of both.
void ChangedTests::Compiling() {
  compiled_ = HashFile(disk_, job_.source, true).value_or("");
}

void ChangedTests::Compiled() {
  if (compiled_.empty() || HashFile(disk_, job_.source, true) == compiled_)
    return;
  compiled_.clear();
  console_.WriteError(SourceChangedLine(job_.source));
}

std::optional<std::string> ChangedTests::VersionLine(
    const std::string& folder) {
  const Streams streams = {VersionOutputFile(folder), VersionErrorFile(folder)};
  Outcome outcome;
  if (job_.language == Language::kPython) {
    Solution version;
    version.name = job_.program;
    version.script = job_.source;
    version.options = PythonOptions(job_);
    version.check = kPythonVersion;
    version.streams = streams;
    version.console = ConsoleUse::kApart;
    outcome = RunToEnd(programs_, version);
  } else {
    Command version;
    version.text = VersionCommand(job_);
    version.streams = streams;
    outcome = RunToEnd(programs_, version);
  }
  std::string why;
  std::unique_ptr<FileReader> file =
      disk_.OpenFile(streams.output, false, &why);
  std::string text(kVersionBytes, '\0');
  std::size_t size = 0;
  bool read = file != nullptr;
  while (read && size < text.size()) {
    const std::int64_t got = file->Read(&text[size], text.size() - size);
    read = got >= 0;
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  file.reset();
  disk_.Remove(streams.output);
  disk_.Remove(streams.error);
  if (outcome.status != 0 || !read || size == 0) return std::nullopt;
  text.resize(size);
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}
