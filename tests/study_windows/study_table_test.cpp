// SPDX-License-Identifier: MIT
// The study as a table file: its CSV against the table, the copy with its header, the counts
// run and the window's first size.
#include "chart/io/file_writer.h"
#include "chart/widget/chart_menu.h"
#include "chart/widget/chart_view.h"
#include "runtime/fpu.h"
#include "study_windows/study_table.h"
#include "study_windows/study_window.h"
#include "study_windows/table_copy.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each test types node counts into a real study window, runs the study, then checks what the
// window gives out against the study it holds: the CSV text, the table's cells, the saved file,
// the clipboard and the chart's title. The fixture's texts member is shared with the window, which
// reads it through a callback, so a test changes it before calling runStudy. Results are read only
// after a run, since a later run replaces the rows. The last tests look at the window's size on
// screen and at the chart's menu.
class StudyTableTest : public TWindowFixture<study_windows::TStudyWindow> {};

// Empty parts are kept, so n separators give n + 1 parts and a text ending in a line break yields
// a last empty part. Quotes mean nothing here: a quoted field with a comma in it would be cut in
// two, so such rows are compared as whole lines.
std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text) {
        if (c == by) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// The numbers of every row read back as the doubles of the study's extended values, n as typed
// and n_used as run, for a few intervals and lists.
TEST_F(StudyTableTest, TheFileHoldsEveryRowAsTheStudyMadeIt) {
    struct TCase {
        std::array<std::string, 3> texts;
        const char* counts;
    };
    // The third case runs backwards, from 4 to 1, so its h is negative, and it is last because the
    // table checks after the loop read its rows.
    const TCase cases[] = {
        {{"1", "4", "2"}, "8 16 32 65535"},
        {{"0.5", "2", "1"}, "3 7"},
        {{"4", "1", "2"}, "10 100000 -5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.counts);
        texts = c.texts;
        window.countsEdit()->setText(c.counts);
        window.runStudy();
        const study::TStudy& s = window.study();
        const std::vector<std::string> lines = Split(study_windows::StudyCsvText(s), '\n');
        ASSERT_EQ(lines.size(), s.rows.size() + 2); // the header, the rows, the last break
        EXPECT_EQ(lines[0], "method,arithmetic,n,n_used,h,e1,e2,M1,M2,order1,order2");
        EXPECT_EQ(lines.back(), "");
        for (std::size_t i = 0; i < s.rows.size(); ++i) {
            const study::TStudyRow& row = s.rows[i];
            const std::vector<std::string> f = Split(lines[i + 1], ',');
            ASSERT_EQ(f.size(), 11u) << lines[i + 1];
            EXPECT_EQ(f[0], "Euler");
            EXPECT_EQ(f[1], "extended");
            EXPECT_EQ(f[2], row.nText);
            EXPECT_EQ(f[3], std::to_string(row.n));
            ASSERT_TRUE(row.ok);
            const long double values[] = {row.h, row.e1, row.e2, row.m1, row.m2};
            for (int k = 0; k < 5; ++k) {
                // Fields 4 to 8 are h, e1, e2, M1 and M2. The comparison has no tolerance, so the
                // file must carry enough digits to give back the very double that the extended
                // value narrows to.
                EXPECT_EQ(std::strtod(f[4 + k].c_str(), nullptr), static_cast<double>(values[k]))
                    << k;
            }
            EXPECT_EQ(f[9].empty(), !row.order1);
            if (row.order1) {
                EXPECT_EQ(std::strtod(f[9].c_str(), nullptr), *row.order1);
            }
            EXPECT_EQ(f[10].empty(), !row.order2);
        }
    }
    // The wrapped counts: 100000 ran 34464 steps, -5 ran 65531; the table says so too.
    ASSERT_EQ(window.table()->rowCount(), 3);
    // Counts wrap modulo 65536: 100000 - 65536 = 34464 and -5 + 65536 = 65531.
    EXPECT_EQ(window.table()->item(1, 0)->text(), "100000 \u2192 34464");
    EXPECT_EQ(window.table()->item(2, 0)->text(), "-5 \u2192 65531");
    EXPECT_EQ(window.study().rows[1].n, 34464);
}

TEST_F(StudyTableTest, ErrorRowsAndCountsAsTyped) {
    window.countsEdit()->setText("0x10 abc 0 8");
    window.runStudy();
    const std::vector<std::string> lines = Split(study_windows::StudyCsvText(window.study()), '\n');
    ASSERT_EQ(lines.size(), 6u);
    // A count in another notation that runs as typed has no arrow.
    EXPECT_TRUE(lines[1].rfind("Euler,extended,0x10,16,0.1875,", 0) == 0) << lines[1];
    EXPECT_EQ(window.table()->item(0, 0)->text(), "0x10");
    // The message takes the place of h and the six fields after it stay empty, which keeps the row
    // at eleven fields. n_used is empty for abc, which never became a number, but 0 for the next
    // row, where the count was read and the division failed.
    EXPECT_EQ(lines[2], "Euler,extended,abc,,error EConvertError: 'abc' is not a valid integer "
                        "value,,,,,,");
    EXPECT_EQ(lines[3], "Euler,extended,0,0,error EZeroDivide: Floating point division by "
                        "zero,,,,,,");
    // The row after an error has no observed order.
    EXPECT_EQ(Split(lines[4], ',').at(9), "");
    // A message with a comma is quoted.
    window.countsEdit()->setText("1,5");
    window.runStudy();
    // The comma does not part the list, so this is one bad count and both the typed text and the
    // message need quotes.
    EXPECT_EQ(Split(study_windows::StudyCsvText(window.study()), '\n').at(1),
              "Euler,extended,\"1,5\",,\"error EConvertError: '1,5' is not a valid integer "
              "value\",,,,,,");
}

TEST_F(StudyTableTest, SavedThroughTheSafeWriterWithTheDialogsAnswer) {
    window.countsEdit()->setText("8 16");
    window.runStudy();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString asked;
    // The chooser answers in place of a file dialog. Its name has no extension, yet the file is
    // opened below as study.csv, so the window must add the ending.
    window.setPathChooser([&](const QString& title, const QString& filter, const QString&) {
        asked = title + "|" + filter;
        return dir.filePath("study");
    });
    window.saveTableButton()->click();
    EXPECT_EQ(asked, "Save table as CSV|CSV table (*.csv)");
    QFile file(dir.filePath("study.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), study_windows::StudyCsvText(window.study()));
    // Exactly one file also shows that writing left no temporary one beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    // A folder that is not there: the error, and nothing written.
    EXPECT_THROW(window.saveTable(dir.filePath("missing/study.csv")), chart::EWriteError);
    // Cancelled: nothing.
    window.setPathChooser([](const QString&, const QString&, const QString&) { return QString(); });
    window.saveTableAs();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(StudyTableTest, CtrlCCopiesTheHeaderOfTheColumnsSelected) {
    window.countsEdit()->setText("8 16");
    window.runStudy();
    QTableWidget& table = *window.table();
    table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    window.show();
    window.activateWindow();
    // Keyboard focus takes effect only in an active window, so the wait comes before setFocus and
    // the key press.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "n\th\n8\t0.375\n16\t0.1875\n");
}

TEST_F(StudyTableTest, OpensLargeEnoughForEveryColumnAndTheDefaultRows) {
    // No counts are typed, so the window's own default list runs.
    window.runStudy();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableWidget& table = *window.table();
    const QRect room = window.screen()->availableGeometry();
    EXPECT_LE(window.width(), room.width());
    EXPECT_LE(window.height(), room.height());
    // A window as wide as the screen's free area may need to scroll, so the scroll bar is checked
    // only when there was room to spare; a maximum of 0 means nothing is cut off. The height is
    // treated the same way.
    if (window.width() < room.width()) {
        EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0);
    }
    if (window.height() < room.height()) {
        EXPECT_EQ(table.verticalScrollBar()->maximum(), 0);
    }
}

} // namespace

namespace {

// The study chart's menu has no entries of runs, and a study whose values leave the doubles
// says so in the picture.
TEST_F(StudyTableTest, TheStudyChartsMenuAndValuesBeyondTheDoubles) {
    QMenu menu;
    chart::TMenuState state;
    state.runEntries = false;
    chart::BuildChartMenu(menu, state);
    for (const QAction* action : menu.actions()) {
        EXPECT_NE(action->data().toInt(), chart::ShowErrors);
        EXPECT_NE(action->data().toInt(), chart::KeepRuns);
    }
    // e^720 is about 10^312, beyond the largest double (about 1.8 * 10^308) but well within an
    // 80-bit extended. The rows therefore succeed while their errors cannot be drawn.
    texts = {"700", "720", "2"};
    window.countsEdit()->setText("500 1000");
    window.runStudy();
    ASSERT_TRUE(window.study().rows[0].ok);
    const std::vector<std::string>& title = window.chartView()->chart()->Title.Text;
    ASSERT_EQ(title.size(), 2u);
    EXPECT_EQ(title[1], "Values beyond the range of doubles are not drawn");
    // Back in the usual range the second title line must go, so the note may not outlive the run
    // that caused it.
    texts = {"1", "4", "2"};
    window.runStudy();
    EXPECT_EQ(window.chartView()->chart()->Title.Text.size(), 1u);
}

} // namespace
