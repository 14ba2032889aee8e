// The command line's own answers: the usage lines, --help and --version.
#ifndef ANSWERGEN_HELP_H_
#define ANSWERGEN_HELP_H_

#include <string>

#include "system.h"

/// The usage line, and the line that names the options, that follow a
/// refusal of the arguments.
extern const char kUsageLine[];
extern const char kOptionsLine[];

/// Returns --help's text, its paths written as the system writes them.
std::string HelpText(System system);

/// Returns --version's text.
std::string VersionText();

#endif  // ANSWERGEN_HELP_H_
