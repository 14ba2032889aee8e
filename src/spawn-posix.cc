#include "spawn-posix.h"

#include <spawn.h>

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

}  // namespace

int Spawn(const PosixCalls& calls, const std::string& file,
          std::vector<std::string> words, const Child& launch, pid_t* pid) {
  Attributes attributes;
  if (const int error = attributes.Set(calls, launch)) return error;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  return posix_spawn(pid, file.c_str(), attributes.actions(),
                     attributes.attributes(), argv.data(), environ);
}
