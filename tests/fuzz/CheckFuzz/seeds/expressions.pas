unit Exprs;

interface

const
  S = 'a''b' + #13#10 + 'c<&>"';
  N = nil;
  F = 1.5e3;
  H = $FF;
  Z = [1, 3..5];
  A: array[0..1] of Integer = (1, 2);
  R: TPoint = (X: 1; Y: 2);

implementation

procedure P;
begin
  X := @Y;
  X := A.B.C(1, 2)(3);
  X := not A and (B or C) xor D;
  X := A in [1, 2];
  X := TList<Integer>.Create;
  X := A is TObject;
  X := (A as TObject).Free;
  X := A[1, 2]^.Next;
  Writeln(X:10:2);
  X := function(A: Integer): Integer begin Result := A end;
end;

end.
