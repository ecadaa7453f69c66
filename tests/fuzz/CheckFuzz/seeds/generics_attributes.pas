unit Gen;

interface

type
  [Serializable]
  TBox<T: class, constructor; U> = class(TObject)
  private
    FItems: TList<T>;
    FA, FB: TDictionary<string, U>;
  public
    [Test('name', Value = 1)]
    function Get<V>(const Index: Integer): T;
  end;

  TIntBox = TBox<Integer, string>;
  TRef = reference to function(X: Integer): string;
  TDays = (Mon, Tue, Wed);
  TWork = Mon..Wed;
  TSet = set of TDays;
  PInt = ^Integer;
  TMeta = class of TObject;
  TFile = file of Byte;

implementation

function TBox<T, U>.Get<V>(const Index: Integer): T;
begin
end;

end.
