// The run: compile, every test of the range, clean-up, closing message, wait.
#ifndef ANSWERGEN_RUN_H_
#define ANSWERGEN_RUN_H_

#include "args.h"
#include "console.h"
#include "exit_status.h"
#include "interpreter.h"

/// Carries out the job through the interpreter, reporting on the console.
/// Returns kExitSuccess only when every test of the range got its answer.
ExitStatus RunJob(const Job& job, CommandInterpreter& interpreter,
                  Console& console);

/// Reads the arguments that follow the tool's name and does what they ask.
/// Returns the status the tool ends with.
ExitStatus RunCommandLine(const std::vector<std::string>& args,
                          CommandInterpreter& interpreter, Console& console);

#endif  // ANSWERGEN_RUN_H_
