#pragma once
// A scrolling view of one bitmap, centred, at its own size.

#include <QPixmap>
#include <QScrollArea>

class QLabel;

class TImageViewer : public QScrollArea {
    Q_OBJECT

public:
    explicit TImageViewer(QWidget *parent = nullptr);

    // Decodes an image file in any format the installed image readers know. Throws
    // std::runtime_error with the reader's reason when the file cannot be decoded.
    static QPixmap ReadBitmap(const QString &fileName);

    QPixmap Bitmap() const;
    void SetBitmap(const QPixmap &bitmap);
    // Lets go of the bitmap's memory; the view shows nothing.
    void ReleaseBitmap();

private:
    QLabel *FImage;
};
