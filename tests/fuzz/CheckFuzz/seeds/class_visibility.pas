unit Shapes;

interface

type
  TShape = class;

  TShape = class abstract(TInterfacedObject, IInterface)
    FFirst: Integer;
  strict private
    FName: string;
    class var FCount: Integer;
  protected
    function GetArea: Double; virtual; abstract;
  public
    constructor Create(const AName: string = 'shape'); reintroduce; overload;
    destructor Destroy; override;
    class function Count: Integer; static;
    property Name: string read FName write FName;
    property Area: Double read GetArea;
  published
    property Items[Index: Integer]: TShape read GetItem; default;
  end;

  TPoint = record
    X, Y: Integer;
  private
    Z: Byte;
  end;

  TProc = procedure(Sender: TObject) of object; stdcall;

implementation

end.
