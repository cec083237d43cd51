// SPDX-License-Identifier: MIT
// The form's keys: access keys, arrow keys and the keys that no control takes.
#include "window/form/form_keys.h"

#include "chart/widget/chart_view.h"
#include "window/errors/error_display.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QWidget>

namespace window {

namespace {

// Left, Right, Up or Down.
bool IsArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

QList<std::pair<QAbstractButton*, QKeyCombination>> AccessKeys(const QWidget& client) {
    QList<std::pair<QAbstractButton*, QKeyCombination>> keys;
    for (QAbstractButton* button : client.findChildren<QAbstractButton*>()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        if (!mnemonic.isEmpty()) {
            keys.append({button, mnemonic[0]});
        }
    }
    return keys;
}

QList<QWidget*> ArrowOrder(const QWidget& form, const QWidget& client) {
    QList<QWidget*> order;
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain()) {
        if (w->parentWidget() == &client && !qobject_cast<QLabel*>(w)) {
            order.append(w);
        }
    }
    return order;
}

TFormKeys::TFormKeys(QWidget& form, QWidget& client, QAbstractScrollArea& scrollBox)
    : QObject(&form), form_(form), client_(client), scrollBox_(scrollBox) {
    // Keys that the buttons and the chart leave to the window: the access key of a button
    // without Alt, and the arrow keys on a button; an edit box keeps its arrow keys for the
    // caret. Every control of the client is watched.
    for (QWidget* control : client.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QLabel*>(control)) {
            control->installEventFilter(this);
        }
    }
    // Keys that no control takes end at the scroll box: the content never scrolls by key.
    scrollBox.installEventFilter(this);
    scrollBox.viewport()->installEventFilter(this);

    // A button's access key works also with Shift held (Alt+Shift+C, as with Caps Lock).
    for (const auto& [button, key] : AccessKeys(client)) {
        auto* shifted = new QShortcut(
            QKeySequence(QKeyCombination(key.keyboardModifiers() | Qt::ShiftModifier, key.key())),
            &form);
        connect(shifted, &QShortcut::activated, button,
                [button = button] { button->animateClick(); });
    }

    // Where the window system leaves Alt+F4 to the program, the window closes itself.
    auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), &form);
    connect(closeKey, &QShortcut::activated, &form, &QWidget::close);
}

bool TFormKeys::eventFilter(QObject* watched, QEvent* event) {
    return Guarded(false, [&] {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        if (watched == &scrollBox_ || watched == scrollBox_.viewport()) {
            return true;
        }
        return handleControlKey(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
    });
}

bool TFormKeys::handleControlKey(QWidget* control, const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // In a single-line edit box Up and Down move the caret like Left and Right.
        if (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) {
            const bool mark = key.modifiers() & Qt::ShiftModifier;
            if (key.key() == Qt::Key_Up) {
                edit->cursorBackward(mark);
            } else {
                edit->cursorForward(mark);
            }
            return true;
        }
        return false;
    }
    // A control that takes no characters lets a button's access key work without Alt.
    for (const auto& [button, access] : AccessKeys(client_)) {
        if (access.key() == key.key() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    if (!qobject_cast<QAbstractButton*>(control) || !IsArrowKey(key.key())) {
        return false;
    }
    // On a button the arrow keys move through the tab order, Chart1 included, wrapping.
    const bool forward = key.key() == Qt::Key_Right || key.key() == Qt::Key_Down;
    const QList<QWidget*> order = ArrowOrder(form_, client_);
    const qsizetype count = order.size();
    qsizetype i = order.indexOf(control);
    for (qsizetype step = 0; i >= 0 && step < count; ++step) {
        i = (i + (forward ? 1 : count - 1)) % count;
        if (order[i]->isEnabled() && order[i]->isVisible()) {
            order[i]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            break;
        }
    }
    return true;
}

} // namespace window
