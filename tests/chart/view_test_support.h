// SPDX-License-Identifier: MIT
// Helpers of the tests of the chart widget, here and in the main window: runs, pictures and
// their pixels, and answering the chart's context menu the way a user does.
#pragma once

#include "chart/widget/chart_view.h"
#include "core/chart1.h"
#include "core/plot_node.h"
#include "runtime/fpu.h"
#include "solver/euler.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

inline const QRgb kRed = qRgb(255, 0, 0);
inline const QRgb kGreen = qRgb(0, 128, 0);
inline const QRgb kFuchsia = qRgb(255, 0, 255);

// The pixels of the area (clipped to the image) that match.
inline int CountWhere(const QImage& image, const QRect& area,
                      const std::function<bool(QRgb)>& match) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += match(image.pixel(x, y));
        }
    }
    return n;
}

// The pixels of the area that have exactly the colour.
inline int Count(const QImage& image, const QRect& area, QRgb colour) {
    return CountWhere(image, area,
                      [colour](QRgb p) { return (p & 0xFFFFFF) == (colour & 0xFFFFFF); });
}

// A dark pixel: black lines and text.
inline bool Dark(QRgb p) {
    return qRed(p) < 96 && qGreen(p) < 96 && qBlue(p) < 96;
}

// The view painted onto a grey ground.
inline QImage Render(chart::TChartView& view) {
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(Qt::gray);
    view.render(&image);
    return image;
}

// A run of M equations from A to B over N nodes into the chart, its first two series emptied.
inline void Solve(chart::TChart& chart, long double a, long double b, std::uint16_t m,
                  std::uint16_t n) {
    chart.Series(0).Clear();
    chart.Series(1).Clear();
    solver::TVector y, f;
    solver::SetInitialState(y, a);
    solver::EulerSolve(y, f, m, a, b, n, chart, core::PlotNode);
}

// Answers the next context menu the way a user does: picks an entry with Return, opening the
// submenu that holds it first with Right, or closes the menu with Escape (entry -1). Gives up
// after a few seconds, and when it goes out of scope.
class MenuAnswer {
public:
    explicit MenuAnswer(int entry) {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this, entry] {
            if (++ticks_ > 1000) {
                poll_.stop();
                return;
            }
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || menu == opened_) {
                return;
            }
            // A submenu's parent is its menu.
            const bool top = !qobject_cast<QMenu*>(menu->parentWidget());
            if (top && seen++ == 0) {
                for (QAction* a : menu->actions()) {
                    if (!a->isSeparator()) {
                        enabled.push_back(a->isEnabled());
                    }
                }
            }
            if (entry < 0) {
                poll_.stop();
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            for (QAction* a : menu->actions()) {
                if (!a->menu() && !a->isSeparator() && a->data().toInt() == entry) {
                    menu->setActiveAction(a);
                    poll_.stop();
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
                if (a->menu() && Holds(*a->menu(), entry)) {
                    menu->setActiveAction(a);
                    opened_ = menu;
                    QTest::keyClick(menu, Qt::Key_Right);
                    return;
                }
            }
            poll_.stop();
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        poll_.start();
    }
    MenuAnswer(const MenuAnswer&) = delete;
    MenuAnswer& operator=(const MenuAnswer&) = delete;

    int seen = 0;              // menus answered, not counting their submenus
    std::vector<bool> enabled; // per entry of the menu, submenus included, in menu order

private:
    static bool Holds(const QMenu& menu, int entry) {
        for (QAction* a : menu.actions()) {
            if ((a->menu() && Holds(*a->menu(), entry)) ||
                (!a->menu() && !a->isSeparator() && a->data().toInt() == entry)) {
                return true;
            }
        }
        return false;
    }

    QTimer poll_;
    int ticks_ = 0;
    QMenu* opened_ = nullptr;
};

// Chart1's model in a view of Chart1's size (not shown).
class Chart1Model : public testing::Test {
protected:
    void SetUp() override {
        rt::fpu::Initialise();
        core::CreateChart1(chart);
        view.resize(825, 353);
        view.setChart(&chart);
    }

    chart::TChart chart;
    chart::TChartView view;
};
