/* The least work that fills a task's answers: what answergen does, by the
 * most direct system calls and nothing else.
 * Usage: floor PROBLEM FIRST LAST [cpp]   (in the working folder; cpp compiles
 * PROBLEM.CPP with g++ rather than PROBLEM.PAS with fpc) */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static int run(char* const argv[]) {
  pid_t pid;
  int status;
  if (posix_spawnp(&pid, argv[0], NULL, NULL, argv, environ) != 0) return -1;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return status;
}

static void copy(const char* from, const char* to) {
  int in = open(from, O_RDONLY);
  int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  while (copy_file_range(in, NULL, out, NULL, 1 << 30, 0) > 0) {
  }
  close(in);
  close(out);
}

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 2;
  const int cpp = argc == 5;
  const char* p = argv[1];
  int first = atoi(argv[2]), last = atoi(argv[3]);
  char source[4096], exe[4096], object[4096], input[4096], output[4096];
  char test_input[4096], answer[4096], dash_o[4100];
  snprintf(source, sizeof source, cpp ? "%s.CPP" : "%s.PAS", p);
  snprintf(exe, sizeof exe, "./%s.exe", p);
  snprintf(object, sizeof object, "%s.o", p);
  snprintf(input, sizeof input, "%s.INP", p);
  snprintf(output, sizeof output, "%s.OUT", p);
  snprintf(dash_o, sizeof dash_o, "-o%s.exe", p);
  char* compile[] = {"fpc", "-v0", "-l-", dash_o, source, NULL};
  char* compile_cpp[] = {"g++", "-o", exe, "-x", "c++", source, "-x", "none",
                         "-O2", NULL};
  run(cpp ? compile_cpp : compile);
  for (int n = first; n <= last; ++n) {
    snprintf(answer, sizeof answer, "%s/Test%02d/%s.OUT", p, n, p);
    snprintf(test_input, sizeof test_input, "%s/Test%02d/%s.INP", p, n, p);
    unlink(answer);
    copy(test_input, input);
    char* solution[] = {exe, NULL};
    run(solution);
    rename(output, answer);
  }
  unlink(exe);
  unlink(object);
  unlink(input);
  return 0;
}
