/* The least a launcher can take to run a program many times, JOBS at once:
 * posix_spawn, as answergen starts its solutions, and a wait for each, with
 * nothing else done. It shows how fast the machine itself runs many short
 * programs at once, which bounds what -j can gain for tiny tests.
 * Usage: launch_floor JOBS COUNT PROGRAM   (in the folder the program runs in) */
#define _GNU_SOURCE
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int jobs = atoi(argv[1]), count = atoi(argv[2]);
  char* args[] = {argv[3], NULL};
  int running = 0;
  for (int started = 0; started < count || running > 0;) {
    if (started < count && running < jobs) {
      pid_t pid;
      if (posix_spawn(&pid, argv[3], NULL, NULL, args, environ) != 0) return 1;
      ++started;
      ++running;
      continue;
    }
    int status;
    if (wait(&status) > 0) --running;
  }
  return 0;
}
