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
#include "PasParser.Lexer.h"
#include "PasParser.SyntaxTree.h"
#include "PasParser.Text.h"
#include "uCodeCompleteInfo.h"
#include "uConst.h"
#include "uMemoFrame.h"

#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QTimer>
#include <exception>
#include <string>
#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const QString PascalSyntax = QStringLiteral("Pascal");
// The status while a parse of a newer text than the last outcome's is under way.
const QString ParsingStatus = QStringLiteral("Parsing...");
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

QString SyntaxErrorStatus(int line, int col, const std::u16string &message)
{
    return QStringLiteral("[%1, %2] %3").arg(line).arg(col).arg(QString::fromStdU16String(message));
}

// A text without a unit heading builds no unit, and yet the parser finds nothing wrong in it:
// it takes such a text for a fragment (an include file) and passes over whatever it does not
// know. So the status says, in the parser's words, what stands where the unit was to begin.
QString NoUnitStatus(const QByteArray &text)
{
    pas::TpsBasePasLex lexer;
    lexer.SetOrigin(pas::Utf8ToUtf16(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))));
    if (lexer.IsJunk())
        lexer.NextNoJunk();
    const pas::TTokenPoint at = lexer.PosXY();
    const std::u16string found = lexer.TokenID() == pas::ptNull ? std::u16string(u"end of file") : lexer.Token();
    return SyntaxErrorStatus(at.Y, at.X, u"'" + pas::TokenNameU16(pas::ptUnit) + u"' expected found '" + found + u"'");
}

// The document a live parse's text comes from, as the engine tells texts apart: the pane and the
// document it shows. Two panes, even on one file, and the documents one pane shows in turn are
// different sources, so that none takes another's unit for an older name of its own; a
// document saved under another name is the same source still, and the file it left, shown
// again, another one.
std::string LiveParseSource(const TMemoFrame &frame)
{
    return std::to_string(frame.Tag()) + ":" + std::to_string(frame.FDocumentKey);
}

// A parse of a large text frees at its end many times the text's size, and the C library keeps
// what is freed for later instead of giving it back: the editor would hold the peak of its
// largest parse for good. Giving it back walks the free memory, and whatever takes those pages
// up again afterwards, the next reading of the text among them, faults them in afresh; so it
// waits until the parses pause, and a small parse leaves too little to be worth it.
constexpr std::size_t TrimFromBytes = 1 << 20;
constexpr int TrimAfterMs = 2000;

void GiveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

// What one live parse and its end, posted to this thread, share; it lives until both are done.
struct TfrmMain::TLiveParse {
    QByteArray Text;
    std::string Source;
    ci::TSourceFile File;
    std::size_t Bytes = 0;
    std::uint64_t Number = 0;
    // The unit the text built; none when it built none.
    ci::TCodeCompleteInfo::TUnitRef Unit;
    // False when the parse failed otherwise than by a syntax error: there is no outcome to tell.
    bool Reported = false;
    bool Built = false;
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

    FTrimTimer = new QTimer(this);
    FTrimTimer->setSingleShot(true);
    FTrimTimer->setInterval(TrimAfterMs);
    connect(FTrimTimer, &QTimer::timeout, this, [this] { FTaskPool.start(GiveBackFreedMemory); });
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
    FCodeFile = std::make_unique<ci::TSourceFile>();
}

QString TfrmMain::CodeListText() const
{
    return FCodeList ? QString::fromUtf8(*FCodeList) : QString();
}

bool TfrmMain::LiveParsedPane() const
{
    if (!FSelectedFrame || !IsPascalPane(*FSelectedFrame))
        return false;
    const QString extension = ExtensionOf(QFileInfo(FSelectedFrame->FPredFileName).fileName());
    return extension != QLatin1String(".fmx") && extension != QLatin1String(".dfm");
}

void TfrmMain::ParseTimerTimer()
{
    // A parse that outlasts a whole tick: the outcome still shown is an older text's.
    if (FParseRunning && FParseAtTick == FParseCount)
        lblCompile->setText(ParsingStatus);
    HandOverChangedText();
    FParseAtTick = FParseRunning ? FParseCount : 0;
}

void TfrmMain::HandOverChangedText()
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
    // The running parse reads the newest text when it ends; reading every text typed meanwhile
    // would cost the typing a copy of the document at each tick, for nothing.
    if (FParseRunning)
        return;
    ReadSelectedText();
}

void TfrmMain::ReadSelectedText()
{
    // A pane taking a file may show its text before the search path holds the file's folder: the
    // text is read once the pane holds the file.
    if (FPaneTakingFile)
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
    std::string source = handOver.isEmpty() ? std::string() : LiveParseSource(*FSelectedFrame);
    // A text that the last one holds (unchanged, or only whole lines taken off) is not parsed
    // again. A longer text cannot be held, which spares the search while typing. Another
    // document's text that has no unit of its own is parsed all the same: completion in its pane
    // answers only from a unit of its own, and one taken from another pane with the text may be
    // older than that pane's text parsed last.
    const auto parsed = FParsedUnits.find(source);
    const bool ownUnit = parsed != FParsedUnits.end() && !parsed->second.Shared;
    if (!handOver.isEmpty() && handOver.size() <= FCodeList->size() && (source == FCodeSource || ownUnit) &&
        FCodeList->contains(handOver))
        return;
    // Shared with the parse, not copied.
    *FCodeList = handOver;
    FCodeSource = std::move(source);
    // The unit made from the text is older than the file once another program changes it: the
    // close then leaves its cache file to the newer file's parse.
    *FCodeFile = handOver.isEmpty() ? ci::TSourceFile{}
                                    : ci::TSourceFile::Now(FSelectedFrame->FPredFileName.toStdString());
    FHandedParse = 0;
    FParseWaiting = false;
    if (handOver.isEmpty()) {
        // The next text of a parsed pane is read and counts as new.
        FReadEditor = nullptr;
        return;
    }
    if (!FCodeInfo)
        return;
    // Parses that overlap hold a syntax tree each: a few seconds of typing in a large unit would
    // take the machine's memory. The text waits for the running parse, in place of any text
    // that waited before it.
    if (FParseRunning) {
        FParseWaiting = true;
        return;
    }
    StartParse();
}

bool TfrmMain::StartParse()
{
    if (!FCodeList || !FCodeInfo)
        return false;
    auto parse = std::make_shared<TLiveParse>();
    parse->Text = *FCodeList;
    parse->Source = FCodeSource;
    parse->File = *FCodeFile;
    parse->Bytes = static_cast<std::size_t>(FCodeList->size());
    parse->Number = ++FParseCount;
    FHandedParse = parse->Number;
    FParseRunning = true;
    // This parse takes up again what the last one freed.
    FTrimTimer->stop();
    ci::TCodeCompleteInfo *engine = FCodeInfo.get();
    // The window waits for its tasks before it frees the engine, so the task may use both; its
    // end, posted here, is dropped when the window is gone by then.
    FTaskPool.start([this, engine, parse] {
        QElapsedTimer clock;
        clock.start();
        const std::string_view source(parse->Text.constData(), static_cast<std::size_t>(parse->Text.size()));
        try {
            parse->Built = engine->ParseFromText(source, true, {}, parse->Source, parse->File, &parse->Unit);
            parse->Message = parse->Built ? QStringLiteral("Success") : NoUnitStatus(parse->Text);
            parse->Reported = true;
        } catch (const pas::EParserException &error) {
            parse->Message = SyntaxErrorStatus(error.Line(), error.Col(), error.Message());
            parse->Reported = true;
        } catch (const pas::ESyntaxError &error) {
            // A text that stops where a token is still needed is as wrong as any other
            // syntax error, and shown the same way.
            parse->Message = SyntaxErrorStatus(error.PosXY().Y, error.PosXY().X, error.Message());
            parse->Reported = true;
        } catch (const pas::EParseCancelled &) {
            // Stopped because the window closes: there is no outcome, and nobody to tell.
        } catch (...) {
            // A parse that fails otherwise would fail the same way on the same text: it is not
            // repeated, and the status keeps what it showed.
        }
        parse->Milliseconds = clock.elapsed();
        parse->Text = QByteArray();
        QMetaObject::invokeMethod(this, [this, parse] { ParseEnded(parse); }, Qt::QueuedConnection);
    });
    return true;
}

void TfrmMain::ParseEnded(const std::shared_ptr<TLiveParse> &parse)
{
    FParseRunning = false;
    if (parse->Bytes >= TrimFromBytes)
        FTrimTimer->start();
    // Parses end one after the other: this one's unit is the newest of its document. The pane may
    // have been left, or left and made current again, while it ran; the engine's current unit is
    // the current pane's all the same.
    if (parse->Unit)
        FParsedUnits[parse->Source] = {std::move(parse->Unit), false};
    FollowPaneUnit();
    // The routine under the caret still belongs to the unit that the parse replaced, which it
    // keeps alive, and its class's members are left out of the rebuilt scope: it is looked up
    // again in the new unit.
    if (parse->Built && FSelectedMemo && FCodeInfo && lbStyleSetting->text() == PascalSyntax)
        FCodeInfo->FindMethod(ci::TPoint{FSelectedMemo->CaretX(), FSelectedMemo->CaretY() + 1});
    if (ParseNewestText()) {
        // The outcome is an older text's; the status must not claim it for the text there now.
        lblCompile->setText(ParsingStatus);
        return;
    }
    try {
        // Only the outcome of the text handed over last, of a pane that shows one.
        if (parse->Reported && parse->Number == FHandedParse && FSelectedMemo && FSelectedMemo->length() != 0)
            lblCompile->setText(parse->Message + QStringLiteral(" Time : ") + QString::number(parse->Milliseconds));
        else if (lblCompile->text() == ParsingStatus) {
            // Nothing to tell, but no parse is under way any more either.
            lblCompile->clear();
        }
    } catch (...) {
        // The status keeps what it showed.
    }
}

void TfrmMain::FollowPaneUnit()
{
    // A pane taking a file still shows what it showed before; completion is asked only in a
    // Pascal pane.
    if (!FCodeInfo || FPaneTakingFile || !FSelectedFrame || !IsPascalPane(*FSelectedFrame))
        return;
    ci::TCodeCompleteInfo::TUnitRef unit;
    if (LiveParsedPane())
        if (const auto parsed = FParsedUnits.find(LiveParseSource(*FSelectedFrame)); parsed != FParsedUnits.end())
            unit = parsed->second.Unit;
    if (FCodeInfo->CurrentUnit() == unit)
        return;
    // Made current with a newer generation than any parse under way, whose unit, of a pane left
    // meanwhile, is then only listed. The routine under the caret belongs to the unit that goes:
    // it leaves first, so that the new scope is built without it, and the new unit's routine
    // under the caret is looked up once that unit is current.
    FCodeInfo->SetCurrentMethod(nullptr);
    FCodeInfo->SetCurrentUnit(unit);
    if (unit)
        FCodeInfo->FindMethod(ci::TPoint{FSelectedMemo->CaretX(), FSelectedMemo->CaretY() + 1});
}

void TfrmMain::ShareParsedUnit(const TMemoFrame &from, const TMemoFrame &to)
{
    const auto parsed = FParsedUnits.find(LiveParseSource(from));
    if (parsed == FParsedUnits.end())
        return;
    TParsedUnit shared{parsed->second.Unit, true};
    FParsedUnits[LiveParseSource(to)] = std::move(shared);
}

bool TfrmMain::ParseNewestText()
{
    if (FParseWaiting) {
        FParseWaiting = false;
        return StartParse();
    }
    if (!FSelectedMemo || !LiveParsedPane() ||
        (FSelectedMemo == FReadEditor && FSelectedMemo->Revision() == FReadRevision))
        return false;
    const std::uint64_t started = FParseCount;
    ReadSelectedText();
    return FParseCount != started;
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
    // The engine holds the current pane's unit. The key that opens the popup may be the first to
    // reach a pane that the keyboard focus moved to: the pane is made current here, as that key's
    // release would make it a moment later, so that it answers from its own unit.
    if (&sender != FSelectedMemo)
        if (auto *frame = qobject_cast<TMemoFrame *>(sender.parentWidget()))
            SetMemoFocus(frame);
    if (lbStyleSetting->text() != PascalSyntax || !FCodeInfo)
        return;
    if (&sender != FSelectedMemo) {
        FToken.clear();
        return;
    }
    try {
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
