#include "spawn-posix.h"

#include <errno.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The attributes of a launch, made and let go of together.
class Attributes {
 public:
  Attributes() {
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_init(&actions_);
  }
  ~Attributes() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  // Sets them. Returns 0 or the errno of the first that failed.
  int Set(const PosixCalls& calls, const Child& launch) {
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    short flags = POSIX_SPAWN_SETSIGDEF;
    int error = calls.spawnattr_setsigdefault(&attributes_, &defaults);
    if (error == 0 && launch.mask) {
      flags |= POSIX_SPAWN_SETSIGMASK;
      error = calls.spawnattr_setsigmask(&attributes_, launch.mask);
    }
    if (error == 0 && launch.own_group) {
      flags |= POSIX_SPAWN_SETPGROUP;
      error = calls.spawnattr_setpgroup(&attributes_, 0);
    }
    if (error == 0) error = calls.spawnattr_setflags(&attributes_, flags);
    const int streams[] = {launch.input, launch.output, launch.error};
    for (int fd = 0; fd < 3 && error == 0; ++fd)
      if (streams[fd] >= 0)
        error = calls.file_actions_adddup2(&actions_, streams[fd], fd);
    if (error == 0 && !launch.folder.empty())
      error = calls.file_actions_addchdir(&actions_, launch.folder.c_str());
    return error;
  }
  const posix_spawnattr_t* attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

// posix_spawn cannot set a resource limit in the child: a limited program
// is started by vfork, which does in the child what posix_spawn's attributes
// and actions do, then sets the limit and loads the file. Every signal is
// blocked in the tool meanwhile, so that none of its handlers runs in the
// child, which shares its memory until the file is loaded; the child sets
// the signals it takes back to their defaults before it unblocks them.
int SpawnLimited(const std::string& file, std::vector<std::string> words,
                 const Child& launch, pid_t* pid) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(launch.memory_limit)
                                    << 20;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  const sigset_t* mask = launch.mask ? launch.mask : &old;
  const char* path = file.c_str();
  const char* folder = launch.folder.empty() ? nullptr : launch.folder.c_str();
  const int streams[] = {launch.input, launch.output, launch.error};
  // Written by the child before it ends, where it could not load the file.
  volatile int failure = 0;
  const pid_t child = vfork();
  if (child == 0) {
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
      struct sigaction now;
      if (sigaction(signal, nullptr, &now) != 0) continue;
      // What the tool ignores its programs ignore too, SIGPIPE apart.
      if (now.sa_handler == SIG_IGN ? signal == SIGPIPE
                                    : now.sa_handler != SIG_DFL)
        sigaction(signal, &defaults, nullptr);
    }
    int error = 0;
    if (launch.own_group && setpgid(0, 0) != 0) error = errno;
    for (int fd = 0; fd < 3 && error == 0; ++fd)
      if (streams[fd] >= 0 && dup2(streams[fd], fd) < 0) error = errno;
    if (error == 0 && folder && chdir(folder) != 0) error = errno;
    if (error == 0 && setrlimit(RLIMIT_AS, &limit) != 0) error = errno;
    if (error == 0) {
      sigprocmask(SIG_SETMASK, mask, nullptr);
      execve(path, argv.data(), environ);
      error = errno;
    }
    failure = error;
    _exit(127);
  }
  const int started = child < 0 ? errno : failure;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (child < 0) return started;
  if (started != 0) {
    waitpid(child, nullptr, 0);
    return started;
  }
  *pid = child;
  return 0;
}

}  // namespace

int Spawn(const PosixCalls& calls, const std::string& file,
          std::vector<std::string> words, const Child& launch, pid_t* pid) {
  if (launch.memory_limit > 0)
    return SpawnLimited(file, std::move(words), launch, pid);
  Attributes attributes;
  if (const int error = attributes.Set(calls, launch)) return error;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  return posix_spawn(pid, file.c_str(), attributes.actions(),
                     attributes.attributes(), argv.data(), environ);
}
