/*
 * Starts the Qt application with its name, version and the Fusion style, then builds the main
 * window from the arguments after the program name. If that construction throws, it shows the
 * error and exits with 1. Otherwise it runs the event loop.
 */
#include "DialogPrompter.h"
#include "uMain.h"

#include <QApplication>
#include <QStyleFactory>
#include <exception>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillborn"));
    QApplication::setApplicationVersion(QStringLiteral(QB_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    TDialogPrompter prompter;
    std::unique_ptr<TfrmMain> frmMain;
    try {
        frmMain = std::make_unique<TfrmMain>(prompter, QApplication::arguments().mid(1));
    } catch (const std::exception &e) {
        prompter.ShowMessage(QStringLiteral("Quillborn cannot start: ") + QString::fromUtf8(e.what()));
        return 1;
    }
    // The prompter gets the window as its parent only once the window exists, so a startup error
    // is shown without one.
    prompter.SetParent(frmMain.get());
    frmMain->show();
    return QApplication::exec();
}
