// The message boxes of the running application. A question can appear while the user types (a
// file changed on disk is asked about when its pane is made current): keys that reach it in its
// first moment were typed before anyone could read it, and answer nothing.
#include "DialogPrompter.h"
#include "KeyInputGuard.h"
#include "Prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A moment no run outlasts, however slow the machine: the keys are typed within it.
constexpr auto LongMoment = 1h;

// Runs the routine with the message box once it stands on screen; a box the routine left open
// is closed after it.
void WithOpenBox(const std::function<void(QMessageBox &)> &routine, bool &ran)
{
    QTimer::singleShot(0, [&ran, routine] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        ran = true;
        routine(*box);
        if (box->isVisible())
            box->done(QMessageBox::Cancel);
    });
}

// Every key that answers a message box: a button's letter, Return, Escape, and Space on each
// button. True when the box still stands afterwards with no button pressed.
bool TypeAnswers(QMessageBox &box)
{
    for (Qt::Key key : {Qt::Key_Y, Qt::Key_N, Qt::Key_O, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(&box, key);
    for (QAbstractButton *button : box.buttons())
        QTest::keyClick(button, Qt::Key_Space);
    bool pressed = false;
    for (const QAbstractButton *button : box.buttons())
        pressed = pressed || button->isDown();
    return box.isVisible() && !pressed;
}

TEST(DialogPrompterTest, KeysTypedAsAQuestionAppearsAnswerNothing)
{
    TDialogPrompter prompter(LongMoment);
    bool ran = false;
    bool openAfterKeys = false;
    WithOpenBox(
        [&openAfterKeys](QMessageBox &box) {
            openAfterKeys = TypeAnswers(box);
            // A click answers at once.
            box.button(QMessageBox::No)->click();
        },
        ran);
    EXPECT_EQ(prompter.MessageDlg("Reload?", TMsgDlgType::Information, TMsgDlgBtn::Yes | TMsgDlgBtn::No),
              TModalResult::No);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(openAfterKeys);
}

TEST(DialogPrompterTest, KeysAnswerOnceTheQuestionHasStoodAMoment)
{
    TDialogPrompter prompter(50ms);
    bool ran = false;
    WithOpenBox(
        [](QMessageBox &box) {
            const auto *guard = box.findChild<TKeyInputGuard *>();
            ASSERT_NE(guard, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([guard] { return !guard->Active(); }, 10000));
            QTest::keyClick(&box, Qt::Key_N);
            // A button's letter presses it, and the press ends a moment later.
            EXPECT_TRUE(QTest::qWaitFor([&box] { return !box.isVisible(); }, 10000));
        },
        ran);
    EXPECT_EQ(prompter.MessageDlg("Reload?", TMsgDlgType::Information, TMsgDlgBtn::Yes | TMsgDlgBtn::No),
              TModalResult::No);
    EXPECT_TRUE(ran);
}

TEST(DialogPrompterTest, AMessageIsNotDismissedByKeysTypedAsItAppears)
{
    TDialogPrompter prompter(LongMoment);
    bool ran = false;
    bool openAfterKeys = false;
    WithOpenBox(
        [&openAfterKeys](QMessageBox &box) {
            openAfterKeys = TypeAnswers(box);
            box.buttons().constFirst()->click();
        },
        ran);
    prompter.ShowMessage("Error: Save file: disk full");
    EXPECT_TRUE(ran);
    EXPECT_TRUE(openAfterKeys);
}

TEST(KeyInputGuardTest, HoldsKeysOffTheGuardedWidgetOnlyAndOnlyForItsMoment)
{
    // One guard whose moment outlasts the test, one whose short moment is waited out.
    struct TGuarded {
        QWidget Widget;
        QLineEdit *Inside = new QLineEdit(&Widget);
        const TKeyInputGuard *Guard;

        explicit TGuarded(std::chrono::milliseconds moment) : Guard(new TKeyInputGuard(&Widget, moment))
        {
            (new QVBoxLayout(&Widget))->addWidget(Inside);
            Widget.show();
        }
    };
    TGuarded held(LongMoment);
    TGuarded passed(1ms);
    QLineEdit outside;
    outside.show();

    QTest::keyClicks(held.Inside, "in");
    QTest::keyClicks(&outside, "out");
    EXPECT_TRUE(held.Guard->Active());
    EXPECT_EQ(held.Inside->text(), "");
    EXPECT_EQ(outside.text(), "out");

    ASSERT_TRUE(QTest::qWaitFor([&passed] { return !passed.Guard->Active(); }, 10000));
    QTest::keyClicks(passed.Inside, "in");
    EXPECT_EQ(passed.Inside->text(), "in");
}

} // namespace

namespace {

// Qt's dialogs filter by the last parenthesised part of an entry and show the whole entry: a
// caption that already names its patterns must not show them twice.
TEST(FilterToQtTest, EachEntryShowsItsPatternsOnce)
{
    struct Case {
        const char *Filter;
        QStringList Entries;
    };
    const Case cases[] = {
        {"Text file|*.txt", {"Text file (*.txt)"}},
        {"TXT file (*.txt)|*.txt", {"TXT file (*.txt)"}},
        {"Pascal files (*.pas;*.dpr)|*.pas;*.dpr|Any file (*.*)|*.*",
         {"Pascal files (*.pas *.dpr)", "Any file (*.*)"}},
        // A caption whose brackets say something else keeps them, and the patterns follow.
        {"Units (Delphi)|*.pas", {"Units (Delphi) (*.pas)"}},
        {"Units (*.pp)|*.pas", {"Units (*.pp) (*.pas)"}},
        {"No patterns", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FilterToQt(QString::fromUtf8(c.Filter)), c.Entries) << c.Filter;
}

} // namespace
