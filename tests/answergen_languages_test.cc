// answergen end to end in each language it compiles: the built tool, the
// real fpc, gcc, g++ and python3, the bundled example and small tasks in a
// temporary folder.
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
}

}  // namespace
