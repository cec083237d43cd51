// SPDX-License-Identifier: MIT
// A line that a screen reader speaks as it comes: chart::TAnnouncer.
//
// The announcer is an empty child widget of no size that screen readers see as a notification
// (AT-SPI role "notification"). Each text given to announce() becomes its accessible name, and
// the notification appears anew: a reader speaks a notification as it shows, at any time and
// wherever the focus is. A change of an accessible name or description is not enough: Qt 6.4
// hands the bus the object rather than the new text with such a change, and Orca 43 drops it.
#pragma once

#include <QString>
#include <QWidget>

namespace chart {

class TAnnouncer : public QWidget {
    Q_OBJECT

public:
    explicit TAnnouncer(QWidget* parent);

    // Speaks `text` now (nothing for an empty text). Never throws: it runs while errors leave
    // their handlers.
    void announce(const QString& text) noexcept;
    // The text spoken last.
    QString lastText() const { return accessibleName(); }
};

// Makes screen readers see every TAnnouncer as a notification. Called once, before the first
// announcer is made; calling it again does nothing.
void InstallAnnouncerAccessibility();

} // namespace chart
