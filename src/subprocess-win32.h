// The processes of a run on Windows: each program in a job object of its
// own, every job reporting to one I/O completion port that the end of each
// program's main process, Ctrl+C and Wake are posted to as well, and that
// the reads of the pipes a relayed solution writes to complete on.
#ifndef ANSWERGEN_SUBPROCESS_WIN32_H_
#define ANSWERGEN_SUBPROCESS_WIN32_H_

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "calls-win32.h"
#include "signals-win32.h"
#include "subprocess.h"

class Win32Processes : public Processes {
 public:
  /// For as long as it lives, the console's events stop the run
  /// (RunSignals), and its end is the run's end; copy and move never ask
  /// before they replace a file. It is unfit where cmd cannot carry out the
  /// run's commands (InterpreterProblem).
  explicit Win32Processes(const Win32Calls& calls = Win32Calls());
  ~Win32Processes() override;

  std::string Unfit() const override { return unfit_; }
  // A job's limit is its own, whatever the tool's job holds it to.
  std::string MemoryLimitProblem(std::int64_t) const override { return ""; }
  bool TellsProcessorTime() override;
  std::optional<int> Start(int id, const Command& command) override;
  std::optional<int> Start(int id, const Solution& solution) override;
  std::vector<Exit> Wait(double until) override;
  void Wake() override;
  std::vector<Chunk> TakeOutput() override;
  void Hold(int id, bool held) override;
  bool EndIfRunning(int id) override;
  void PassOn(int id) override;
  double Now() const override;
  StopRequest StopRequested() const override;
  int Stops() const override;
  std::string Hint(const std::string& program) const override;

  /// Where the wait on a program's main process posts its end: the port,
  /// and the program's number as the key.
  struct MainEnd {
    HANDLE port;
    ULONG_PTR id;
  };

 private:
  // The read end of a pipe that a relayed program writes a stream to.
  struct Pipe;

  // What a program's job holds it to.
  struct JobLimits {
    std::int64_t memory = 0;  // MiB that each process may commit; 0: none
    double cpu = 0;  // seconds of processor time of all of them; 0: none
  };

  // A program that has been started and not yet taken.
  struct Program {
    HANDLE process = nullptr;
    HANDLE job = nullptr;   // none where the system gave none
    HANDLE wait = nullptr;  // the wait that posts the main process's end
    std::unique_ptr<MainEnd> main_end;  // what it posts
    bool apart = false;
    bool restores_console = false;
    bool main_ended = false;     // its main process has ended
    bool empty = false;          // no process of its job is left
    bool out_of_memory = false;  // a process of it reached its memory limit
    double ended = 0;
    // Its standard output's and standard error's, where it is relayed.
    std::unique_ptr<Pipe> pipes[2];
  };

  // Starts a solution's Python script with the interpreter on the PATH.
  std::optional<int> StartScript(int id, const Solution& solution);
  // Starts program `id` in the folder (L"" for the working folder), its
  // streams to pipes where it is relayed and they can be made, else to
  // `streams`, in a job that holds it to the limits. Returns whether it
  // runs; where it does not, why in *why and the error code in *code.
  bool Launch(int id, const std::wstring& file, std::wstring line,
              const std::wstring& folder, const Streams& streams,
              ConsoleUse console, bool relayed, const JobLimits& limits,
              std::string* why, DWORD* code);
  // Makes a pipe for a program's standard error, or its output, and puts
  // its write end, which the program inherits, in *write. Returns its read
  // end, which reports to the port, or nothing where the system gives none.
  std::unique_ptr<Pipe> NewPipe(bool error, HANDLE* write);
  // Keeps a read pending on the pipe, or notes that it has ended.
  static void Read(Pipe& pipe);
  // Takes the port's next message, waiting at most `timeout` ms, and notes
  // it; *woken is set where it was a stop or a wake. Returns whether one
  // came.
  bool NoteNext(DWORD timeout, bool* woken);
  // Notes that a read of a pipe is done, with what it brought.
  void NoteRead(OVERLAPPED* overlapped, DWORD bytes, bool done);
  // A job that ends its processes when it closes, holds them to the limits
  // and reports to the port, or nullptr (saying so once) where the system
  // gives none.
  HANDLE NewJob(int id, const std::string& error_stream,
                const JobLimits& limits);
  // Returns whether a busy program's job shows the processor time it
  // spends.
  bool ProbeProcessorTime();
  // Returns the seconds of processor time, user and kernel, that the job's
  // processes have spent, those that have ended too; 0 where the system
  // does not say.
  double ProcessorSeconds(HANDLE job) const;
  // Notes what a message of the port says. Returns whether it was a stop or
  // a wake.
  bool Note(DWORD message, ULONG_PTR key);
  // Notes, by asking, the ends whose messages have not come.
  void AskJobs();
  // Takes the programs whose main process has ended once their job is
  // empty and their pipes have ended.
  void TakeThoseDone(std::vector<Exit>* exits);
  // Takes a program that has ended. Returns how it went.
  Exit Take(std::map<int, Program>::iterator found);
  static void End(const Program& program);

  Win32Calls calls_;
  HANDLE port_ = nullptr;
  std::unique_ptr<RunSignals> signals_;  // made once the port is
  std::string unfit_;
  bool warned_ = false;  // that what a program starts may outlive it
  std::map<int, Program> programs_;
  std::set<int> held_;         // relayed programs whose pipes are not read now
  std::vector<Chunk> chunks_;  // read from the pipes and not yet taken
  unsigned pipes_made_ = 0;    // for the pipes' names
  DWORD console_mode_ = 0;
  double frequency_ = 1;
  double asked_ = 0;                         // when the jobs were last asked
  std::optional<bool> processor_time_told_;  // once the probe has found it
};

#endif  // ANSWERGEN_SUBPROCESS_WIN32_H_
