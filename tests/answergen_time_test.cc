// -t end to end: the built tool and the real gcc, with a solution that
// spends processor time, sleeps, prints at length or runs threads, as each
// test's input says, beside the run's own long work (a large input copied
// and digested, output held).
#include <signal.h>

#include "task_fixture.h"

namespace {

// Reads its input's first line, words that it does in turn: "busy MS"
// spends MS ms of processor time in all (on "threads N" threads, the main
// one among them), "sleep MS" sleeps, "print MIB" writes MIB MiB on
// standard output, "started" makes the file "started"; then it answers
// "done".
const char kSolution[] = R"(#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
static int threads = 1;
static double target;
static double Cpu(void) {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}
static void* Spin(void* unused) {
  while (Cpu() < target) {
  }
  return unused;
}
int main(void) {
  char line[256] = "";
  FILE* in = fopen("TIME.INP", "r");
  if (!in || !fgets(line, sizeof line, in)) return 2;
  fclose(in);
  for (char* word = strtok(line, " \n"); word; word = strtok(NULL, " \n")) {
    if (!strcmp(word, "started")) {
      fclose(fopen("started", "w"));
      continue;
    }
    const long n = atol(strtok(NULL, " \n"));
    if (!strcmp(word, "threads")) threads = (int)n;
    if (!strcmp(word, "sleep")) {
      struct timespec pause = {n / 1000, n % 1000 * 1000000};
      nanosleep(&pause, NULL);
    }
    if (!strcmp(word, "print")) {
      static char mib[1 << 20];
      memset(mib, 'x', sizeof mib);
      for (long i = 0; i < n; ++i) fwrite(mib, 1, sizeof mib, stdout);
      fflush(stdout);
    }
    if (!strcmp(word, "busy")) {
      pthread_t other;
      target = Cpu() + n / 1000.0;
      for (int i = 1; i < threads; ++i) pthread_create(&other, NULL, Spin, NULL);
      Spin(NULL);
    }
  }
  FILE* out = fopen("TIME.OUT", "w");
  fputs("done\n", out);
  return fclose(out) != 0;
}
)";

class Time : public TaskFolder {
 protected:
  void MakeTask(const std::vector<std::string>& inputs) {
    Write("TIME.C", kSolution);
    for (size_t i = 0; i < inputs.size(); ++i)
      Write("TIME/" + TestName(static_cast<int>(i) + 1) + "/TIME.INP",
            inputs[i]);
  }

  // Gives test n's input a hole of `bytes` after its first line: a large
  // input that takes the disk nothing until it is copied.
  void Enlarge(int n, off_t bytes) {
    const fs::path input = dir_ / "TIME" / TestName(n) / "TIME.INP";
    ASSERT_EQ(truncate(input.c_str(), bytes), 0);
  }

  std::string Line(int test, const std::string& limit) {
    return "answergen: " + TestName(test) + " got no answer: TIME ran past " +
           "its " + limit + "\n";
  }

  void ExpectAnswered(std::initializer_list<int> tests) {
    for (int test : tests)
      EXPECT_EQ(Read("TIME/" + TestName(test) + "/TIME.OUT"), "done\n") << test;
  }
};

// A solution that spends 0.6 s of processor time under -t 0.5 gets no
// answer, while the run copies (and, with --changed, digests) a large input
// of another test: the run's own work neither hides its end nor judges it
// by when the run looked.
TEST_F(Time, ABusySolutionBesideALargeInputRanPastItsLimit) {
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "--changed" : "");
    MakeTask({"busy 600\n", "busy 0\n", "busy 0\n"});
    Enlarge(3, off_t{1} << 30);
    std::vector<std::string> args = {"-j",     "2", "-t", "0.5",  "--times",
                                     "TIME.C", "3", "1",  ".OUT", "-pthread"};
    if (changed) args.insert(args.begin(), "--changed");
    const Result r = Run(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(Line(1, "CPU time limit of 0.5 s")), std::string::npos)
        << r.err;
    EXPECT_FALSE(Exists("TIME/Test01/TIME.OUT"));
    ExpectAnswered({2, 3});
    for (int test : {2, 3})
      fs::remove(dir_ / "TIME" / TestName(test) / "TIME.OUT");
  }
}

// The time a test's output is held counts against neither limit, but what
// the solution computes meanwhile counts as all processor time does: one
// that prints 256 MiB while the test before it runs and then computes 1.5 s
// under -t 1 ran past its limit.
TEST_F(Time, ComputingWhileTheOutputIsHeldCounts) {
  MakeTask({"sleep 2000\n", "print 256 busy 1500\n"});
  const Result r =
      Run({"-j", "2", "-t", "1", "TIME.C", "2", "1", ".OUT", "-pthread"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, Line(2, "CPU time limit of 1 s") +
                       "answergen: 1 of 2 tests got no answer: Test02\n");
  ExpectAnswered({1});
  EXPECT_FALSE(Exists("TIME/Test02/TIME.OUT"));
}

// A solution of four threads spends its processor time faster than wall
// time passes: it ran past -t 1 well before a second of the clock.
TEST_F(Time, ThreadsSpendProcessorTimeFasterThanTheClock) {
  MakeTask({"threads 4 busy 1500\n", "busy 100\n"});
  const Result r =
      Run({"-t", "1", "--times", "TIME.C", "2", "1", ".OUT", "-pthread"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(Line(1, "CPU time limit of 1 s")), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("  time\n"), std::string::npos) << r.err;
  ExpectAnswered({2});
}

// Ctrl+Z for longer than the limit, and its backstop, counts against
// neither: the solution goes on when the run does, and gets its answer.
TEST_F(Time, APauseLongerThanTheLimitIsNoTime) {
  for (const char* jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    MakeTask({"started sleep 300 busy 200\n", "busy 0\n"});
    const pid_t pid =
        Start({jobs, "-t", "0.5", "TIME.C", "2", "1", ".OUT", "-pthread"});
    ASSERT_TRUE(AwaitStart());
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    usleep(2500000);
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    const Result r = Finish(pid);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ExpectAnswered({1, 2});
    for (int test : {1, 2})
      fs::remove(dir_ / "TIME" / TestName(test) / "TIME.OUT");
  }
}

}  // namespace
