// SPDX-License-Identifier: MIT
// The program's translations and Qt's, loaded and installed.
#include "window/app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace window {

namespace {

const QTranslator*& CurrentProgramTexts() {
    static const QTranslator* texts = nullptr;
    return texts;
}

} // namespace

TTranslations::TTranslations(const QLocale& locale) {
    // English, the language of the sources, where the locale asks for none of the others: its
    // file holds the plural forms of the texts with a count.
    hasProgram_ = program_.load(locale, QStringLiteral("euler"), QStringLiteral("_"),
                                QStringLiteral(":/i18n")) ||
                  program_.load(QStringLiteral("euler_en"), QStringLiteral(":/i18n"));
    // Qt's own texts only in the language that the program's texts take: a locale of a
    // language that the program does not speak (German, say) is English throughout, not Qt's
    // German around the program's English.
    const QLocale spoken(hasProgram_ ? program_.language() : QStringLiteral("en"));
    hasQt_ = qt_.load(spoken, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

TTranslations::~TTranslations() {
    if (QCoreApplication::instance()) {
        QCoreApplication::removeTranslator(&program_);
        QCoreApplication::removeTranslator(&qt_);
    }
    if (CurrentProgramTexts() == &program_) {
        CurrentProgramTexts() = nullptr;
    }
}

void TTranslations::Install() {
    // The translator installed last is asked first: the program's own texts before Qt's.
    if (hasQt_) {
        QCoreApplication::installTranslator(&qt_);
    }
    if (hasProgram_) {
        QCoreApplication::installTranslator(&program_);
    }
    CurrentProgramTexts() = hasProgram_ ? &program_ : nullptr;
}

QString Translated(const char* context, const char* source) {
    if (const QTranslator* texts = CurrentProgramTexts()) {
        QString text = texts->translate(context, source);
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QString::fromUtf8(source);
}

} // namespace window
