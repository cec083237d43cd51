// SPDX-License-Identifier: MIT
// The form's keys: what the controls leave to the form.
// The window has no default button, no cancel button and no shortcuts of its own; a button's
// access key works with Alt (also with Shift held), and without Alt where the focus is on a
// control that takes no characters; on a button the arrow keys move through the tab order, the
// chart included; in an edit box Up and Down move the caret; the content never scrolls by key.
#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <utility>

class QAbstractButton;
class QAbstractScrollArea;
class QKeyEvent;
class QWidget;

namespace window {

// The buttons among client's children that have an access key ("&Close": Alt+C), with it.
QList<std::pair<QAbstractButton*, QKeyCombination>> AccessKeys(const QWidget& client);

// The controls that are direct children of client, labels left out, in form's tab order,
// controls that take no focus by Tab included.
QList<QWidget*> ArrowOrder(const QWidget& form, const QWidget& client);

class TFormKeys : public QObject {
public:
    // Binds the keys of the controls of client (inside scrollBox) of form; owned by form.
    TFormKeys(QWidget& form, QWidget& client, QAbstractScrollArea& scrollBox);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleControlKey(QWidget* control, const QKeyEvent& key);

    QWidget& form_;
    QWidget& client_;
    QAbstractScrollArea& scrollBox_;
};

} // namespace window
