#include "changed.h"

#include <memory>

#include "hash.h"
#include "texts.h"

namespace {

// The most of a version command's output that is read.
constexpr std::size_t kVersionBytes = 4096;

}  // namespace

std::vector<std::int64_t> ChangedTests::FindUpToDate(
    const std::vector<std::int64_t>& tests, const std::string& folder) {
  ReadRecord();
  maker_ = Maker(folder);
  std::vector<std::int64_t> up_to_date;
  if (maker_.empty()) return up_to_date;
  for (const std::int64_t test : tests) {
    if (programs_.StopRequested() != StopRequest::kNone) break;
    const std::optional<StoredAnswer> line = record_.Find(test, AnswerName());
    if (!line || line->maker != maker_) continue;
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
bool ChangedTests::Keep(const std::vector<std::int64_t>& answered,
                        const std::vector<std::int64_t>& failed,
                        const std::map<std::int64_t, AnswerDigests>& digests) {
  for (const std::int64_t test : failed) {
    changed_ = changed_ || record_.Find(test, AnswerName()).has_value();
    record_.Erase(test, AnswerName());
  }
  for (const std::int64_t test : answered) {
    const auto taken = digests.find(test);
    const std::optional<StoredAnswer> before = record_.Find(test, AnswerName());
    // What made the answer: the program compiled, or the script as its
    // interpreter read it for this test.
    const std::string source = taken == digests.end() ? ""
                               : job_.language == Language::kPython
                                   ? taken->second.script
                                   : compiled_;
    if (!version_ || source.empty() || taken->second.input.empty() ||
        taken->second.answer.empty()) {
      changed_ = changed_ || before.has_value();
      record_.Erase(test, AnswerName());
      continue;
    }
    const StoredAnswer now = {taken->second.input, taken->second.answer,
                              MakerDigest(job_, source, *version_)};
    changed_ = changed_ || !before || !(*before == now);
    record_.Set(test, AnswerName(), now);
  }
  if (!changed_) return true;
  if (disk_.ReplaceFile(RecordFile(job_), record_.Text())) {
    changed_ = false;
    return true;
  }
  console_.WriteError("answergen: the record " + RecordFile(job_) +
                      " could not be written; the next run with --changed "
                      "runs these tests again\n");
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
  console_.WriteError(
      "answergen: " + name +
      (file ? " is not a record that answergen can read"
            : " cannot be read: " + why) +
      (disk_.MoveAside(name, aside) ? "; it is set aside as " + aside : "") +
      "; every test runs\n");
}

// The source is digested before the compile, and so a source changed
// while it runs is found changed by the next run.
std::string ChangedTests::Maker(const std::string& folder) {
  const std::optional<std::string> source = HashFile(disk_, job_.source, true);
  version_ = source ? VersionLine(folder) : std::nullopt;
  if (source && version_) return MakerDigest(job_, *source, *version_);
  if (programs_.StopRequested() == StopRequest::kNone)
    console_.WriteError(
        "answergen: " +
        std::string(!source ? job_.source + " could not be read"
                    : job_.language == Language::kPython
                        ? "the Python interpreter's version could not be read"
                        : VersionCommand(job_) + " failed") +
        ", so what makes the answers is not known: every test runs, and the "
        "record keeps no line for them\n");
  return "";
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
  console_.WriteError("answergen: " + job_.source +
                      " changed while it was compiled: the record keeps no "
                      "line for the answers of this run\n");
}

std::optional<std::string> ChangedTests::VersionLine(
    const std::string& folder) {
  const Streams streams = {InFolder(folder, "version.out"),
                           InFolder(folder, "version.err")};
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

std::string ChangedTests::AnswerName() const {
  return job_.problem + job_.answer_suffix;
}
