# Reads two integers from SUM.INP and writes their sum to SUM.OUT.
with open("SUM.INP") as source:
    a, b = map(int, source.read().split())
with open("SUM.OUT", "w") as answer:
    print(a + b, file=answer)
