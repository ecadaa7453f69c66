program Demo;

uses
  System.SysUtils,
  Unit1 in 'Unit1.pas' {Form1},
  Sub.Unit2 in 'sub\Unit2.pas';

{$R *.res}

var
  I: Integer;
begin
  for I := 1 to 10 do
    Writeln(I:4);
end.
