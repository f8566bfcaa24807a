#pragma once

#include "ui/ButtonPictures.h"

#include <QAbstractButton>

// The push buttons of the viewer: a picture beside a bold caption, a thin
// frame that turns amber while the pointer is over the button and blue while
// it has the focus, and a greyed picture while it is disabled. The letter
// after "&" in the caption is underlined and pressed with Alt; Enter presses
// the focused button, Space presses it on release.
namespace qir::ui {

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(const QString& caption, ButtonPicture picture, QWidget* parent = nullptr);
    // A picture of another size drawn elsewhere; its greyed twin is made
    // here.
    PictureButton(const QString& caption, const QImage& picture, QWidget* parent = nullptr);

    bool isHot() const { return hot_; }
    ButtonPicture picture() const { return picture_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap currentPicture() const;
    int pictureSize() const { return ownPicture_.isNull() ? kPictureSize : ownPicture_.width(); }

    ButtonPicture picture_;
    QPixmap ownPicture_;
    QPixmap ownGreyed_;
    bool hot_ = false;
};

} // namespace qir::ui
