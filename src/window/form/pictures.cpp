// SPDX-License-Identifier: MIT
// The pictures of resources/euler.qrc: their registration and the main icon.
#include "window/form/pictures.h"

#include <QSize>
#include <QString>

// Q_INIT_RESOURCE declares the resource's initialiser in the enclosing namespace: it must
// stand outside the program's own.
static void RegisterPictures() {
    Q_INIT_RESOURCE(euler);
}

namespace window {

void LoadPictures() {
    static const bool loaded = (RegisterPictures(), true);
    (void)loaded;
}

QIcon MainIcon() {
    LoadPictures();
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) {
        icon.addFile(QStringLiteral(":/euler/euler%1.xpm").arg(size), QSize(size, size));
    }
    return icon;
}

} // namespace window
