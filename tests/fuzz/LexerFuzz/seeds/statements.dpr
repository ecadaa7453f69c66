program Statements;

{$APPTYPE CONSOLE}
{$IFDEF MSWINDOWS}
uses Windows;
{$ELSE}
uses Unix;
{$ENDIF}

const
  Names: array[0..2] of string = ('one', 'two', 'three');
  Mask = $FF00 or $0A;
  Tab = #9;

type
  TDay = (dMon, dTue, dWed);
  TDays = set of TDay;

var
  I, Total: Integer;
  Days: TDays;
  P: PChar;

function Twice(N: Integer): Integer;
begin
  Exit(N * 2);
end;

begin
  Total := 0;
  for I := Low(Names) to High(Names) do
    Inc(Total, Length(Names[I]));
  Days := [dMon, dWed];
  if dTue in Days then
    WriteLn('tuesday')
  else if not (dMon in Days) then
    WriteLn('no monday');
  case Total mod 3 of
    0: WriteLn('zero');
    1, 2: WriteLn('some' + Tab + IntToStr(Total));
  else
    WriteLn('never');
  end;
  I := 10;
  while I > 0 do
    Dec(I);
  repeat
    Inc(I);
  until I >= 5;
  try
    try
      raise Exception.Create('x');
    except
      on E: Exception do
        WriteLn(E.Message);
    end;
  finally
    P := nil;
  end;
  with TObject.Create do
    Free;
  Total := Twice(Total) shl 1 xor Mask;
  asm
    mov eax, 1
  end;
  WriteLn(1.5e3:8:2, ' ', 'it''s');
end.
