// SPDX-License-Identifier: MIT
// TBitBtn, the close button BitBtn1's kind: a push button with a picture left of its caption.
// The picture and the caption are centred together with a fixed gap between them.
#pragma once

#include <QPushButton>

namespace window {

class TBitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing)

public:
    explicit TBitBtn(QWidget* parent = nullptr);

    // Pixels between the picture and the caption.
    int spacing() const { return spacing_; }
    void setSpacing(int spacing);

    // Where the picture and the caption stand inside the button's contents rectangle.
    QRect glyphRect() const;
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect contentsArea() const;
    int captionWidth() const;

    int spacing_ = 4;
};

} // namespace window
