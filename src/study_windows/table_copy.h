// SPDX-License-Identifier: MIT
// The selected cells of a table as tab-separated text, and Ctrl+C that copies them.
#pragma once

#include "runtime/progress.h"

#include <QString>

class QAbstractItemView;

namespace study_windows {

// The cells of the selection as the table shows them: one line a row that holds a selected
// cell, top to bottom, the cells of the selected columns left to right, separated by tabs (an
// unselected cell among them empty). Empty without a selection. With header, the headers of
// the selected columns come first, as a line of their own. With a progress, every few hundred
// rows are a step of it (rt::ECancelled when it is to stop).
QString SelectedText(const QAbstractItemView& view, bool header = false,
                     rt::TProgress* progress = nullptr);

// Copies SelectedText (with the header line where asked for) onto the clipboard as long work
// (dialogs::RunLongWork): after half a second a progress dialog modal to the view's window,
// with Cancel. A change of the model's rows (a new run in the table of nodes) cancels the copy
// too. False, and the clipboard as it was, when it was cancelled or the selection is empty.
bool CopySelection(QAbstractItemView& view, bool header = false);

// Ctrl+C (the platform's copy key) in the view copies the selection (CopySelection), with the
// header line where asked for.
void EnableCopy(QAbstractItemView& view, bool header = false);

} // namespace study_windows
