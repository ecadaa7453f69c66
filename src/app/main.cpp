#include <QApplication>
#include <QMainWindow>
#include <Qsci/qsciscintilla.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *editor = new QsciScintilla(&window);
    window.setCentralWidget(editor);
    window.resize(1000, 700);
    window.setWindowTitle(QStringLiteral("Quillborn v%1").arg(QStringLiteral(QB_VERSION)));
    window.show();
    return app.exec();
}
