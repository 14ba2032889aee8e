// The transcript of a run: a block for each test, written straight out while
// tests run one at a time, or held in files of the run folder while they run
// at once, and put out whole when its turn comes.
#ifndef ANSWERGEN_TRANSCRIPT_H_
#define ANSWERGEN_TRANSCRIPT_H_

#include <cstdint>
#include <string>

#include "console.h"
#include "disk.h"
#include "subprocess.h"

/// One test's part of the transcript: its heading and messages, what its
/// programs write in between, and the line that says why the test got no
/// answer, if it got none.
struct Block {
  std::int64_t test = 0;
  Streams streams;      // where its programs write: its files, or "" for out
  bool failed = false;  // whether the test got no answer
  std::string failure;  // that line, where it waits for the block's end
};

class Transcript {
 public:
  Transcript(Console& console, Disk& disk) : console_(console), disk_(disk) {}

  /// From now on, each block is held in files of the folder until it is put
  /// out.
  void HoldBlocksIn(const std::string& folder) { folder_ = folder; }

  /// Returns a new block for the test.
  Block Open(std::int64_t test) const;

  /// Writes a message of the block.
  void Say(const Block& block, const std::string& text);

  /// Says why the block's test got no answer: at once, or, where the block
  /// is held, at its end on standard error.
  void Fail(Block& block, const std::string& why);

  /// Puts out a held block whole, in order: what it holds for standard
  /// output, for standard error, and its failure line; its files go.
  void PutOut(const Block& block);

  /// Returns whether a block could not be kept or put out whole.
  bool Lost() const { return lost_; }

 private:
  Console& console_;
  Disk& disk_;
  std::string folder_;  // where blocks are held; "" where none is
  bool lost_ = false;
};

#endif  // ANSWERGEN_TRANSCRIPT_H_
