// The system answergen is built for, where the core's texts differ by it:
// how paths are written, how a word is quoted for the user's shell, and how
// fpc is told to name its program.
#ifndef ANSWERGEN_SYSTEM_H_
#define ANSWERGEN_SYSTEM_H_

enum class System { kPosix, kWindows };

/// Returns the character that separates the parts of a path as users of the
/// system write them: '/' or '\\'.
constexpr char Separator(System system) {
  return system == System::kWindows ? '\\' : '/';
}

#endif  // ANSWERGEN_SYSTEM_H_
