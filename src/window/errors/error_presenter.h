// SPDX-License-Identifier: MIT
// Who shows the error boxes: the presenter now in use, which tests replace to see the boxes.
#pragma once

#include <QString>
#include <functional>

namespace window {

// Shows a box with the title and the text and returns when the user has dismissed it.
using TErrorPresenter = std::function<void(const QString& title, const QString& text)>;

// Replaces the presenter (an empty one restores ExecErrorBox) and gives back the one that was
// in use, so that tests can look at the boxes instead of waiting on them.
TErrorPresenter SetErrorPresenter(TErrorPresenter presenter);

// Shows a box through the current presenter.
void PresentErrorBox(const QString& title, const QString& text);

} // namespace window
