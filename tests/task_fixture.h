// A working folder in a temporary folder, with a task and a Pascal solution,
// and the built answergen run in it. Shared by the end-to-end tests.
#ifndef ANSWERGEN_TESTS_TASK_FIXTURE_H_
#define ANSWERGEN_TESTS_TASK_FIXTURE_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "test_files.h"

// A solution for problem P: reads "a b" from P.INP and writes a + b to
// P.OUT, saying "solving" on standard output first. Some values of a make it
// misbehave:
//   -1 writes a partial answer and ends with status 3
//   -2 writes a partial answer and is killed (SIGKILL)
//   -3 writes nothing
//   -4 makes the file "started" and waits a minute to be stopped
//   -5 writes a partial answer and is killed by SIGSEGV
//   -6 writes b MiB of lines "xxx…x" (1 KiB each) and ends well
inline std::string Solution(const std::string& problem) {
  return "uses BaseUnix, SysUtils;\n"
         "var f, g: text; a, b, i: longint; line: string;\n"
         "begin\n"
         "  writeln('solving');\n"
         "  assign(f, '" +
         problem +
         ".INP'); reset(f); read(f, a, b); close(f);\n"
         "  if a = -3 then halt(0);\n"
         "  assign(g, '" +
         problem +
         ".OUT'); rewrite(g);\n"
         "  if a = -6 then begin\n"
         "    line := StringOfChar('x', 255);\n"
         "    for i := 1 to b * 4096 do writeln(g, line);\n"
         "    close(g); halt(0);\n"
         "  end;\n"
         "  if a < 0 then begin writeln(g, 'partial'); close(g); end;\n"
         "  if a = -1 then halt(3);\n"
         "  if a = -2 then fpKill(fpGetPid, SIGKILL);\n"
         "  if a = -5 then begin\n"
         "    fpSignal(SIGSEGV, signalhandler(SIG_DFL));\n"
         "    fpKill(fpGetPid, SIGSEGV);\n"
         "  end;\n"
         "  if a = -4 then begin\n"
         "    assign(f, 'started'); rewrite(f); close(f); Sleep(60000);\n"
         "  end;\n"
         "  writeln(g, a + b); close(g);\n"
         "end.\n";
}

// fpc's options that keep it quiet on success.
inline const char kQuiet[] = "-v0 -l-";

struct Result {
  int status = -1;
  std::string out, err;
};

// Where answergen's standard output goes.
enum class Output { kFile, kClosed, kPipeWithoutReader };

class TaskFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/answergen-task-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    dir_ = root_;
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const fs::path& name, const std::string& text) {
    WriteFile(dir_ / name, text);
  }

  std::string Read(const fs::path& name) { return ReadFile(dir_ / name); }

  bool Exists(const fs::path& name) { return fs::exists(dir_ / name); }

  // The entries of the working folder, sorted.
  std::vector<std::string> WorkingFolder() { return Entries(dir_); }

  // Starts answergen in the working folder, its input /dev/null, its
  // standard error in a file. Returns its process.
  pid_t Start(const std::vector<std::string>& args,
              Output output = Output::kFile) {
    const std::string out = (root_ / ".out").string();
    const std::string err = (root_ / ".err").string();
    std::vector<std::string> words = {ANSWERGEN_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    int pipe_ends[2] = {-1, -1};
    if (output == Output::kPipeWithoutReader && pipe(pipe_ends) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(120);
      dup2(open("/dev/null", O_RDONLY), 0);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      switch (output) {
        case Output::kFile:
          dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
          break;
        case Output::kClosed:
          close(1);
          break;
        case Output::kPipeWithoutReader:
          close(pipe_ends[0]);
          dup2(pipe_ends[1], 1);
          break;
      }
      execv(argv[0], argv.data());
      _exit(121);
    }
    if (output == Output::kPipeWithoutReader) {
      close(pipe_ends[0]);
      close(pipe_ends[1]);
    }
    return pid;
  }

  Result Finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
    result.out = ReadFile(root_ / ".out");
    result.err = ReadFile(root_ / ".err");
    fs::remove(root_ / ".out");
    fs::remove(root_ / ".err");
    return result;
  }

  Result Run(const std::vector<std::string>& args,
             Output output = Output::kFile) {
    return Finish(Start(args, output));
  }

  // A task whose tests 1..n take the inputs given ("" for a test folder
  // without input), with the solution above.
  void MakeTask(const std::vector<std::string>& inputs,
                const std::string& problem = "SUM") {
    Write(problem + ".PAS", Solution(problem));
    for (size_t i = 0; i < inputs.size(); ++i) {
      const fs::path test = problem + "/" + TestName(static_cast<int>(i) + 1);
      if (!inputs[i].empty())
        Write(test / (problem + ".INP"), inputs[i]);
      else
        fs::create_directories(dir_ / test);
    }
  }

  static std::string TestName(int n) {
    return "Test" + std::string(n >= 0 && n < 10 ? "0" : "") +
           std::to_string(n);
  }

  fs::path root_;  // the temporary folder, removed at the end
  fs::path dir_;   // the working folder: root_ or a folder in it
};

#endif  // ANSWERGEN_TESTS_TASK_FIXTURE_H_
