// The comparison of --check on its own: each pair of files given, compared
// in this process as answergen compares them, and the seconds it took.
// Usage: compare words|exact ANSWER OUTPUT [ANSWER OUTPUT]...
#include "compare.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "disk-posix.h"

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: compare words|exact ANSWER OUTPUT...\n");
    return 2;
  }
  const bool exact = std::strcmp(argv[1], "exact") == 0;
  PosixDisk disk;
  int differ = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string why;
    const std::unique_ptr<FileReader> answer = disk.OpenFile(argv[i], false, &why);
    const std::unique_ptr<FileReader> output = disk.OpenFile(argv[i + 1], false, &why);
    if (!answer || !output) return 2;
    if (Compare(*answer, *output, exact).result != Comparison::kAgree) ++differ;
  }
  const std::chrono::duration<double> took =
      std::chrono::steady_clock::now() - start;
  std::printf("%.6f %d\n", took.count(), differ);
  return 0;
}
