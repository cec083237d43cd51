// SPDX-License-Identifier: MIT
// The stored layout scaled to the screen. Each run of this program has one density and one
// setting of Qt's own scaling, given as NAME=VALUE arguments (QT_FONT_DPI,
// QT_ENABLE_HIGHDPI_SCALING, QT_SCALE_FACTOR; see CMakeLists.txt); the table below says what
// the window looks like then.
#include "../chart/settings_folder.h"
#include "runtime/fpu.h"
#include "test_support.h"
#include "window/app/application.h"
#include "window/form/density.h"
#include "window/form/unit1.h"

#include <QFile>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What a screen gives with the stored Liberation fonts, by its density in Qt's logical pixels
// per inch and Qt's device pixel ratio: the window font's pixel height (11 * density / 96,
// rounded) and the height of "0" in it.
struct DensityCase {
    int density;
    double ratio;
    int windowFontHeight;
    int textHeight;
};

constexpr DensityCase kDensities[] = {
    {96, 1, 11, 13},  // the layout as stored
    {120, 1, 14, 16}, // 120 and 144 pixels per inch: Qt's ratio stays 1, the rule scales
    {144, 1, 17, 20},  {192, 1, 22, 25}, // 192 with Qt's scaling off
    {96, 2, 11, 13},                     // 192 with Qt's scaling on: Qt doubles, the rule leaves it
    {84, 2, 10, 13},                     // 168: Qt's ratio 2 and 84 in its logical pixels
    {96, 1.5, 11, 13},                   // QT_SCALE_FACTOR=1.5: a fractional ratio that Qt applies
};

// The outer frame in screen pixels, by the density as above and the screen's size: it stands
// at the stored 192, 114 and grows from the stored 870 x 580 with the controls (16/13 at 120,
// 20/13 at 144, 25/13 at 192 without Qt's scaling, Qt's ratio else), as far as the screen
// reaches, never below the stored size; and whether the content needs the scroll bars then.
struct FrameCase {
    int density;
    double ratio;
    QSize screen;
    QSize frame;
    bool scrollBars;
};

constexpr QSize kLarge(3840, 2160);
constexpr QSize kSmall(1280, 720);
constexpr QSize kTiny(800, 600); // smaller than the stored frame

constexpr FrameCase kFrames[] = {
    {96, 1, kLarge, {870, 580}, false},
    {96, 1, kSmall, {870, 580}, false},
    {96, 1, kTiny, {870, 580}, false}, // as stored, past the screen's edges
    {120, 1, kLarge, {1071, 714}, false},
    {120, 1, kSmall, {1071, 606}, true}, // to the screen's bottom edge
    {144, 1, kLarge, {1338, 892}, false},
    {144, 1, kSmall, {1088, 606}, true}, // to the screen's right and bottom edges
    {192, 1, kLarge, {1673, 1115}, false},
    {192, 1, kSmall, {1088, 606}, true},
    {96, 2, kLarge, {1740, 1160}, false},
    {96, 2, kSmall, {1088, 606}, true},
    {84, 2, kLarge, {1740, 1160}, false},
    {84, 2, kSmall, {1088, 606}, true},
    {96, 1.5, kLarge, {1305, 870}, false},
    {96, 1.5, kSmall, {1088, 606}, true},
};

const DensityCase* CaseFor(double density, double ratio) {
    for (const DensityCase& c : kDensities) {
        if (std::abs(c.density - density) < 0.5 && c.ratio == ratio) {
            return &c;
        }
    }
    return nullptr;
}

const FrameCase* FrameFor(double density, double ratio, QSize screen) {
    for (const FrameCase& c : kFrames) {
        if (std::abs(c.density - density) < 0.5 && c.ratio == ratio && c.screen == screen) {
            return &c;
        }
    }
    return nullptr;
}

class DensityTest : public testing::Test {
protected:
    void SetUp() override {
        screen = QGuiApplication::primaryScreen();
        ratio = screen->devicePixelRatio();
        expected = CaseFor(screen->logicalDotsPerInch(), ratio);
        ASSERT_NE(expected, nullptr)
            << "no case for " << screen->logicalDotsPerInch() << " at ratio " << ratio;
        const QSize pixels = (QSizeF(screen->size()) * ratio).toSize();
        frameCase = FrameFor(screen->logicalDotsPerInch(), ratio, pixels);
        ASSERT_NE(frameCase, nullptr)
            << "no frame for " << screen->logicalDotsPerInch() << " at ratio " << ratio << " on "
            << pixels.width() << "x" << pixels.height();
        form = std::make_unique<window::TForm1>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    double Scale() const { return expected->textHeight / 13.0; }

    QScreen* screen = nullptr;
    double ratio = 1;
    const DensityCase* expected = nullptr;
    const FrameCase* frameCase = nullptr;
    RecordingPresenter boxes;
    std::unique_ptr<window::TForm1> form;
};

TEST_F(DensityTest, TheFrameKeepsItsPlaceAndGrowsWithTheControlsWithinTheScreen) {
    // Qt places a window on whole logical pixels: with a fractional ratio the frame can be
    // one screen pixel off.
    const int slack = ratio == std::floor(ratio) ? 0 : 1;
    QRect device;
    EXPECT_TRUE(WaitFor([&] {
        const QRect frame = form->frameGeometry();
        device = QRect(qRound(frame.x() * ratio), qRound(frame.y() * ratio),
                       qRound(frame.width() * ratio), qRound(frame.height() * ratio));
        return std::abs(device.x() - 192) <= slack && std::abs(device.y() - 114) <= slack &&
               std::abs(device.width() - frameCase->frame.width()) <= slack &&
               std::abs(device.height() - frameCase->frame.height()) <= slack;
    })) << device.x()
        << "," << device.y() << " " << device.width() << "x" << device.height();
}

TEST_F(DensityTest, TheWindowFontGrowsWithTheDensityAndItsTextHeightIsMeasured) {
    EXPECT_EQ(QFontInfo(form->font()).pixelSize(), expected->windowFontHeight);
    EXPECT_EQ(form->measuredTextHeight(), expected->textHeight);
    EXPECT_DOUBLE_EQ(form->layoutScale(), Scale());
    EXPECT_EQ(window::TextHeight(form->font()), expected->textHeight);
}

TEST_F(DensityTest, EveryControlAndItsFontAreScaledByTheTextHeightOver13) {
    const double s = Scale();
    const auto scaled = [s](int v) { return qRound(v * s); };
    for (const ControlCase& c : kStoredControls) {
        SCOPED_TRACE(c.name);
        auto* control = form->findChild<QWidget*>(c.name);
        ASSERT_NE(control, nullptr);
        const QRect r = c.geometry;
        const QRect edges(
            QPoint(scaled(r.left()), scaled(r.top())),
            QPoint(scaled(r.left() + r.width()) - 1, scaled(r.top() + r.height()) - 1));
        EXPECT_EQ(control->pos(), edges.topLeft());
        if (qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(control->size(),
                      window::CaptionSize(control->font(), qobject_cast<QLabel*>(control)->text()));
        } else if (qobject_cast<QLineEdit*>(control)) {
            // The width is scaled; the height follows the font, with the room around the text
            // that the stored box keeps.
            EXPECT_EQ(control->width(), edges.width());
            QFont stored = control->font();
            stored.setPixelSize(c.pixelHeight);
            EXPECT_EQ(control->height() - window::TextHeight(control->font()),
                      r.height() - window::TextHeight(stored));
        } else {
            EXPECT_EQ(control->size(), edges.size());
        }
        if (c.pixelHeight) {
            EXPECT_EQ(QFontInfo(control->font()).pixelSize(), scaled(c.pixelHeight));
        }
    }
}

TEST_F(DensityTest, EveryCaptionFitsInsideItsControl) {
    ExpectEveryCaptionFits(*form);
}

TEST_F(DensityTest, NoTwoControlsOverlap) {
    const QList<QWidget*> controls =
        form->scrollBox()->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(controls.size(), 10);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << controls[i]->objectName().toStdString() << " "
                << controls[j]->objectName().toStdString();
        }
    }
}

// The scroll bars come exactly when the scaled content outgrows the client area of the frame,
// only where the screen is too small, and they reach every control.
TEST_F(DensityTest, ScrollBarsAppearExactlyWhenTheContentOutgrowsTheClientArea) {
    QScrollArea* box = form->scrollBox();
    QWidget* content = box->widget();
    QRect extent;
    for (QWidget* control : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        extent |= control->geometry();
    }
    EXPECT_EQ(content->size(), QSize(extent.right() + 1, extent.bottom() + 1));
    QCoreApplication::processEvents();
    const bool wide = content->width() > form->width();
    const bool tall = content->height() > form->height();
    EXPECT_EQ(wide || tall, frameCase->scrollBars);
    const auto bars = [box] {
        return std::pair(box->horizontalScrollBar()->isVisible(),
                         box->verticalScrollBar()->isVisible());
    };
    // A bar is shown when the content does not fit beside the other bar.
    EXPECT_TRUE(WaitFor([&] { return (bars().first || bars().second) == frameCase->scrollBars; }));
    EXPECT_EQ(bars().first, content->width() > box->viewport()->width());
    EXPECT_EQ(bars().second, content->height() > box->viewport()->height());
    // Every control can be brought whole into view, in any order.
    QList<QWidget*> controls = content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    controls += QList<QWidget*>(controls.rbegin(), controls.rend());
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        form->scrollIntoView(control);
        const QRect shown(-content->pos(), box->viewport()->size());
        if (control->width() <= shown.width() && control->height() <= shown.height()) {
            EXPECT_TRUE(shown.contains(control->geometry()))
                << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        } else {
            EXPECT_TRUE(shown.intersects(control->geometry()));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // The folder of the last save is kept in a folder of this run.
    const TSettingsFolder settings;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    rt::fpu::Initialise();
    testing::InitGoogleTest(&argc, argv);
    // The screen of this run: NAME=VALUE arguments set Qt's environment, and SCREEN=WxH the
    // size of the offscreen platform's screen in its pixels (a configuration file of this run).
    QTemporaryDir screens;
    for (int i = 1; i < argc; ++i) {
        const QByteArray setting(argv[i]);
        const qsizetype equals = setting.indexOf('=');
        if (equals <= 0) {
            continue;
        }
        const QByteArray name = setting.left(equals);
        const QByteArray value = setting.mid(equals + 1);
        if (name == "SCREEN") {
            const QList<QByteArray> size = value.split('x');
            const QJsonObject screen{{"name", "Screen"},
                                     {"x", 0},
                                     {"y", 0},
                                     {"width", size.value(0).toInt()},
                                     {"height", size.value(1).toInt()}};
            QFile file(screens.filePath("screens.json"));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson()) <
                    0) {
                return 1;
            }
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.fileName().toLocal8Bit());
        } else {
            qputenv(name.constData(), value);
        }
    }
    int qtArgc = 1;
    window::UseWholeDevicePixelRatios();
    window::TApplication application(qtArgc, argv);
    return RUN_ALL_TESTS();
}
