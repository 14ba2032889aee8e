// answergen end to end: the built tool, the real fpc, a task in a temporary
// folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A solution for problem P: reads "a b" from P.INP and writes a + b to
// P.OUT, saying "solving" on standard output first. Some inputs make it
// misbehave: a = -1 writes a partial answer and ends with status 3, a = -2
// writes one and is killed, a = -3 writes nothing, a = -4 waits to be
// stopped.
std::string Solution(const std::string& problem) {
  return "uses BaseUnix, SysUtils;\n"
         "var f, g: text; a, b: longint;\n"
         "begin\n"
         "  writeln('solving');\n"
         "  assign(f, '" +
         problem +
         ".INP'); reset(f); read(f, a, b); close(f);\n"
         "  if a = -3 then halt(0);\n"
         "  assign(g, '" +
         problem +
         ".OUT'); rewrite(g);\n"
         "  if a < 0 then begin writeln(g, 'partial'); close(g); end;\n"
         "  if a = -1 then halt(3);\n"
         "  if a = -2 then fpKill(fpGetPid, SIGKILL);\n"
         "  if a = -4 then begin\n"
         "    assign(f, 'started'); rewrite(f); close(f); Sleep(60000);\n"
         "  end;\n"
         "  writeln(g, a + b); close(g);\n"
         "end.\n";
}

struct Result {
  int status = -1;
  std::string out, err;
};

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/answergen-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const fs::path& name, const std::string& text) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  std::string Read(const fs::path& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  bool Exists(const fs::path& name) { return fs::exists(dir_ / name); }

  // The entries of the working folder, sorted.
  std::vector<std::string> WorkingFolder() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Starts answergen in the working folder, its input /dev/null, its outputs
  // in files. Returns its process.
  pid_t Start(const std::vector<std::string>& args) {
    const std::string out = (dir_ / ".out").string();
    const std::string err = (dir_ / ".err").string();
    std::vector<std::string> words = {ANSWERGEN_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(120);
      dup2(open("/dev/null", O_RDONLY), 0);
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      execv(argv[0], argv.data());
      _exit(121);
    }
    return pid;
  }

  Result Finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
    result.out = Read(".out");
    result.err = Read(".err");
    fs::remove(dir_ / ".out");
    fs::remove(dir_ / ".err");
    return result;
  }

  Result Run(const std::vector<std::string>& args) {
    return Finish(Start(args));
  }

  // A task SUM whose tests 1..n take the inputs given.
  void MakeTask(const std::vector<std::string>& inputs,
                const std::string& problem = "SUM") {
    Write(problem + ".PAS", Solution(problem));
    for (size_t i = 0; i < inputs.size(); ++i) {
      const std::string nn = (i < 9 ? "0" : "") + std::to_string(i + 1);
      if (!inputs[i].empty())
        Write(problem + "/Test" + nn + "/" + problem + ".INP", inputs[i]);
      else
        fs::create_directories(dir_ / (problem + "/Test" + nn));
    }
  }

  fs::path dir_;
};

const char kQuiet[] = "-v0 -l-";

std::string Transcript(int first, int last, bool solved = true) {
  std::string text;
  for (int n = first; n <= last; ++n) {
    text += "\nThuc hien Test" + std::string(n < 10 ? "0" : "") +
            std::to_string(n) + ":\n - Delete file cu! \n - File Input\n" +
            (solved ? "solving\n" : "") + " - File Output\n";
  }
  return text + "\nChuong trinh da hoan thanh. An Enter de tiep tuc...";
}

TEST_F(EndToEnd, StoresTheAnswersInOrderAndCleansUp) {
  MakeTask({"1 2\n", "3 4\n", "5 6\n"});
  Write("SUM/Test02/SUM.OUT", "old\n");
  const Result r = Run({"SUM.PAS", "3", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Transcript(1, 3));
  EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
  EXPECT_EQ(Read("SUM/Test02/SUM.OUT"), "7\n");
  EXPECT_EQ(Read("SUM/Test03/SUM.OUT"), "11\n");
  EXPECT_EQ(Read("SUM/Test01/SUM.INP"), "1 2\n");
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
  EXPECT_EQ(r.err.find("answergen:"), std::string::npos) << r.err;
}

TEST_F(EndToEnd, LeavesTestsOutsideTheRangeAlone) {
  MakeTask({"1 1\n", "2 2\n", "3 3\n", "4 4\n"});
  Write("SUM/Test01/SUM.ANS", "one\n");
  Write("SUM/Test04/SUM.ANS", "four\n");
  const Result r = Run({"SUM.PAS", "2", "2", ".ANS", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Transcript(2, 3));
  EXPECT_EQ(Read("SUM/Test01/SUM.ANS"), "one\n");
  EXPECT_EQ(Read("SUM/Test02/SUM.ANS"), "4\n");
  EXPECT_EQ(Read("SUM/Test03/SUM.ANS"), "6\n");
  EXPECT_EQ(Read("SUM/Test04/SUM.ANS"), "four\n");
}

TEST_F(EndToEnd, EmptyRangeCompilesAndCleansUp) {
  MakeTask({"1 1\n"});
  const Result r = Run({"SUM.PAS", "0", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Transcript(1, 0));
  EXPECT_FALSE(Exists("SUM/Test01/SUM.OUT"));
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
}

TEST_F(EndToEnd, TestsWithoutAnAnswerAreReportedAndGetNone) {
  // 1 fine, 2 no input, 3 fails, 4 is killed, 5 writes nothing while a
  // stale SUM.OUT waits in the working folder, 6 fine.
  MakeTask({"1 2\n", "", "-1 0\n", "-2 0\n", "-3 0\n", "6 6\n"});
  for (const char* nn : {"01", "02", "03", "04", "05", "06"})
    Write("SUM/Test" + std::string(nn) + "/SUM.OUT", "old\n");
  Write("SUM.OUT", "stale\n");
  const Result r = Run({"SUM.PAS", "6", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
  EXPECT_EQ(Read("SUM/Test06/SUM.OUT"), "12\n");
  for (const char* nn : {"02", "03", "04", "05"}) {
    EXPECT_FALSE(Exists("SUM/Test" + std::string(nn) + "/SUM.OUT")) << nn;
    EXPECT_NE(
        r.err.find("answergen: Test" + std::string(nn) + " got no answer"),
        std::string::npos)
        << r.err;
  }
  EXPECT_NE(r.err.find("answergen: 4 of 6 tests got no answer\n"),
            std::string::npos);
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
  // Standard output keeps the transcript's shape.
  EXPECT_NE(r.out.find("\nThuc hien Test02:\n - Delete file cu! \n - File "
                       "Input\n - File Output\n\nThuc hien Test03:"),
            std::string::npos)
      << r.out;
}

TEST_F(EndToEnd, FailedCompileKeepsEveryAnswer) {
  MakeTask({"1 2\n", "3 4\n"});
  // A program from before must not answer for a source that does not build.
  ASSERT_EQ(std::system(("cd '" + dir_.string() +
                         "' && fpc -v0 -l- -oSUM.exe SUM.PAS >/dev/null")
                            .c_str()),
            0);
  ASSERT_TRUE(Exists("SUM.exe"));
  Write("SUM.PAS", "begin this is not pascal end.\n");
  Write("SUM/Test01/SUM.OUT", "old\n");
  const Result r = Run({"SUM.PAS", "2", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("answergen: the compile failed"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("Thuc hien"), std::string::npos);
  EXPECT_NE(r.out.find("Chuong trinh da hoan thanh."), std::string::npos);
  EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "old\n");
  EXPECT_FALSE(Exists("SUM/Test02/SUM.OUT"));
  EXPECT_FALSE(Exists("SUM.exe"));
  EXPECT_FALSE(Exists("SUM.o"));
}

TEST_F(EndToEnd, NamesWithBlanksWork) {
  MakeTask({"2 3\n"}, "MY SUM");
  const Result r = Run({"MY SUM.PAS", "1", "1", ".O K", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read("MY SUM/Test01/MY SUM.O K"), "5\n");
  EXPECT_EQ(WorkingFolder(),
            (std::vector<std::string>{"MY SUM", "MY SUM.PAS"}));
}

TEST_F(EndToEnd, TaskFolderMadeOnWindowsInOtherCaseWorks) {
  Write("SUM.PAS", Solution("SUM"));
  Write("sum/test01/sum.inp", "4 4\n");
  const Result r = Run({"SUM.PAS", "1", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read("sum/test01/SUM.OUT"), "8\n");
}

TEST_F(EndToEnd, BadArgumentsTouchNothing) {
  MakeTask({"1 2\n"});
  const Result r = Run({"SUM.PAS", "ten", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "answergen: COUNT \"ten\" does not begin with a whole number\n"
            "usage: answergen SOURCE COUNT FIRST ANSWER_SUFFIX "
            "COMPILER_OPTIONS\n");
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
  EXPECT_EQ(Run({"--help"}).status, 0);
}

TEST_F(EndToEnd, StopSignalsEndTheRunAndRemoveTheWorkingFiles) {
  for (int signal : {SIGINT, SIGTERM}) {
    MakeTask({"1 1\n", "-4 0\n", "3 3\n"});
    Write("SUM/Test02/SUM.OUT", "old\n");
    const pid_t pid = Start({"SUM.PAS", "3", "1", ".OUT", kQuiet});
    for (int i = 0; i < 600 && !Exists("started"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(Exists("started"));
    fs::remove(dir_ / "started");
    kill(pid, signal);
    const Result r = Finish(pid);
    EXPECT_EQ(r.status, 128 + signal);
    EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "2\n");
    EXPECT_FALSE(Exists("SUM/Test02/SUM.OUT"));
    EXPECT_FALSE(Exists("SUM/Test03/SUM.OUT"));
    EXPECT_EQ(r.out.find("Chuong trinh"), std::string::npos);
    EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PAS"}));
  }
}

}  // namespace
