// SPDX-License-Identifier: MIT
// The dialog in which the user names the file to save into.
#pragma once

#include <QString>

class QWidget;

namespace dialogs {

// Asks for the file to save into: Qt's own file dialog over parent, with the title, the
// filter and the file name it proposes; an empty text when the user cancels. A name typed
// without a suffix takes the proposed name's suffix before the dialog checks whether the file
// exists and asks before replacing it, so the name returned is the one asked about. The dialog
// tells files apart by their names and kinds only and never opens one to guess its type, so that a
// special file (in /proc or /dev, a FIFO) cannot hold it up. When it closes, the focus goes
// back to the control that had it (TFocusReturn).
// The dialog remembers the chosen file's folder and stem (the name without its last suffix)
// in the user's settings (QSettings: ~/.config/ORGANISATION/APPLICATION.conf), for
// ProposedSavePath within the run and in later runs.
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& proposed);

// The file that a save dialog proposes for a file of this suffix ("csv", "png"): in the folder
// of the last save, under the stem of its file name, with the suffix; before any save, or where
// the stored folder is missing or cannot be written, in the home folder, and the stem
// defaultStem before any save.
QString ProposedSavePath(const QString& suffix,
                         const QString& defaultStem = QStringLiteral("chart"));

} // namespace dialogs
