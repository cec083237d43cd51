// SPDX-License-Identifier: MIT
// The error box and the window it stands over.
#include "window/errors/error_box.h"

#include "window/errors/long_text_fit.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace window {

namespace {

// The QPointer turns null when the window is destroyed, so a later box gets no parent instead of a
// dangling one.
QPointer<QWidget>& BoxOwner() {
    static QPointer<QWidget> owner;
    return owner;
}

} // namespace

std::unique_ptr<QMessageBox> MakeErrorBox(const QString& title, const QString& text) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, title, text, QMessageBox::Ok,
                                             BoxOwner().data());
    box->setWindowModality(Qt::ApplicationModal);
    // Markup in a message, such as "<b>", is shown as typed instead of being rendered.
    box->setTextFormat(Qt::PlainText);
    FitLongTextToScreen(*box, text);
    return box;
}

void SetErrorBoxOwner(QWidget* window) {
    BoxOwner() = window;
}

// The temporary pointer holds the box until exec returns, then deletes it.
void ExecErrorBox(const QString& title, const QString& text) {
    MakeErrorBox(title, text)->exec();
}

} // namespace window
