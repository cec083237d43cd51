// SPDX-License-Identifier: MIT
// The program's pictures, compiled in from resources/euler.qrc: the main icon and the
// picture of the close button.
#pragma once

#include <QIcon>

namespace window {

// Makes the pictures available under ":/euler/"; needed once before the first use, as they
// live in a static library.
void LoadPictures();

// The main icon, in every size it is drawn in.
QIcon MainIcon();

} // namespace window
