// SPDX-License-Identifier: MIT
// The user's settings of a test run in a temporary folder of its own, never the real home's.
#pragma once

#include <QSettings>
#include <QTemporaryDir>

// While it lives, QSettings reads and writes the user's settings under a fresh temporary
// folder. Make it before anything reads a setting.
class TSettingsFolder {
public:
    TSettingsFolder() {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, folder_.path());
        }
    }
    QString Path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
};
