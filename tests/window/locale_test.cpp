// SPDX-License-Identifier: MIT
// The decimal separator comes from the system's regional settings: here a German locale,
// whose decimal symbol is the comma, set before the application starts.
#include "../chart/settings_folder.h"
#include "runtime/fpu.h"
#include "test_support.h"
#include "window/app/application.h"
#include "window/form/density.h"
#include "window/form/unit1.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(CommaLocale, Edit1AndEdit2TakeTheCommaAndRefuseThePoint) {
    RecordingPresenter boxes;
    window::TForm1 form;
    ASSERT_EQ(form.decimalSeparator(), U',');

    form.Edit1->setText("1,5");
    form.Edit2->setText(" 2,5e0 ");
    form.Button1->click();
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_EQ(form.Series1->Count(), 501u);
    EXPECT_DOUBLE_EQ(form.Series1->XValue(0), 1.5);
    EXPECT_DOUBLE_EQ(form.Series1->XValue(500), 2.5);

    form.Edit1->setText("1.5");
    form.Button1->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "'1.5' is not a valid floating point value.");
    EXPECT_EQ(form.Series1->Count(), 501u);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        qputenv(name, "de_DE.UTF-8");
    }
    // The folder of the last save is kept in a folder of this run; made after the locale is
    // set, as it is the first to ask Qt for the system's locale.
    const TSettingsFolder settings;
    rt::fpu::Initialise();
    testing::InitGoogleTest(&argc, argv);
    int qtArgc = 1;
    window::UseWholeDevicePixelRatios();
    window::TApplication application(qtArgc, argv);
    return RUN_ALL_TESTS();
}
