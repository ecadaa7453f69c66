#include "ComboColorBox.h"

#include <QColorDialog>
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
    UpdateSwatch();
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
    auto *picker = new QColorDialog(ToQColor(FColor), popup);
    picker->setOptions(QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    picker->setWindowFlags(Qt::Widget);
    connect(picker, &QColorDialog::currentColorChanged, this, [this](const QColor &c) { SetColor(FromQColor(c)); });
    auto *action = new QWidgetAction(popup);
    action->setDefaultWidget(picker);
    popup->addAction(action);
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
