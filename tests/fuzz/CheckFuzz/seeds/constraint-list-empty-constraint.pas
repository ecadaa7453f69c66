unit A;
interface
type
  TX<T:,> = class end;
  TY<T: class,,, constructor,> = class end;
implementation
end.
