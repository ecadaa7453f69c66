#include "ComboColorBox.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

TComboColorBox::TComboColorBox(QWidget *parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(this);
    setMenu(menu);
    // The picker is built when the box drops down, so that rows of colour boxes stay cheap.
    connect(menu, &QMenu::aboutToShow, this, &TComboColorBox::DropDown);
    // Escape with the focus on the popup itself closes it; the picker's colour goes too.
    menu->installEventFilter(this);
    UpdateSwatch();
}

bool TComboColorBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == menu() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        CancelDropDown();
    return QToolButton::eventFilter(watched, event);
}

void TComboColorBox::SetColor(TAlphaColor color)
{
    if (color == FColor)
        return;
    FColor = color;
    UpdateSwatch();
    emit ColorChanged(color);
}

void TComboColorBox::DropDown()
{
    QMenu *popup = menu();
    popup->clear();
    FColorBeforeDropDown = FColor;
    auto *picker = new QColorDialog(ToQColor(FColor), popup);
    picker->setOptions(QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    picker->setWindowFlags(Qt::Widget);
    connect(picker, &QColorDialog::currentColorChanged, this, [this](const QColor &c) { SetColor(FromQColor(c)); });
    // Escape in the picker rejects it, which would only hide the picker inside the open popup.
    connect(picker, &QDialog::rejected, this, &TComboColorBox::CancelDropDown);
    auto *action = new QWidgetAction(popup);
    action->setDefaultWidget(picker);
    popup->addAction(action);
}

void TComboColorBox::CancelDropDown()
{
    SetColor(FColorBeforeDropDown);
    menu()->close();
}

void TComboColorBox::UpdateSwatch()
{
    QPixmap swatch(64, 14);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.fillRect(swatch.rect(), ToQColor(FColor));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIconSize(swatch.size());
    setIcon(QIcon(swatch));
    setToolTip(ToQColor(FColor).name(QColor::HexArgb));
}
