// SPDX-License-Identifier: MIT
// The error box itself: Qt's message box with the critical icon, over the main window.
#pragma once

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

namespace window {

// The box of the default presenter: owned by the window of SetErrorBoxOwner (none before the
// main window exists), modal for the whole application, the critical icon and one OK button.
std::unique_ptr<QMessageBox> MakeErrorBox(const QString& title, const QString& text);

// The window over which the error boxes stand (the main window), so that every window system
// shows them over it; a null pointer, or the window's end, leaves them without an owner.
void SetErrorBoxOwner(QWidget* window);

// Runs MakeErrorBox's box until it is dismissed.
void ExecErrorBox(const QString& title, const QString& text);

} // namespace window
