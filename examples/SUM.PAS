{ Reads two integers from SUM.INP and writes their sum to SUM.OUT. }
var
  input, output_file: text;
  a, b: int64;
begin
  assign(input, 'SUM.INP');
  reset(input);
  read(input, a, b);
  close(input);
  assign(output_file, 'SUM.OUT');
  rewrite(output_file);
  writeln(output_file, a + b);
  close(output_file);
end.
