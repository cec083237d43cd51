// SPDX-License-Identifier: MIT
// The selected cells of a table as tab-separated text, and Ctrl+C that copies them.
#pragma once

#include <QString>

class QAbstractItemView;

namespace study_windows {

// The cells of the selection as the table shows them: one line a row that holds a selected
// cell, top to bottom, the cells of the selected columns left to right, separated by tabs (an
// unselected cell among them empty). Empty without a selection. With header, the headers of
// the selected columns come first, as a line of their own.
QString SelectedText(const QAbstractItemView& view, bool header = false);

// Ctrl+C (the platform's copy key) in the view puts SelectedText onto the clipboard, with the
// header line where asked for.
void EnableCopy(QAbstractItemView& view, bool header = false);

} // namespace study_windows
