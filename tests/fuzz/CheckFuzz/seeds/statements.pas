unit Stmts;

interface

implementation

procedure Run(out Result: Integer);
label L1;
var
  A, B: array[0..9] of Integer;
  P: ^Integer;
begin
  L1:
  case A[0] of
    1, 2..3: B[1] := 0;
  else
    Exit;
  end;
  while not (P^ > 0) do Inc(P^);
  repeat Dec(A[1]) until A[1] <= 0;
  with A, B do ;
  try
    raise Exception.Create('x') at nil;
  except
    on E: EAbort do ;
    on Exception do raise;
  else
    goto L1;
  end;
  try
    Result := -A[0] * (B[2] + 1) div 2 mod 3 shl 1;
  finally
    inherited;
  end;
  for X in A do Writeln(X);
  for Result := 10 downto 1 do ;
  asm
    mov eax, 1
  end;
end;

end.
