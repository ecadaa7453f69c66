/*
 * Each unit's text comes from LibraryUnit, its name from LibraryUnitName, and WriteLibrary writes
 * them in index order. Besides the uses chain, unit i's TItem class descends from unit i+1's
 * TItem, and only the last unit's TItem descends from TObject, so the ancestor chain also runs
 * through every unit. The text depends only on index and count, so the same arguments always give
 * the same files.
 */
#pragma once
// Writes a generated library of Delphi-style units into a folder: classes with ancestors,
// fields, properties and methods, records, pointers, enumerations, helpers, global variables
// and routines with bodies. Unit i uses the next three units, so the used-unit closure of the
// first unit is the whole library.

#include <filesystem>
#include <fstream>
#include <string>

namespace qbbench {

// Pads the index with zeros to four digits: 7 gives "Lib0007" and 42 gives "Lib0042". The min
// keeps 4 - size from wrapping below zero, so an index of five or more digits gets no padding
// ("Lib12345"). Names stay unique, but beyond 9999 they no longer sort in index order.
inline std::string LibraryUnitName(int index)
{
    std::string digits = std::to_string(index);
    return "Lib" + std::string(4 - std::min<std::size_t>(4, digits.size()), '0') + digits;
}

// count bounds both the uses list and the ancestor. With count 5, unit 3 uses only Lib0004, and
// unit 4 has no uses section and descends from TObject.
inline std::string LibraryUnit(int index, int count)
{
    const std::string name = LibraryUnitName(index);
    const std::string n = std::to_string(index);
    std::string text = "unit " + name + ";\n\ninterface\n\n";
    std::string uses;
    // The loop stops after three units or at the last unit, whichever comes first. With index 0
    // and count 10, this gives "Lib0001, Lib0002, Lib0003".
    for (int next = index + 1; next <= index + 3 && next < count; ++next)
        uses += (uses.empty() ? "" : ", ") + LibraryUnitName(next);
    // The section is written only when there is something to use, so the last unit never gets an
    // empty uses clause.
    if (!uses.empty())
        text += "uses\n  " + uses + ";\n\n";
    // TItem(i+1) is declared in Lib(i+1), which the loop above always places in unit i's uses list
    // whenever i + 1 < count. This lets the ancestor resolve through the unit's own uses.
    const std::string base = index + 1 < count ? "TItem" + std::to_string(index + 1) : "TObject";
    // Every type, constant, variable and routine name carries the unit index as a suffix, so names
    // stay distinct across a unit and the three it uses. The interface declares an enumeration, a
    // record with a method, a pointer to it, a class with private, protected and public sections,
    // a list class, a class helper, constants, variables and three routines. The implementation
    // gives each declared method and routine a body.
    text += "type\n"
            "  TKind" + n + " = (kdNone" + n + ", kdFirst" + n + ", kdSecond" + n + ", kdThird" + n + ");\n"
            "  TPoint" + n + " = record\n"
            "    X, Y: Integer;\n"
            "    function Distance(const AOther: TPoint" + n + "): Double;\n"
            "  end;\n"
            "  PPoint" + n + " = ^TPoint" + n + ";\n\n"
            "  TItem" + n + " = class(" + base + ")\n"
            "  private\n"
            "    FName: string;\n"
            "    FCount: Integer;\n"
            "    FOrigin: TPoint" + n + ";\n"
            "    procedure SetName(const AValue: string);\n"
            "  protected\n"
            "    procedure Changed; virtual;\n"
            "  public\n"
            "    Owner: TItem" + n + ";\n"
            "    Kind: TKind" + n + ";\n"
            "    constructor Create(const AName: string; ACount: Integer);\n"
            "    destructor Destroy; override;\n"
            "    function GetItem(AIndex: Integer): TItem" + n + ";\n"
            "    function IndexOf(const AName: string): Integer;\n"
            "    procedure Clear;\n"
            "    procedure Assign(ASource: TItem" + n + ");\n"
            "    class function DefaultName: string;\n"
            "    property Name: string read FName write SetName;\n"
            "    property Count: Integer read FCount;\n"
            "    property Origin: TPoint" + n + " read FOrigin;\n"
            "  end;\n\n"
            "  TItemList" + n + " = class\n"
            "  public\n"
            "    Items: array of TItem" + n + ";\n"
            "    First: TItem" + n + ";\n"
            "    function Add(AItem: TItem" + n + "): Integer;\n"
            "    function Find(const AName: string; out AItem: TItem" + n + "): Boolean;\n"
            "  end;\n\n"
            "  TItemHelper" + n + " = class helper for TItem" + n + "\n"
            "    function Describe: string;\n"
            "  end;\n\n"
            "const\n"
            "  MaxItems" + n + " = 1000;\n"
            "  Title" + n + " = 'Library " + n + "';\n\n"
            "var\n"
            "  Registry" + n + ": TItemList" + n + ";\n"
            "  Cursor" + n + ": PPoint" + n + ";\n"
            "  Default" + n + ": TItem" + n + ";\n\n"
            "function CreateItem" + n + "(const AName: string): TItem" + n + ";\n"
            "procedure RegisterItem" + n + "(AItem: TItem" + n + ");\n"
            "function GetRegistry" + n + ": TItemList" + n + ";\n\n"
            "implementation\n\n"
            "function TPoint" + n + ".Distance(const AOther: TPoint" + n + "): Double;\n"
            "begin\n"
            "  Result := Sqrt(Sqr(X - AOther.X) + Sqr(Y - AOther.Y));\n"
            "end;\n\n"
            "procedure TItem" + n + ".SetName(const AValue: string);\n"
            "begin\n"
            "  if FName <> AValue then\n"
            "  begin\n"
            "    FName := AValue;\n"
            "    Changed;\n"
            "  end;\n"
            "end;\n\n"
            "procedure TItem" + n + ".Changed;\n"
            "begin\n"
            "end;\n\n"
            "constructor TItem" + n + ".Create(const AName: string; ACount: Integer);\n"
            "begin\n"
            "  inherited Create;\n"
            "  FName := AName;\n"
            "  FCount := ACount;\n"
            "end;\n\n"
            "destructor TItem" + n + ".Destroy;\n"
            "begin\n"
            "  Clear;\n"
            "  inherited;\n"
            "end;\n\n"
            "function TItem" + n + ".GetItem(AIndex: Integer): TItem" + n + ";\n"
            "var\n"
            "  I: Integer;\n"
            "begin\n"
            "  Result := nil;\n"
            "  for I := 0 to AIndex do\n"
            "    if I = AIndex then\n"
            "      Result := Self;\n"
            "end;\n\n"
            "function TItem" + n + ".IndexOf(const AName: string): Integer;\n"
            "begin\n"
            "  if AName = FName then Result := 0 else Result := -1;\n"
            "end;\n\n"
            "procedure TItem" + n + ".Clear;\n"
            "begin\n"
            "  FCount := 0;\n"
            "end;\n\n"
            "procedure TItem" + n + ".Assign(ASource: TItem" + n + ");\n"
            "begin\n"
            "  FName := ASource.Name;\n"
            "  FCount := ASource.Count;\n"
            "end;\n\n"
            "class function TItem" + n + ".DefaultName: string;\n"
            "begin\n"
            "  Result := Title" + n + ";\n"
            "end;\n\n"
            "function TItemList" + n + ".Add(AItem: TItem" + n + "): Integer;\n"
            "begin\n"
            "  SetLength(Items, Length(Items) + 1);\n"
            "  Items[High(Items)] := AItem;\n"
            "  Result := High(Items);\n"
            "end;\n\n"
            "function TItemList" + n + ".Find(const AName: string; out AItem: TItem" + n + "): Boolean;\n"
            "var\n"
            "  Item: TItem" + n + ";\n"
            "begin\n"
            "  for Item in Items do\n"
            "    if Item.Name = AName then\n"
            "    begin\n"
            "      AItem := Item;\n"
            "      Exit(True);\n"
            "    end;\n"
            "  Result := False;\n"
            "end;\n\n"
            "function TItemHelper" + n + ".Describe: string;\n"
            "begin\n"
            "  Result := Name;\n"
            "end;\n\n"
            "function CreateItem" + n + "(const AName: string): TItem" + n + ";\n"
            "begin\n"
            "  Result := TItem" + n + ".Create(AName, 0);\n"
            "end;\n\n"
            "procedure RegisterItem" + n + "(AItem: TItem" + n + ");\n"
            "begin\n"
            "  Registry" + n + ".Add(AItem);\n"
            "end;\n\n"
            "function GetRegistry" + n + ": TItemList" + n + ";\n"
            "begin\n"
            "  Result := Registry" + n + ";\n"
            "end;\n\n"
            "end.\n";
    return text;
}

// Writes units Lib0000 .. Lib(count-1) as "<folder>/<name>.pas".
inline void WriteLibrary(const std::filesystem::path &folder, int count)
{
    // create_directories also makes missing parent folders and is a no-op when the folder already
    // exists, so the library can be written into a folder that exists.
    std::filesystem::create_directories(folder);
    // Each file is opened through a temporary stream that is closed at the end of the statement,
    // so every file is complete before the next one starts. Binary mode keeps the "\n" line ends
    // exactly as generated, and an existing file of the same name is truncated and replaced.
    for (int i = 0; i < count; ++i)
        std::ofstream(folder / (LibraryUnitName(i) + ".pas"), std::ios::binary) << LibraryUnit(i, count);
}

} // namespace qbbench
