#include "record.h"

#include <gtest/gtest.h>

#include "text_reader.h"

namespace {

const std::string kA(32, 'a'), kB(32, 'b'), kC(32, 'c');

// Reads the record from the text, a few bytes at a time.
bool Parse(AnswerRecord& record, const std::string& text) {
  TextReader file(text, 7);
  return record.Read(file);
}

TEST(AnswerRecord, ReadsBackWhatItWrites) {
  AnswerRecord record;
  record.Set(2, "SUM.OUT", {kA, kB, kC});
  record.Set(-1, "SUM.OUT", {kB, kB, kB});
  record.Set(100, "SUM ANS", {kC, kA, kB});
  record.Set(2, "SUM.ANS", {kC, kC, kC});
  record.Erase(2, "SUM.ANS");
  AnswerRecord read;
  ASSERT_TRUE(Parse(read, record.Text()));
  EXPECT_EQ(read.Text(), record.Text());
  EXPECT_EQ(read.Text(), "answergen answers 1\nTest-1\tSUM.OUT\t" + kB + "\t" +
                             kB + "\t" + kB + "\nTest02\tSUM.OUT\t" + kA +
                             "\t" + kB + "\t" + kC + "\nTest100\tSUM ANS\t" +
                             kC + "\t" + kA + "\t" + kB + "\n");
  EXPECT_EQ(read.Find(2, "SUM.OUT"), (StoredAnswer{kA, kB, kC}));
  EXPECT_FALSE(read.Find(2, "SUM.ANS"));
  EXPECT_FALSE(read.Find(3, "SUM.OUT"));
}

// A record that is not whole is trusted for nothing.
TEST(AnswerRecord, RefusesTextThatIsNotAWholeRecord) {
  const std::string line = "Test01\tSUM.OUT\t" + kA + "\t" + kB + "\t" + kC;
  const std::string heading = "answergen answers 1\n";
  const std::string cases[] = {
      "",
      "answergen answers 2\n" + line + "\n",
      heading + line,  // cut short
      heading + line + "\n" + line.substr(0, 40),
      heading + "Test1\tSUM.OUT\t" + kA + "\t" + kB + "\t" + kC + "\n",
      heading + "Test01\t\t" + kA + "\t" + kB + "\t" + kC + "\n",
      heading + line + "\t" + kA + "\n",
      heading + "Test01\tSUM.OUT\t" + kA.substr(1) + "\t" + kB + "\t" + kC +
          "\n",
      heading + "Test01\tSUM.OUT\t" + std::string(32, 'A') + "\t" + kB + "\t" +
          kC + "\n",
      heading + line + "\r\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    AnswerRecord record;
    record.Set(5, "SUM.OUT", {kA, kA, kA});
    EXPECT_FALSE(Parse(record, text));
    EXPECT_FALSE(record.Find(1, "SUM.OUT"));
    EXPECT_FALSE(record.Find(5, "SUM.OUT"));
  }
  AnswerRecord empty;
  EXPECT_TRUE(Parse(empty, heading));
  // A file that is not one is not read to its end, nor held: an endless
  // line, or endless lines that are not a record's.
  for (const std::string& endless :
       {std::string(1000, 'x'), heading + "Test01\tSUM.OUT\n"}) {
    AnswerRecord record;
    TextReader file(endless, 1 << 14, false, true);
    EXPECT_FALSE(record.Read(file));
    EXPECT_LT(file.given(), 1u << 16);
  }
  // Nor one of endless lines, even of a record's line: the reading stops
  // after a million or so.
  struct EndlessRecord : FileReader {
    std::string text = "answergen answers 1\n";
    std::size_t at = 0;
    std::uint64_t lines = 0;  // given after the heading
    std::int64_t Read(char* into, std::size_t size) override {
      if (at == text.size()) {
        text.clear();
        for (int k = 0; k < 1000; ++k)
          text += "Test01\tSUM.OUT\t" + kA + "\t" + kB + "\t" + kC + "\n";
        lines += 1000;
        at = 0;
      }
      const std::size_t n = std::min(size, text.size() - at);
      text.copy(into, n, at);
      at += n;
      return static_cast<std::int64_t>(n);
    }
    std::uint64_t Size() const override { return 0; }
  } endless;
  AnswerRecord repeated;
  EXPECT_FALSE(repeated.Read(endless));
  EXPECT_LT(endless.lines, 2000000u);
  TextReader failing(heading + line + "\n", 5, true);
  EXPECT_FALSE(empty.Read(failing));
}

// What made an answer changes with the source, the compile's command and
// the compiler.
TEST(MakerDigest, ChangesWithEachPartOfWhatMakesTheAnswers) {
  Job job;
  job.source = "SUM.PAS";
  job.program = job.problem = "SUM";
  job.compiler_options = "-O2";
  const std::string base = MakerDigest(job, kA, "3.2.2 x86_64 linux");
  EXPECT_EQ(base, MakerDigest(job, kA, "3.2.2 x86_64 linux"));
  EXPECT_NE(base, MakerDigest(job, kB, "3.2.2 x86_64 linux"));
  EXPECT_NE(base, MakerDigest(job, kA, "3.2.4 x86_64 linux"));
  Job other = job;
  other.compiler_options = "-O3";
  EXPECT_NE(base, MakerDigest(other, kA, "3.2.2 x86_64 linux"));
  other = job;
  other.language = Language::kPython;
  EXPECT_NE(base, MakerDigest(other, kA, "3.2.2 x86_64 linux"));
}

}  // namespace
