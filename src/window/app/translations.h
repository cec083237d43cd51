// SPDX-License-Identifier: MIT
// The loading of the program's translations and Qt's, for the user's language.
// The program's own texts (translations/euler_*.ts, built into the program as
// :/i18n/euler_*.qm) and Qt's own (qtbase_*.qm of the Qt installation: dialog buttons, the file
// dialog, the command line parser's help), chosen by the languages of a locale in their order.
// English is the language the program is written in: a locale for which the program has no
// file (English, C, German, ...) takes its English texts and Qt's English, so that every text
// stays as written; Qt's texts are never loaded in a language that the program does not speak.
#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace window {

class TTranslations {
public:
    // Loads the program's texts and Qt's for locale.
    explicit TTranslations(const QLocale& locale = QLocale::system());
    // Takes both out of the application object again.
    ~TTranslations();
    TTranslations(const TTranslations&) = delete;
    TTranslations& operator=(const TTranslations&) = delete;

    // Whether a file was found for the locale.
    bool HasProgramTexts() const { return hasProgram_; }
    bool HasQtTexts() const { return hasQt_; }

    // Puts both into the application object that exists now; call it again for each new one
    // (the object that reads --help before a display is there, then the program's own). From
    // now on, Translated takes the program's texts from here.
    void Install();

private:
    QTranslator program_;
    QTranslator qt_;
    bool hasProgram_ = false;
    bool hasQt_ = false;
};

// The program's text source of context in the language of the TTranslations installed last, or
// source as it is written. Unlike QCoreApplication::translate it needs no application object,
// and so also serves while one is being built (a window system that cannot start ends the
// program there). Mark source with QT_TRANSLATE_NOOP(context, ...) so that lupdate finds it.
QString Translated(const char* context, const char* source);

} // namespace window
