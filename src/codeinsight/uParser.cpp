/*
 * Reads the parser's syntax-tree XML through pugixml: follows child paths, reads string and
 * integer attributes, and turns node lists into the model's items, methods, types, identifiers and
 * used-unit names. Query results are sorted into document order before they are copied, so
 * declarations come back in source order. GetXMLListOneNode changes the document itself, so lists
 * of the blocks it merges must be read after it runs. A position attribute that is not a decimal
 * integer raises EReaderError.
 */
#include "uParser.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace ci {
namespace {

bool IsElement(pugi::xml_node node) { return node.type() == pugi::node_element; }

} // namespace

const std::vector<std::string> &TParser::NodeListKeys()
{
    // The order must match TNodeListKey, since Key indexes this vector by the enum's position.
    static const std::vector<std::string> keys = {
        "TYPESECTION/TYPEDECL", "METHOD", "METHODDESCR", "VARIABLES", "CONSTANTS", "NAME",
        "PROPERTY",             "PRIVATE", "PROTECTED", "PUBLIC",    "PUBLISHED", "FIELD"};
    return keys;
}

bool TParser::FindChild(pugi::xml_node ANode, std::initializer_list<const char *> ChildNames,
                        pugi::xml_node &outNode)
{
    // A null start node fails without touching outNode; an empty path yields ANode itself.
    if (!ANode)
        return false;
    pugi::xml_node node = ANode;
    for (const char *name : ChildNames) {
        node = node.child(name);
        if (!node)
            return false;
    }
    outNode = node;
    return true;
}

bool TParser::SetAttribute(pugi::xml_node ANode, const char *AttributeName, std::string &AOut)
{
    if (!ANode)
        return false;
    AOut.clear();
    if (const pugi::xml_attribute attribute = ANode.attribute(AttributeName))
        AOut = attribute.value();
    return true;
}

bool TParser::SetAttribute(pugi::xml_node ANode, const char *AttributeName, std::int32_t &AOut)
{
    if (!ANode)
        return false;
    // -1 stands for an absent attribute, so a present "-1" cannot be told apart from it.
    AOut = -1;
    const pugi::xml_attribute attribute = ANode.attribute(AttributeName);
    if (!attribute)
        return true;
    const char *text = attribute.value();
    const char *end = text + std::strlen(text);
    // A leading plus sign is a decimal number too; from_chars takes only the minus sign.
    const char *digits = (*text == '+' && text[1] != '-') ? text + 1 : text;
    std::int32_t value = 0;
    const auto [stop, error] = std::from_chars(digits, end, value);
    // Trailing text ("12a") stops before end, overflow gives a range error, and empty text has no
    // digits; each of these raises.
    if (error != std::errc() || stop != end || digits == end)
        throw EReaderError(std::string("'") + text + "' is not a valid integer value");
    AOut = value;
    return true;
}

bool TParser::FindAndSetAttribute(pugi::xml_node ANode, std::initializer_list<const char *> ChildNames,
                                  const char *AttributeName, std::string &AOut)
{
    pugi::xml_node node;
    if (!FindChild(ANode, ChildNames, node))
        return false;
    SetAttribute(node, AttributeName, AOut);
    return true;
}

std::vector<TUnitItem> TParser::GetConstOrVariables(const TXMLNodeList &ANodeList)
{
    std::vector<TUnitItem> items;
    items.reserve(ANodeList.size());
    for (const pugi::xml_node node : ANodeList) {
        TUnitItem item;
        item.LoadFromXML(node);
        TArrayHelper::Add(items, std::move(item));
    }
    return items;
}

std::vector<std::unique_ptr<TMethod>> TParser::GetMethods(const TXMLNodeList &ANodeList)
{
    std::vector<std::unique_ptr<TMethod>> methods;
    methods.reserve(ANodeList.size());
    for (const pugi::xml_node node : ANodeList) {
        auto method = std::make_unique<TMethod>();
        // A METHOD element that LoadFromXML refuses is dropped, so the result can be shorter than
        // the list.
        if (method->LoadFromXML(node))
            TArrayHelper::Add(methods, std::move(method));
    }
    return methods;
}

std::vector<std::unique_ptr<TUnit>> TParser::GetClasses(const TXMLNodeList &ANodeList)
{
    std::vector<std::unique_ptr<TUnit>> classes;
    for (const pugi::xml_node node : ANodeList)
        if (auto type = TUnit::LoadFromXMLNode(node))
            TArrayHelper::Add(classes, std::move(type));
    return classes;
}

std::vector<std::string> TParser::GetIdentifiers(pugi::xml_node ANode)
{
    // Compiled once per thread rather than on every call.
    thread_local const pugi::xpath_query identifiers("TYPE/IDENTIFIER/@name");
    std::vector<std::string> names;
    if (!ANode)
        return names;
    pugi::xpath_node_set selected = identifiers.evaluate_node_set(ANode);
    // The sort puts the selected attributes into document order.
    selected.sort();
    names.reserve(selected.size());
    for (const pugi::xpath_node &node : selected)
        names.emplace_back(node.attribute() ? node.attribute().value() : node.node().value());
    return names;
}

std::vector<std::string> TParser::GetUses(const TXMLNodeList &ANodeList)
{
    std::vector<std::string> names;
    for (const pugi::xml_node node : ANodeList)
        for (const pugi::xml_node child : node.children())
            if (IsElement(child))
                names.emplace_back(child.attribute("name").value());
    // The sort is stable, so equal names keep their document order.
    std::stable_sort(names.begin(), names.end(), OrdinalLess());
    return names;
}

TXMLNodeList TParser::GetChildXMLNodeList(const TXMLNodeList &ParentList)
{
    TXMLNodeList children;
    for (const pugi::xml_node parent : ParentList)
        GetChildXMLNodeList(parent, children);
    return children;
}

void TParser::GetChildXMLNodeList(pugi::xml_node ParentNode, TXMLNodeList &AList)
{
    for (const pugi::xml_node child : ParentNode.children())
        if (IsElement(child))
            AList.push_back(child);
}

TXMLNodeList TParser::GetXMLListOneNode(TXMLNodeList AList)
{
    if (AList.size() < 2)
        return AList;
    pugi::xml_node first = AList.front();
    // Traced for blocks A, B, C: C's children are appended to A first, then B's. A ends up with
    // its own children, then C's, then B's. B and C stay in the document; only the list drops
    // them.
    while (AList.size() > 1) {
        for (const pugi::xml_node child : AList.back().children())
            first.append_copy(child);
        AList.pop_back();
    }
    return AList;
}

TXMLNodeDict TParser::DictionaryFromArray(const std::vector<TXMLNodeList> &ARoot,
                                          const std::vector<std::string> &ANames)
{
    TXMLNodeDict dictionary;
    // Names beyond ARoot's length are ignored, and empty lists are skipped, so a missing key means
    // no such nodes.
    const std::size_t count = std::min(ARoot.size(), ANames.size());
    for (std::size_t i = 0; i < count; ++i)
        if (!ARoot[i].empty())
            dictionary.emplace(ANames[i], ARoot[i]);
    return dictionary;
}

TXMLNodeList TParser::GetXMLNodeList(std::initializer_list<const TXMLNodeList *> ALists)
{
    TXMLNodeList nodes;
    for (const TXMLNodeList *list : ALists)
        if (list != nullptr)
            nodes.insert(nodes.end(), list->begin(), list->end());
    return nodes;
}

TXMLNodeList TParser::Select(pugi::xml_node ANode, const pugi::xpath_query &AQuery)
{
    TXMLNodeList nodes;
    if (!ANode)
        return nodes;
    pugi::xpath_node_set selected = AQuery.evaluate_node_set(ANode);
    selected.sort();
    nodes.reserve(selected.size());
    for (const pugi::xpath_node &node : selected)
        if (node.node())
            nodes.push_back(node.node());
    return nodes;
}

} // namespace ci
