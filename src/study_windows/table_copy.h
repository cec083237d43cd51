// SPDX-License-Identifier: MIT
// The selected cells of a table as tab-separated text, and Ctrl+C that copies them.
#pragma once

#include <QString>

class QAbstractItemView;

namespace study_windows {

// The cells of the selection as the table shows them: one line a row that holds a selected
// cell, top to bottom, the cells of the selected columns left to right, separated by tabs (an
// unselected cell among them empty). Empty without a selection.
QString SelectedText(const QAbstractItemView& view);

// Ctrl+C (the platform's copy key) in the view puts SelectedText onto the clipboard.
void EnableCopy(QAbstractItemView& view);

} // namespace study_windows
