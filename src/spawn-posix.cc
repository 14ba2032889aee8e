#include "spawn-posix.h"

#include <errno.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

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
  // Sets them. Returns whether each was set; where one was not, the errno
  // of the first that failed in *failed.
  bool Set(const PosixCalls& calls, const Child& launch, int* failed) {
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
    *failed = error;
    return error == 0;
  }
  const posix_spawnattr_t* attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

// What the child of a limited launch needs, made before it is started, so
// that the child calls nothing but the system.
struct LimitedChild {
  const char* file;
  char* const* argv;
  const char* folder;  // nullptr for the working folder
  int streams[3];
  bool own_group;
  struct rlimit limit;
  const sigset_t* mask;
  volatile int failure;  // the errno of what failed, written by the child
};

// Runs in the child of vfork, which shares the tool's memory until the file
// is loaded: a handler of the tool's that ran here would act for it, so
// every handled signal goes back to its default before the mask lets
// signals in, and SIGPIPE too, which the tool ignores.
[[noreturn]] void BecomeLimited(LimitedChild& child) {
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
  if (child.own_group && setpgid(0, 0) != 0) error = errno;
  for (int fd = 0; fd < 3 && error == 0; ++fd)
    if (child.streams[fd] >= 0 && dup2(child.streams[fd], fd) < 0)
      error = errno;
  if (error == 0 && child.folder && chdir(child.folder) != 0) error = errno;
  if (error == 0 && setrlimit(RLIMIT_AS, &child.limit) != 0) error = errno;
  if (error == 0) {
    sigprocmask(SIG_SETMASK, child.mask, nullptr);
    execve(child.file, child.argv, environ);
    error = errno;
  }
  child.failure = error;
  _exit(127);
}

// posix_spawn cannot set a resource limit in the child: a limited program
// is started by vfork, and its child does what posix_spawn's attributes and
// actions would, then sets the limit and loads the file. Every signal is
// blocked in the tool meanwhile. Returns as Spawn.
bool SpawnLimited(const std::string& file, std::vector<std::string> words,
                  const Child& launch, pid_t* pid, int* error) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  LimitedChild child = {file.c_str(),
                        argv.data(),
                        launch.folder.empty() ? nullptr : launch.folder.c_str(),
                        {launch.input, launch.output, launch.error},
                        launch.own_group,
                        {},
                        launch.mask ? launch.mask : &old,
                        0};
  child.limit.rlim_cur = child.limit.rlim_max =
      static_cast<rlim_t>(launch.memory_limit) << 20;
  const pid_t started = vfork();
  if (started == 0) BecomeLimited(child);
  *error = started < 0 ? errno : child.failure;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (started < 0) return false;
  if (*error != 0) {
    waitpid(started, nullptr, 0);
    return false;
  }
  *pid = started;
  return true;
}

}  // namespace

bool Spawn(const PosixCalls& calls, const std::string& file,
           std::vector<std::string> words, const Child& launch, pid_t* pid,
           int* error) {
  if (launch.memory_limit > 0)
    return SpawnLimited(file, std::move(words), launch, pid, error);
  Attributes attributes;
  if (!attributes.Set(calls, launch, error)) return false;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  *error = posix_spawn(pid, file.c_str(), attributes.actions(),
                       attributes.attributes(), argv.data(), environ);
  return *error == 0;
}

Spawner::Spawner(const PosixCalls& calls,
                 std::function<std::optional<int>(pid_t)> watch,
                 std::function<void()> started)
    : calls_(calls), watch_(std::move(watch)), started_(std::move(started)) {}

Spawner::~Spawner() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  asked_.notify_one();
  thread_.join();
}

// The thread starts with the first start, with the run's signals blocked as
// the run keeps them, so that it takes none of them.
std::optional<Spawner::Started> Spawner::Ask(Start start) {
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
      return Make(start);
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(start));
  }
  asked_.notify_one();
  return std::nullopt;
}

std::vector<Spawner::Started> Spawner::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Started> done;
  done.swap(done_);
  return done;
}

void Spawner::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  made_.wait(lock, [this] { return queue_.empty() && !making_; });
}

Spawner::Started Spawner::Make(Start& start) {
  Started started = {start.id, 0, 0, std::nullopt};
  if (!Spawn(calls_, start.file, std::move(start.words), start.how,
             &started.pid, &started.error))
    started.pid = 0;
  if (started.pid != 0 && start.watched) started.end = watch_(started.pid);
  for (int fd : start.owned) close(fd);
  return started;
}

void Spawner::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    asked_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (queue_.empty()) return;
    Start start = std::move(queue_.front());
    queue_.pop_front();
    making_ = true;
    lock.unlock();
    const Started started = Make(start);
    lock.lock();
    done_.push_back(started);
    making_ = false;
    made_.notify_all();
    lock.unlock();
    started_();
    lock.lock();
  }
}
