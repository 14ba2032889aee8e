// The transcript of a run: a block for each test, written straight out while
// tests run one at a time. While they run at once, each block is held in
// files of the run folder until its turn comes: then what it holds goes out,
// and the rest as it is written (it is live), as with one test at a time.
#ifndef ANSWERGEN_TRANSCRIPT_H_
#define ANSWERGEN_TRANSCRIPT_H_

#include <cstdint>
#include <string>

#include "console.h"
#include "disk.h"
#include "subprocess.h"

/// One test's part of the transcript: its heading and messages, what its
/// programs write in between, and the line that says why the test got no
/// answer, if it got none. It holds text only: how the test ended is its
/// result's.
struct Block {
  Streams streams;         // its files, or "" where blocks are not held
  bool live = false;       // whether it goes out as it is written
  bool unflushed = false;  // whether its files may hold bytes not out yet
  std::uint64_t held = 0;  // the bytes of it that the tool put in its files
  std::string failure;     // that line, where it waits for the block's end
  bool midline = false;    // whether its programs' standard output ends a line
                           // short
};

class Transcript {
 public:
  Transcript(Console& console, Disk& disk) : console_(console), disk_(disk) {}

  /// From now on, each block is held in files of the folder until it is put
  /// out.
  void HoldBlocksIn(const std::string& folder) { folder_ = folder; }

  /// Returns a new block for the test.
  Block Open(std::int64_t test) const;

  /// Returns where the block's programs are to write now: its files while
  /// it is held, else the tool's own streams.
  Streams StreamsOf(Block& block);

  /// Puts out what a held block holds, and from now on the rest of it as it
  /// is written.
  void MakeLive(Block& block);

  /// Writes a message of the block.
  void Say(Block& block, const std::string& text);

  /// Writes what a relayed program of the block wrote.
  void Relay(Block& block, const Chunk& chunk);

  /// Writes the line on standard error that says why the block's test got
  /// no answer: at once, or, where the block is held, at its end.
  void Fail(Block& block, const std::string& line);

  /// Writes the line that says how a checked test ended, as a message of
  /// its block, on a line of its own.
  void Judge(Block& block, const std::string& line);

  /// Puts out what is left of a block, in order: what it holds for standard
  /// output, for standard error, and its failure line; its files go.
  void PutOut(Block& block);

  /// Returns whether the held blocks take so much of their disk that no
  /// new test is to start until some are out: more than 256 MiB, or a
  /// quarter of the space left.
  bool Full();

  /// Returns whether a block could not be kept or put out whole.
  bool Lost() const { return lost_; }

 private:
  // Puts out what the block's files hold, and removes them.
  void Flush(Block& block);

  Console& console_;
  Disk& disk_;
  std::string folder_;      // where blocks are held; "" where none is
  std::uint64_t held_ = 0;  // the bytes the tool put in held blocks' files
  bool lost_ = false;
};

#endif  // ANSWERGEN_TRANSCRIPT_H_
