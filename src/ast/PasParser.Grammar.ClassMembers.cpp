// Bodies of class, helper, interface and object types: ancestors, visibility sections,
// fields, methods, method resolution clauses and properties.
#include "PasParser.h"
#include "PasParser.TokenSet.h"

namespace pas {
namespace {

// Directive words a class method heading may carry, matched by extended id. The set decides both
// whether a directive run starts after a heading and whether it goes on. dispid is in the set, but
// ClassMethodDirective routes it to DispIDSpecifier because it takes a value.
constexpr TokenSet MethodDirectives{
    ptAbstract, ptCdecl,    ptDeprecated, ptDispid,   ptDynamic,  ptExperimental, ptFinal,
    ptInline,   ptLibrary,  ptMessage,    ptOverload, ptOverride, ptPascal,       ptPlatform,
    ptRegister, ptReintroduce, ptSafeCall, ptStatic,  ptStdcall,  ptVirtual};

// Directive words for old-style object methods. Unlike the class set, this one has export,
// external, far and near, and lacks dispid, experimental, final and reintroduce, so any of those
// four ends an object directive run.
constexpr TokenSet ObjectDirectives{
    ptAbstract, ptCdecl,  ptDeprecated, ptDynamic,  ptExport, ptExternal, ptFar,
    ptInline,   ptLibrary, ptMessage,   ptNear,     ptOverload, ptPascal, ptPlatform,
    ptRegister, ptSafeCall, ptStatic,   ptStdcall,  ptVirtual};

// Token kinds that keep ClassMemberList looping. Visibility words and names that look like
// directives arrive as ptIdentifier and are sorted by extended id inside the loop. strict, type
// and case are listed so that "strict private", nested type sections and a record's variant part
// keep the list going.
constexpr TokenSet ClassMemberStart{ptCase,      ptClass,     ptConst,     ptConstructor, ptDestructor,
                                    ptFunction,  ptIdentifier, ptProcedure, ptProperty,   ptSquareOpen,
                                    ptStrict,    ptType,      ptVar};

// Kinds handed to ClassMethodOrProperty. ptClass is here because "class var", "class property" and
// "class function" are told apart only by the token after class.
constexpr TokenSet ClassMemberKeywords{ptClass,     ptConst,    ptConstructor, ptDestructor,
                                       ptFunction,  ptProcedure, ptProperty,   ptVar};

constexpr TokenSet ClassVisibilityWords{ptAutomated, ptPrivate, ptProtected, ptPublic,
                                        ptPublished};
// Visibility words that arrive as identifiers but must not be read as the name of a field or
// constant.
constexpr TokenSet FieldOrConstantExcluded{ptPrivate, ptProtected, ptPublic, ptPublished};
constexpr TokenSet ObjectVisibilityWords{ptPrivate, ptProtected, ptPublic};

// add and remove are accepted only for class properties and take a qualified name; the object set
// keeps just the read and write forms.
constexpr TokenSet AccessWords{ptAdd, ptRead, ptReadonly, ptRemove, ptWrite, ptWriteonly};
constexpr TokenSet ObjectAccessWords{ptRead, ptReadonly, ptWrite, ptWriteonly};
constexpr TokenSet StorageWords{ptDefault, ptNodefault, ptStored};

// Includes ptIdentifier so that object fields keep the outer loop going. ObjectMethodStart below
// is the same set without ptIdentifier, so the inner method loop stops at a field name.
constexpr TokenSet ObjectMemberStart{ptConstructor, ptDestructor, ptFunction, ptIdentifier,
                                     ptProcedure,   ptProperty};
constexpr TokenSet ObjectMethodStart{ptConstructor, ptDestructor, ptFunction, ptProcedure,
                                     ptProperty};

// Interface bodies hold only methods and properties, each optionally preceded by a bracketed
// attribute.
constexpr TokenSet InterfaceMemberStart{ptFunction, ptProcedure, ptProperty, ptSquareOpen};

// operator has no token kind of its own: it arrives as an identifier whose extended id is
// ptOperator, so both must match, as in "class operator Add".
bool IsOperatorWord(TpsSimplePasPar &p)
{
    return p.GetTokenID() == ptIdentifier && p.GetExID() == ptOperator;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Classes and helpers

void TpsSimplePasPar::ClassType()
{
    NestingGuard guard(*this);
    Expected(ptClass);
    // After class come an optional "abstract" or "sealed", or a helper header. abstract arrives as
    // an identifier, which is why it is consumed with Expected(ptIdentifier). The helper test runs
    // after it, so the token left for the second switch is whatever follows the helper's "for
    // Type".
    switch (GetTokenID()) {
    case ptIdentifier:
        if (GetExID() == ptAbstract)
            Expected(ptIdentifier);
        if (GetExID() == ptHelper)
            ClassHelper();
        break;
    case ptSealed:
        Expected(ptSealed);
        break;
    default:
        break;
    }
    // The cases are: "class end" with an empty body, "(ancestors)" followed by end, a semicolon or
    // members, a bare semicolon, and otherwise a member list that must close with end.
    switch (GetTokenID()) {
    case ptEnd:
        ClassTypeEnd();
        NextToken();
        break;
    case ptRoundOpen:
        ClassHeritage();
        switch (GetTokenID()) {
        case ptEnd:
            Expected(ptEnd);
            ClassTypeEnd();
            break;
        case ptSemiColon:
            // class(TBase); with no body
            ClassTypeEnd();
            break;
        default:
            ClassMemberList();
            Expected(ptEnd);
            ClassTypeEnd();
            break;
        }
        break;
    // Forward declaration such as "TFoo = class;": nothing is consumed, and the semicolon stays
    // for the caller.
    case ptSemiColon:
        ClassTypeEnd();
        break;
    default:
        ClassMemberList();
        Expected(ptEnd);
        ClassTypeEnd();
        break;
    }
}

void TpsSimplePasPar::ClassHelper()
{
    ExpectedEx(ptHelper);
    // In "class helper (TBase) for TFoo" the ancestor list is optional and must come before for.
    if (GetTokenID() == ptRoundOpen)
        ClassHeritage();
    Expected(ptFor);
    TypeId();
}

void TpsSimplePasPar::ClassHeritage()
{
    Expected(ptRoundOpen);
    AncestorIdList();
    Expected(ptRoundClose);
}

void TpsSimplePasPar::AncestorIdList()
{
    // Reads "(TBase, IFoo, IBar)" one TypeId per comma-separated entry. It is shared with
    // interface and object heritage.
    AncestorId();
    Repeat([&] { return GetTokenID() == ptComma; }, [&] {
        NextToken();
        AncestorId();
    });
}

void TpsSimplePasPar::AncestorId() { TypeId(); }

void TpsSimplePasPar::ClassTypeEnd()
{
    // After the type, deprecated goes through DirectiveDeprecated, while experimental is a bare
    // word and is only skipped.
    if (GetExID() == ptDeprecated)
        DirectiveDeprecated();
    else if (GetExID() == ptExperimental)
        NextToken();
}

void TpsSimplePasPar::ClassMemberList()
{
    // Also the body of records.
    Repeat([&] { return ClassMemberStart.Contains(GetTokenID()); }, [&] {
        // Each pass takes visibility words, an optional attribute and then one member. Example
        // "private FCount: Integer; const Max = 10;": ClassVisibility takes private, and FCount is
        // not an excluded word, so the lookahead is checked. It finds ':', so ClassField runs,
        // followed by Semicolon. On the next pass const goes to ClassMethodOrProperty.
        ClassVisibility();
        if (GetTokenID() == ptSquareOpen)
            CustomAttribute();
        if (GetTokenID() == ptIdentifier && !FieldOrConstantExcluded.Contains(GetExID())) {
            // LookAhead() reports the kind of the token after the current one. "Max = 10" is read
            // as a constant, while "FCount: Integer" or "A, B: Integer" is read as a field.
            if (LookAhead() == ptEqual)
                ConstantDeclaration();
            else
                ClassField();
            Semicolon();
        } else if (ClassMemberKeywords.Contains(GetTokenID())) {
            ClassMethodOrProperty();
        }
        // A type section or a record's variant part is checked in the same pass after the member,
        // so either may directly follow a field or method without another loop test.
        if (GetTokenID() == ptType)
            TypeSection();
        if (GetTokenID() == ptCase)
            VariantSection();
    });
}

void TpsSimplePasPar::ClassVisibility()
{
    // Every visibility word opens a section, also one that is followed by a colon or a
    // comma as if it were a field name.
    if (GetTokenID() == ptStrict)
        Expected(ptStrict);
    // Visibility words are identifiers with an extended id, so the loop tests GetExID. The loop
    // also takes runs of several words, such as "private protected".
    while (ClassVisibilityWords.Contains(GetExID())) {
        // Progress notes the position before the pass. If the pass consumed nothing, the loop
        // stops rather than spinning on the same token.
        Progress pass(*this);
        switch (GetExID()) {
        case ptAutomated:
            VisibilityAutomated();
            break;
        case ptPrivate:
            VisibilityPrivate();
            break;
        case ptProtected:
            VisibilityProtected();
            break;
        case ptPublic:
            VisibilityPublic();
            break;
        // published is the only word left in the set after the four named cases.
        default:
            VisibilityPublished();
            break;
        }
        if (!pass.Progressed())
            break;
    }
}

void TpsSimplePasPar::VisibilityAutomated() { ExpectedEx(ptAutomated); }
void TpsSimplePasPar::VisibilityPrivate() { ExpectedEx(ptPrivate); }
void TpsSimplePasPar::VisibilityProtected() { ExpectedEx(ptProtected); }
void TpsSimplePasPar::VisibilityPublic() { ExpectedEx(ptPublic); }
void TpsSimplePasPar::VisibilityPublished() { ExpectedEx(ptPublished); }
void TpsSimplePasPar::VisibilityUnknown() {}

void TpsSimplePasPar::ClassField()
{
    // Reads an attribute, the names, a colon, the type and hint words such as platform. The
    // closing semicolon is left to the caller: ClassMemberList, or the class var loop.
    if (GetTokenID() == ptSquareOpen)
        CustomAttribute();
    FieldNameList();
    Expected(ptColon);
    TypeKind();
    Hints();
}

void TpsSimplePasPar::ClassMethodOrProperty()
{
    // With class first, the member kind is the next token. "class var" gives ptVar, "class
    // property" gives ptProperty, and "class function" gives ptFunction, which falls to the
    // default branch. Each branch consumes class itself through ClassClass.
    const TptTokenKind kind = GetTokenID() == ptClass ? LookAhead() : GetTokenID();
    switch (kind) {
    case ptProperty:
        ClassProperty();
        break;
    case ptConst:
        if (GetTokenID() == ptClass)
            ClassClass();
        // NextToken takes the const word itself; "class const" has already lost class to
        // ClassClass. Visibility words also have an extended id other than ptUnknown, so a
        // following "private" ends the constant run as well.
        NextToken();
        // A constant named like a directive word (Name, Index) ends the section; the
        // member list then reads it.
        Repeat([&] { return GetTokenID() == ptIdentifier && GetExID() == ptUnknown; }, [&] {
            ConstantDeclaration();
            Semicolon();
        });
        break;
    case ptVar:
    case ptThreadvar:
        if (GetTokenID() == ptClass)
            ClassClass();
        NextToken();
        // The same rule applies to fields: "class var FCount, FMax: Integer;" reads one field per
        // pass. A name with a directive-like extended id ends the run.
        Repeat([&] { return GetTokenID() == ptIdentifier && GetExID() == ptUnknown; }, [&] {
            ClassField();
            Semicolon();
        });
        break;
    default:
        // Constructors, destructors, functions, procedures and class operators all take this path,
        // including class-prefixed ones.
        ClassMethodHeading();
        break;
    }
}

void TpsSimplePasPar::ClassMethodHeading()
{
    // class is consumed first so the lookahead starts at the routine keyword. It reads the name as
    // FunctionProcedureName would and reports the token reached. "procedure IFoo.Bar = DoBar;"
    // reaches '=', while "procedure Bar(X: Integer);" reaches '(' and takes the normal heading.
    if (GetTokenID() == ptClass)
        ClassClass();
    // function IFoo.Bar = DoBar; maps an interface method to another method.
    if (LookAhead([](TpsSimplePasPar &ahead) { ahead.FunctionProcedureName(); }) == ptEqual) {
        ClassMethodResolution();
        return;
    }
    switch (GetTokenID()) {
    case ptConstructor:
        ConstructorHeading();
        break;
    case ptDestructor:
        DestructorHeading();
        break;
    case ptFunction:
        ClassFunctionHeading();
        break;
    case ptIdentifier:
        // An identifier is valid here only as the word operator; any other name goes to
        // Expected(ptOperator).
        if (GetExID() != ptOperator)
            Expected(ptOperator);
        ClassFunctionHeading();
        break;
    case ptProcedure:
        ClassProcedureHeading();
        break;
    default:
        SynError(TpsParseError::InvalidClassMethodHeading);
    }
}

void TpsSimplePasPar::ClassMethodResolution()
{
    // Reads the keyword, the dotted interface method name, '=', the target method name and a
    // semicolon. No directives are read after a resolution clause.
    if (GetTokenID() == ptFunction || GetTokenID() == ptProcedure || IsOperatorWord(*this))
        NextToken();
    FunctionProcedureName();
    Expected(ptEqual);
    Expected(ptIdentifier);
    Semicolon();
}

void TpsSimplePasPar::ResolutionInterfaceName() { Expected(ptIdentifier); }

void TpsSimplePasPar::ClassFunctionHeading()
{
    // The operator word is an identifier token, so Expected(ptIdentifier) consumes it.
    if (IsOperatorWord(*this))
        Expected(ptIdentifier); // class operator
    else
        Expected(ptFunction);
    FunctionProcedureName();
    OptionalFormalParameterList();
    Expected(ptColon);
    ReturnType();
    // The semicolon between the heading and the first directive is optional, and
    // ClassMethodDirective takes the ones after each directive. Example "function Get: Integer;
    // virtual; abstract;".
    OptionalSemicolon();
    if (MethodDirectives.Contains(GetExID()))
        ClassMethodDirective();
}

void TpsSimplePasPar::ClassProcedureHeading()
{
    Expected(ptProcedure);
    FunctionProcedureName();
    OptionalFormalParameterList();
    OptionalSemicolon();
    // A leading dispid and its number are read here. Any dispid that comes after another directive
    // is read inside ClassMethodDirective.
    if (GetExID() == ptDispid) {
        DispIDSpecifier();
        OptionalSemicolon();
    }
    if (MethodDirectives.Contains(GetExID()))
        ClassMethodDirective();
}

void TpsSimplePasPar::ConstructorHeading()
{
    Expected(ptConstructor);
    ConstructorName();
    OptionalFormalParameterList();
    OptionalSemicolon();
    // Called without a set test. When no directive follows, the loop body simply never runs.
    ClassMethodDirective();
}

void TpsSimplePasPar::DestructorHeading()
{
    Expected(ptDestructor);
    DestructorName();
    OptionalFormalParameterList();
    OptionalSemicolon();
    ClassMethodDirective();
}

void TpsSimplePasPar::ConstructorName() { Expected(ptIdentifier); }
void TpsSimplePasPar::DestructorName() { Expected(ptIdentifier); }
void TpsSimplePasPar::ClassClass() { Expected(ptClass); }

void TpsSimplePasPar::ClassMethodDirective()
{
    // Example "virtual; abstract;": the first pass takes virtual and its semicolon, and the second
    // takes abstract and its semicolon. The run stops at the next member keyword, whose extended
    // id is not in the set.
    Repeat([&] { return MethodDirectives.Contains(GetExID()); }, [&] {
        if (GetExID() == ptDispid)
            DispIDSpecifier();
        else
            ProceduralDirective();
        OptionalSemicolon();
    });
}

// ---------------------------------------------------------------------------------------
// Properties

void TpsSimplePasPar::ClassProperty()
{
    if (GetTokenID() == ptClass)
        ClassClass();
    Expected(ptProperty);
    PropertyName();
    // Without ':' or '[' the property declares no type of its own. It is a redeclaration such as
    // "property Caption;" or "property Tag default 0;" that only changes visibility or specifiers.
    if (GetTokenID() == ptColon || GetTokenID() == ptSquareOpen)
        PropertyInterface();
    PropertySpecifiers();
    if (GetExID() == ptDefault) {
        PropertyDefault();
        Semicolon();
    }
}

void TpsSimplePasPar::PropertyName() { Expected(ptIdentifier); }

void TpsSimplePasPar::PropertyInterface()
{
    // Example "[Index: Integer]: string": the parameters come before the colon and the type id.
    if (GetTokenID() == ptSquareOpen)
        PropertyParameterList();
    Expected(ptColon);
    TypeId();
}

void TpsSimplePasPar::PropertyParameterList()
{
    Expected(ptSquareOpen);
    PropertyParameter();
    // Parameter groups are separated by semicolons, as in "[const A: Integer; B: string]".
    Repeat([&] { return GetTokenID() == ptSemiColon; }, [&] {
        Semicolon();
        PropertyParameter();
    });
    Expected(ptSquareClose);
}

void TpsSimplePasPar::PropertyParameter()
{
    // out arrives as an identifier with an extended id, unlike const and var. The type is
    // optional, and a default value is read only after a type, as in "[I: Integer = 0]".
    if (GetTokenID() == ptConst)
        PropertyParameterConst();
    else if (GetTokenID() == ptVar)
        PropertyParameterVar();
    else if (GetTokenID() == ptIdentifier && GetExID() == ptOut)
        PropertyParameterOut();
    IdentifierList();
    if (GetTokenID() == ptColon) {
        NextToken();
        TypeId();
        if (GetTokenID() == ptEqual) {
            Expected(ptEqual);
            ConstantExpression();
        }
    }
}

void TpsSimplePasPar::PropertyParameterConst() { Expected(ptConst); }
void TpsSimplePasPar::PropertyParameterVar() { Expected(ptVar); }
void TpsSimplePasPar::PropertyParameterOut() { ExpectedEx(ptOut); }

void TpsSimplePasPar::PropertySpecifiers()
{
    // Specifiers are read in a fixed order: index, the access list, dispid, the storage list,
    // implements and a closing semicolon. Example "index 2 read GetItem write SetItem stored
    // False;".
    if (GetExID() == ptIndex)
        IndexSpecifier();
    // A semicolon after any access specifier is consumed inside the loop, so a specifier list
    // split by semicolons still continues.
    Repeat([&] { return AccessWords.Contains(GetExID()); }, [&] {
        AccessSpecifier();
        if (GetTokenID() == ptSemiColon)
            NextToken();
    });
    if (GetExID() == ptDispid)
        DispIDSpecifier();
    Repeat([&] { return StorageWords.Contains(GetExID()); }, [&] {
        StorageSpecifier();
        if (GetTokenID() == ptSemiColon)
            NextToken();
    });
    if (GetExID() == ptImplements)
        ImplementsSpecifier();
    // The closing semicolon is consumed if present, which lets ClassProperty then test for a
    // trailing default marker.
    if (GetTokenID() == ptSemiColon)
        NextToken();
}

void TpsSimplePasPar::IndexSpecifier()
{
    ExpectedEx(ptIndex);
    ConstantExpression();
}

void TpsSimplePasPar::AccessSpecifier()
{
    // read and write take a full designator through Variable, so "read FItems[0]" and "read
    // FRec.Field" parse. add and remove take a dotted name, and readonly and writeonly take
    // nothing.
    switch (GetExID()) {
    case ptRead:
        NextToken();
        ReadAccessIdentifier();
        break;
    case ptWrite:
        NextToken();
        WriteAccessIdentifier();
        break;
    case ptReadonly:
    case ptWriteonly:
        NextToken();
        break;
    case ptAdd:
    case ptRemove:
        NextToken();
        QualifiedIdentifier();
        break;
    default:
        SynError(TpsParseError::InvalidAccessSpecifier);
    }
}

void TpsSimplePasPar::ReadAccessIdentifier() { Variable(); }
void TpsSimplePasPar::WriteAccessIdentifier() { Variable(); }

void TpsSimplePasPar::StorageSpecifier()
{
    switch (GetExID()) {
    case ptDefault:
        StorageDefault();
        break;
    case ptNodefault:
        StorageNoDefault();
        break;
    case ptStored:
        StorageStored();
        break;
    default:
        SynError(TpsParseError::InvalidStorageSpecifier);
    }
}

void TpsSimplePasPar::StorageDefault()
{
    ExpectedEx(ptDefault);
    StorageExpression();
}

void TpsSimplePasPar::StorageNoDefault() { ExpectedEx(ptNodefault); }

void TpsSimplePasPar::StorageStored()
{
    ExpectedEx(ptStored);
    // "stored IsStored" and "stored False" take the identifier path, and other values are read as
    // an expression. A bare "stored" directly followed by ';' reads no argument.
    if (GetTokenID() == ptIdentifier)
        StorageIdentifier();
    else if (GetTokenID() != ptSemiColon)
        StorageExpression();
}

void TpsSimplePasPar::StorageExpression() { ConstantExpression(); }
void TpsSimplePasPar::StorageIdentifier() { Expected(ptIdentifier); }

void TpsSimplePasPar::DispIDSpecifier()
{
    ExpectedEx(ptDispid);
    ConstantExpression();
}

void TpsSimplePasPar::ImplementsSpecifier()
{
    ExpectedEx(ptImplements);
    TypeId();
    // Example "implements IFoo, IBar": one TypeId per comma-separated entry.
    Repeat([&] { return GetTokenID() == ptComma; }, [&] {
        NextToken();
        TypeId();
    });
}

// The default marker of an array property.
void TpsSimplePasPar::PropertyDefault() { ExpectedEx(ptDefault); }

// ---------------------------------------------------------------------------------------
// Interfaces

void TpsSimplePasPar::InterfaceType()
{
    NestingGuard guard(*this);
    // interface and dispinterface share one body grammar. Any other token is reported, and parsing
    // continues with the body.
    if (GetTokenID() == ptInterface || GetTokenID() == ptDispinterface)
        NextToken();
    else
        SynError(TpsParseError::InvalidInterfaceType);
    switch (GetTokenID()) {
    case ptEnd:
        NextToken();
        break;
    case ptRoundOpen:
        InterfaceHeritage();
        switch (GetTokenID()) {
        case ptEnd:
            NextToken();
            break;
        // "(IBase);" with no body leaves the semicolon for the caller.
        case ptSemiColon:
            break;
        default:
            // A bracketed string directly after the header is read as the GUID. Brackets further
            // on are attributes on members.
            if (GetTokenID() == ptSquareOpen)
                InterfaceGUID();
            InterfaceMemberList();
            Expected(ptEnd);
            break;
        }
        break;
    default:
        if (GetTokenID() == ptSquareOpen)
            InterfaceGUID();
        InterfaceMemberList();
        Expected(ptEnd);
        break;
    }
}

void TpsSimplePasPar::InterfaceHeritage()
{
    Expected(ptRoundOpen);
    AncestorIdList();
    Expected(ptRoundClose);
}

void TpsSimplePasPar::InterfaceGUID()
{
    Expected(ptSquareOpen);
    CharString();
    Expected(ptSquareClose);
}

void TpsSimplePasPar::InterfaceMemberList()
{
    while (InterfaceMemberStart.Contains(GetTokenID())) {
        Progress pass(*this);
        // Any number of attributes may precede a member. Each one has its own progress check, so
        // an attribute that reads nothing ends the inner loop.
        while (GetTokenID() == ptSquareOpen) {
            Progress attribute(*this);
            CustomAttribute();
            if (!attribute.Progressed())
                break;
        }
        // Members go through the class member dispatch, so interface methods and properties accept
        // the same headings and directives as class members.
        ClassMethodOrProperty();
        if (!pass.Progressed())
            break;
    }
}

// ---------------------------------------------------------------------------------------
// Old-style objects

void TpsSimplePasPar::ObjectType()
{
    NestingGuard guard(*this);
    Expected(ptObject);
    // The cases match ClassType's: an empty body, an ancestor list followed by end, a semicolon or
    // members, or members closed by end.
    switch (GetTokenID()) {
    case ptEnd:
        ObjectTypeEnd();
        NextToken();
        break;
    case ptRoundOpen:
        ObjectHeritage();
        switch (GetTokenID()) {
        case ptEnd:
            Expected(ptEnd);
            ObjectTypeEnd();
            break;
        // "object(TBase);" leaves the semicolon for the caller.
        case ptSemiColon:
            ObjectTypeEnd();
            break;
        default:
            ObjectMemberList();
            Expected(ptEnd);
            ObjectTypeEnd();
            break;
        }
        break;
    default:
        ObjectMemberList();
        Expected(ptEnd);
        ObjectTypeEnd();
        break;
    }
}

void TpsSimplePasPar::ObjectHeritage()
{
    Expected(ptRoundOpen);
    AncestorIdList();
    Expected(ptRoundClose);
}

void TpsSimplePasPar::ObjectTypeEnd() {}

void TpsSimplePasPar::ObjectMemberList()
{
    // Trace "X, Y: Integer; procedure Move; private Z: Byte;": the field loop reads X and Y, and
    // procedure ends it. The method loop reads Move, and private (not in ObjectMethodStart) ends
    // that loop. The outer ObjectVisibility then takes private, and the next outer pass reads Z.
    ObjectVisibility();
    while (ObjectMemberStart.Contains(GetTokenID())) {
        Progress pass(*this);
        // Within one pass, fields come before methods. A field after a method is read on the next
        // outer pass.
        while (GetTokenID() == ptIdentifier) {
            Progress field(*this);
            ObjectField();
            Semicolon();
            ObjectVisibility();
            if (!field.Progressed())
                break;
        }
        while (ObjectMethodStart.Contains(GetTokenID())) {
            Progress method(*this);
            if (GetTokenID() == ptProperty)
                ObjectProperty();
            else
                ObjectMethodHeading();
            if (!method.Progressed())
                break;
        }
        ObjectVisibility();
        if (!pass.Progressed())
            break;
    }
}

void TpsSimplePasPar::ObjectVisibility()
{
    while (ObjectVisibilityWords.Contains(GetExID())) {
        Progress pass(*this);
        switch (GetExID()) {
        case ptPrivate:
            VisibilityPrivate();
            break;
        case ptProtected:
            VisibilityProtected();
            break;
        default:
            VisibilityPublic();
            break;
        }
        if (!pass.Progressed())
            break;
    }
}

void TpsSimplePasPar::ObjectField()
{
    // Names are read with IdentifierList, which takes any token as a name.
    IdentifierList();
    Expected(ptColon);
    TypeKind();
    Hints();
}

void TpsSimplePasPar::ObjectMethodHeading()
{
    switch (GetTokenID()) {
    case ptConstructor:
        ObjectConstructorHeading();
        break;
    case ptDestructor:
        ObjectDestructorHeading();
        break;
    case ptFunction:
        ObjectFunctionHeading();
        break;
    case ptProcedure:
        ObjectProcedureHeading();
        break;
    default:
        SynError(TpsParseError::InvalidMethodHeading);
    }
}

void TpsSimplePasPar::ObjectFunctionHeading()
{
    Expected(ptFunction);
    FunctionMethodName();
    OptionalFormalParameterList();
    Expected(ptColon);
    ReturnType();
    OptionalSemicolon();
    ObjectMethodDirective();
}

void TpsSimplePasPar::ObjectProcedureHeading()
{
    Expected(ptProcedure);
    ProcedureMethodName();
    OptionalFormalParameterList();
    OptionalSemicolon();
    ObjectMethodDirective();
}

void TpsSimplePasPar::ObjectConstructorHeading()
{
    Expected(ptConstructor);
    ConstructorName();
    OptionalFormalParameterList();
    OptionalSemicolon();
    ObjectMethodDirective();
}

void TpsSimplePasPar::ObjectDestructorHeading()
{
    Expected(ptDestructor);
    DestructorName();
    OptionalFormalParameterList();
    OptionalSemicolon();
    ObjectMethodDirective();
}

void TpsSimplePasPar::FunctionMethodName() { Expected(ptIdentifier); }
void TpsSimplePasPar::ProcedureMethodName() { Expected(ptIdentifier); }

void TpsSimplePasPar::ObjectMethodDirective()
{
    // Semicolons between directives are optional. The run ends at the first word outside
    // ObjectDirectives.
    Repeat([&] { return ObjectDirectives.Contains(GetExID()); }, [&] {
        ProceduralDirective();
        OptionalSemicolon();
    });
}

void TpsSimplePasPar::ObjectProperty()
{
    Expected(ptProperty);
    PropertyName();
    if (GetTokenID() == ptColon || GetTokenID() == ptSquareOpen)
        PropertyInterface();
    ObjectPropertySpecifiers();
    if (GetExID() == ptDefault) {
        PropertyDefault();
        Semicolon();
    }
}

void TpsSimplePasPar::ObjectPropertySpecifiers()
{
    // Unlike class properties, object properties allow no semicolons between specifiers, and have
    // no dispid, implements, add or remove. The declaration must end with a semicolon, as in
    // "property X: Integer read FX write FX;".
    if (GetExID() == ptIndex)
        IndexSpecifier();
    Repeat([&] { return ObjectAccessWords.Contains(GetExID()); }, [&] {
        AccessSpecifier();
    });
    Repeat([&] { return StorageWords.Contains(GetExID()); }, [&] {
        StorageSpecifier();
    });
    Semicolon();
}

} // namespace pas
