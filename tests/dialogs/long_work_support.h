// SPDX-License-Identifier: MIT
// Watches for the progress dialog of long work while it runs, and acts on it once it shows.
#pragma once

#include "dialogs/long_work.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

// Every 10 ms on the window's thread: once the progress dialog shows, does `act` (by default a
// click on its Cancel button) and notes when; it also notes the longest time between two of its
// own ticks, which is how long the window's thread left its events waiting.
class TDialogWatch {
public:
    explicit TDialogWatch(std::function<void(QProgressDialog&)> act = Cancel)
        : act_(std::move(act)) {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(10);
    }

    static void Cancel(QProgressDialog& dialog) {
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            button->click();
            return;
        }
    }
    static QProgressDialog* Dialog() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("LongWorkProgress") && w->isVisible()) {
                return static_cast<QProgressDialog*>(w);
            }
        }
        return nullptr;
    }

    qint64 Elapsed() const { return clock_.elapsed(); }
    // When the dialog showed and when it was acted on, in ms from the start; -1 before.
    qint64 ShownAt() const { return shownAt_; }
    qint64 ActedAt() const { return actedAt_; }
    // The longest wait between two ticks, in ms.
    qint64 LongestGap() const { return longestGap_; }

private:
    void Tick() {
        const qint64 now = clock_.elapsed();
        longestGap_ = std::max(longestGap_, now - last_);
        last_ = now;
        if (actedAt_ >= 0) {
            return;
        }
        if (QProgressDialog* dialog = Dialog()) {
            shownAt_ = now;
            act_(*dialog);
            actedAt_ = clock_.elapsed();
        }
    }

    std::function<void(QProgressDialog&)> act_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 shownAt_ = -1;
    qint64 actedAt_ = -1;
    qint64 longestGap_ = 0;
};
