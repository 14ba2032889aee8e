// The platform's own interpreter and console, made by its -posix or -win32
// files.
#ifndef ANSWERGEN_PLATFORM_H_
#define ANSWERGEN_PLATFORM_H_

#include <memory>

#include "console.h"
#include "interpreter.h"

/// Returns the interpreter that runs this platform's command texts.
std::unique_ptr<CommandInterpreter> NewSystemInterpreter();

/// Returns the console on the process's standard streams.
std::unique_ptr<Console> NewSystemConsole();

#endif  // ANSWERGEN_PLATFORM_H_
