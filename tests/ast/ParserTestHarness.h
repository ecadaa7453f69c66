#pragma once
// A parser that records its messages and, on request, the entry and exit of every rule, so
// that grammar tests can check what the parser did without a syntax tree.

#include "LexerTestUtil.h"
#include "PasParser.h"

#include <string>
#include <vector>

namespace pastest {

struct ParserMessage {
    pas::TMessageEventType type;
    std::string text;
    int x;
    int y;
};

class RecordingParser : public pas::TpsSimplePasPar {
public:
    explicit RecordingParser(bool trace = false)
        : FTrace(trace)
    {
        SetOnMessage([this](pas::TMessageEventType t, const std::u16string &m, int x, int y) {
            Messages.push_back({t, S(m), x, y});
        });
    }

    // Parses with the platform symbol and the fixed symbols, as the system does.
    void Parse(std::string_view source, const std::string &platform = "MSWINDOWS")
    {
        AddDefine(U(platform));
        InitDefinesDefinedByCompiler();
        Run(u"", std::u16string_view(U(source)));
    }

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> out;
        for (const auto &m : Messages)
            if (m.type == pas::TMessageEventType::meError)
                out.push_back(m.text);
        return out;
    }

    // Rule names in call order, each as ">Rule" on entry and "<Rule" on exit.
    std::vector<std::string> Trace;
    std::vector<ParserMessage> Messages;

#define X(rule)                                                                             \
    void rule() override                                                                    \
    {                                                                                       \
        if (FTrace)                                                                         \
            Trace.push_back(">" #rule);                                                     \
        TpsSimplePasPar::rule();                                                            \
        if (FTrace)                                                                         \
            Trace.push_back("<" #rule);                                                     \
    }
    QB_GRAMMAR_RULES(X)
#undef X

    using TpsSimplePasPar::InitAhead;

private:
    bool FTrace;
};

} // namespace pastest
