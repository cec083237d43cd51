// SPDX-License-Identifier: MIT
// The program's pictures: the main icon and the picture of the close button.
// They are compiled in from resources/euler.qrc.
#pragma once

#include <QIcon>

namespace window {

// Makes the pictures available under ":/euler/"; needed once before the first use, as they
// live in a static library.
void LoadPictures();

// The main icon, in every size it is drawn in.
QIcon MainIcon();

} // namespace window
