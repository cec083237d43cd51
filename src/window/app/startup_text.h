// SPDX-License-Identifier: MIT
// The texts of the start in the user's language.
// They come from the translations installed last, also while the application object is being
// built.
#pragma once

#include "window/app/translations.h"

#include <QString>

namespace window {

// A text of the context window::Startup in the language of the translations installed last.
inline QString StartupText(const char* source) {
    return Translated("window::Startup", source);
}

} // namespace window
