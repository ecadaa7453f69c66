unit Shapes;

interface

uses
  SysUtils, Classes;

type
  TPoint2 = record
    X, Y: Double;
    class operator Add(const A, B: TPoint2): TPoint2;
  end;

  IShape = interface
    ['{6A2E4C1B-1F1D-4E43-9C55-0F6B1D9B8A11}']
    function Area: Double;
  end;

  TShape = class(TInterfacedObject, IShape)
  private
    FName: string;
    FOrigin: TPoint2;
  protected
    function GetArea: Double; virtual; abstract;
  public
    const MaxSize = 100;
    constructor Create(const AName: string);
    function Area: Double;
    property Name: string read FName write FName;
    property Origin: TPoint2 read FOrigin;
  end;

  TCircle = class(TShape)
  strict private
    FRadius: Double;
  protected
    function GetArea: Double; override;
  public
    constructor Create(ARadius: Double); overload;
  end;

  TShapeList<T: TShape> = class
  private
    FItems: array of T;
  public
    procedure Add(const Item: T);
    function Count: Integer; inline;
  end;

var
  DefaultShape: TShape = nil;

implementation

class operator TPoint2.Add(const A, B: TPoint2): TPoint2;
begin
  Result.X := A.X + B.X;
  Result.Y := A.Y + B.Y;
end;

constructor TShape.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
end;

function TShape.Area: Double;
begin
  Result := GetArea;
end;

constructor TCircle.Create(ARadius: Double);
begin
  inherited Create('circle');
  FRadius := ARadius;
end;

function TCircle.GetArea: Double;
begin
  Result := Pi * Sqr(FRadius);
end;

procedure TShapeList<T>.Add(const Item: T);
begin
  SetLength(FItems, Length(FItems) + 1);
  FItems[High(FItems)] := Item;
end;

function TShapeList<T>.Count: Integer;
begin
  Result := Length(FItems);
end;

initialization
  DefaultShape := TCircle.Create(1.5);
finalization
  FreeAndNil(DefaultShape);
end.
