// SPDX-License-Identifier: MIT
// Helpers of the window and error tests: a presenter that records the error boxes instead of
// showing them, and a way to answer a real box the way a user does.
#pragma once

#include "window/errors/error_presenter.h"
#include "window/form/bit_btn.h"
#include "window/form/unit1.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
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
    window::TErrorPresenter previous_;
};

// Puts the real message box back in place for the scope.
class RealBoxes {
public:
    RealBoxes() : previous_(window::SetErrorPresenter(nullptr)) {}
    ~RealBoxes() { window::SetErrorPresenter(previous_); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

private:
    window::TErrorPresenter previous_;
};

// A fixture with the main window shown and active, its error boxes recorded.
class ShownForm : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<window::TForm1>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    RecordingPresenter boxes;
    std::unique_ptr<window::TForm1> form;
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

// Processes events until the condition holds, or the time is up. A wait that succeeds returns
// as soon as it does; the bound is wide, since the sanitizers' build among parallel tests can
// take seconds over a file dialog's thread.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// The controls of the stored layout: place and size on a screen of 96 pixels per inch, text,
// and the pixel height of the control's own font.
struct ControlCase {
    const char* name;
    QRect geometry;
    const char* text;
    int pixelHeight;
};

inline const ControlCase kStoredControls[] = {
    {"Label1", {24, 8, 137, 37}, "Интервал", 32},
    {"Label2", {232, 8, 252, 37}, "Кол-во уравнений", 32},
    {"Label3", {552, 8, 274, 37}, "Кол-во узлов сетки", 32},
    {"Edit1", {16, 48, 49, 37}, "1", 24},
    {"Edit2", {112, 48, 49, 37}, "4", 24},
    {"Edit3", {320, 48, 57, 37}, "2", 24},
    {"Edit4", {648, 48, 81, 37}, "500", 24},
    {"Chart1", {16, 104, 825, 353}, nullptr, 0},
    {"Button1", {16, 472, 241, 57}, "Решить систему", 32},
    {"BitBtn1", {624, 472, 217, 57}, "&Close", 32},
};

// Every caption and text fits inside its control, with the room that the control keeps.
inline void ExpectEveryCaptionFits(const window::TForm1& f) {
    for (QLabel* label : {f.Label1, f.Label2, f.Label3}) {
        SCOPED_TRACE(label->objectName().toStdString());
        const QFontMetrics metrics(label->font());
        const QRect text =
            metrics.boundingRect(label->contentsRect(), int(label->alignment()), label->text());
        EXPECT_TRUE(label->contentsRect().contains(text)) << text.width() << "x" << text.height();
        // The ink, descenders of "р" and "у" included, stands inside the label.
        const QFontMetricsF exact(label->font());
        const QRectF ink = exact.boundingRect(label->text()).translated(0, exact.ascent());
        EXPECT_TRUE(QRectF(label->contentsRect()).contains(ink))
            << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    }
    for (QLineEdit* edit : {f.Edit1, f.Edit2, f.Edit3, f.Edit4}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // The room inside the frame and the margins that a line edit keeps.
        const QFontMetrics metrics(edit->font());
        EXPECT_LE(metrics.horizontalAdvance(edit->text()) + 8, edit->width());
        EXPECT_LE(edit->minimumSizeHint().height(), edit->height());
    }
    for (QPushButton* button : std::initializer_list<QPushButton*>{f.Button1, f.BitBtn1}) {
        SCOPED_TRACE(button->objectName().toStdString());
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetrics metrics(button->font());
        int width = metrics.horizontalAdvance(QString(button->text()).remove(u'&'));
        if (!button->icon().isNull()) {
            width += button->iconSize().width() + 4;
        }
        EXPECT_LE(width, contents.width());
        EXPECT_LE(metrics.height(), contents.height());
    }
}
