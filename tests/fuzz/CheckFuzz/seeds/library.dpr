library Tools;

uses
  SysUtils;

function Sum(const Values: array of Integer): Integer; stdcall;
var
  V: Integer;
begin
  Result := 0;
  for V in Values do
    Result := Result + V;
end;

procedure Run(Callback: TProc<Integer>);
begin
  Callback(42);
  Run(procedure(N: Integer)
      begin
        WriteLn(N);
      end);
end;

exports
  Sum name 'Sum';

begin
end.
