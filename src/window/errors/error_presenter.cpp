// SPDX-License-Identifier: MIT
// The presenter now in use: ExecErrorBox unless a test has replaced it.
#include "window/errors/error_presenter.h"

#include "window/errors/error_box.h"

#include <utility>

namespace window {

namespace {

TErrorPresenter& CurrentPresenter() {
    static TErrorPresenter presenter = ExecErrorBox;
    return presenter;
}

} // namespace

TErrorPresenter SetErrorPresenter(TErrorPresenter presenter) {
    if (!presenter) {
        presenter = ExecErrorBox;
    }
    return std::exchange(CurrentPresenter(), std::move(presenter));
}

void PresentErrorBox(const QString& title, const QString& text) {
    // A copy: the presenter may replace itself while its box is up.
    const TErrorPresenter presenter = CurrentPresenter();
    presenter(title, text);
}

} // namespace window
