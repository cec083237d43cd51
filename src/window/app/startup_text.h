// SPDX-License-Identifier: MIT
// The program's texts of the start, in the language of the installed translations, also while
// the application object is being built.
#pragma once

#include "window/app/translations.h"

#include <QString>

namespace window {

// A text of the context window::Startup in the language of the translations installed last.
inline QString StartupText(const char* source) {
    return Translated("window::Startup", source);
}

} // namespace window
