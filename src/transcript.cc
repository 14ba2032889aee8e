#include "transcript.h"

#include <algorithm>

#include "run_files.h"

namespace {

// The most that the held blocks may take, and the share of their disk's
// space left.
constexpr std::uint64_t kMostHeld = std::uint64_t{256} << 20;
constexpr std::uint64_t kShareOfFree = 4;

}  // namespace

Block Transcript::Open(std::int64_t test) const {
  Block block;
  if (!folder_.empty()) {
    const std::string files = InFolder(folder_, TestFolder(test));
    block.streams = {files + ".out", files + ".err"};
  }
  return block;
}

Streams Transcript::StreamsOf(Block& block) {
  if (block.live || block.streams.output.empty()) return Streams();
  block.unflushed = true;
  return block.streams;
}

// A program that was writing to the files may go on a little: they are
// looked at again before the block's next bytes.
void Transcript::MakeLive(Block& block) {
  if (block.live || block.streams.output.empty()) return;
  block.unflushed = true;
  Flush(block);
  block.unflushed = true;
  block.live = true;
}

void Transcript::Say(Block& block, const std::string& text) {
  if (block.streams.output.empty()) {
    console_.Write(text);
  } else if (block.live) {
    Flush(block);
    console_.Write(text);
  } else if (disk_.Append(block.streams.output, text)) {
    block.held += text.size();
    held_ += text.size();
  } else {
    lost_ = true;
  }
}

void Transcript::Relay(Block& block, const Chunk& chunk) {
  if (!chunk.error && !chunk.bytes.empty())
    block.midline = chunk.bytes.back() != '\n';
  if (block.live || block.streams.output.empty()) {
    Flush(block);
    console_.WriteBytes(chunk.bytes,
                        chunk.error ? Stream::kError : Stream::kOutput);
  } else if (disk_.AppendBytes(
                 chunk.error ? block.streams.error : block.streams.output,
                 chunk.bytes)) {
    block.held += chunk.bytes.size();
    held_ += chunk.bytes.size();
  } else {
    lost_ = true;
  }
}

void Transcript::Fail(Block& block, const std::string& line) {
  // The line is held in memory, not in the block's file, so that it goes
  // out as the tool's own lines do.
  if (block.streams.error.empty()) {
    console_.WriteError(line);
  } else if (block.live) {
    Flush(block);
    console_.WriteError(line);
  } else {
    block.failure = line;
  }
}

void Transcript::Judge(Block& block, const std::string& line) {
  Say(block, block.midline ? "\n" + line : line);
  block.midline = false;
}

void Transcript::PutOut(Block& block) {
  if (block.streams.output.empty()) return;
  block.unflushed = true;
  Flush(block);
  if (!block.failure.empty()) console_.WriteError(block.failure);
  block.failure.clear();
}

bool Transcript::Full() {
  if (held_ == 0) return false;
  if (held_ > kMostHeld) return true;
  return held_ > disk_.FreeSpace(folder_) / kShareOfFree;
}

void Transcript::Flush(Block& block) {
  if (!block.unflushed) return;
  block.unflushed = false;
  if (!console_.Copy(block.streams.output, Stream::kOutput) ||
      !console_.Copy(block.streams.error, Stream::kError))
    lost_ = true;
  disk_.Remove(block.streams.output);
  disk_.Remove(block.streams.error);
  held_ -= std::min(held_, block.held);
  block.held = 0;
}
