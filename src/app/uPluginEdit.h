#pragma once
// The plugin editor: a modal dialog over the main window in which a plugin's name, kind, path,
// script and icon are edited. Save copies every field into the plugin at once; Cancel and
// Escape leave it as it was.

#include <QDialog>
#include <QImage>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TPlugin;
class TPrompter;

class TfPluginEdit : public QDialog {
    Q_OBJECT

public:
    TfPluginEdit(TPrompter &prompter, QWidget *owner);
    ~TfPluginEdit() override;

    QLineEdit *txtName = nullptr;
    QComboBox *cbbTypes = nullptr;
    QLineEdit *txtPath = nullptr;
    QToolButton *btnAddScript = nullptr;
    QLabel *img = nullptr;
    QPushButton *btnLoadImage = nullptr;
    QPlainTextEdit *mmoScript = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

    // The plugin becomes the one edited (the caller keeps owning it) and the controls show
    // it; with nullptr the dialog goes on with a new plugin of its own, freed with it.
    void LoadPLugin(TPlugin *plugin);
    TPlugin *Plugin() const { return FPlugin; }
    // The picture the icon field shows.
    const QImage &Image() const { return FImage; }

    void btnSaveClick();
    void cbbTypesChange();
    void btnAddScriptClick();
    void btnLoadImageClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void SetImage(const QImage &image);

    TPrompter &FPrompter;
    std::unique_ptr<TPlugin> FOwnPlugin;
    TPlugin *FPlugin = nullptr;
    QImage FImage;
};
