// A working folder in a temporary folder, with a task and a Pascal solution,
// and the built answergen run in it. Shared by the end-to-end tests.
#ifndef ANSWERGEN_TESTS_TASK_FIXTURE_H_
#define ANSWERGEN_TESTS_TASK_FIXTURE_H_

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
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
//   -7 makes the file "started", sleeps b ms and answers b
//   -8 answers b and leaves a child that writes "forked" to P.OUT
//      0.3 s later
//   -9 sleeps (b mod 4) * 50 ms, says b on standard output and on standard
//      error, and answers b
//  -10 leaves at P.OUT, and ends well: for b = 1 a link to P.INP, 2 a
//      second name of P.INP, 3 a folder holding a file, 4 a named pipe
//  -11 answers "made", and leaves a folder "made" holding a file whose
//      mode (300) keeps it from being read; for b = 1 its own folder too
//  -12 makes the file "started", stops itself (SIGSTOP), and answers once
//      it is continued
//  -13 writes b MiB of lines "xxx…x" on standard output, and answers b
//  -14 answers "mine", then puts in place of its folder a link to the
//      task's Test03 (for tests at once, where its folder is a private one)
//  -15 answers "mine", then takes every right of its folder away (mode 0)
inline std::string Solution(const std::string& problem) {
  const std::string out = "'" + problem + ".OUT'";
  return "{$H+}\nuses BaseUnix, Unix, SysUtils;\n"
         "var f, g: text; a, b, i: longint; line, own: string;\n"
         "begin\n"
         "  writeln('solving'); flush(output);\n"
         "  assign(f, '" +
         problem +
         ".INP'); reset(f); read(f, a, b); close(f);\n"
         "  if a = -3 then halt(0);\n"
         "  if a = -10 then begin\n"
         "    case b of\n"
         "      1: fpSymlink('" +
         problem + ".INP', " + out +
         ");\n"
         "      2: fpLink('" +
         problem + ".INP', " + out +
         ");\n"
         "      3: begin fpMkdir(" +
         out + ", &755); assign(g, " + out +
         " + '/x'); rewrite(g); writeln(g, 'x'); close(g); end;\n"
         "      4: fpMkfifo(" +
         out +
         ", &644);\n"
         "    end;\n"
         "    halt(0);\n"
         "  end;\n"
         "  if a = -11 then begin\n"
         "    assign(g, " +
         out +
         "); rewrite(g); writeln(g, 'made'); close(g);\n"
         "    fpMkdir('made', &755); assign(g, 'made/x'); rewrite(g); "
         "close(g);\n"
         "    fpChmod('made', &300); if b = 1 then fpChmod('.', &300);\n"
         "    halt(0);\n"
         "  end;\n"
         "  if (a = -14) or (a = -15) then begin\n"
         "    assign(g, " +
         out +
         "); rewrite(g); writeln(g, 'mine'); close(g);\n"
         "    if a = -15 then begin fpChmod('.', 0); halt(0); end;\n"
         "    own := ExtractFileName(GetCurrentDir);\n"
         "    fpUnlink('" +
         problem + ".INP'); fpUnlink(LowerCase('" + problem +
         ".INP'));\n"
         "    fpUnlink(" +
         out +
         "); fpChdir('..'); fpRmdir(own);\n"
         "    fpSymlink(PChar('../" +
         problem +
         "/Test03'), PChar(own)); halt(0);\n"
         "  end;\n"
         "  if a = -13 then begin\n"
         "    line := StringOfChar('x', 255);\n"
         "    for i := 1 to b * 4096 do writeln(line);\n"
         "    a := 0;\n"
         "  end;\n"
         "  if a = -12 then begin\n"
         "    assign(g, 'started'); rewrite(g); close(g);\n"
         "    fpKill(fpGetPid, SIGSTOP); a := 0;\n"
         "  end;\n"
         "  if a = -9 then begin\n"
         "    Sleep((b mod 4) * 50); writeln(b); writeln(stderr, b); a := 0;\n"
         "  end;\n"
         "  if a = -8 then begin\n"
         "    if fpFork = 0 then begin\n"
         "      Sleep(300); assign(g, '" +
         problem +
         ".OUT'); rewrite(g); writeln(g, 'forked'); close(g); halt(0);\n"
         "    end;\n"
         "    a := 0;\n"
         "  end;\n"
         "  if a = -7 then begin\n"
         "    assign(g, 'started'); rewrite(g); close(g); Sleep(b); a := 0;\n"
         "  end;\n"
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
enum class Output { kFile, kClosed, kPipeWithoutReader, kFull };

// How answergen is started, besides its arguments.
struct Launch {
  Output output = Output::kFile;
  int input = -1;               // its standard input; -1 for /dev/null
  std::string path;             // PATH, where not empty
  bool ignore_child = false;    // SIGCHLD ignored, as some parents leave it
  bool ignore_hang_up = false;  // SIGHUP ignored, as under nohup
  bool no_subreaper = false;    // the system refuses to make it a subreaper
  bool child_before = false;    // it has a child of its own when it starts
  std::string tag;              // tells apart runs that go on at once
  uid_t user = 0;               // the user it runs as, where not 0 (by root)
};

// Makes prctl(PR_SET_CHILD_SUBREAPER) fail with EINVAL for this process and
// what it runs, as on a kernel without subreapers. Returns whether it could.
inline bool RefuseSubreaper() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_prctl, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
               offsetof(struct seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_CHILD_SUBREAPER, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {
      static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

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
  pid_t Start(const std::vector<std::string>& args, Launch how = {}) {
    const Output output = how.output;
    const std::string out = (root_ / (".out" + how.tag)).string();
    const std::string err = (root_ / (".err" + how.tag)).string();
    std::vector<std::string> words = {ANSWERGEN_BINARY};
    if (how.user != 0) {
      // The build may lie in a folder that the user cannot enter.
      const fs::path tool = root_ / (".tool" + how.tag);
      fs::copy_file(ANSWERGEN_BINARY, tool,
                    fs::copy_options::overwrite_existing);
      if (chown(tool.c_str(), how.user, how.user) != 0) return -1;
      words[0] = tool.string();
    }
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    int pipe_ends[2] = {-1, -1};
    if (output == Output::kPipeWithoutReader && pipe(pipe_ends) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      if (how.user != 0 && (setgroups(0, nullptr) != 0 ||
                            setgid(how.user) != 0 || setuid(how.user) != 0))
        _exit(125);
      if (chdir(dir_.c_str()) != 0) _exit(120);
      dup2(how.input >= 0 ? how.input : open("/dev/null", O_RDONLY), 0);
      if (!how.path.empty()) setenv("PATH", how.path.c_str(), 1);
      if (how.ignore_child) signal(SIGCHLD, SIG_IGN);
      if (how.ignore_hang_up) signal(SIGHUP, SIG_IGN);
      if (how.no_subreaper && !RefuseSubreaper()) _exit(122);
      if (how.child_before && fork() == 0) {
        // As a shell's "sleep 30 & exec answergen" leaves it.
        const std::string own = std::to_string(getpid());
        const int file = open((root_ / ".child").c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (write(file, own.data(), own.size()) < 0) _exit(123);
        close(file);
        execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(124);
      }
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
        case Output::kFull:
          dup2(open("/dev/full", O_WRONLY), 1);
          break;
      }
      execv(argv[0], argv.data());
      _exit(121);
    }
    if (output == Output::kPipeWithoutReader) {
      close(pipe_ends[0]);
      close(pipe_ends[1]);
    }
    tags_[pid] = how.tag;
    return pid;
  }

  Result Finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
    const std::string tag = tags_[pid];
    result.out = ReadFile(root_ / (".out" + tag));
    result.err = ReadFile(root_ / (".err" + tag));
    fs::remove(root_ / (".out" + tag));
    fs::remove(root_ / (".err" + tag));
    fs::remove(root_ / (".tool" + tag));
    return result;
  }

  Result Run(const std::vector<std::string>& args, Launch how = {}) {
    return Finish(Start(args, how));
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

  // Waits, a bounded time, for `count` solutions to make the file "started"
  // in their folders (the working folder, or private folders of a run of
  // several at once), and takes them away. Returns whether they came.
  bool AwaitStart(int count = 1) {
    for (int i = 0; i < 600 && count > 0; ++i) {
      std::vector<fs::path> folders = {dir_};
      std::error_code error;
      for (const auto& run : fs::directory_iterator(dir_, error))
        if (run.path().filename().string().rfind(".answergen-", 0) == 0)
          for (const auto& slot : fs::directory_iterator(run.path(), error))
            folders.push_back(slot.path());
      for (const fs::path& folder : folders)
        if (fs::remove(folder / "started", error)) --count;
      if (count > 0) usleep(50000);
    }
    return count <= 0;
  }

  // Returns the processes whose current folder is in the temporary folder.
  std::vector<pid_t> ProcessesInside() {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const fs::path cwd = fs::read_symlink(entry.path() / "cwd", error);
      if (!error && cwd.string().rfind(root_.string(), 0) == 0)
        found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
  }

  std::map<pid_t, std::string> tags_;
  fs::path root_;  // the temporary folder, removed at the end
  fs::path dir_;   // the working folder: root_ or a folder in it
};

#endif  // ANSWERGEN_TESTS_TASK_FIXTURE_H_
