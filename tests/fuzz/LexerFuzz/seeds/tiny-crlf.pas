unit Tiny;
interface
procedure P(var A; out B: Integer);
implementation
procedure P(var A; out B: Integer);
begin
  B := SizeOf(A) {comment} (* other *) // line
end;
end.
