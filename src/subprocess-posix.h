// The processes of a run on POSIX systems.
#ifndef ANSWERGEN_SUBPROCESS_POSIX_H_
#define ANSWERGEN_SUBPROCESS_POSIX_H_

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <time.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "calls-posix.h"
#include "end_times-posix.h"
#include "interpreter-posix.h"
#include "signals-posix.h"
#include "spawn-posix.h"
#include "subprocess.h"
#include "tree-posix.h"

class PosixProcesses : public Processes {
 public:
  /// For as long as it lives the run's signals are taken as RunSignals
  /// says, and the process is the subreaper of everything it starts, so
  /// that nothing a program leaves running outlives it. Command texts are
  /// carried out as Interpret says, in the folders given.
  explicit PosixProcesses(const SolutionFolders& folders,
                          const PosixCalls& calls = PosixCalls());
  ~PosixProcesses() override;

  std::string Unfit() const override { return unfit_; }
  std::string MemoryLimitProblem(std::int64_t mib) const override;
  bool TellsProcessorTime() override;
  std::optional<int> Start(int id, const Command& command) override;
  std::optional<int> Start(int id, const Solution& solution) override;
  std::vector<Exit> Wait(double until) override;
  // Safe in a signal handler too.
  void Wake() override;
  std::vector<Chunk> TakeOutput() override;
  void Hold(int id, bool held) override;
  bool EndIfRunning(int id) override;
  void PassOn(int id) override;
  double Now() const override;
  StopRequest StopRequested() const override { return signals_.Stop(); }
  int Stops() const override { return signals_.Stops(); }
  std::string Hint(const std::string& program) const override;

 private:
  // What a failed start says on the program's error stream: `missing`
  // where its file is not there (with kStatusNotFound; "" to say `cannot`
  // then too), else `cannot` and the system's reason (kStatusCannotRun).
  struct Failures {
    std::string missing;
    std::string cannot;
  };

  // A program that has been asked to start and not yet taken; its pid is 0
  // until its start is taken.
  struct Program {
    pid_t pid = 0;
    bool apart = false;       // apart from the console: the leader of a process
                              // group of its own
    bool ended_here = false;  // ended at its limit or after a stop
    bool restores_terminal = false;
    std::string name;   // as the command named it
    std::string error;  // the file its standard error goes to, or ""
    // Its processor-time limit in seconds (0 for none), and the timer on
    // its main process's clock that fires there, where one could be made.
    double cpu_limit = 0;
    clockid_t clock = 0;
    std::optional<timer_t> timer;
    std::optional<int> end;  // the number its end is watched by, if it is
    // The stop is to be passed on to it once it has started.
    bool pass_on_when_started = false;
    Failures failures;
  };

  // The read ends of the pipes a relayed program writes to: its standard
  // output's and its standard error's, -1 once closed.
  struct Relay {
    int fds[2] = {-1, -1};
    void Close();
  };
  // How much of a pipe one read takes: as much as the pipe holds.
  static constexpr std::size_t kRelayRead = 1 << 16;

  // A built-in that copies at length, on a thread of its own, so that the
  // run goes on taking the other programs' ends meanwhile.
  struct Working {
    std::thread thread;
    std::atomic<bool> stopped{false};
    std::atomic<bool> done{false};
    int status = 0;
  };

  // What a solution's launch sets apart from a command's.
  struct Limits {
    bool relayed = false;     // its streams go to pipes the run reads
    std::int64_t memory = 0;  // MiB of address space; 0 for no limit
    double cpu = 0;           // seconds of processor time; 0 for no limit
    bool timed = false;       // whether its wall time is judged
  };

  // Starts program `id` in the folder ("" for the working folder), its
  // streams to the files of `streams` or, relayed, to pipes, on the
  // spawner's thread. Returns nothing while it starts; the status of one
  // that could not be asked for, said as `failures` says.
  std::optional<int> Launch(int id, const std::string& file,
                            std::vector<std::string> words,
                            const std::string& folder, const Streams& streams,
                            ConsoleUse console, const Limits& limits,
                            const Failures& failures);
  // Wakes the wait to take a start the spawner made: it does not return
  // for that.
  void WakeForAStart();
  // Takes the starts the spawner has made: each program's process, or the
  // end of one that did not start.
  void TakeStarted(std::vector<Exit>* exits);
  void Register(const Spawner::Started& started, std::vector<Exit>* exits);
  // Says on the error stream why a start failed, as `failures` words it.
  // Returns the status of its program.
  static int SayNotStarted(const Failures& failures,
                           const std::string& error_stream, int error);
  // Starts a solution's script with its interpreter. Returns as Start.
  std::optional<int> StartScript(int id, const Solution& solution,
                                 const Limits& limits);
  // Reads once from pipe `k` of relayed program `id` into the chunks, and
  // closes it at its end. Returns whether the read brought bytes.
  bool ReadPipe(int id, Relay& relay, int k);
  // Reads the rest of what the ended programs wrote, and closes their pipes.
  void EndRelays(const std::vector<Exit>& exits);
  // Carries out a long built-in on a thread of its own, or here where no
  // thread can be had. Returns as Start.
  std::optional<int> StartWork(int id, const BuiltIn& built_in,
                               const std::string& error_stream);
  // Takes the built-ins that are done.
  void TakeDoneWork(std::vector<Exit>* exits);
  // Takes the programs that have ended, with whatever they started.
  std::vector<Exit> Reap();
  Exit Take(int id, int status, const struct rusage& usage);
  // Adds what was reaped after the ended programs to their processor time.
  void AddLeftoversSpent(const std::map<int, pid_t>& groups,
                         const std::set<pid_t>& running_groups,
                         std::vector<Exit>* exits);
  // Sets a timer on the processor-time clock of the program's main process
  // that fires at its limit.
  void SetCpuTimer(Program& program);
  // Ends the programs whose main process has spent its processor time.
  void EndThosePastTheirCpu();
  // Says on standard error that a program is stopped, where it stopped of
  // itself.
  void SayStopped(const Program& program, int status);
  // Stops every program with the tool, and goes on with them once the
  // tool is continued; the pause is not counted on the run's clock.
  void Pause(std::vector<Exit>* exits);
  // Returns what a signal to the program goes to: its process group where it
  // has one of its own, else the program alone.
  static pid_t Target(const Program& program);
  // Whether the tool has the terminal, so that a program that shares it may
  // change its mode.
  bool OwnsTerminal() const;

  const SolutionFolders& folders_;
  PosixCalls calls_;
  RunSignals signals_;
  std::string unfit_;
  int null_;  // the null device, the input of programs apart from the console
  std::unique_ptr<Spawner> spawner_;  // starts the programs
  int wake_ = -1;  // the eventfd that Wake writes to and Wait reads
  std::atomic<bool> woken_{false};  // whether Wake was called
  bool terminal_input_;             // whether standard input is a terminal
  std::map<int, Program> programs_;
  std::map<pid_t, int> ids_;
  // Seconds of processor time that strays of each process group spent, not
  // yet added to a program's.
  std::map<pid_t, double> spent_by_group_;
  std::map<int, Relay> relays_;                      // by the programs' ids
  std::map<int, std::unique_ptr<Working>> working_;  // by their ids
  std::set<int> held_;             // relayed programs whose pipes wait
  std::vector<Chunk> chunks_;      // read and not yet taken
  Kept kept_;                      // the children it had before the run
  std::atomic<double> paused_{0};  // seconds the run was stopped
  std::optional<bool> cpu_told_;   // whether the system tells processor time
  // When solutions ended, on the run's clock, seen as they end.
  EndTimes end_times_{[this] { return Now(); }};
  struct termios terminal_;  // the terminal's mode before a program shared it
};

#endif  // ANSWERGEN_SUBPROCESS_POSIX_H_
