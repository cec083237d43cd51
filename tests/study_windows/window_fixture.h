// SPDX-License-Identifier: MIT
// A window of the study (the study's, Explore n's) that reads the texts 1, 4, 2, with the
// floating-point environment set and numbers in the C locale.
#pragma once

#include "runtime/fpu.h"

#include <QLocale>
#include <array>
#include <gtest/gtest.h>
#include <string>

template <class TWindow>
class TWindowFixture : public testing::Test {
protected:
    void SetUp() override {
        rt::fpu::Initialise();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    std::array<std::string, 3> texts{"1", "4", "2"};
    TWindow window{[this] { return texts; }, [] { return U'.'; }};
};
