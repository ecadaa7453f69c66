/*
 * Supplies the string and list constants declared in uConst.h. The Pascal word list is kept once,
 * as a table of string views in an unnamed namespace, and is copied out on request. The other
 * texts are literals built into a new std::string on each call.
 */
#include "uConst.h"

#include <iterator>
#include <string_view>

namespace ci {
namespace {

constexpr std::string_view kPascalWords[] = {
    // initial capital
    "Absolute", "And", "Array", "As", "Asm", "Automated", "Begin", "Case", "Class", "Const",
    "Constructor", "Destructor", "Dispinterface", "Div", "Do", "Downto", "Else", "End", "Except",
    "Exports", "File", "Final", "Finalization", "Finally", "For", "Function", "Goto", "If",
    "Implementation", "In", "Inherited", "Initialization", "Inline", "Interface", "Is", "Label",
    "Library", "Mod", "Not", "Object", "Of", "On", "Or", "Operator", "Out", "Packed", "Private",
    "Procedure", "Program", "Property", "Protected", "Public", "Published", "Raise", "Record",
    "Repeat", "Resourcestring", "Sealed", "Set", "Shl", "Shr", "Static", "Strict", "String",
    "Then", "Threadvar", "To", "Try", "Type", "Unit", "Unsafe", "Until", "Uses", "Var", "While",
    "With", "Xor",
    // capitals
    "ABSTRACT", "ASSEMBLER", "AUTOMATED", "CDECL", "DELAYED", "DEPRECATED", "DISPID", "DYNAMIC",
    "EXPORT", "EXTERNAL", "FAR", "FORWARD", "MESSAGE", "NEAR", "OVERRIDE", "OVERLOAD", "PASCAL",
    "PLATFORM", "REGISTER", "REINTRODUCE", "RESIDENT", "SAFECALL", "STDCALL", "VARARGS",
    "VIRTUAL",
    // initial capital again
    "Contains", "Default", "Experimental", "Implements", "Index", "Local", "Name", "Nodefault",
    "Package", "Read", "Readonly", "Requires", "Resident", "Stored", "Write", "Writeonly"};
// Fixes the table at 118 entries, so adding or dropping a word fails to compile until this count
// is changed with it.
static_assert(std::size(kPascalWords) == 118);

} // namespace

std::string TConst::AST_STRING_BUG()
{
    return "string.string";
}

std::string TConst::AST_STRING_FIX()
{
    return "string";
}

std::string TConst::GUID_CLASS_HELPER()
{
    return "{B27E58E2-635E-43EC-A515-2816E810056C}";
}

std::vector<std::string> TConst::PASCAL_CONST()
{
    // Copies every table entry into a new vector of owned strings in table order, so later edits
    // by the caller never reach the table.
    return {std::begin(kPascalWords), std::end(kPascalWords)};
}

} // namespace ci
