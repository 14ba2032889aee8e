// Every program of a run (the compile, a test's commands, its solution) is
// added to a subprocess set and taken from it once it has ended, with all it
// started. The set keeps the books that are the same on every system
// (deadlines, the grace after a stop); the platform's Processes start the
// programs, end them and sleep until something happens.
#ifndef ANSWERGEN_SUBPROCESS_H_
#define ANSWERGEN_SUBPROCESS_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// What has asked the run to stop before its end, if anything.
enum class StopRequest { kNone, kInterrupt, kTerminate, kHangUp, kQuit };

/// The statuses of a command that did not run, as the Windows interpreter
/// gives them.
enum CommandStatus : int {
  kStatusNotFound = 9009,  // no such command or program
  kStatusCannotRun = 126,  // found, but it could not be started
};

/// Where what a program writes goes: to the end of these files, or, where
/// they are "", to the tool's own standard streams.
struct Streams {
  std::string output;
  std::string error;
};

/// Whether a program shares the console with the tool (its input, and the
/// keys that stop it, such as Ctrl+C), or is kept apart from it: its input
/// the null device, in a process group of its own that ending it ends.
enum class ConsoleUse { kShared, kApart };

/// A command text, carried out by the platform's interpreter.
struct Command {
  std::string text;
  Streams streams;
  ConsoleUse console = ConsoleUse::kApart;
};

/// A solution to start: the program that the compile made for the name,
/// name.exe of the working folder, never a built-in command and never a
/// program found on the PATH; or, for a Python source, the Python
/// interpreter found on the PATH with the script of the working folder.
struct Solution {
  std::string name;
  std::string folder;  // its current folder, "" for the working folder
  // A Python script to run, named from the working folder, or "". Its
  // interpreter gets `options` (a command line's words) before it; where
  // `check` is not "", it runs that code (-c) with the script as its
  // argument instead.
  std::string script;
  std::string options;
  std::string check;
  Streams streams;
  // Whether what it writes comes to the run as chunks, as it is written,
  // where the platform can pipe it, rather than going to `streams`.
  bool relayed = false;
  ConsoleUse console = ConsoleUse::kShared;
  // Seconds of processor time it may spend, user and system, with all it
  // starts; 0: none. The platform ends it soon after it passes them; the
  // figure it ended with is what counts.
  double cpu_limit = 0;
  // Seconds of the run's clock it may run, less the time its output is
  // held; 0: none. The set ends it there.
  double wall_limit = 0;
  std::int64_t memory_limit = 0;  // MiB of memory it may take; 0: none
};

/// How a program's run went.
struct Outcome {
  int status = 0;  // 0 for success, anything else for a failure: on POSIX,
                   // 128 + the signal where one ended it, as a shell says
  // The signal (POSIX) or the exception's code (Windows: 0xC0000005 and
  // the other NTSTATUS codes of the system's own) that ended it, apart from
  // the status; 0 where it ended of itself.
  int signal = 0;
  bool timed_out = false;      // ended by the set at its wall-clock limit
  bool out_of_memory = false;  // the system says it reached its memory limit
  double wall = 0;             // seconds from its start to its end
  double cpu = 0;  // seconds of processor time, user and system, of the
                   // whole tree: what it waited for and what was reaped after
  double memory = 0;  // its peak memory in MiB, as the system counts it
};

/// A program that has ended: the number the set gave it, and how it went.
struct Finished {
  int id;
  Outcome outcome;
};

/// Bytes that a relayed program wrote to one of its streams.
struct Chunk {
  int id;
  bool error;  // whether to its standard error, else its standard output
  std::string bytes;
};

/// A time that never comes.
constexpr double kNever = std::numeric_limits<double>::infinity();

/// The programs of a run, as the run sees them.
/// Work of the tool's own that runs beside the programs, so that none of
/// them waits on it: the comparison of an output with its answer, say. It
/// is given a flag that a stop sets, and returns its status.
using Work = std::function<int(const std::atomic<bool>& stopped)>;

class SubprocessSet {
 public:
  virtual ~SubprocessSet() = default;

  /// Returns why programs cannot be run here as the run needs them (with
  /// the promise that nothing they start outlives them, by an interpreter
  /// that can carry out commands in this folder), or "" when they can.
  virtual std::string Unfit() const = 0;

  /// Returns why solutions cannot be held to a memory limit of this many
  /// MiB here (the tool runs under a lower one that it may not raise), or
  /// "" when they can.
  virtual std::string MemoryLimitProblem(std::int64_t mib) const = 0;

  /// Returns whether the system tells how much processor time a program
  /// spent. Found once, the first time it is asked.
  virtual bool TellsProcessorTime() = 0;

  /// Starts a command text and returns its number at once. One that needs
  /// no program (a built-in) or whose program is not there has finished
  /// already; one that cannot be started finishes as soon as that is known,
  /// its reason on its error stream and its status kStatusNotFound or
  /// kStatusCannotRun.
  virtual int Add(const Command& command) = 0;

  /// Starts a solution and returns its number at once, as above.
  virtual int Add(const Solution& solution) = 0;

  /// Starts the work on a thread of its own and returns its number at once;
  /// it finishes as a program does, with the status the work returns, while
  /// the programs' output is taken and their limits are kept. Where no
  /// thread can be had, it is done at once.
  virtual int AddWork(Work work) = 0;

  /// Sleeps until a program or work has finished, a relayed program has
  /// written, a stop has come, or `timeout` seconds have passed; meanwhile
  /// a solution still running at its time limit is ended, and after a stop
  /// every program that was running then. Returns at once when a finished
  /// program or a chunk waits to be taken, or when nothing runs and there
  /// is no timeout.
  virtual void DoWork(double timeout = kNever) = 0;

  /// Returns what a relayed program wrote, in the order it came, or
  /// nothing. All that a program wrote comes before its end does.
  virtual std::optional<Chunk> NextOutput() = 0;

  /// Stops taking what a relayed program writes, so that it waits at its
  /// next write once its pipe is full, or takes it again. The time it is
  /// held counts against no limit and not in its wall time.
  virtual void Hold(int id, bool held) = 0;

  /// Returns a program that has ended, with all it started, or nothing.
  virtual std::optional<Finished> NextFinished() = 0;

  /// Returns what has asked the run to stop, or StopRequest::kNone.
  virtual StopRequest StopRequested() const = 0;

  /// Returns the run's clock in seconds, as the platform's processes keep
  /// it.
  virtual double Now() const = 0;

  /// Returns, for a command that starts the program and failed, a note
  /// where the interpreter finds no such program ("fpc is not on the
  /// PATH"), or "" where it finds one.
  virtual std::string Hint(const std::string& program) const = 0;
};

/// A program's end as the platform saw it: when its main process ended, on
/// the run's clock, and how it went, as far as the platform tells (its
/// status, the signal, its processor time and memory, the memory limit);
/// the set adds what its own books say.
struct Exit {
  int id;
  double ended;
  Outcome outcome;
};

/// What the set asks of the platform.
class Processes {
 public:
  virtual ~Processes() = default;

  /// Returns why programs cannot be run here as the run needs them (with
  /// the promise that nothing they start outlives them, by an interpreter
  /// that can carry out commands in this folder), or "" when they can.
  virtual std::string Unfit() const = 0;

  /// Returns why solutions cannot be held to a memory limit of this many
  /// MiB here (the tool runs under a lower one that it may not raise), or
  /// "" when they can.
  virtual std::string MemoryLimitProblem(std::int64_t mib) const = 0;

  /// Returns whether the system tells how much processor time a program
  /// spent: found once, the first time it is asked, by spending a little of
  /// the tool's own and reading the figure back (zero: it tells none).
  virtual bool TellsProcessorTime() = 0;

  /// Starts the command text as program `id`. Returns nothing while it
  /// runs or starts; its status when it is done already (a built-in, or one
  /// that could not be started, its reason written to its error stream). A
  /// start that fails later ends the program as Wait returns it.
  virtual std::optional<int> Start(int id, const Command& command) = 0;

  /// Starts the solution as program `id`. Returns as above.
  virtual std::optional<int> Start(int id, const Solution& solution) = 0;

  /// Sleeps until a program has ended, a relayed one has written, a stop
  /// has come, Wake is called or the run's clock reaches `until`. Returns
  /// the programs that ended; each has ended with everything it started.
  virtual std::vector<Exit> Wait(double until) = 0;

  /// Makes the Wait under way return at once, or the next one where none
  /// is. Any thread may call it (work that is done does); it never blocks.
  virtual void Wake() = 0;

  /// Returns what relayed programs wrote since the last call, in order;
  /// what a program wrote is all taken by the Wait that returns its end.
  virtual std::vector<Chunk> TakeOutput() = 0;

  /// Stops reading what relayed program `id` writes, or reads it again.
  virtual void Hold(int id, bool held) = 0;

  /// Ends program `id` with all it started, unless it has ended already.
  /// Returns whether it was still running.
  virtual bool EndIfRunning(int id) = 0;

  /// Passes the stop that came on to program `id`, where it did not reach
  /// it itself.
  virtual void PassOn(int id) = 0;

  /// Returns the run's clock in seconds. It stands still while the run is
  /// stopped (Ctrl+Z), so that such a pause counts against no limit.
  virtual double Now() const = 0;

  /// Returns the first stop that came, or StopRequest::kNone.
  virtual StopRequest StopRequested() const = 0;

  /// Returns how many stops have come.
  virtual int Stops() const = 0;

  /// Returns a note where the interpreter finds no such program, or "", as
  /// SubprocessSet::Hint.
  virtual std::string Hint(const std::string& program) const = 0;
};

/// Returns the set of a run's programs, kept over the platform's processes.
std::unique_ptr<SubprocessSet> NewSubprocessSet(Processes& processes);

/// Runs a command to its end, when no other program runs. Returns how it
/// went.
Outcome RunToEnd(SubprocessSet& programs, const Command& command);
Outcome RunToEnd(SubprocessSet& programs, const Solution& solution);

#endif  // ANSWERGEN_SUBPROCESS_H_
