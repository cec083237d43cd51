// Helpers of the window and error tests: a presenter that records the error boxes instead of
// showing them, and a way to answer a real box the way a user does.
#pragma once

#include "window/error_display.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

struct RecordedBox {
    QString title;
    QString text;
    QPointer<QWidget> focus; // the focus widget while the box was up
};

// Records every box while it lives; the previous presenter comes back afterwards.
class RecordingPresenter {
public:
    RecordingPresenter() {
        previous_ = window::SetErrorPresenter([this](const QString& title, const QString& text) {
            boxes.push_back({title, text, QApplication::focusWidget()});
        });
    }
    ~RecordingPresenter() { window::SetErrorPresenter(previous_); }
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    std::vector<RecordedBox> boxes;

private:
    window::ErrorPresenter previous_;
};

// Puts the real message box back in place for the scope.
class RealBoxes {
public:
    RealBoxes() : previous_(window::SetErrorPresenter(nullptr)) {}
    ~RealBoxes() { window::SetErrorPresenter(previous_); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

private:
    window::ErrorPresenter previous_;
};

// What a real box looked like while it was up.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    bool hasParent = true;
};

// Waits, inside the box's own loop, for the next modal message box, looks at it, and presses
// Enter on it as the user would.
// Gives up after a few seconds, so that a box that never came cannot be answered in a
// later test.
inline void AnswerNextBoxWithEnter(SeenBox& seen) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QTimer::singleShot(5000, poll, [poll] { poll->deleteLater(); });
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        seen = {true,
                box->windowTitle(),
                box->text(),
                box->icon(),
                box->standardButtons(),
                box->windowModality(),
                box->parentWidget() != nullptr};
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        poll->deleteLater();
    });
    poll->start();
}

// The box of the error display, as the user sees it: titled with the application title, the
// critical icon, one OK button, modal for the whole application, and the text.
inline void ExpectErrorBox(const SeenBox& seen, const QString& text) {
    EXPECT_EQ(seen.title, QCoreApplication::applicationName());
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_EQ(seen.modality, Qt::ApplicationModal);
}

inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 2000) {
    return QTest::qWaitFor(condition, timeoutMs);
}
