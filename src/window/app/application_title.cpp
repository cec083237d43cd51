// SPDX-License-Identifier: MIT
// The application title and the module name, from the program's file name.
#include "window/app/application_title.h"

namespace window {

QString ModuleName(const QString& programFile) {
    return programFile.mid(programFile.lastIndexOf(u'/') + 1);
}

QString ApplicationTitle(const QString& programFile) {
    QString name = ModuleName(programFile);
    if (const qsizetype point = name.indexOf(u'.'); point >= 0) {
        name.truncate(point);
    }
    if (name.isEmpty()) {
        return name;
    }
    // The first character may be a surrogate pair: it stays whole.
    const qsizetype first = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

} // namespace window
