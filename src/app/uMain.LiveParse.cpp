// Live parse and code completion: once a second the current Pascal pane's text is parsed in the
// background and the outcome shown in the status bar; the editors' completion popups are filled
// from the engine's answer for the dotted expression left of the caret; an opening bracket
// turns the popup into a parameter hint; every caret move tells the engine the routine under
// the caret; the status bar chooses the platform the parses define.
#include "uMain.h"

#include "ClickableFrame.h"
#include "CodeEditor.h"
#include "CompletionListBox.h"
#include "PasParser.h"
#include "PasParser.SyntaxTree.h"
#include "uCodeCompleteInfo.h"
#include "uConst.h"
#include "uMemoFrame.h"

#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QTimer>
#include <exception>
#include <string>
#include <string_view>

namespace {

const QString PascalSyntax = QStringLiteral("Pascal");
const QString CompletionItemStyle = QStringLiteral("menuAutoCompleteListStyle");

constexpr QChar Open(ci::TConst::OPEN());
constexpr QChar Close(ci::TConst::CLOSE());
constexpr QChar Temp(ci::TConst::TEMP());
constexpr QChar Delimiter(ci::TConst::DELIMITER());
constexpr QChar SpaceReplace(ci::TConst::SPACE_REPLACE());

// The text without the blanks and control characters at either end.
QString TrimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].unicode() <= u' ')
        ++start;
    while (end > start && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(start, end - start);
}

// The extension of a file name with its dot; empty when the name has none.
QString ExtensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

// What one live parse and the status update it posts share; it lives until both are done.
struct TfrmMain::TLiveParse {
    QByteArray Text;
    std::uint64_t Number = 0;
    QString Message;
    qint64 Milliseconds = 0;
};

void TfrmMain::CreateCodeCompletionComponents()
{
    GetTokenMemo = new TCodeEditor(TabItem1);
    GetTokenMemo->setObjectName(QStringLiteral("GetTokenMemo"));
    GetTokenMemo->hide();

    popupCCPlatform = new QMenu(this);
    popupCCPlatform->setObjectName(QStringLiteral("popupCCPlatform"));
    struct TPlatformItem {
        QAction *TfrmMain::*Item;
        const char *Name;
        const char *Text;
        void (TfrmMain::*Click)();
    };
    static constexpr TPlatformItem Items[] = {
        {&TfrmMain::WindowsMI, "WindowsMI", "MSWINDOWS", &TfrmMain::WindowsMIClick},
        {&TfrmMain::AndroidMI, "AndroidMI", "ANDROID", &TfrmMain::AndroidMIClick},
        {&TfrmMain::MacosMI, "MacosMI", "MACOS", &TfrmMain::MacosMIClick},
        {&TfrmMain::IOSMI, "IOSMI", "IOS", &TfrmMain::IOSMIClick},
    };
    for (const TPlatformItem &item : Items) {
        QAction *action = popupCCPlatform->addAction(QString::fromLatin1(item.Text));
        action->setObjectName(QLatin1String(item.Name));
        // The engine takes the fixed name, never the shown text, which a desktop may decorate.
        action->setData(QString::fromLatin1(item.Text));
        this->*item.Item = action;
        connect(action, &QAction::triggered, this, item.Click);
    }
    // The button's context menu opens whatever the syntax; a click only in a Pascal pane.
    btnCCPlatform->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(btnCCPlatform, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popupCCPlatform->popup(btnCCPlatform->mapToGlobal(pos)); });
    connect(actChangeCCPlatform, &QAction::triggered, this, &TfrmMain::actChangeCCPlatformExecute);
    connect(ParseTimer, &QTimer::timeout, this, &TfrmMain::ParseTimerTimer);
}

void TfrmMain::BindCodeCompletion(TMemoFrame *frame)
{
    TCodeEditor *editor = frame->TMSFMXMemo1;
    connect(editor, &TCodeEditor::KeyDown, this, [this, editor](TMemoKeyEvent &key) { MemoKeyDown(*editor, key); });
    connect(editor, &TCodeEditor::Entered, this, [this, editor] { CursorChange(*editor); });
    connect(editor, &TCodeEditor::CursorChanged, this, [this, editor] { CursorChange(*editor); });
    editor->OnGetAutoCompletionList = [this](TCodeEditor &sender, const QString &token, QStringList &list) {
        GetAutoCompletionList(sender, token, list);
    };
    editor->OnInsertAutoCompletionEntry = [this](TCodeEditor &sender, QString &entry) {
        InsertAutoCompletionEntry(sender, entry);
    };
    editor->OnAutoCompletionCustomizeList = [this](TCodeEditor &sender, TCompletionListBox &list) {
        AutoCompletionCustomizeList(sender, list);
    };
    editor->OnAutoCompletionCustomizeItem = [this](TCodeEditor &sender, TCompletionListItem &item) {
        AutoCompletionCustomizeItem(sender, item);
    };
    editor->OnBeforeAutoCompletion = [this](TCodeEditor &sender, const QString &token, bool &show) {
        BeforeAutoCompletion(sender, token, show);
    };
}

void TfrmMain::InitLiveParse()
{
    FLock = false;
    SetOpenParam(false);
    FBktPos = QPoint(-1, -1);
    FToken.clear();
    FCodeList = std::make_unique<QByteArray>();
}

QString TfrmMain::CodeListText() const
{
    return FCodeList ? QString::fromUtf8(*FCodeList) : QString();
}

bool TfrmMain::LiveParsedPane() const
{
    if (lbStyleSetting->text() != PascalSyntax || !FSelectedFrame)
        return false;
    const QString extension = ExtensionOf(FSelectedFrame->lbFileName->text());
    return extension != QLatin1String(".fmx") && extension != QLatin1String(".dfm");
}

void TfrmMain::ParseTimerTimer()
{
    if (!FSelectedMemo)
        return;
    // A pane that is not parsed, or whose text has not changed since the tick read it, is not
    // read at all: a big document of any kind costs an idle tick nothing.
    if (!LiveParsedPane()) {
        ChangeCode(QByteArray());
        return;
    }
    if (FSelectedMemo == FReadEditor && FSelectedMemo->Revision() == FReadRevision)
        return;
    // An outcome dropped for the open popup would be dropped again: the text waits for it to close.
    if (FSelectedMemo->AutoCompletionShown() && FReadEditor == nullptr && FCodeList && FCodeList->isEmpty())
        return;
    FReadEditor = FSelectedMemo;
    FReadRevision = FSelectedMemo->Revision();
    ++FParseTextReads;
    ChangeCode(FSelectedMemo->LinesUtf8());
}

void TfrmMain::ChangeCode(const QString &text)
{
    ChangeCode(text.toUtf8());
}

void TfrmMain::ChangeCode(const QByteArray &text)
{
    if (!FCodeList)
        return;
    const QByteArray handOver = LiveParsedPane() ? text : QByteArray();
    // A text that the last one holds (unchanged, or only whole lines taken off) is not parsed
    // again. A longer text cannot be held, which spares the search while typing.
    if (!handOver.isEmpty() && handOver.size() <= FCodeList->size() && FCodeList->contains(handOver))
        return;
    // Shared with the parse, not copied.
    *FCodeList = handOver;
    if (handOver.isEmpty()) {
        // The next text of a parsed pane is read and counts as new.
        FReadEditor = nullptr;
        return;
    }
    if (!FCodeInfo)
        return;

    auto parse = std::make_shared<TLiveParse>();
    parse->Text = handOver;
    parse->Number = ++FParseCount;
    FHandedParse = parse->Number;
    ci::TCodeCompleteInfo *engine = FCodeInfo.get();
    // The window waits for its tasks before it frees the engine, so the task may use both; the
    // status update it posts is dropped when the window is gone by then.
    FTaskPool.start([this, engine, parse] {
        QElapsedTimer clock;
        clock.start();
        const std::string_view source(parse->Text.constData(), static_cast<std::size_t>(parse->Text.size()));
        try {
            parse->Message = engine->ParseFromText(source, true) ? QStringLiteral("Success") : QString();
        } catch (const pas::EParserException &error) {
            parse->Message = QStringLiteral("[%1, %2] %3")
                                 .arg(error.Line())
                                 .arg(error.Col())
                                 .arg(QString::fromStdU16String(error.Message()));
        } catch (const pas::ESyntaxError &error) {
            // A text that stops where a token is still needed is as wrong as any other
            // syntax error, and shown the same way.
            parse->Message = QStringLiteral("[%1, %2] %3")
                                 .arg(error.PosXY().Y)
                                 .arg(error.PosXY().X)
                                 .arg(QString::fromStdU16String(error.Message()));
        } catch (...) {
            // A parse that fails otherwise would fail the same way on the same text: it is not
            // repeated, and the status keeps what it showed.
            return;
        }
        parse->Milliseconds = clock.elapsed();
        QMetaObject::invokeMethod(this, [this, parse] { ShowParseResult(*parse); }, Qt::QueuedConnection);
    });
}

void TfrmMain::ShowParseResult(const TLiveParse &parse)
{
    try {
        // Parses may end out of order; the outcome of an older text never replaces a newer one.
        if (parse.Number < FShownParse)
            return;
        FShownParse = parse.Number;
        if (!FSelectedMemo || FSelectedMemo->AutoCompletionShown() || FSelectedMemo->length() == 0) {
            ParseResultDropped(parse);
            return;
        }
        lblCompile->setText(parse.Message + QStringLiteral(" Time : ") + QString::number(parse.Milliseconds));
    } catch (...) {
        ParseResultDropped(parse);
    }
}

void TfrmMain::ParseResultDropped(const TLiveParse &parse)
{
    // Only the parse of the last text handed over: an older one's text is no longer current.
    if (parse.Number != FHandedParse || !FCodeList)
        return;
    FCodeList->clear();
    FReadEditor = nullptr;
}

void TfrmMain::FillList(const QString &text, QChar c, qsizetype from, QList<qsizetype> &list)
{
    for (qsizetype at = text.indexOf(c, from); at >= 0; at = text.indexOf(c, at + 1))
        list << at;
}

QString TfrmMain::RemoveBracketGroups(const QString &line, int x)
{
    QString text = x < line.size() ? line.left(std::max(0, x)) : line;
    QList<qsizetype> opens;
    QList<qsizetype> closes;
    const qsizetype first = text.indexOf(Open);
    if (first >= 0) {
        FillList(text, Open, first, opens);
        FillList(text, Close, first, closes);
    }
    // Each closing bracket takes the nearest opening one before it, so nested groups go whole
    // and an unclosed bracket stays.
    for (const qsizetype close : closes)
        for (qsizetype i = opens.size() - 1; i >= 0; --i)
            if (opens[i] < close) {
                for (qsizetype at = opens[i]; at <= close; ++at)
                    text[at] = Temp;
                opens.removeAt(i);
                break;
            }
    text.remove(Temp);
    return TrimBlanks(text);
}

QString TfrmMain::GetToken(const QString &text)
{
    GetTokenMemo->clear();
    GetTokenMemo->LoadText(text);
    const int last = static_cast<int>(text.size()) - 1;
    FToken = GetTokenMemo->TokenAtXY(last, 0);
    return GetTokenMemo->WordAtXY(last, 0);
}

QString TfrmMain::FindFullToken(const TCodeEditor &editor, int x, int y)
{
    QString expression = GetToken(RemoveBracketGroups(editor.Line(y), x));
    if (expression.endsWith(Open))
        expression.chop(1);
    return expression;
}

QStringList TfrmMain::RewriteEntries(const QStringList &entries, const QString &token)
{
    const QString bug = QString::fromStdString(ci::TConst::AST_STRING_BUG());
    const QString fix = QString::fromStdString(ci::TConst::AST_STRING_FIX());
    QStringList list;
    list.reserve(entries.size());
    for (QString entry : entries) {
        entry.replace(QLatin1Char(' '), SpaceReplace);
        entry.replace(bug, fix);
        list << token + entry;
    }
    return list;
}

TfrmMain::TEntryParts TfrmMain::SplitEntry(const QString &entry, const QString &token)
{
    QStringList parts = entry.split(Delimiter);
    for (QString &part : parts)
        part.replace(SpaceReplace, QLatin1Char(' '));
    QString name = parts.value(0);
    if (!token.isEmpty())
        if (const qsizetype at = name.indexOf(token); at >= 0)
            name.remove(at, token.size());
    return {TrimBlanks(name), parts.value(1), parts.value(2)};
}

void TfrmMain::GetAutoCompletionList(TCodeEditor &sender, const QString &, QStringList &list)
{
    if (lbStyleSetting->text() != PascalSyntax || !FCodeInfo)
        return;
    try {
        // The popup belongs to the editor that asks, which is the current one unless its pane
        // has not been made current yet; its caret is the one that counts.
        const QString expression = FindFullToken(sender, sender.CaretX(), sender.CaretY());
        std::unique_ptr<ci::TStringList> entries;
        if (!FCodeInfo->TryGetValue(expression.toStdString(), entries, true, FOpenParam)) {
            // The control's own list stays; none of its entries carries the token.
            FToken.clear();
            return;
        }
        QStringList found;
        found.reserve(static_cast<qsizetype>(entries->size()));
        for (const std::string &entry : *entries)
            found << QString::fromStdString(entry);
        list = RewriteEntries(found, FToken);
    } catch (const std::exception &) {
        FToken.clear();
    }
}

void TfrmMain::AutoCompletionCustomizeList(TCodeEditor &, TCompletionListBox &list)
{
    if (lbStyleSetting->text() == PascalSyntax)
        list.SetDefaultItemStyle(CompletionItemStyle);
}

void TfrmMain::AutoCompletionCustomizeItem(TCodeEditor &, TCompletionListItem &item)
{
    if (lbStyleSetting->text() != PascalSyntax)
        return;
    item.OnApplyStyleLookup = &TfrmMain::AutoCompleteListApplyStyleLookup;
    item.BeginUpdate();
    const TEntryParts parts = SplitEntry(item.Text(), FToken);
    item.SetText(parts.Text);
    item.SetTagString(parts.Detail);
    item.SetDetail(parts.Kind);
    item.EndUpdate();
    item.NeedStyleLookup();
    item.ApplyStyleLookup();
}

void TfrmMain::AutoCompleteListApplyStyleLookup(TCompletionListItem &item)
{
    item.SetStylesData(QStringLiteral("descript.text"), item.TagString());
    item.SetStylesData(QStringLiteral("laydetail.visible"), !item.Detail().isEmpty());
    if (TStyleElement *text = item.FindStyleResource(QStringLiteral("text")))
        GetWIdthText(*text);
    item.SetStylesData(QStringLiteral("descript.margins.left"), item.StylesData(QStringLiteral("text.width")));
}

void TfrmMain::GetWIdthText(TStyleElement &text)
{
    const QRectF box(0, 0, 1000, text.Height);
    const QRectF laid =
        QFontMetricsF(text.Font).boundingRect(box, static_cast<int>(text.Alignment) | Qt::TextSingleLine, text.Text);
    text.Width = laid.width() + text.Margins.left();
}

void TfrmMain::InsertAutoCompletionEntry(TCodeEditor &, QString &entry)
{
    // A parameter hint only shows the parameters; choosing one inserts nothing.
    if (FOpenParam)
        entry.clear();
}

void TfrmMain::BeforeAutoCompletion(TCodeEditor &, const QString &, bool &)
{
    // The control opens its popup whenever it decides to.
}

void TfrmMain::MemoKeyDown(TCodeEditor &sender, TMemoKeyEvent &event)
{
    if (event.Text == Open) {
        FLock = true;
        SetOpenParam(true);
        FBktPos = QPoint(sender.CaretX(), sender.CaretY());
    } else if (event.Text == Close) {
        SetOpenParam(false);
        sender.HideAutoCompletion();
    }
}

void TfrmMain::CursorChange(TCodeEditor &sender)
{
    if (lbStyleSetting->text() != PascalSyntax)
        return;
    const int x = sender.CaretX();
    const int y = sender.CaretY();
    FLock = FLock && y == FBktPos.y() && x > FBktPos.x();
    SetOpenParam(FOpenParam && FLock);
    if (FCodeInfo)
        FCodeInfo->FindMethod(ci::TPoint{x, y + 1});
}

void TfrmMain::SetOpenParam(bool value)
{
    FOpenParam = value;
    if (!value && FCodeInfo)
        FCodeInfo->SetIsParams(false);
}

void TfrmMain::actChangeCCPlatformExecute()
{
    if (lbStyleSetting->text() == PascalSyntax)
        popupCCPlatform->popup(QCursor::pos());
}

void TfrmMain::ChangeCodeCompletionPlatform(QObject *sender)
{
    const auto *item = qobject_cast<QAction *>(sender);
    if (!item)
        return;
    const QString platform = item->data().toString();
    lblChangeCCPlatform->setText(platform);
    if (FCodeInfo)
        FCodeInfo->SetCurrentPlatform(platform.toStdString());
}

void TfrmMain::WindowsMIClick()
{
    ChangeCodeCompletionPlatform(WindowsMI);
}

void TfrmMain::AndroidMIClick()
{
    ChangeCodeCompletionPlatform(AndroidMI);
}

void TfrmMain::MacosMIClick()
{
    ChangeCodeCompletionPlatform(MacosMI);
}

void TfrmMain::IOSMIClick()
{
    ChangeCodeCompletionPlatform(IOSMI);
}
