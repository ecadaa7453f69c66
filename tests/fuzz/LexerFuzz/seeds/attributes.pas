unit Attributes;

interface

type
  TableAttribute = class(TCustomAttribute)
  public
    constructor Create(const AName: string);
  end;

  [Table('people')]
  TPerson = class
  private
    [Weak] FParent: TPerson;
    FAge: Byte;
    procedure SetAge(Value: Byte);
  public
    class var Count: Integer;
    class function New: TPerson; static;
    property Age: Byte read FAge write SetAge default 18;
    property Parent: TPerson read FParent;
  end;

  TPersonHelper = class helper for TPerson
    function IsAdult: Boolean;
  end;

  TCompare<T> = reference to function(const A, B: T): Integer;

  PNode = ^TNode;
  TNode = packed record
    Next: PNode;
    case Kind: Integer of
      0: (I: Integer);
      1: (D: Double);
  end;

implementation

constructor TableAttribute.Create(const AName: string);
begin
end;

procedure TPerson.SetAge(Value: Byte);
begin
  if Value <> FAge then
    FAge := Value;
end;

class function TPerson.New: TPerson;
begin
  Result := TPerson.Create;
  Inc(Count);
end;

function TPersonHelper.IsAdult: Boolean;
begin
  Result := Age >= 18;
end;

end.
