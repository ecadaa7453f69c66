#pragma once
// The characters, texts and keyword list that the completion engine and the main window must
// agree on. Every member is a class function returning a fresh value, so a caller may keep or
// change what it receives without affecting later calls.

#include <string>
#include <vector>

namespace ci {

class TConst {
public:
    TConst() = delete;

    // Bracket group of the completion token and the placeholder written over it.
    static constexpr char16_t OPEN() { return u'('; }
    static constexpr char16_t CLOSE() { return u')'; }
    static constexpr char16_t TEMP() { return u'?'; }
    // Separates name, detail and kind of a completion entry.
    static constexpr char16_t DELIMITER() { return u'^'; }
    // Stands for a blank while entries sit in the editor's completion list.
    static constexpr char16_t SPACE_REPLACE() { return u'~'; }

    // Type text that the completion list repairs, and its repair.
    static std::string AST_STRING_BUG();
    static std::string AST_STRING_FIX();

    // Suffix of the index key of a class helper: the helper is found under the type it extends.
    static std::string GUID_CLASS_HELPER();

    // Word-completion list of the Pascal styler, in its fixed order; neither sorted nor
    // de-duplicated ("RESIDENT" and "Resident" both occur).
    static std::vector<std::string> PASCAL_CONST();
};

} // namespace ci
