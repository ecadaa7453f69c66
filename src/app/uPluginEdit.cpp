/*
 * Builds the plugin editor in code and keeps it working on FPlugin. That is either a new plugin
 * the dialog owns, made by FormCreate, or the caller's plugin given to LoadPLugin. The kind combo
 * decides whether the script controls show: index 1 shows them and makes the path read-only, so
 * the path comes only from choosing a script file. File choice and error messages go through the
 * TPrompter. Save copies every field, including a hidden script, into FPlugin and accepts the
 * dialog.
 */
#include "uPluginEdit.h"

#include "Prompter.h"
#include "uPlugin.h"
#include "uPluginUtils.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int ClientWidth = 462;
constexpr int ClientHeight = 500;
constexpr int ImageSize = 120;
// A script bigger than this is not a script the dialog is meant to show.
constexpr qint64 MaxScriptSize = 16ll * 1024 * 1024;

// The text of a script file: UTF-8, or as its byte-order mark says. Throws
// std::runtime_error when the file cannot be read or is not text.
QString ReadScriptFile(const QString &fileName)
{
    QFile file(fileName);
    // A path that is not a regular file is refused before opening. The message then carries
    // whatever errorString reports for the unopened file.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString()).toStdString());
    // Scripts over 16 MiB are refused before being read.
    if (file.size() > MaxScriptSize)
        throw std::runtime_error(QStringLiteral("\"%1\" is too large for a script").arg(fileName).toStdString());
    QString text;
    if (!DecodeFileText(file.readAll(), text))
        throw std::runtime_error(QStringLiteral("\"%1\" is not text").arg(fileName).toStdString());
    return text;
}

} // namespace

TfPluginEdit::TfPluginEdit(TPrompter &prompter, QWidget *owner) : QDialog(owner), FPrompter(prompter)
{
    setObjectName(QStringLiteral("fPluginEdit"));
    setWindowTitle(QStringLiteral("Edit plugin"));
    setModal(true);

    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    cbbTypes = new QComboBox(this);
    cbbTypes->setObjectName(QStringLiteral("cbbTypes"));

    txtPath = new QLineEdit(this);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    // The "+" button is a child of the path field, laid out inside it on the right with a 2-pixel
    // margin. It has the arrow cursor, so the field's text cursor does not show over it.
    btnAddScript = new QToolButton(txtPath);
    btnAddScript->setObjectName(QStringLiteral("btnAddScript"));
    btnAddScript->setText(QStringLiteral("+"));
    btnAddScript->setCursor(Qt::ArrowCursor);
    auto *pathRow = new QHBoxLayout(txtPath);
    pathRow->setContentsMargins(0, 0, 2, 0);
    pathRow->addStretch(1);
    pathRow->addWidget(btnAddScript);

    img = new QLabel(this);
    img->setObjectName(QStringLiteral("img"));
    img->setScaledContents(true);
    img->setFixedSize(ImageSize, ImageSize);
    img->setFrameShape(QFrame::StyledPanel);
    // The "Load image" button sits at the bottom inside the fixed 120 by 120 icon label, whose
    // picture is scaled to fit.
    btnLoadImage = new QPushButton(QStringLiteral("Load image"), img);
    btnLoadImage->setObjectName(QStringLiteral("btnLoadImage"));
    auto *imageColumn = new QVBoxLayout(img);
    imageColumn->setContentsMargins(0, 0, 0, 0);
    imageColumn->addStretch(1);
    imageColumn->addWidget(btnLoadImage);

    mmoScript = new QPlainTextEdit(this);
    mmoScript->setObjectName(QStringLiteral("mmoScript"));
    // Read-only, so the script changes only by loading a file through the "+" button.
    mmoScript->setReadOnly(true);

    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // As the default button, Save is what Enter triggers.
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Name"), txtName);
    fields->addRow(QStringLiteral("Type"), cbbTypes);
    fields->addRow(QStringLiteral("Path"), txtPath);
    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(img, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(mmoScript, 1);
    column->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, &TfPluginEdit::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbbTypes, &QComboBox::currentIndexChanged, this, &TfPluginEdit::cbbTypesChange);
    connect(btnAddScript, &QToolButton::clicked, this, &TfPluginEdit::btnAddScriptClick);
    connect(btnLoadImage, &QPushButton::clicked, this, &TfPluginEdit::btnLoadImageClick);

    resize(ClientWidth, ClientHeight);
    // Centres the dialog on the owner's top-level window, using the size set just above.
    if (owner)
        move(owner->window()->geometry().center() - rect().center());
    // Runs last, because cbbTypesChange needs every control to exist.
    FormCreate();
}

TfPluginEdit::~TfPluginEdit() = default;

void TfPluginEdit::FormCreate()
{
    // FPlugin is never null, so Save always has a plugin to write into.
    FOwnPlugin = std::make_unique<TPlugin>();
    FPlugin = FOwnPlugin.get();
    cbbTypes->clear();
    cbbTypes->addItems(PluginTypes());
    cbbTypes->setCurrentIndex(0);
    // Called directly because the index may already be 0, in which case no change signal fires.
    cbbTypesChange();
}

void TfPluginEdit::LoadPLugin(TPlugin *plugin)
{
    if (!plugin)
        return;
    FPlugin = plugin;
    // The caller keeps ownership of its plugin, so the dialog's own new plugin is freed here.
    FOwnPlugin.reset();
    txtName->setText(plugin->FName);
    SetImage(plugin->FIcon);
    txtPath->setText(plugin->FPath);
    // The kind is set before the explicit cbbTypesChange call, which is needed when the index does
    // not change and no signal fires.
    cbbTypes->setCurrentIndex(plugin->FType);
    cbbTypesChange();
    mmoScript->setPlainText(plugin->FScript);
}

void TfPluginEdit::SetImage(const QImage &image)
{
    FImage = image;
    // A null image clears the label instead of showing a stale picture.
    img->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void TfPluginEdit::btnSaveClick()
{
    FPlugin->FName = txtName->text();
    // The icon comes from FImage, which SetImage keeps, not from the label's pixmap.
    FPlugin->FIcon = FImage;
    FPlugin->FPath = txtPath->text();
    // The combo's index is stored as the kind, matching the order of PluginTypes: 0 is "url" and 1
    // is "plugin".
    FPlugin->FType = cbbTypes->currentIndex();
    FPlugin->FScript = mmoScript->toPlainText();
    accept();
}

void TfPluginEdit::cbbTypesChange()
{
    // Index 1 is "plugin". Switching a plugin to "url" only hides the script, and Save still
    // stores its text.
    const bool script = cbbTypes->currentIndex() == 1;
    btnAddScript->setVisible(script);
    mmoScript->setVisible(script);
    txtPath->setReadOnly(script);
}

void TfPluginEdit::btnAddScriptClick()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Scripts|*.pas");
    const TFileDialogResult chosen = FPrompter.OpenFileDialog(request);
    if (!chosen.Accepted)
        return;
    // The path and script change only after the file reads as text. Any failure is shown and
    // leaves both fields as they were.
    const QString fileName = QFileInfo(chosen.FileName).absoluteFilePath();
    try {
        const QString text = ReadScriptFile(fileName);
        txtPath->setText(fileName);
        mmoScript->setPlainText(text);
    } catch (const std::exception &e) {
        FPrompter.ShowMessage(QString::fromUtf8(e.what()));
    }
}

void TfPluginEdit::btnLoadImageClick()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Icons|*.png");
    const TFileDialogResult chosen = FPrompter.OpenFileDialog(request);
    if (!chosen.Accepted)
        return;
    QImage image;
    // A file that does not load as an image leaves the icon unchanged.
    if (!image.load(chosen.FileName)) {
        FPrompter.ShowMessage(QStringLiteral("Cannot load the image \"%1\".").arg(chosen.FileName));
        return;
    }
    SetImage(image);
}

void TfPluginEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Every other key goes to QDialog, so Enter still reaches the default Save button.
    QDialog::keyPressEvent(event);
}
