// answergen under faults. Whatever goes wrong, the promise holds: no answer
// outside the range and no input changes, no answer is stored that the
// solution did not write for that very test, the working folder is left
// without the tool's working files, and the exit status tells the truth.
#include <signal.h>
#include <sys/mount.h>

#include <chrono>
#include <thread>

#include "task_fixture.h"

namespace {

// Each file of a folder by its path, as its size and a hash of its bytes.
using Snapshot =
    std::map<std::string, std::pair<std::uintmax_t, std::uint64_t>>;

std::uint64_t HashOfFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i)
      hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
  }
  return hash;
}

std::uint64_t HashOfText(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text)
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

class Faults : public TaskFolder {
 protected:
  void TearDown() override {
    if (!immutable_.empty())
      std::system(("chattr -i '" + immutable_.string() + "'").c_str());
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    TaskFolder::TearDown();
  }

  Snapshot Take() {
    Snapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "SUM"))
      if (entry.is_regular_file())
        snapshot[fs::relative(entry.path(), dir_).string()] = {
            entry.file_size(), HashOfFile(entry.path())};
    return snapshot;
  }

  // Checks the promise for a run over tests first..last of SUM, given the
  // answers the solution gives to the tests that can get one.
  void ExpectPromiseKept(const Snapshot& before, int first, int last,
                         const std::map<int, std::string>& answers) {
    const Snapshot after = Take();
    auto in_range_answer = [&](const std::string& path) {
      for (int n = first; n <= last; ++n)
        if (path == "SUM/" + TestName(n) + "/SUM.OUT") return n;
      return 0;
    };
    for (const auto& [path, file] : before)
      if (!in_range_answer(path)) {
        ASSERT_TRUE(after.count(path)) << path << " is gone";
        EXPECT_EQ(after.at(path), file) << path << " changed";
      }
    for (const auto& [path, file] : after) {
      const int n = in_range_answer(path);
      if (!n) {
        EXPECT_TRUE(before.count(path)) << path << " was made";
        continue;
      }
      if (before.count(path) && before.at(path) == file) continue;  // kept
      ASSERT_TRUE(answers.count(n)) << path << " is no answer of the solution";
      const std::string& answer = answers.at(n);
      EXPECT_EQ(file, std::make_pair(std::uintmax_t{answer.size()},
                                     HashOfText(answer)))
          << path << " is not the solution's answer";
    }
    EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
  }

  fs::path immutable_;
  bool mounted_ = false;
};

TEST_F(Faults, ReadOnlyTestFolder) {
  MakeTask({"1 2\n", "3 4\n", "5 6\n"});
  Write("SUM/Test02/SUM.OUT", "old\n");
  immutable_ = dir_ / "SUM/Test02";
  if (geteuid() == 0) {
    // Permissions do not hold root back; an immutable folder does.
    if (std::system(
            ("chattr +i '" + immutable_.string() + "' 2>/dev/null").c_str()) !=
        0) {
      immutable_.clear();
      GTEST_SKIP() << "chattr +i is not supported here";
    }
  } else {
    fs::permissions(immutable_, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const Snapshot before = Take();
  const Result r = Run({"SUM.PAS", "3", "1", ".OUT", kQuiet});
  if (geteuid() != 0) fs::permissions(immutable_, fs::perms::owner_all);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("answergen: Test02 got no answer"), std::string::npos)
      << r.err;
  ExpectPromiseKept(before, 1, 3, {{1, "3\n"}, {3, "11\n"}});
}

TEST_F(Faults, FullDisk) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  dir_ = root_ / "disk";
  fs::create_directory(dir_);
  if (mount("answergen-test", dir_.c_str(), "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << strerror(errno);
  mounted_ = true;
  // Test 2's answer of 4 MiB does not fit.
  MakeTask({"1 2\n", "-6 4\n", "5 6\n"});
  const Snapshot before = Take();
  const Result r = Run({"SUM.PAS", "3", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("answergen: Test02 got no answer"), std::string::npos)
      << r.err;
  ExpectPromiseKept(before, 1, 3, {{1, "3\n"}, {3, "11\n"}});
}

TEST_F(Faults, SolutionsKilledBySignals) {
  MakeTask({"1 2\n", "-2 0\n", "-5 0\n", "7 7\n"});
  Write("SUM/Test02/SUM.OUT", "old\n");
  Write("SUM/Test03/SUM.OUT", "old\n");
  const Snapshot before = Take();
  const Result r = Run({"SUM.PAS", "4", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("answergen: Test02 got no answer: SUM ended with "
                       "status 137"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("answergen: Test03 got no answer: SUM ended with "
                       "status 139"),
            std::string::npos)
      << r.err;
  ExpectPromiseKept(before, 1, 4, {{1, "3\n"}, {4, "14\n"}});
  EXPECT_FALSE(Exists("SUM/Test02/SUM.OUT"));
}

TEST_F(Faults, SolutionWritesTwoHundredMebibytes) {
  MakeTask({"-6 200\n"});
  const Snapshot before = Take();
  const Result r = Run({"SUM.PAS", "1", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string line(255, 'x');
  line += '\n';
  std::string answer;
  answer.reserve(200u << 20);
  for (int i = 0; i < 200 * 4096; ++i) answer += line;
  ExpectPromiseKept(before, 1, 1, {{1, answer}});
  EXPECT_EQ(fs::file_size(dir_ / "SUM/Test01/SUM.OUT"), 200u << 20);
}

TEST_F(Faults, StopSignalsInTheMiddleOfARun) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    MakeTask({"1 1\n", "-4 0\n", "3 3\n"});
    Write("SUM/Test02/SUM.OUT", "old\n");
    Write("SUM/Test03/SUM.OUT", "old\n");
    const Snapshot before = Take();
    const pid_t pid = Start({"SUM.PAS", "3", "1", ".OUT", kQuiet});
    for (int i = 0; i < 600 && !Exists("started"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(Exists("started"));
    fs::remove(dir_ / "started");
    kill(pid, signal);
    const Result r = Finish(pid);
    EXPECT_EQ(r.status, 128 + signal);
    EXPECT_EQ(r.out.find("Chuong trinh"), std::string::npos);
    ExpectPromiseKept(before, 1, 3, {{1, "2\n"}});
    EXPECT_FALSE(Exists("SUM/Test02/SUM.OUT"));
    EXPECT_EQ(Read("SUM/Test03/SUM.OUT"), "old\n");  // not reached
  }
}

TEST_F(Faults, StandardOutputClosedOrWithoutReader) {
  for (Output output : {Output::kClosed, Output::kPipeWithoutReader}) {
    SCOPED_TRACE(static_cast<int>(output));
    MakeTask({"1 2\n", "3 4\n"});
    const Snapshot before = Take();
    const Result r = Run({"SUM.PAS", "2", "1", ".OUT", kQuiet}, output);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("answergen: standard output could not be written"),
              std::string::npos)
        << r.err;
    // With standard output closed the solution's own output goes nowhere
    // and it answers; on a pipe without reader it is ended by SIGPIPE.
    ExpectPromiseKept(before, 1, 2, {{1, "3\n"}, {2, "7\n"}});
    if (output == Output::kClosed) {
      EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
      EXPECT_EQ(Read("SUM/Test01/SUM.INP"), "1 2\n");
    }
  }
}

}  // namespace
