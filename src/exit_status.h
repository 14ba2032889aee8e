// The statuses answergen ends with.
#ifndef ANSWERGEN_EXIT_STATUS_H_
#define ANSWERGEN_EXIT_STATUS_H_

enum ExitStatus {
  kExitSuccess = 0,        // every test of the range got its answer
  kExitFailure = 1,        // the compile failed, or a test ended without answer
  kExitUsage = 2,          // the arguments were wrong; nothing was run
  kExitInterrupted = 130,  // stopped by Ctrl+C
  kExitTerminated = 143,   // stopped by a termination request
};

#endif  // ANSWERGEN_EXIT_STATUS_H_
