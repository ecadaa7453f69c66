/*
 * Converts the code-insight model (units, their sections, methods, items, parameters and statement
 * ranges) to and from a JSON cache format. Saving builds a TJsonObject tree through the helpers'
 * SaveToJson methods, which omit empty lists. Loading from text runs TJsonScanner, which parses
 * the characters and emits events to a TModelReader. Loading from an existing TJsonObject runs
 * Replay, which turns the tree into the same events. TModelReader keeps a stack of frames, each
 * aimed at the model object being filled, checks every member's value kind against Expected and
 * passes over unknown keys; every malformed input ends in an ECacheError.
 */
#include "uUnit.Helper.h"

#include "uSerializer.h"

#include <charconv>
#include <limits>
#include <optional>
#include <variant>

namespace ci {
namespace {

// The keys of the cache format.
constexpr const char *kName = "FName";
constexpr const char *kType = "FType";
constexpr const char *kValue = "FValue";
constexpr const char *kKind = "FKind";
constexpr const char *kParent = "FParent";
constexpr const char *kUnitType = "FUnitType";
constexpr const char *kUsesList = "FUsesList";
constexpr const char *kIdentifiers = "FIdentifiers";
constexpr const char *kSections = "FSections";
constexpr const char *kSection = "FSection";
constexpr const char *kConsts = "FConsts";
constexpr const char *kVariables = "FVariables";
constexpr const char *kFields = "FFields";
constexpr const char *kProperties = "FProperties";
constexpr const char *kMethods = "FMethods";
constexpr const char *kMethodsDescription = "FMethodsDescription";
constexpr const char *kClasses = "FClasses";
// The stored key text is longer than the constant's name suggests, so KeyOf files it under the
// 15-character case.
constexpr const char *kReturnType = "FReturnTypeType";
constexpr const char *kClass = "FClass";
constexpr const char *kStatements = "FStatements";
// Key matching is case-sensitive, so this upper-case spelling is the only one the reader
// recognises.
constexpr const char *kParameters = "FPARAMETERS";
constexpr const char *kBeginX = "FBeginX";
constexpr const char *kBeginY = "FBeginY";
constexpr const char *kEndX = "FEndX";
constexpr const char *kEndY = "FEndY";

// --- writing ------------------------------------------------------------------------------

void PutStrings(TJsonObject &json, const char *key, const std::vector<std::string> &values)
{
    // An empty list writes no key at all, which reads back the same as a list that was never
    // filled.
    if (!values.empty())
        json[key] = values;
}

// save turns one element into its JSON form; the key is written only when there is at least one
// element, keeping cache files small.
template <class T, class Save>
void PutArray(TJsonObject &json, const char *key, const std::vector<T> &values, Save save)
{
    if (values.empty())
        return;
    TJsonObject array = TJsonObject::array();
    for (const T &value : values)
        array.push_back(save(value));
    json[key] = std::move(array);
}

// Adapters with one signature each, so PutArray can take plain records and the unique_ptr vectors
// of the model alike.
TJsonObject SaveItem(const TUnitItem &item) { return TUnitItemHelper::SaveToJson(item); }
TJsonObject SaveParameter(const TParameter &parameter) { return TParameterHelper::SaveToJson(parameter); }
TJsonObject SaveMethod(const std::unique_ptr<TMethod> &method) { return TMethodHelper::SaveToJson(*method); }
TJsonObject SaveUnit(const std::unique_ptr<TUnit> &unit) { return TUnitHelper::SaveToJson(*unit); }
TJsonObject SaveSection(const std::unique_ptr<TUnit::TUnitSection> &section)
{
    return TUnitSectionHelper::SaveToJson(*section);
}

// --- reading ------------------------------------------------------------------------------
//
// The text is read as a stream of events straight into the model: no document is built, and a
// stack of frames takes the place of recursion, so nesting costs no native stack. A JSON object
// given as such is replayed as the same events.

enum class TKey : std::uint8_t {
    // Unknown must stay first and the rest must follow the order of kKeys, because lookups index
    // kKeys with the enum value minus one.
    Unknown, Name, Type, Value, Kind, Parent, UnitType, UsesList, Identifiers, Sections, Section, Consts,
    Variables, Fields, Properties, Methods, MethodsDescription, Classes, ReturnType, Class, Statements,
    Parameters, BeginX, BeginY, EndX, EndY
};

// One row of the name table: the text of a key and the enum value the reader dispatches on.
struct TKeyName {
    std::string_view name;
    TKey key;
};

// In the order of TKey, after Unknown.
constexpr TKeyName kKeys[] = {
    {kName, TKey::Name}, {kType, TKey::Type}, {kValue, TKey::Value}, {kKind, TKey::Kind}, {kParent, TKey::Parent},
    {kUnitType, TKey::UnitType}, {kUsesList, TKey::UsesList}, {kIdentifiers, TKey::Identifiers},
    {kSections, TKey::Sections}, {kSection, TKey::Section}, {kConsts, TKey::Consts}, {kVariables, TKey::Variables},
    {kFields, TKey::Fields}, {kProperties, TKey::Properties}, {kMethods, TKey::Methods},
    {kMethodsDescription, TKey::MethodsDescription}, {kClasses, TKey::Classes}, {kReturnType, TKey::ReturnType},
    {kClass, TKey::Class}, {kStatements, TKey::Statements}, {kParameters, TKey::Parameters},
    {kBeginX, TKey::BeginX}, {kBeginY, TKey::BeginY}, {kEndX, TKey::EndX}, {kEndY, TKey::EndY},
};

// Switches on the length first and then compares against only the keys of that length; for example
// "FKind" has 5 characters, is tried against the five 5-character keys and yields Kind, while any
// unlisted name yields Unknown.
constexpr TKey KeyOf(std::string_view name)
{
    // Keys of one length are few; comparing with constants of known length is quick.
    const auto among = [name](std::initializer_list<TKey> keys) {
        // Indexing kKeys by key minus one is correct only while the table keeps enum order, which
        // EveryKeyIsFound checks.
        for (const TKey key : keys)
            if (kKeys[static_cast<std::size_t>(key) - 1].name == name)
                return key;
        return TKey::Unknown;
    };
    switch (name.size()) {
    case 5: return among({TKey::Name, TKey::Type, TKey::Kind, TKey::EndX, TKey::EndY});
    case 6: return among({TKey::Value, TKey::Class});
    case 7: return among({TKey::Parent, TKey::Consts, TKey::Fields, TKey::BeginX, TKey::BeginY});
    case 8: return among({TKey::Section, TKey::Methods, TKey::Classes});
    case 9: return among({TKey::UnitType, TKey::UsesList, TKey::Sections});
    case 10: return among({TKey::Variables});
    case 11: return among({TKey::Properties, TKey::Statements, TKey::Parameters});
    case 12: return among({TKey::Identifiers});
    case 15: return among({TKey::ReturnType});
    case 19: return among({TKey::MethodsDescription});
    default: return TKey::Unknown;
    }
}

// Checked at compile time: each table row must sit at its enum position, and KeyOf must map each
// name back to its key, so a new key added without its length case fails to build.
constexpr bool EveryKeyIsFound()
{
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
        if (kKeys[i].key != static_cast<TKey>(i + 1) || KeyOf(kKeys[i].name) != kKeys[i].key)
            return false;
    return true;
}
static_assert(EveryKeyIsFound(), "the key table and its lookup disagree");

// A linear search over the table, used only to build error messages; Unknown has no entry and
// yields an empty name.
std::string_view NameOf(TKey key)
{
    for (const TKeyName &entry : kKeys)
        if (entry.key == key)
            return entry.name;
    return {};
}

// What a frame stands for: an object of the model, an array of elements, or a value of an
// unknown key that is passed over.
enum class TNode : std::uint8_t {
    // IsArray depends on the array kinds running contiguously from SectionArray to StringArray, so
    // new kinds must keep that block together.
    Unit, Section, Method, Item, Parameter, Statements,
    SectionArray, ClassArray, LocalClassArray, MethodArray, ItemArray, ParameterArray, StringArray,
    Skip
};

enum class TExpect : std::uint8_t { Nothing, String, Integer, Boolean, Object, StringArray, ObjectArray };

// The value each object kind takes under each key; Nothing for a key it does not know.
TExpect Expected(TNode node, TKey key)
{
    // Section and Method frames both accept FConsts, FVariables, FMethods and FClasses; StartArray
    // tells them apart by whether the frame has a section pointer.
    switch (node) {
    case TNode::Unit:
        switch (key) {
        case TKey::Name: case TKey::Type: case TKey::Parent: return TExpect::String;
        case TKey::UnitType: return TExpect::Integer;
        case TKey::UsesList: case TKey::Identifiers: return TExpect::StringArray;
        case TKey::Sections: return TExpect::ObjectArray;
        default: return TExpect::Nothing;
        }
    case TNode::Section:
        switch (key) {
        case TKey::Section: return TExpect::Integer;
        case TKey::Consts: case TKey::Variables: case TKey::Fields: case TKey::Properties: case TKey::Methods:
        case TKey::MethodsDescription: case TKey::Classes: return TExpect::ObjectArray;
        default: return TExpect::Nothing;
        }
    case TNode::Method:
        switch (key) {
        case TKey::Name: case TKey::ReturnType: case TKey::Kind: return TExpect::String;
        case TKey::Class: return TExpect::Boolean;
        case TKey::Statements: return TExpect::Object;
        case TKey::Parameters: case TKey::Consts: case TKey::Variables: case TKey::Methods: case TKey::Classes:
            return TExpect::ObjectArray;
        default: return TExpect::Nothing;
        }
    case TNode::Item:
        return (key == TKey::Name || key == TKey::Type || key == TKey::Value) ? TExpect::String : TExpect::Nothing;
    case TNode::Parameter:
        return (key == TKey::Name || key == TKey::Type || key == TKey::Kind) ? TExpect::String : TExpect::Nothing;
    case TNode::Statements:
        switch (key) {
        case TKey::BeginX: case TKey::BeginY: case TKey::EndX: case TKey::EndY: return TExpect::Integer;
        default: return TExpect::Nothing;
        }
    default:
        return TExpect::Nothing;
    }
}

// Words for error messages; Nothing has no shape of its own and falls back to "a value".
const char *Describe(TExpect expect)
{
    switch (expect) {
    case TExpect::String: return "a string";
    case TExpect::Integer: return "an integer";
    case TExpect::Boolean: return "true or false";
    case TExpect::Object: return "an object";
    case TExpect::StringArray: return "an array of strings";
    case TExpect::ObjectArray: return "an array of objects";
    case TExpect::Nothing: break;
    }
    return "a value";
}

// Only the pointers that match node are set; for example an Item frame sets item and an ItemArray
// frame sets items, and every other pointer stays null.
struct TFrame {
    explicit TFrame(TNode kind) : node(kind) {}

    TNode node;
    TKey key = TKey::Unknown; // the key whose value comes next, in an object frame
    TUnit *unit = nullptr;
    TUnit::TUnitSection *section = nullptr;
    TMethod *method = nullptr;
    TUnitItem *item = nullptr;
    TStatements *statements = nullptr;
    TParameter *parameter = nullptr;
    std::vector<std::unique_ptr<TMethod>> *methods = nullptr;
    std::vector<TUnitItem> *items = nullptr;
    std::vector<std::string> *strings = nullptr;
    // A routine's body range and a parameter are built here and handed over when they end;
    // the pointers above are left null for them, as frames move when the stack grows.
    TStatements ownStatements{};
    std::optional<TParameter> ownParameter;

    // A standalone load through TStatementsHelper points statements at the caller's object, so
    // coordinates go straight there; inside a method the local copy collects them until EndObject.
    TStatements &Statements() { return statements != nullptr ? *statements : ownStatements; }
    // When parameter is null, ownParameter must already hold a value; only ParameterArray elements
    // and TParameterHelper set one of the two.
    TParameter &Parameter() { return parameter != nullptr ? *parameter : *ownParameter; }
};

// Receives parse events in document order and writes each value into the model as it arrives;
// FFrames mirrors the containers currently open, with the innermost at the back.
class TModelReader {
public:
    using TString = TJsonObject::string_t;

    // The root frame is made by the first event, which must open an object.
    explicit TModelReader(TFrame root) : FRoot(std::move(root)) {}

    // Every scalar event is routed through Scalar, which looks at the kind of value carried by the
    // variant.
    void Null() { Scalar(nullptr); }
    void Boolean(bool value) { Scalar(value); }
    void Integer(std::int64_t value) { Scalar(value); }
    // Values up to the signed maximum pass through as integers, so an integer key still accepts
    // them.
    void Unsigned(std::uint64_t value)
    {
        // Beyond every range: refused as "not an integer" where one is wanted.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            Scalar(1.0);
        else
            Scalar(static_cast<std::int64_t>(value));
    }
    void Float(double value) { Scalar(value); }
    // A pointer is passed so Scalar can move the text into the model; the caller's string is left
    // moved-from.
    void String(TString &value) { Scalar(&value); }

    // Enter runs before anything else, so even a skipped object counts toward the depth limit.
    void StartObject()
    {
        Enter();
        if (FFrames.empty()) {
            // A second top-level object after the root has closed is refused instead of starting
            // over.
            if (FStarted)
                throw ECacheError("Cache file: more than one JSON value");
            FStarted = true;
            FFrames.push_back(std::move(FRoot));
            return;
        }
        TFrame &top = FFrames.back();
        // Inside an array of model objects, a new element is created and attached first, then a
        // frame aimed at it is pushed, so each later member lands in that element.
        switch (top.node) {
        case TNode::Skip:
            FFrames.push_back(TFrame{TNode::Skip});
            return;
        case TNode::SectionArray: {
            auto section = std::make_unique<TUnit::TUnitSection>();
            section->SetSection(TSection::scPrivate); // a missing number reads as 0
            TFrame frame{TNode::Section};
            // The frame keeps the pointer AddSection returns and writes into that section.
            frame.section = top.unit->AddSection(std::move(section));
            FFrames.push_back(std::move(frame));
            return;
        }
        case TNode::ClassArray: {
            top.section->AddUnit(std::make_unique<TUnit>());
            TFrame frame{TNode::Unit};
            // The class just added is reached through the back of the list, since AddUnit takes
            // ownership.
            frame.unit = top.section->Classes().back().get();
            FFrames.push_back(std::move(frame));
            return;
        }
        case TNode::LocalClassArray: {
            TArrayHelper::Add(top.method->Classes(), std::make_unique<TUnit>());
            TFrame frame{TNode::Unit};
            frame.unit = top.method->Classes().back().get();
            FFrames.push_back(std::move(frame));
            return;
        }
        case TNode::MethodArray: {
            TArrayHelper::Add(*top.methods, std::make_unique<TMethod>());
            TFrame frame{TNode::Method};
            frame.method = top.methods->back().get();
            FFrames.push_back(std::move(frame));
            return;
        }
        case TNode::ItemArray: {
            // The pointer into the vector stays valid because the next element is added only after
            // this element's frame has ended.
            top.items->emplace_back();
            TFrame frame{TNode::Item};
            frame.item = &top.items->back();
            FFrames.push_back(std::move(frame));
            return;
        }
        // The parameter is built inside the frame and appended to the method at EndObject; method
        // is copied here so that handover can find its target.
        case TNode::ParameterArray: {
            TFrame frame{TNode::Parameter};
            frame.method = top.method;
            frame.ownParameter.emplace();
            FFrames.push_back(std::move(frame));
            return;
        }
        // A string array cannot hold objects, so this throws.
        case TNode::StringArray:
            ThrowBadMember(top.key, TExpect::StringArray);
        default:
            break;
        }
        // What remains is an object frame; an object under a key that wants something else throws,
        // and one under an unknown key is skipped whole.
        const TExpect expect = Expect(top, TExpect::Object);
        if (expect == TExpect::Nothing) {
            FFrames.push_back(TFrame{TNode::Skip});
            return;
        }
        // The one object member of the model: a routine's body range.
        TFrame frame{TNode::Statements};
        // EndObject uses this method to hand over the collected range.
        frame.method = top.method;
        FFrames.push_back(std::move(frame));
        return;
    }

    // Records which member comes next; an unrecognised name becomes Unknown, whose value is then
    // skipped. A repeated scalar key overwrites the earlier value, while a repeated array key
    // appends to the same list.
    void Key(TString &name)
    {
        FFrames.back().key = KeyOf(name);
        return;
    }

    void EndObject()
    {
        // Only Statements and Parameter frames hold their own data; the other frames wrote into
        // the model as their members arrived.
        TFrame &top = FFrames.back();
        if (top.node == TNode::Statements && top.method != nullptr)
            top.method->SetStatements(top.ownStatements);
        else if (top.node == TNode::Parameter && top.method != nullptr)
            top.method->AddParametr(*top.ownParameter);
        // Popping the root frame leaves the stack empty, which Done reports as completion.
        Leave();
        return;
    }

    void StartArray()
    {
        Enter();
        // An array as the first value means the text is not an object.
        if (FFrames.empty())
            throw ECacheError("Cache file: the text is not a JSON object");
        TFrame &top = FFrames.back();
        if (top.node == TNode::Skip) {
            FFrames.push_back(TFrame{TNode::Skip});
            return;
        }
        // Arrays never nest in this format: a string array may hold only strings and an object
        // array only objects.
        if (top.node == TNode::StringArray)
            ThrowBadMember(top.key, TExpect::StringArray);
        if (IsArray(top.node))
            ThrowBadMember(top.key, TExpect::ObjectArray);
        // The key must expect an array; for example "FName": [] in a unit throws with "is not a
        // string", while an array under an unknown key is skipped.
        const TExpect expect = Expected(top.node, top.key);
        if (expect == TExpect::Nothing) {
            FFrames.push_back(TFrame{TNode::Skip});
            return;
        }
        if (expect != TExpect::StringArray && expect != TExpect::ObjectArray)
            ThrowBadMember(top.key, expect);
        TFrame frame{TNode::Skip};
        frame.key = top.key; // names the array in messages about its elements
        switch (top.key) {
        case TKey::UsesList: frame.node = TNode::StringArray; frame.strings = &top.unit->UsesList(); break;
        case TKey::Identifiers: frame.node = TNode::StringArray; frame.strings = &top.unit->Identifiers(); break;
        case TKey::Sections: frame.node = TNode::SectionArray; frame.unit = top.unit; break;
        // Method frames carry no section pointer, so the null test picks between a section's list
        // and a routine's local list.
        case TKey::Consts: frame.node = TNode::ItemArray; frame.items = top.section ? &top.section->Consts() : &top.method->Consts(); break;
        case TKey::Variables: frame.node = TNode::ItemArray; frame.items = top.section ? &top.section->Variables() : &top.method->Variables(); break;
        // FFields and FProperties are expected only in Section frames, so section is set here.
        case TKey::Fields: frame.node = TNode::ItemArray; frame.items = &top.section->Fields(); break;
        case TKey::Properties: frame.node = TNode::ItemArray; frame.items = &top.section->Properties(); break;
        case TKey::Methods: frame.node = TNode::MethodArray; frame.methods = top.section ? &top.section->Methods() : &top.method->Methods(); break;
        case TKey::MethodsDescription: frame.node = TNode::MethodArray; frame.methods = &top.section->MethodsDescription(); break;
        // Classes of a section and local classes of a routine are stored differently, hence two
        // array kinds.
        case TKey::Classes:
            if (top.section) {
                frame.node = TNode::ClassArray;
                frame.section = top.section;
            } else {
                frame.node = TNode::LocalClassArray;
                frame.method = top.method;
            }
            break;
        case TKey::Parameters: frame.node = TNode::ParameterArray; frame.method = top.method; break;
        default: break;
        }
        FFrames.push_back(std::move(frame));
        return;
    }

    // Elements were attached when they started, and parameters at their own EndObject, so ending
    // an array only pops its frame.
    void EndArray()
    {
        Leave();
        return;
    }

    // True once the root object has ended.
    bool Done() const { return FStarted && FFrames.empty(); }

private:
    // Relies on the contiguous block of array kinds in TNode.
    static bool IsArray(TNode node) { return node >= TNode::SectionArray && node <= TNode::StringArray; }

    [[noreturn]] static void ThrowBadMember(TKey key, TExpect expect)
    {
        // For example, a number under FName gives: Cache file: "FName" is not a string.
        throw ECacheError("Cache file: \"" + std::string(NameOf(key)) + "\" is not " + Describe(expect));
    }

    // The expectation of the current key when the value is of the given kind; a mismatch raises.
    static TExpect Expect(const TFrame &frame, TExpect given)
    {
        // Returns Nothing for keys the frame does not know, so the caller can choose to skip
        // instead of raising.
        const TExpect expect = Expected(frame.node, frame.key);
        if (expect != TExpect::Nothing && expect != given)
            ThrowBadMember(frame.key, expect);
        return expect;
    }

    void Enter()
    {
        // Checked against the frames already open before a push, so at most MaxJsonDepth
        // containers are open at once, skipped ones included.
        if (FFrames.size() >= static_cast<std::size_t>(MaxJsonDepth))
            throw ECacheError("Cache file: nested deeper than " + std::to_string(MaxJsonDepth) + " levels");
    }

    void Leave() { FFrames.pop_back(); }

    using TScalar = std::variant<std::nullptr_t, bool, std::int64_t, double, TString *>;

    void Scalar(TScalar value)
    {
        // A scalar before any container means the whole text is a bare value, which is not an
        // object.
        if (FFrames.empty())
            throw ECacheError("Cache file: the text is not a JSON object");
        TFrame &top = FFrames.back();
        // Everything inside a skipped value is dropped.
        if (top.node == TNode::Skip)
            return;
        if (top.node == TNode::StringArray) {
            if (!std::holds_alternative<TString *>(value))
                ThrowBadMember(top.key, TExpect::StringArray);
            top.strings->push_back(std::move(*std::get<TString *>(value)));
            return;
        }
        // A bare scalar inside an object array is refused; for example "FSections": [1] throws "is
        // not an array of objects".
        if (IsArray(top.node))
            ThrowBadMember(top.key, TExpect::ObjectArray);
        const TExpect expect = Expected(top.node, top.key);
        switch (expect) {
        // Members with unknown keys are ignored whatever their value.
        case TExpect::Nothing:
            return;
        case TExpect::String:
            // null counts as a wrong kind too, so "FName": null throws.
            if (!std::holds_alternative<TString *>(value))
                ThrowBadMember(top.key, expect);
            SetString(top, std::move(*std::get<TString *>(value)));
            return;
        case TExpect::Integer:
            if (!std::holds_alternative<std::int64_t>(value))
                ThrowBadMember(top.key, expect);
            SetInteger(top, std::get<std::int64_t>(value));
            return;
        case TExpect::Boolean:
            if (!std::holds_alternative<bool>(value))
                ThrowBadMember(top.key, expect);
            // The only boolean in the format is a method's FClass.
            top.method->SetClass(std::get<bool>(value));
            return;
        // Reached when a key expects an object or an array but got a scalar, such as
        // "FStatements": 5.
        default:
            ThrowBadMember(top.key, expect);
        }
    }

    static void SetString(TFrame &frame, std::string value)
    {
        // Each branch falls back to the last string key that Expected allows for that kind:
        // FParent for a unit, FReturnTypeType for a method, FValue for an item and FKind for a
        // parameter.
        switch (frame.node) {
        case TNode::Unit:
            if (frame.key == TKey::Name)
                frame.unit->SetName(std::move(value));
            else if (frame.key == TKey::Type)
                frame.unit->SetTypeA(std::move(value));
            else
                frame.unit->SetParent(std::move(value));
            break;
        case TNode::Method:
            if (frame.key == TKey::Name)
                frame.method->SetName(std::move(value));
            else if (frame.key == TKey::Kind)
                frame.method->SetKind(std::move(value));
            else
                frame.method->SetReturnType(std::move(value));
            break;
        case TNode::Item:
            (frame.key == TKey::Name ? frame.item->FName
                                     : frame.key == TKey::Type ? frame.item->FType : frame.item->FValue) = std::move(value);
            break;
        case TNode::Parameter:
            (frame.key == TKey::Name ? frame.Parameter().FName
                                     : frame.key == TKey::Type ? frame.Parameter().FType : frame.Parameter().FKind) =
                std::move(value);
            break;
        default:
            break;
        }
    }

    static void SetInteger(TFrame &frame, std::int64_t value)
    {
        if (frame.node == TNode::Unit) {
            // The ordinal must convert to a known unit kind; a value that does not convert is
            // refused instead of being stored.
            const auto unitType = UnitTypeFromOrdinal(value);
            if (!unitType)
                throw ECacheError("Cache file: \"FUnitType\" is not a unit kind from 0 to 5");
            frame.unit->SetUnitType(*unitType);
        } else if (frame.node == TNode::Section) {
            const auto section = SectionFromOrdinal(value);
            if (!section)
                throw ECacheError("Cache file: \"FSection\" is not a section from 0 to 4");
            frame.section->SetSection(*section);
        } else {
            // Coordinates are 32-bit, so a value such as 3000000000 under FBeginX is refused as
            // not an integer instead of wrapping.
            if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
                ThrowBadMember(frame.key, TExpect::Integer);
            const auto coordinate = static_cast<std::int32_t>(value);
            TStatements &statements = frame.Statements();
            switch (frame.key) {
            case TKey::BeginX: statements.FBegin.X = coordinate; break;
            case TKey::BeginY: statements.FBegin.Y = coordinate; break;
            case TKey::EndX: statements.FEnd.X = coordinate; break;
            // FEndY is the only remaining integer key of a Statements frame.
            default: statements.FEnd.Y = coordinate; break;
            }
        }
    }

    // Held only until the first object starts, then moved onto the stack.
    TFrame FRoot;
    std::vector<TFrame> FFrames;
    bool FStarted = false;
};

// Reads a JSON text into the events of the model reader. A general JSON parser spends most of
// its time per character; this one passes over runs of plain characters at once, which is what
// makes a cache file several times quicker to read than its source is to parse.
class TJsonScanner {
public:
    TJsonScanner(std::string_view text, TModelReader &reader) : FText(text), FReader(reader) {}

    // A loop with an explicit stack of open brackets replaces recursion: each pass reads one
    // value, then consumes separators and closing brackets until another value is due. For example
    // "[1,]" reads 1, takes the comma, then finds ']' where a value must start and fails with "a
    // value expected".
    void Run()
    {
        std::vector<char> open; // '{' or '[' for each container not yet closed
        SkipBlanks();
        for (;;) {
            // A value.
            SkipBlanks();
            switch (Peek()) {
            case '{':
                ++FPos;
                FReader.StartObject();
                SkipBlanks();
                // An empty object or array is opened and closed at once and never enters the open
                // stack.
                if (Peek() == '}') {
                    ++FPos;
                    FReader.EndObject();
                } else {
                    open.push_back('{');
                    // A non-empty object must begin with a key; the loop then continues straight
                    // to that key's value.
                    Key();
                    continue;
                }
                break;
            case '[':
                ++FPos;
                FReader.StartArray();
                SkipBlanks();
                if (Peek() == ']') {
                    ++FPos;
                    FReader.EndArray();
                } else {
                    open.push_back('[');
                    continue;
                }
                break;
            case '"':
                ++FPos;
                String();
                FReader.String(FString);
                break;
            case 't': Literal("true"); FReader.Boolean(true); break;
            case 'f': Literal("false"); FReader.Boolean(false); break;
            case 'n': Literal("null"); FReader.Null(); break;
            // Anything else, including the end of the text read as '\0', is tried as a number, so
            // empty text fails with "a value expected".
            default: Number(); break;
            }
            // After a value: a separator, or the end of one container or more.
            for (;;) {
                SkipBlanks();
                if (open.empty()) {
                    // Once the root has closed, only blanks may follow it.
                    if (FPos != FText.size())
                        Fail("text after the end of the object");
                    return;
                }
                const char c = Peek();
                if (c == ',') {
                    ++FPos;
                    // After a comma inside an object the next key is read here, so the value loop
                    // never sees keys.
                    if (open.back() == '{')
                        Key();
                    break;
                }
                if (c == (open.back() == '{' ? '}' : ']')) {
                    ++FPos;
                    if (open.back() == '{')
                        FReader.EndObject();
                    else
                        FReader.EndArray();
                    open.pop_back();
                    // One value can close several containers, as in "]}}", so this keeps looking
                    // for more closers.
                    continue;
                }
                Fail(open.back() == '{' ? "',' or '}' expected" : "',' or ']' expected");
            }
        }
    }

private:
    [[noreturn]] void Fail(const char *what) const
    {
        // The byte offset given is the scanner's position when it failed, which can lie just past
        // the offending character.
        throw ECacheError("Cache file is not valid JSON: " + std::string(what) + " at byte " + std::to_string(FPos));
    }

    // The end of the text reads as a character that starts nothing.
    char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }

    void SkipBlanks()
    {
        // Only the four whitespace characters JSON allows are passed over.
        while (FPos < FText.size() &&
               (FText[FPos] == ' ' || FText[FPos] == '\n' || FText[FPos] == '\r' || FText[FPos] == '\t'))
            ++FPos;
    }

    void Key()
    {
        SkipBlanks();
        // Keys must be strings; unquoted names or a trailing comma before '}' fail here.
        if (Peek() != '"')
            Fail("a key expected");
        ++FPos;
        String();
        // The key reaches the reader before the colon is checked; a missing colon still fails the
        // whole load.
        FReader.Key(FString);
        SkipBlanks();
        if (Peek() != ':')
            Fail("':' expected");
        ++FPos;
    }

    void Literal(std::string_view word)
    {
        // substr stops at the end of the text, so a truncated "tru" fails here; text glued to a
        // literal fails later as a bad separator.
        if (FText.substr(FPos, word.size()) != word)
            Fail("a value expected");
        FPos += word.size();
    }

    unsigned Hex4()
    {
        // Checked up front so the loop never reads past the end of the text.
        if (FText.size() - FPos < 4)
            Fail("four hexadecimal digits expected");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = FText[FPos++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                value |= static_cast<unsigned>((c | 0x20) - 'a' + 10);
            else
                Fail("four hexadecimal digits expected");
        }
        return value;
    }

    // Standard UTF-8 encoding in one to four bytes; for example 0xE9 is below 0x800 and becomes
    // the two bytes 0xC3 and 0xA9.
    void AppendCodePoint(char32_t c)
    {
        if (c < 0x80) {
            FString += static_cast<char>(c);
        } else if (c < 0x800) {
            FString += static_cast<char>(0xC0 | (c >> 6));
            FString += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            FString += static_cast<char>(0xE0 | (c >> 12));
            FString += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            FString += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            FString += static_cast<char>(0xF0 | (c >> 18));
            FString += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            FString += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            FString += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // The string after its opening quote, into FString.
    void String()
    {
        FString.clear();
        for (;;) {
            // Each pass copies a whole run of plain bytes at once and then handles the one
            // character that ended it.
            const std::size_t start = FPos;
            unsigned char seen = 0;
            while (FPos < FText.size()) {
                const auto c = static_cast<unsigned char>(FText[FPos]);
                // A quote, a backslash or a raw control character ends the run; JSON does not
                // allow raw control characters inside strings.
                if (c == '"' || c == '\\' || c < 0x20)
                    break;
                // OR-ing every byte shows whether any had its high bit set, so runs of plain ASCII
                // skip the UTF-8 check.
                seen |= c;
                ++FPos;
            }
            const std::string_view run = FText.substr(start, FPos - start);
            // Runs end only at ASCII characters, so a multibyte sequence is never split between
            // two checks.
            if ((seen & 0x80) != 0 && !IsValidUtf8(run))
                Fail("malformed UTF-8 in a string");
            FString += run;
            if (FPos == FText.size())
                Fail("unterminated string");
            const char c = FText[FPos++];
            if (c == '"')
                return;
            if (c != '\\')
                Fail("control character in a string");
            if (FPos == FText.size())
                Fail("unterminated string");
            switch (FText[FPos++]) {
            case '"': FString += '"'; break;
            case '\\': FString += '\\'; break;
            case '/': FString += '/'; break;
            case 'b': FString += '\b'; break;
            case 'f': FString += '\f'; break;
            case 'n': FString += '\n'; break;
            case 'r': FString += '\r'; break;
            case 't': FString += '\t'; break;
            case 'u': {
                char32_t code = Hex4();
                if (code >= 0xDC00 && code <= 0xDFFF)
                    Fail("lone low surrogate");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (FText.substr(FPos, 2) != "\\u")
                        Fail("lone high surrogate");
                    FPos += 2;
                    const char32_t low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("lone high surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendCodePoint(code);
                break;
            }
            default: Fail("unknown escape in a string");
            }
        }
    }

    // Checks the JSON number grammar before converting: an optional minus, no leading zero except
    // a lone 0, digits after a point and in an exponent; a leading plus fails as "a value
    // expected".
    void Number()
    {
        const std::size_t start = FPos;
        const auto digits = [&] {
            const std::size_t from = FPos;
            while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9')
                ++FPos;
            return FPos - from;
        };
        if (Peek() == '-')
            ++FPos;
        const std::size_t intStart = FPos;
        const std::size_t intDigits = digits();
        if (intDigits == 0)
            Fail("a value expected");
        // "0" and "-0" pass, but "012" is refused.
        if (intDigits > 1 && FText[intStart] == '0')
            Fail("a number with a leading zero");
        bool integral = true;
        if (Peek() == '.') {
            ++FPos;
            integral = false;
            if (digits() == 0)
                Fail("digits expected after the decimal point");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++FPos;
            integral = false;
            if (Peek() == '+' || Peek() == '-')
                ++FPos;
            if (digits() == 0)
                Fail("digits expected in the exponent");
        }
        const char *first = FText.data() + start;
        const char *last = FText.data() + FPos;
        if (integral) {
            std::int64_t value;
            // Integers try the signed range first, then the unsigned one, matching the reader's
            // two integer events; 18446744073709551615 fits only the unsigned one.
            if (std::from_chars(first, last, value).ec == std::errc()) {
                FReader.Integer(value);
                return;
            }
            std::uint64_t unsignedValue;
            if (std::from_chars(first, last, unsignedValue).ec == std::errc()) {
                FReader.Unsigned(unsignedValue);
                return;
            }
        }
        // Only the kind of number matters to the reader, which takes no fractions.
        FReader.Float(0.0);
    }

    // A view only: the caller's text must outlive Run.
    std::string_view FText;
    std::size_t FPos = 0;
    TModelReader &FReader;
    // One buffer reused for every string and key, cleared at the start of each.
    TJsonObject::string_t FString;
};

// Replays a JSON value as the events of its text.
void Replay(const TJsonObject &json, TModelReader &reader)
{
    // Replay recurses, but every container first passes the reader's depth check, so recursion
    // ends after at most MaxJsonDepth open containers.
    switch (json.type()) {
    case TJsonObject::value_t::object:
        reader.StartObject();
        for (const auto &[name, value] : json.items()) {
            // Copied because the reader's Key takes a modifiable string.
            TJsonObject::string_t key = name;
            reader.Key(key);
            Replay(value, reader);
        }
        reader.EndObject();
        break;
    case TJsonObject::value_t::array:
        reader.StartArray();
        for (const TJsonObject &element : json)
            Replay(element, reader);
        reader.EndArray();
        break;
    case TJsonObject::value_t::string: {
        // Copied because the reader moves string values out of what it is given.
        TJsonObject::string_t text = json.get<std::string>();
        reader.String(text);
        break;
    }
    case TJsonObject::value_t::boolean: reader.Boolean(json.get<bool>()); break;
    case TJsonObject::value_t::number_integer: reader.Integer(json.get<std::int64_t>()); break;
    case TJsonObject::value_t::number_unsigned: reader.Unsigned(json.get<std::uint64_t>()); break;
    case TJsonObject::value_t::number_float: reader.Float(json.get<double>()); break;
    // Kinds with no JSON text form are treated as null, which any typed key refuses and any
    // unknown key ignores.
    case TJsonObject::value_t::binary:
    case TJsonObject::value_t::null:
    case TJsonObject::value_t::discarded: reader.Null(); break;
    }
}

void ReadObject(const TJsonObject &json, TFrame root)
{
    // Checked up front so a bare value or array gets the same message as from text.
    if (!json.is_object())
        throw ECacheError("Cache file: the text is not a JSON object");
    TModelReader reader(std::move(root));
    Replay(json, reader);
}

// Every unit load, from text or from a tree, starts from such a frame aimed at the new unit.
TFrame UnitFrame(TUnit &unit)
{
    TFrame frame{TNode::Unit};
    frame.unit = &unit;
    return frame;
}

} // namespace

// TUnitHelper

TJsonObject TUnitHelper::SaveToJson(const TUnit &unit)
{
    // Name, type, parent and unit kind are always written; the lists only when they hold
    // something.
    TJsonObject json = TJsonObject::object();
    json[kName] = unit.Name();
    json[kType] = unit.TypeA();
    json[kParent] = unit.GetParent();
    json[kUnitType] = Ord(unit.UnitType());
    PutStrings(json, kUsesList, unit.UsesList());
    PutStrings(json, kIdentifiers, unit.Identifiers());
    PutArray(json, kSections, unit.Sections(), SaveSection);
    return json;
}

std::string TUnitHelper::ToJsonText(const TUnit &unit)
{
    // Compact output with non-ASCII characters kept as UTF-8; invalid UTF-8 in model strings is
    // replaced instead of raising an exception.
    return SaveToJson(unit).dump(-1, ' ', false, TJsonObject::error_handler_t::replace);
}

std::unique_ptr<TUnit> TUnitHelper::LoadFromJson(std::string_view text)
{
    // The unit is filled in place; if parsing throws, the unique_ptr frees it and the caller gets
    // nothing.
    auto unit = std::make_unique<TUnit>();
    TModelReader reader(UnitFrame(*unit));
    TJsonScanner(text, reader).Run();
    // The text must have opened and closed a root object; anything short of that is refused.
    if (!reader.Done())
        throw ECacheError("Cache file: the text is not a JSON object");
    return unit;
}

std::unique_ptr<TUnit> TUnitHelper::LoadFromJson(const TJsonObject &json)
{
    auto unit = std::make_unique<TUnit>();
    ReadObject(json, UnitFrame(*unit));
    return unit;
}

// TUnitSectionHelper

TJsonObject TUnitSectionHelper::SaveToJson(const TUnit::TUnitSection &section)
{
    TJsonObject json = TJsonObject::object();
    // The section number is always written, so a saved section never relies on the reader's
    // default.
    json[kSection] = Ord(section.Section());
    PutArray(json, kConsts, section.Consts(), SaveItem);
    PutArray(json, kVariables, section.Variables(), SaveItem);
    PutArray(json, kFields, section.Fields(), SaveItem);
    PutArray(json, kProperties, section.Properties(), SaveItem);
    PutArray(json, kMethods, section.Methods(), SaveMethod);
    PutArray(json, kMethodsDescription, section.MethodsDescription(), SaveMethod);
    PutArray(json, kClasses, section.Classes(), SaveUnit);
    return json;
}

std::unique_ptr<TUnit::TUnitSection> TUnitSectionHelper::LoadFromJson(const TJsonObject &json)
{
    auto section = std::make_unique<TUnit::TUnitSection>();
    // The same default as a section met inside a unit, so a section without FSection loads alike
    // by either route.
    section->SetSection(TSection::scPrivate);
    TFrame frame{TNode::Section};
    frame.section = section.get();
    ReadObject(json, std::move(frame));
    return section;
}

// TMethodHelper

TJsonObject TMethodHelper::SaveToJson(const TMethod &method)
{
    TJsonObject json = TJsonObject::object();
    // The body range is always written as a nested object, even when all four coordinates are
    // zero.
    json[kName] = method.Name();
    json[kReturnType] = method.ReturnType();
    json[kKind] = method.Kind();
    json[kClass] = method.IsClass();
    json[kStatements] = TStatementsHelper::SaveToJson(method.Statements());
    PutArray(json, kParameters, method.Parameters(), SaveParameter);
    PutArray(json, kConsts, method.Consts(), SaveItem);
    PutArray(json, kVariables, method.Variables(), SaveItem);
    PutArray(json, kMethods, method.Methods(), SaveMethod);
    PutArray(json, kClasses, method.Classes(), SaveUnit);
    return json;
}

std::unique_ptr<TMethod> TMethodHelper::LoadFromJson(const TJsonObject &json)
{
    auto method = std::make_unique<TMethod>();
    TFrame frame{TNode::Method};
    frame.method = method.get();
    ReadObject(json, std::move(frame));
    return method;
}

// Record helpers

TJsonObject TUnitItemHelper::SaveToJson(const TUnitItem &item)
{
    TJsonObject json = TJsonObject::object();
    json[kName] = item.FName;
    json[kType] = item.FType;
    json[kValue] = item.FValue;
    return json;
}

void TUnitItemHelper::LoadFromJson(TUnitItem &item, const TJsonObject &json)
{
    // Cleared first so fields absent from the JSON end up empty instead of keeping old values.
    item.FName.clear();
    item.FType.clear();
    item.FValue.clear();
    TFrame frame{TNode::Item};
    frame.item = &item;
    ReadObject(json, std::move(frame));
}

TJsonObject TParameterHelper::SaveToJson(const TParameter &parameter)
{
    TJsonObject json = TJsonObject::object();
    json[kName] = parameter.FName;
    json[kType] = parameter.FType;
    json[kKind] = parameter.FKind;
    return json;
}

void TParameterHelper::LoadFromJson(TParameter &parameter, const TJsonObject &json)
{
    TFrame frame{TNode::Parameter};
    // The frame points at the caller's parameter, so values go straight into it and EndObject
    // hands nothing over.
    frame.parameter = &parameter;
    parameter.FName.clear();
    parameter.FType.clear();
    parameter.FKind.clear();
    ReadObject(json, std::move(frame));
}

TJsonObject TStatementsHelper::SaveToJson(const TStatements &statements)
{
    TJsonObject json = TJsonObject::object();
    // All four coordinates are always written, making the object complete for the reader.
    json[kBeginX] = statements.FBegin.X;
    json[kBeginY] = statements.FBegin.Y;
    json[kEndX] = statements.FEnd.X;
    json[kEndY] = statements.FEnd.Y;
    return json;
}

void TStatementsHelper::LoadFromJson(TStatements &statements, const TJsonObject &json)
{
    // Reset first so coordinates absent from the JSON come back as the default instead of old
    // values.
    statements = TStatements{};
    TFrame frame{TNode::Statements};
    frame.statements = &statements;
    ReadObject(json, std::move(frame));
}

} // namespace ci
