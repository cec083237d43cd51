// SPDX-License-Identifier: MIT
// The decimal separator taken from a locale's decimal symbol.
#include "regional/decimal_separator.h"

#include <QLocale>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

TEST(DecimalSeparator, IsTheFirstCharacterOfTheLocalesDecimalSymbol) {
    struct Case {
        QLocale locale;
        char32_t separator;
    };
    const Case cases[] = {
        {QLocale::c(), U'.'},
        {QLocale(QLocale::English, QLocale::UnitedStates), U'.'},
        {QLocale(QLocale::German, QLocale::Germany), U','},
        {QLocale(QLocale::Russian, QLocale::Russia), U','},
        // Beyond ASCII: the Arabic decimal separator, two bytes in UTF-8.
        {QLocale(QLocale::Arabic, QLocale::Egypt), U'\u066B'},
        {QLocale(QLocale::Persian, QLocale::Iran), U'\u066B'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(regional::DecimalSeparatorOf(c.locale)),
                  static_cast<std::uint32_t>(c.separator))
            << c.locale.name().toStdString();
    }
}

} // namespace
