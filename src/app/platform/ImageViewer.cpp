/*
 * Shows one pixmap in a QLabel inside a scroll area, both centring it; the label is resized to the
 * pixmap, so the area scrolls when the picture is larger than the view.
 */
#include "ImageViewer.h"

#include <QImageReader>
#include <QLabel>
#include <stdexcept>

TImageViewer::TImageViewer(QWidget *parent) : QScrollArea(parent), FImage(new QLabel)
{
    FImage->setAlignment(Qt::AlignCenter);
    setAlignment(Qt::AlignCenter);
    setWidget(FImage);
}

QPixmap TImageViewer::ReadBitmap(const QString &fileName)
{
    QImageReader reader(fileName);
    // Applies the orientation stored in the file.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(reader.errorString().toStdString());
    return QPixmap::fromImage(image);
}

QPixmap TImageViewer::Bitmap() const
{
    return FImage->pixmap();
}

void TImageViewer::SetBitmap(const QPixmap &bitmap)
{
    FImage->setPixmap(bitmap);
    FImage->adjustSize();
}

void TImageViewer::ReleaseBitmap()
{
    FImage->clear();
    FImage->adjustSize();
}
