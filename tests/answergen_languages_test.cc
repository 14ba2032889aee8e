// answergen end to end in each language it compiles: the built tool, the
// real fpc, gcc, g++ and python3, the bundled example and small tasks in a
// temporary folder.
#include <sys/resource.h>

#include "task_fixture.h"

namespace {

class Languages : public TaskFolder {
 protected:
  // The bundled example task and its solutions.
  void CopyExample() {
    fs::copy(ANSWERGEN_EXAMPLES, dir_, fs::copy_options::recursive);
  }

  // A task of one test, for a solution that takes no input.
  void MakeOneTest(const std::string& problem) {
    Write(problem + "/Test01/" + problem + ".INP", "1 2\n");
  }
};

std::vector<std::string> With(std::vector<std::string> args,
                              const std::vector<std::string>& options) {
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

// Each language's solution of the example gives the Pascal one's answers,
// one test at a time and four at once, under a time limit and with times,
// and leaves only the sources and the task.
TEST_F(Languages, EverySolutionOfTheExampleGivesTheSameAnswers) {
  CopyExample();
  const std::vector<std::string> sources = {"SUM.PAS", "SUM.CPP", "SUM.PY"};
  const std::vector<std::string> options[] = {
      {}, {"-j", "4"}, {"-t", "5"}, {"--times"}, {"-j4", "-t5", "--times"}};
  std::vector<std::string> folder = WorkingFolder();
  std::map<std::string, std::string> first;
  for (const std::string& source : sources) {
    for (const std::vector<std::string>& more : options) {
      SCOPED_TRACE(source + (more.empty() ? "" : " " + more[0]));
      const std::string compile = source == "SUM.PY" ? "" : "-O2";
      const Result r = Run(With({source, "3", "1", ".OUT", compile}, more));
      EXPECT_EQ(r.status, 0) << r.err;
      std::map<std::string, std::string> answers;
      for (int k = 1; k <= 3; ++k) {
        const std::string answer = "SUM/" + TestName(k) + "/SUM.OUT";
        answers[answer] = Read(answer);
        fs::remove(dir_ / answer);
      }
      if (first.empty()) first = answers;
      EXPECT_EQ(answers, first);
      EXPECT_EQ(WorkingFolder(), folder);
    }
  }
  EXPECT_EQ(first["SUM/Test01/SUM.OUT"], "3\n");
}

// A syntax error in each language: the compile, or Python's check, fails;
// no test is touched and no working file is left.
TEST_F(Languages, ASyntaxErrorTouchesNoTest) {
  const struct {
    std::string source, text, said;
  } cases[] = {
      {"BAD.PAS", "begin x := ; end.", "the compile failed (status 1)"},
      {"BAD.C", "int main() { return }", "the compile failed (status 1)"},
      {"BAD.CPP", "int main() { return }", "the compile failed (status 1)"},
      {"BAD.PY", "x = (\n", "the syntax check of BAD.PY failed (status 1)"},
      // Found only by compiling, not by parsing.
      {"BAD.PY", "return 1\n", "the syntax check of BAD.PY failed (status 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + ": " + c.text);
    fs::remove_all(dir_ / "BAD");
    MakeOneTest("BAD");
    Write("BAD/Test01/BAD.OUT", "old\n");
    Write(c.source, c.text);
    const Result r = Run({c.source, "1", "1", ".OUT", ""});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("answergen: " + c.said + "; no test was touched\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Read("BAD/Test01/BAD.OUT"), "old\n");
    EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"BAD", c.source}));
    fs::remove(dir_ / c.source);
  }
}

// Where the compiler is not on the PATH the run says which package has it.
TEST_F(Languages, AMissingCompilerIsNamedWithItsPackage) {
  const struct {
    std::string source, said;
  } cases[] = {
      {"SUM.PAS", "install it (Debian: apt-get install fp-compiler)"},
      {"SUM.C", "install it (Debian: apt-get install gcc)"},
      {"SUM.CPP", "install it (Debian: apt-get install g++)"},
      {"SUM.PY", "Debian: apt-get install python3"},
      {"SUM.PY",
       "answergen: no Python interpreter is on the PATH; no test "
       "was touched"},
  };
  MakeOneTest("SUM");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Write(c.source, "");
    Launch how;
    how.path = (root_ / "no-compiler-here").string();
    const Result r = Run({c.source, "1", "1", ".OUT", ""}, how);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_FALSE(Exists("SUM/Test01/SUM.OUT"));
    fs::remove(dir_ / c.source);
  }
}

// SUM.PP is a Pascal source of problem SUM; a Java source is refused.
TEST_F(Languages, ExtensionsChooseTheCompilerOrAreRefused) {
  MakeTask({"1 2\n"});
  fs::rename(dir_ / "SUM.PAS", dir_ / "SUM.PP");
  Result r = Run({"SUM.PP", "1", "1", ".OUT", kQuiet});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
  EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"SUM", "SUM.PP"}));

  Write("SUM.JAVA", "class SUM {}");
  r = Run({"SUM.JAVA", "1", "1", ".OUT", ""});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("answergen: SOURCE \"SUM.JAVA\" is in a language "
                       "answergen does not compile; answergen compiles "
                       "Pascal"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
}

// A solution that takes 300 MiB fails under a limit of 64 and gets no
// answer, its line naming the limit; under 512 it answers. What fpc's
// runtime says of its heap tells that it ran out.
TEST_F(Languages, AMemoryLimitHoldsInEveryLanguage) {
  const std::string pascal =
      "var p: pointer; f: text;\n"
      "begin\n"
      "  getmem(p, 300 * 1024 * 1024); fillchar(p^, 300 * 1024 * 1024, 1);\n"
      "  assign(f, 'BIG.OUT'); rewrite(f); writeln(f, 300); close(f);\n"
      "end.\n";
  const std::string cpp =
      "#include <cstring>\n#include <fstream>\n#include <vector>\n"
      "int main() {\n"
      "  std::vector<char> big(300u << 20);\n"
      "  std::memset(big.data(), 1, big.size());\n"
      "  std::ofstream(\"BIG.OUT\") << big.size() / (1 << 20) << '\\n';\n"
      "}\n";
  const std::string python =
      "big = bytearray(300 << 20)\n"
      "with open('BIG.OUT', 'w') as out:\n"
      "    print(len(big) >> 20, file=out)\n";
  const struct {
    std::string source, text, jobs, under_64;
  } cases[] = {
      {"BIG.PAS", pascal, "-j1", "BIG ran out of its 64 MiB\n"},
      {"BIG.CPP", cpp, "-j1",
       "BIG ended with status 134 under a memory limit of 64 MiB\n"},
      {"BIG.CPP", cpp, "-j2",
       "BIG ended with status 134 under a memory limit of 64 MiB\n"},
      {"BIG.PY", python, "-j1",
       "BIG ended with status 1 under a memory limit of 64 MiB\n"},
  };
  Write("BIG/Test01/BIG.INP", "1 2\n");
  Write("BIG/Test02/BIG.INP", "1 2\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + " " + c.jobs);
    Write(c.source, c.text);
    Result r = Run({"-m", "64", c.jobs, c.source, "2", "1", ".OUT", ""});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("answergen: Test01 got no answer: " + c.under_64),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(Exists("BIG/Test01/BIG.OUT"));
    EXPECT_FALSE(Exists("BIG/Test02/BIG.OUT"));
    r = Run({"--memory-limit=512", c.jobs, c.source, "2", "1", ".OUT", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("BIG/Test01/BIG.OUT"), "300\n");
    EXPECT_EQ(Read("BIG/Test02/BIG.OUT"), "300\n");
    EXPECT_EQ(WorkingFolder(), (std::vector<std::string>{"BIG", c.source}));
    fs::remove(dir_ / c.source);
    fs::remove(dir_ / "BIG/Test01/BIG.OUT");
    fs::remove(dir_ / "BIG/Test02/BIG.OUT");
  }
}

// A reference solution kept under another name fills the task, and only its
// own program is made and removed.
TEST_F(Languages, ASolutionNamedApartFillsItsTask) {
  CopyExample();
  fs::rename(dir_ / "SUM.CPP", dir_ / "SUM_REF.CPP");
  const std::vector<std::string> folder = WorkingFolder();
  for (const char* jobs : {"-j1", "-j3"}) {
    SCOPED_TRACE(jobs);
    const Result r =
        Run({"--task", "SUM", jobs, "SUM_REF.CPP", "3", "1", ".OUT", "-O2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");
    EXPECT_EQ(Read("SUM/Test03/SUM.OUT"), "999999999993\n");
    EXPECT_EQ(WorkingFolder(), folder);
  }
  // A task named in another case is its folder's, as the folder writes it.
  const Result r =
      Run({"--task", "sum", "SUM_REF.CPP", "3", "1", ".OUT", "-O2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Entries(dir_ / "SUM" / "Test01"),
            (std::vector<std::string>{"SUM.INP", "SUM.OUT"}));
  EXPECT_EQ(WorkingFolder(), folder);
}

// A script that imports a module beside it finds it from a private folder
// too, and Python writes no bytecode into the working folder.
TEST_F(Languages, AScriptImportsFromTheWorkingFolderAndLeavesNoBytecode) {
  Write("sumlib.py", "def add(a, b):\n    return a + b\n");
  Write("SUM.PY",
        "import sumlib\n"
        "a, b = map(int, open('SUM.INP').read().split())\n"
        "open('SUM.OUT', 'w').write(str(sumlib.add(a, b)) + '\\n')\n");
  for (int k = 1; k <= 4; ++k)
    Write("SUM/" + TestName(k) + "/SUM.INP", std::to_string(k) + " 10\n");
  for (const char* jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    const Result r = Run({jobs, "SUM.PY", "4", "1", ".OUT", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    for (int k = 1; k <= 4; ++k)
      EXPECT_EQ(Read("SUM/" + TestName(k) + "/SUM.OUT"),
                std::to_string(k + 10) + "\n");
    EXPECT_EQ(WorkingFolder(),
              (std::vector<std::string>{"SUM", "SUM.PY", "sumlib.py"}));
  }
  // From a private folder, what it writes at the working names of the
  // working folder goes at the end too.
  Write("SUM.PY",
        "import os, sumlib\n"
        "here = os.path.dirname(os.path.abspath(__file__))\n"
        "for name in ('SUM.INP', 'SUM.OUT'):\n"
        "    open(os.path.join(here, name), 'w').write('stray\\n')\n"
        "a, b = map(int, open('SUM.INP').read().split())\n"
        "open('SUM.OUT', 'w').write(str(sumlib.add(a, b)) + '\\n')\n");
  const Result r = Run({"-j2", "SUM.PY", "4", "1", ".OUT", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read("SUM/Test04/SUM.OUT"), "14\n");
  EXPECT_EQ(WorkingFolder(),
            (std::vector<std::string>{"SUM", "SUM.PY", "sumlib.py"}));
}

// A solution in C, and in C++ too, for whatever task's input is in its
// folder: it takes a while, then answers a + b.
const char kAnyTask[] =
    "#include <dirent.h>\n#include <stdio.h>\n#include <string.h>\n"
    "#include <unistd.h>\n"
    "int main(void) {\n"
    "  char in[300] = \"\", out[300];\n"
    "  DIR* d = opendir(\".\");\n"
    "  struct dirent* e;\n"
    "  usleep(300000);\n"
    "  while ((e = readdir(d))) {\n"
    "    size_t n = strlen(e->d_name);\n"
    "    if (n > 4 && strcmp(e->d_name + n - 4, \".INP\") == 0)\n"
    "      strcpy(in, e->d_name);\n"
    "  }\n"
    "  closedir(d);\n"
    "  FILE* f = fopen(in, \"r\");\n"
    "  int a = 0, b = 0;\n"
    "  if (!f || fscanf(f, \"%d %d\", &a, &b) != 2) return 1;\n"
    "  fclose(f);\n"
    "  strcpy(out, in);\n"
    "  strcpy(out + strlen(out) - 4, \".OUT\");\n"
    "  f = fopen(out, \"w\");\n"
    "  fprintf(f, \"%d\\n\", a + b);\n"
    "  return fclose(f) != 0;\n"
    "}\n";

// Two runs whose programs share a name (X.exe, from X.C and from X.CPP)
// share the program: the second waits for the first, whichever source and
// task each has. Runs that need a busy program's lock and a task's never
// hold one while they wait for the other, so they cannot wait for each
// other for ever.
TEST_F(Languages, RunsThatShareAProgramWaitAndNeverDeadlock) {
  Write("X.C", kAnyTask);
  Write("X.CPP", kAnyTask);
  for (const char* task : {"A", "B", "X"})
    for (int k = 1; k <= 3; ++k)
      Write(std::string(task) + "/" + TestName(k) + "/" + task + ".INP",
            std::to_string(k) + " 10\n");
  Launch first_run, second_run;
  first_run.tag = "1";
  second_run.tag = "2";
  const pid_t first =
      Start({"--task", "A", "X.C", "3", "1", ".OUT", ""}, first_run);
  usleep(500000);
  const pid_t second =
      Start({"--task", "B", "X.CPP", "3", "1", ".OUT", ""}, second_run);
  const Result one = Finish(first), two = Finish(second);
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_NE(two.err.find("answergen: another run of X works in this folder; "
                         "waiting for it to end\n"),
            std::string::npos)
      << two.err;
  for (const char* task : {"A", "B"})
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(
          Read(std::string(task) + "/" + TestName(k) + "/" + task + ".OUT"),
          std::to_string(k + 10) + "\n");
  EXPECT_EQ(WorkingFolder(),
            (std::vector<std::string>{"A", "B", "X", "X.C", "X.CPP"}));

  // X's own run holds X; two runs of tasks without folders wait for it,
  // each holding nothing meanwhile, and are refused once it is done.
  Launch runs[3];
  pid_t pids[3];
  const std::vector<std::string> args[3] = {
      {"X.C", "3", "1", ".OUT", ""},
      {"--task", "NONE", "X.C", "1", "1", ".OUT", ""},
      {"--task", "ZERO", "X.C", "1", "1", ".OUT", ""}};
  for (int k = 0; k < 3; ++k) {
    runs[k].tag = std::to_string(k);
    pids[k] = Start(args[k], runs[k]);
    if (k == 0) usleep(500000);
  }
  EXPECT_EQ(Finish(pids[0]).status, 0);
  for (int k : {1, 2}) {
    const Result r = Finish(pids[k]);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("there is no task folder"), std::string::npos)
        << r.err;
  }
  EXPECT_EQ(Read("X/Test03/X.OUT"), "13\n");
}

}  // namespace

namespace {

// A memory limit above the hard limit answergen itself runs under is
// refused before anything is touched: it is neither raised for the
// solutions nor left to make each of them fail at its start.
TEST_F(Languages, AMemoryLimitAboveTheToolsOwnIsRefused) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer's shadow memory needs more address space "
                  "than any limit";
#endif
#endif
  CopyExample();
  Write("SUM/Test01/SUM.OUT", "old\n");
  const pid_t pid = fork();
  if (pid == 0) {
    struct rlimit limit = {std::uint64_t{2} << 30, std::uint64_t{2} << 30};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    const Result r = Run({"-m", "4096", "SUM.PAS", "3", "1", ".OUT", kQuiet});
    const bool said =
        r.err.find(
            "answergen: the memory limit of 4096 MiB is above the one "
            "answergen runs under, 2048 MiB of address space (ulimit "
            "-v), which it does not raise; no test was touched\n") !=
        std::string::npos;
    const Result within =
        Run({"-m", "1024", "SUM.PAS", "3", "1", ".OUT", kQuiet});
    _exit(r.status == 1 && said ? (within.status == 0 ? 0 : 2) : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: not refused as it should be; 2: a limit within it failed";
  EXPECT_EQ(Read("SUM/Test01/SUM.OUT"), "3\n");  // from the run within
}

}  // namespace
