#pragma once
// A picture that reports a click and carries a tag and a pointer to the object it stands for,
// for small clickable icons inside other widgets (the close icon of a working-files entry).

#include <QLabel>

class TImage : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    // Not owned; whoever reads it checks that the object still exists before using it.
    const void *TagObject() const { return FTagObject; }
    void SetTagObject(const void *object) { FTagObject = object; }

signals:
    void Clicked(TImage *sender);

protected:
    // The press is taken so that the release comes back here, not to the widget below.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int FTag = 0;
    const void *FTagObject = nullptr;
};
