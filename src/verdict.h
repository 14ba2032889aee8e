// How a test ended, and the words that say it.
#ifndef ANSWERGEN_VERDICT_H_
#define ANSWERGEN_VERDICT_H_

#include <string>

enum class Verdict {
  kOk,         // it got its answer; checked, its output agrees
  kTime,       // its solution ran past its time limit
  kMemory,     // its solution ran out of its memory limit
  kStatus,     // its solution ended with a status other than 0
  kNoOutput,   // its solution wrote no output, or none that can be taken
  kNotStored,  // its output could not be stored
  kNoInput,    // its input could not be had
  kWrong,      // checked: its output does not agree with the stored answer
  kNoAnswer,   // checked: there is no stored answer to compare with
  kNotChecked  // checked: its output could not be compared
};

/// Returns a program's status as it is shown: in decimal, or in hex where
/// it is a Windows NTSTATUS (0xC0000005).
std::string StatusText(int status);

/// Returns how a test ended in a word or two, as the table of --times says
/// it: "ok", "time", "status 3" (the solution's status), ...
std::string VerdictWords(Verdict verdict, int status);

/// Returns what a check's line says for a verdict other than ok and a wrong
/// answer, where the line has no words of its own: "no stored answer", "no
/// output", "no input", else "not checked".
std::string CheckPhrase(Verdict verdict);

#endif  // ANSWERGEN_VERDICT_H_
