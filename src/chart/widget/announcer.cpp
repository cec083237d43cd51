// SPDX-License-Identifier: MIT
// A line that a screen reader speaks as it comes.
#include "chart/widget/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace chart {

namespace {

// A TAnnouncer on the accessibility bus: a notification, named by its text.
QAccessibleInterface* AnnouncerInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("chart::TAnnouncer") && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    }
    return nullptr;
}

} // namespace

void InstallAnnouncerAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(AnnouncerInterface);
        return true;
    }();
    (void)installed;
}

TAnnouncer::TAnnouncer(QWidget* parent) : QWidget(parent) {
    InstallAnnouncerAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void TAnnouncer::announce(const QString& text) noexcept {
    if (text.isEmpty()) {
        return;
    }
    try {
        // Hidden, renamed, shown: the reader is told of a notification that appears, and
        // reads its name then.
        hide();
        setAccessibleName(text);
        show();
    } catch (...) {
        // Out of memory: nothing is spoken; whatever else shows the error does.
    }
}

} // namespace chart
