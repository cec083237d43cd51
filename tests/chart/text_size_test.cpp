// SPDX-License-Identifier: MIT
// The chart's text size: normal leaves the picture as it was, large and larger scale its texts
// and the layout follows, in the window and the exports; the menu's choice is kept and every
// chart takes it.
#include "chart/widget/chart_menu.h"
#include "chart/widget/chart_view.h"
#include "chart/widget/text_size.h"
#include "view_test_support.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QMenu>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class TextSizeTest : public Chart1Model {
protected:
    void TearDown() override { chart::StoreTextSize(chart::tsNormal); }
};

TEST_F(TextSizeTest, NormalIsTheDefaultAndLeavesThePictureAsItWas) {
    EXPECT_EQ(view.textSize(), chart::tsNormal);
    EXPECT_EQ(chart::StoredTextSize(), chart::tsNormal);
    Solve(chart, 1, 4, 2, 500);
    const QImage before = view.picture();
    const QImage before2x = view.picture(2);
    view.setTextSize(chart::tsLarge);
    EXPECT_NE(view.picture(), before);
    view.setTextSize(chart::tsNormal);
    EXPECT_EQ(view.picture(), before);
    EXPECT_EQ(view.picture(2), before2x);
    // The font at normal is the view's own.
    EXPECT_EQ(chart::ScaledFont(view.font(), chart::tsNormal), view.font());
}

TEST_F(TextSizeTest, LargeAndLargerScaleTheTextsAndTheLayoutFollows) {
    Solve(chart, 1, 4, 2, 500);
    const chart::TChartLayout normal = view.chartLayout();
    const int pixels = QFontInfo(view.font()).pixelSize();
    const QImage normalPicture = view.picture();
    for (const auto& [size, scale] :
         {std::pair{chart::tsLarge, 1.5}, std::pair{chart::tsLarger, 2.0}}) {
        SCOPED_TRACE(scale);
        view.setTextSize(size);
        const QFont font = chart::ScaledFont(view.font(), size);
        EXPECT_EQ(QFontInfo(font).pixelSize(), std::lround(pixels * scale));
        const chart::TChartLayout& layout = view.chartLayout();
        const QFontMetrics metrics(font);
        // The title's line, the legend's rows, the tick labels' room: all of the font's size.
        EXPECT_EQ(layout.title.height(), metrics.height());
        EXPECT_GT(layout.title.height(), normal.title.height());
        ASSERT_EQ(layout.legendRows.size(), normal.legendRows.size());
        EXPECT_EQ(layout.legendRows[0].box.height(), metrics.height());
        EXPECT_GT(layout.legend.width(), normal.legend.width());
        EXPECT_GT(layout.plot.left(), normal.plot.left());
        EXPECT_LT(layout.plot.bottom(), normal.plot.bottom());
        // The picture, and an export at 2x, draw the larger texts: more dark pixels in the
        // band of the title.
        const QImage picture = view.picture();
        const QRect band(0, 0, picture.width(), layout.title.bottom() + 1);
        EXPECT_GT(CountWhere(picture, band, Dark), CountWhere(normalPicture, band, Dark));
        const QImage twice = view.picture(2);
        EXPECT_EQ(twice.size(), picture.size() * 2);
        EXPECT_GT(CountWhere(twice, QRect(band.topLeft() * 2, band.size() * 2), Dark),
                  CountWhere(picture, band, Dark));
    }
}

TEST_F(TextSizeTest, TheMenuChoiceIsKeptAndEveryChartTakesIt) {
    Solve(chart, 1, 4, 2, 500);
    view.show();
    chart::TChartView other;
    {
        MenuAnswer menu(chart::TMenuEntry::TextSizeLarger);
        view.openContextMenu(view.chartLayout().plot.center());
        EXPECT_EQ(menu.seen, 1);
    }
    EXPECT_EQ(view.textSize(), chart::tsLarger);
    EXPECT_EQ(other.textSize(), chart::tsLarger);
    EXPECT_EQ(chart::StoredTextSize(), chart::tsLarger);
    const chart::TChartView later;
    EXPECT_EQ(later.textSize(), chart::tsLarger);
    {
        MenuAnswer menu(chart::TMenuEntry::TextSizeNormal);
        view.openContextMenu(view.chartLayout().plot.center());
    }
    EXPECT_EQ(view.textSize(), chart::tsNormal);
    EXPECT_EQ(other.textSize(), chart::tsNormal);
    EXPECT_EQ(chart::StoredTextSize(), chart::tsNormal);
}

TEST(TextSizeMenu, TheSubmenuTicksTheSizeChosen) {
    for (int size = 0; size < 3; ++size) {
        QMenu menu;
        chart::TMenuState state;
        state.textSize = size;
        chart::BuildChartMenu(menu, state);
        const auto* sizes = menu.findChild<QMenu*>(QStringLiteral("TextSizeMenu"));
        ASSERT_NE(sizes, nullptr);
        ASSERT_EQ(sizes->actions().size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QAction* a = sizes->actions()[i];
            EXPECT_TRUE(a->isCheckable());
            EXPECT_EQ(a->isChecked(), i == size);
            EXPECT_EQ(a->data().toInt(), chart::TMenuEntry::TextSizeNormal + i);
        }
    }
}

} // namespace
