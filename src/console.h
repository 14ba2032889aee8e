// The console the tool reports to and waits on.
#ifndef ANSWERGEN_CONSOLE_H_
#define ANSWERGEN_CONSOLE_H_

#include <string>

/// One of the tool's standard streams that a file's bytes go to.
enum class Stream { kOutput, kError };

class Console {
 public:
  virtual ~Console() = default;

  /// Writes text to standard output; it has reached the output on return.
  virtual void Write(const std::string& text) = 0;

  /// Writes text to standard error; it has reached the output on return.
  virtual void WriteError(const std::string& text) = 0;

  /// Writes a program's bytes unchanged to the stream; they have reached it
  /// on return.
  virtual void WriteBytes(const std::string& bytes, Stream to) = 0;

  /// Copies a file's bytes unchanged to the stream; they have reached it on
  /// return. Returns whether the file could be read; one that is not there
  /// copies as nothing.
  virtual bool Copy(const std::string& file, Stream to) = 0;

  /// Returns whether every text written to standard output so far reached
  /// it (not so when it is closed, or a pipe whose reader has gone).
  virtual bool OutputIntact() const = 0;

  /// Returns whether the console's window is the tool's own, one that closes
  /// when the tool ends (started by a double-click): a message then needs a
  /// key to stay readable.
  virtual bool OwnWindow() const = 0;

  /// Returns whether standard error is a terminal (a console on Windows),
  /// which a person reads as the run goes.
  virtual bool ErrorIsTerminal() const = 0;

  /// Returns the width in columns of the terminal (or console) standard
  /// error is, or 0 where that is not known.
  virtual int ErrorWidth() const = 0;

  /// Returns whether standard input is a terminal (a console on Windows),
  /// which a program that shares it may read the keyboard from.
  virtual bool InputIsTerminal() const = 0;

  /// Waits for one keystroke, unechoed, without waiting for a line. Returns
  /// when a key came, at the end of input, or when a stop signal came.
  virtual void WaitForKey() = 0;
};

#endif  // ANSWERGEN_CONSOLE_H_
