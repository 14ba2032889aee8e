// answergen --check and --changed end to end: the built tool, the real fpc,
// g++ and python3, in a temporary folder.
#include <sys/stat.h>

#include "task_fixture.h"

namespace {

// A Python solution of SUM that writes a + b, and a C++ one that is one off
// where a is 5 and says so on standard output, not ending its line.
const char kPython[] =
    "a, b = map(int, open('SUM.INP').read().split())\n"
    "open('SUM.OUT', 'w').write(str(a + b) + '\\n')\n";
const char kOffByOne[] =
    "#include <fstream>\n"
    "#include <iostream>\n"
    "int main() {\n"
    "  long a, b;\n"
    "  std::ifstream(\"SUM.INP\") >> a >> b;\n"
    "  std::ofstream(\"SUM.OUT\") << a + b + (a == 5) << \"\\n\";\n"
    "  if (a == 5) std::cout << \"one off\";\n"
    "}\n";

class Check : public TaskFolder {
 protected:
  // Every file of the task folder with its bytes and the time it was last
  // written, to the nanosecond.
  std::map<std::string, std::string> Snapshot(const std::string& task = "SUM") {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / task)) {
      struct stat st;
      lstat(entry.path().c_str(), &st);
      files[entry.path().string()] =
          std::to_string(st.st_mtim.tv_sec) + "." +
          std::to_string(st.st_mtim.tv_nsec) + " " +
          std::to_string(st.st_mode) + " " +
          (entry.is_regular_file() ? ReadFile(entry.path()) : "");
    }
    return files;
  }

  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + 1))
      ++count;
    return count;
  }
};

// Another solution in another language that is right agrees on every test,
// one at a time and four at once, and leaves the task as it was.
TEST_F(Check, RightSolutionInAnotherLanguageAgreesAndChangesNothing) {
  MakeTask({"1 2\n", "20 22\n", "7 7\n", "100 1\n", "3 4\n"});
  ASSERT_EQ(Run({"SUM.PAS", "5", "1", ".OUT", kQuiet}).status, 0);
  Write("SUM_ALT.PY", kPython);
  const auto before = Snapshot();
  const std::vector<std::string> folder = WorkingFolder();
  std::string outputs[2];
  const char* jobs[] = {"-j1", "-j4"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(jobs[k]);
    const Result r = Run({"--check", jobs[k], "--task", "SUM", "SUM_ALT.PY",
                          "5", "1", ".OUT", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    outputs[k] = r.out;
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(WorkingFolder(), folder);
  }
  EXPECT_EQ(outputs[0],
            "Test01: ok\nTest02: ok\nTest03: ok\nTest04: ok\nTest05: ok\n"
            "5 of 5 tests agree with the stored answers\n"
            "\nChuong trinh da hoan thanh. An Enter de tiep tuc...");
  EXPECT_EQ(outputs[1], outputs[0]);
}

// Each way a test can fail to agree has its line, in test order after what
// the solution printed, the same with tests at once; the task is left as
// it was and the run fails.
TEST_F(Check, EveryTestThatDoesNotAgreeSaysWhy) {
  MakeTask(
      {"2 3\n", "-1 0\n", "-3 0\n", "-4 0\n", "5 5\n", "1 1\n", "", "-10 1\n"});
  Write("SUM.CPP", kOffByOne);
  for (const int test : {1, 2, 3, 4, 5, 7, 8})
    Write("SUM/" + TestName(test) + "/SUM.OUT", test == 5 ? "10\r\n" : "5\n");
  const auto before = Snapshot();
  const std::vector<std::string> folder = WorkingFolder();
  std::string outputs[2];
  const char* jobs[] = {"-j1", "-j4"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(jobs[k]);
    const Result r = Run({"--check", jobs[k], "-t", "1", "--times", "SUM.PAS",
                          "8", "1", ".OUT", kQuiet});
    EXPECT_EQ(r.status, 1) << r.err;
    outputs[k] = r.out;
    fs::remove(dir_ / "started");  // the waiting solution's own
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(WorkingFolder(), folder);
    EXPECT_EQ(r.err.find("got no answer"), std::string::npos) << r.err;
    for (const char* verdict : {"  ok\n", "  status 3\n", "  no output\n",
                                "  time\n", "  no answer\n", "  no input\n"})
      EXPECT_NE(r.err.find(verdict), std::string::npos) << verdict << r.err;
  }
  EXPECT_EQ(outputs[0],
            "solving\nTest01: ok\n"
            "solving\nTest02: ended with status 3\n"
            "solving\nTest03: no output\n"
            "solving\nTest04: ran past its wall-clock limit of 3 s\n"
            "solving\nTest05: ok\n"
            "Test06: no stored answer\n"
            "Test07: no input\n"
            "solving\nTest08: no output: SUM left a link at SUM.OUT, not a "
            "file it wrote\n"
            "2 of 8 tests agree with the stored answers\n"
            "\nChuong trinh da hoan thanh. An Enter de tiep tuc...");
  EXPECT_EQ(outputs[1], outputs[0]);
  // One answer off by one, in C++: the line places it, by words or by
  // bytes; held to the bytes, an answer without its last line break does
  // not agree.
  const struct {
    std::vector<std::string> options;
    std::string answer;
    std::string line;
  } cases[] = {
      {{"--check"},
       "10\r\n",
       "Test05: wrong answer: line 1, word 1: expected 10, got 11\n"},
      {{"--check", "--exact"},
       "10\r\n",
       "Test05: wrong answer: line 1, byte 2: expected \"0\", got \"1\"\n"},
      {{"--check"}, "11", "Test05: ok\n"},
      {{"--check", "--exact"},
       "11",
       "Test05: wrong answer: line 1, byte 3: expected end of file, got "
       "\"\\n\"\n"},
  };
  for (const auto& c : cases) {
    Write("SUM/Test05/SUM.OUT", c.answer);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"SUM.CPP", "1", "5", ".OUT", ""});
    const Result r = Run(args);
    const bool agrees = c.line == "Test05: ok\n";
    EXPECT_EQ(r.status, agrees ? 0 : 1) << r.err;
    // Its line starts a line of its own.
    EXPECT_EQ(r.out, "one off\n" + c.line + (agrees ? "1" : "0") +
                         " of 1 tests agree with the stored answers\n"
                         "\nChuong trinh da hoan thanh. An Enter de tiep "
                         "tuc...");
  }
}

// The tests each run with --changed started, by their headings.
std::vector<std::string> Started(const std::string& out) {
  std::vector<std::string> tests;
  const std::string heading = "Thuc hien ";
  for (std::size_t at = out.find(heading); at != std::string::npos;
       at = out.find(heading, at + 1))
    tests.push_back(out.substr(at + heading.size(), 6));
  return tests;
}

const std::vector<std::string> kAll = {"Test01", "Test02", "Test03"};
const std::vector<std::string> kNone;

// A second run compiles nothing and starts no solution; each change brings
// back exactly the tests it touches, and a record that is not one is set
// aside.
TEST_F(Check, ChangedRunsOnlyWhatMayHaveChanged) {
  MakeTask({"1 2\n", "3 4\n", "5 6\n"});
  const auto run = [this](const std::string& options = "") {
    return Run({"--changed", "SUM.PAS", "3", "1", ".OUT", options});
  };
  Result r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Started(r.out), kAll);
  EXPECT_EQ(Count(Read("SUM/.answergen-answers"), "\tSUM.OUT\t"), 3);
  r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\nChuong trinh da hoan thanh. An Enter de tiep tuc...");
  EXPECT_EQ(r.err, "");

  const struct {
    const char* change;
    std::function<void()> make;
    std::vector<std::string> started;
    std::string options = "";
  } cases[] = {
      {"an input",
       [this] { Write("SUM/Test02/SUM.INP", "30 40\n"); },
       {"Test02"}},
      {"the source",
       [this] { Write("SUM.PAS", Read("SUM.PAS") + "{ edited }\n"); }, kAll},
      {"COMPILER_OPTIONS", [] {}, kAll, "-O2"},
      {"back to no options", [] {}, kAll},
      {"a deleted answer",
       [this] { fs::remove(dir_ / "SUM/Test03/SUM.OUT"); },
       {"Test03"}},
      {"an edited answer",
       [this] { Write("SUM/Test01/SUM.OUT", "4\n"); },
       {"Test01"}},
      {"a record cut short",
       [this] {
         const std::string record = Read("SUM/.answergen-answers");
         Write("SUM/.answergen-answers", record.substr(0, record.size() - 5));
       },
       kAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    r = run(c.options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Started(r.out), c.started);
    r = run(c.options);
    EXPECT_EQ(Started(r.out), kNone);
  }
  EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
  EXPECT_EQ(Read("SUM/Test02/SUM.OUT"), "70\n");
  EXPECT_TRUE(Exists("SUM/.answergen-answers.bad"));
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));

  // A Python solution of the task, and tests at once.
  Write("SUM_ALT.PY", kPython);
  for (int k = 0; k < 2; ++k) {
    r = Run({"--changed", "-j", "3", "--task", "SUM", "SUM_ALT.PY", "3", "1",
             ".OUT", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Started(r.out), k == 0 ? kAll : kNone);
  }
}

// After a stop the record holds what was stored, and the next run goes on
// from there.
TEST_F(Check, ChangedAfterAStopGoesOnWithWhatWasNotStored) {
  MakeTask({"1 2\n", "3 4\n", "-4 0\n", "7 8\n"});
  const pid_t run = Start({"--changed", "SUM.PAS", "4", "1", ".OUT", kQuiet});
  ASSERT_TRUE(AwaitStart());
  kill(run, SIGINT);
  Result r = Finish(run);
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_NE(r.err.find("answergen: Test01 to Test02 got their answers\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Count(Read("SUM/.answergen-answers"), "\tSUM.OUT\t"), 2);
  Write("SUM/Test03/SUM.INP", "5 6\n");
  r = Run({"--changed", "SUM.PAS", "4", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Started(r.out), (std::vector<std::string>{"Test03", "Test04"}));
  EXPECT_EQ(Read("SUM/Test04/SUM.OUT"), "15\n");
}

// The record is kept in the task folder as it is found, in whatever case
// its name is written.
TEST_F(Check, ChangedKeepsItsRecordInTheTaskFolderAsFound) {
  MakeTask({"1 2\n", "3 4\n"});
  fs::rename(dir_ / "SUM", dir_ / "sum");
  for (int k = 0; k < 2; ++k) {
    const Result r = Run({"--changed", "SUM.PAS", "2", "1", ".OUT", kQuiet});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Started(r.out).size(), k == 0 ? 2u : 0u);
  }
  EXPECT_EQ(Count(Read("sum/.answergen-answers"), "\tSUM.OUT\t"), 2);
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM.PAS", "sum"}));
}

}  // namespace
