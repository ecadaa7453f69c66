#pragma once
// JSON values for the application's own small files: a parser that keeps raw control
// characters inside strings (files written by the plugin list hold raw line feeds there) but
// otherwise follows JSON, and a compact writer.

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TJSONValue {
public:
    enum class TKind { Null, False, True, Number, String, Array, Object };
    using TMember = std::pair<QString, TJSONValue>;

    TJSONValue() = default;
    static TJSONValue String(QString text);
    static TJSONValue Number(QString text);
    static TJSONValue Boolean(bool value);
    static TJSONValue Array();
    static TJSONValue Object();

    TKind Kind() const { return FKind; }
    bool IsString() const { return FKind == TKind::String; }
    bool IsNumber() const { return FKind == TKind::Number; }
    bool IsArray() const { return FKind == TKind::Array; }
    bool IsObject() const { return FKind == TKind::Object; }
    // The text of a string, or the literal text of a number.
    const QString &Text() const { return FText; }

    const std::vector<TJSONValue> &Items() const { return FItems; }
    void Append(TJSONValue value) { FItems.push_back(std::move(value)); }
    // Members in the order they were added or read.
    const std::vector<TMember> &Members() const { return FMembers; }
    void AddPair(const QString &name, TJSONValue value) { FMembers.emplace_back(name, std::move(value)); }
    // The last member of that name, as a later duplicate overrides an earlier one; nullptr
    // when there is none.
    const TJSONValue *Find(const QString &name) const;

private:
    TKind FKind = TKind::Null;
    QString FText;
    std::vector<TJSONValue> FItems;
    std::vector<TMember> FMembers;
};

// The value of the whole text; nullopt with the reason and its offset in *error when the text
// is not one JSON value. Nesting deeper than a few hundred levels is refused.
std::optional<TJSONValue> ParseJSON(QStringView text, QString *error = nullptr);

// Compact JSON with no white space between tokens. Inside strings only the double quote and
// the backslash are escaped; every other character, line feeds included, stands as it is.
QString ToCompactJSON(const TJSONValue &value);
