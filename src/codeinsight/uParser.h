#pragma once
// Node-walking operations of the syntax-tree reader: child paths, attributes, the lists of
// declarations a query selected, and the node-list dictionary that a unit or type is read from.

#include "uUnit.h"

#include "PasParser.h"

#include <pugixml.hpp>

#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ci {

// Elements of the syntax-tree XML, in document order where a query selected them.
using TXMLNodeList = std::vector<pugi::xml_node>;
// Node lists by key; the keys are those of TParser::NodeListKeys.
using TXMLNodeDict = std::map<std::string, TXMLNodeList, std::less<>>;

// A position attribute that is not a decimal integer, or declarations nested deeper than
// MaxDeclarationNesting.
class EReaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The reader descends one level of its recursion, and the model one level of nesting, per
// METHOD, TYPEDECL or visibility element that stands inside another. Source nests at most two
// of them per level of the parser's nesting cap (a type and the visibility block holding the
// next one), so a syntax tree nested deeper than this never comes from source; it is refused
// before anything is read.
inline constexpr int MaxDeclarationNesting = 2 * (pas::TpsSimplePasPar::MaxNesting + 1);

class TParser {
public:
    TParser() = delete;

    // The keys of the node-list dictionary by position.
    enum TNodeListKey : std::size_t {
        nkTypes,              // "TYPESECTION/TYPEDECL"
        nkMethods,            // "METHOD"
        nkMethodsDescription, // "METHODDESCR"
        nkVariables,          // "VARIABLES"
        nkConstants,          // "CONSTANTS"
        nkName,               // "NAME": the element that carries the name
        nkProperties,         // "PROPERTY"
        nkPrivate,            // "PRIVATE"
        nkProtected,          // "PROTECTED"
        nkPublic,             // "PUBLIC"
        nkPublished,          // "PUBLISHED"
        nkFields,             // "FIELD"
        nkCount
    };
    static const std::vector<std::string> &NodeListKeys();
    static const std::string &Key(TNodeListKey key) { return NodeListKeys()[key]; }

    // Follows the path of child names from ANode, taking the first child element of each name;
    // outNode is the last element when the whole path exists.
    static bool FindChild(pugi::xml_node ANode, std::initializer_list<const char *> ChildNames,
                          pugi::xml_node &outNode);
    // AOut is cleared, then takes the attribute's value when there is one. False only for a
    // missing ANode, which leaves AOut as it is.
    static bool SetAttribute(pugi::xml_node ANode, const char *AttributeName, std::string &AOut);
    // AOut is -1, then the attribute's decimal value when there is one; any other text raises
    // EReaderError.
    static bool SetAttribute(pugi::xml_node ANode, const char *AttributeName, std::int32_t &AOut);
    // The string attribute of the element at the end of the path; AOut is untouched when the
    // path does not exist.
    static bool FindAndSetAttribute(pugi::xml_node ANode, std::initializer_list<const char *> ChildNames,
                                    const char *AttributeName, std::string &AOut);

    static std::vector<TUnitItem> GetConstOrVariables(const TXMLNodeList &ANodeList);
    static std::vector<std::unique_ptr<TMethod>> GetMethods(const TXMLNodeList &ANodeList);
    // One type per readable TYPEDECL element: those without children or name give none.
    static std::vector<std::unique_ptr<TUnit>> GetClasses(const TXMLNodeList &ANodeList);
    // The enumeration identifiers of a type declaration, in document order.
    static std::vector<std::string> GetIdentifiers(pugi::xml_node ANode);
    // The names given by every child of every node, sorted by UTF-16 code units; duplicates stay.
    static std::vector<std::string> GetUses(const TXMLNodeList &ANodeList);

    // All child elements of all nodes, in order.
    static TXMLNodeList GetChildXMLNodeList(const TXMLNodeList &ParentList);
    static void GetChildXMLNodeList(pugi::xml_node ParentNode, TXMLNodeList &AList);
    // Merges same-named blocks into the first one, in the document itself: the children of the
    // later blocks are copied to the end of the first, the last block first. The result holds
    // the first block alone.
    static TXMLNodeList GetXMLListOneNode(TXMLNodeList AList);
    // List i goes under name i when it holds a node; ARoot may be shorter than ANames.
    static TXMLNodeDict DictionaryFromArray(const std::vector<TXMLNodeList> &ARoot,
                                            const std::vector<std::string> &ANames);
    static TXMLNodeList GetXMLNodeList(std::initializer_list<const TXMLNodeList *> ALists);

    // Elements selected by a compiled XPath query from the node, in document order.
    static TXMLNodeList Select(pugi::xml_node ANode, const pugi::xpath_query &AQuery);
};

} // namespace ci
