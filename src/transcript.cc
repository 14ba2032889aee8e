#include "transcript.h"

#include "texts.h"

Block Transcript::Open(std::int64_t test) const {
  Block block;
  block.test = test;
  if (!folder_.empty()) {
    const std::string files = InFolder(folder_, TestFolder(test));
    block.streams = {files + ".out", files + ".err"};
  }
  return block;
}

void Transcript::Say(const Block& block, const std::string& text) {
  if (block.streams.output.empty()) {
    console_.Write(text);
  } else if (!disk_.Append(block.streams.output, text)) {
    lost_ = true;
  }
}

void Transcript::Fail(Block& block, const std::string& why) {
  block.failed = true;
  const std::string line =
      "answergen: " + TestFolder(block.test) + " got no answer: " + why + "\n";
  // The line is held in memory, not in the block's file, so that it goes
  // out as the tool's own lines do.
  if (block.streams.error.empty())
    console_.WriteError(line);
  else
    block.failure = line;
}

void Transcript::PutOut(const Block& block) {
  if (block.streams.output.empty()) return;
  if (!console_.Copy(block.streams.output, Stream::kOutput) ||
      !console_.Copy(block.streams.error, Stream::kError))
    lost_ = true;
  if (!block.failure.empty()) console_.WriteError(block.failure);
  disk_.Remove(block.streams.output);
  disk_.Remove(block.streams.error);
}
