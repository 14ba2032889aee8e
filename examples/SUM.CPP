// Reads two integers from SUM.INP and writes their sum to SUM.OUT.
#include <fstream>

int main() {
  std::ifstream input("SUM.INP");
  long long a = 0, b = 0;
  input >> a >> b;
  std::ofstream("SUM.OUT") << a + b << '\n';
}
