// The statuses answergen ends with.
#ifndef ANSWERGEN_EXIT_STATUS_H_
#define ANSWERGEN_EXIT_STATUS_H_

enum ExitStatus {
  kExitSuccess = 0,        // every test of the range got its answer
  kExitFailure = 1,        // the compile failed, a test ended without answer,
                           // or the working folder was not fit for a run
  kExitUsage = 2,          // the arguments were wrong; nothing was run
  kExitHangUp = 129,       // stopped by a closed terminal
  kExitInterrupted = 130,  // stopped by Ctrl+C
  kExitQuit = 131,         // stopped by a quit request (Ctrl+\ on Linux)
  kExitTerminated = 143,   // stopped by a termination request
};

#endif  // ANSWERGEN_EXIT_STATUS_H_
