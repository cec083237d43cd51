// SPDX-License-Identifier: MIT
// The program in Russian and in English: with the program's translations and Qt's installed
// for a locale named here (not the one of the environment), the program's own texts and Qt's
// dialogs speak its language, and the window's fixed texts stay as they are in every language.
#include "chart/io/file_writer.h"
#include "chart/widget/chart_view.h"
#include "runtime/exceptions.h"
#include "test_support.h"
#include "window/app/command_line.h"
#include "window/app/display_probe.h"
#include "window/app/translations.h"
#include "window/errors/error_box.h"
#include "window/errors/error_report.h"
#include "window/errors/error_text.h"
#include "window/errors/memory_reserve.h"
#include "window/form/bit_btn.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct LanguageCase {
    const char* name;
    QLocale locale;
    bool translated; // whether the program has a translation for it (English has the plural
                     // forms of the texts with a count)
    // The program's own texts.
    const char* maximizedHelp;
    const char* usageWord; // Qt's: the help's first line
    const char* refusal;
    const char* unknownOption; // Qt's: the refusal of an option it does not know
    const char* noDisplay;
    const char* failure;
    const char* outOfMemory;
    const char* dialogMemory;
    std::vector<const char*> chartMenu;
    // Qt's own buttons.
    const char* cancel;
    const char* save;
};

// The source texts: what every locale without a translation of its own shows.
LanguageCase English(const char* name, QLocale locale) {
    return {
        name,
        locale,
        false,
        "Open the window maximised.",
        "Usage:",
        "unexpected argument 'now'.",
        "Unknown option 'bogus'.",
        "Euler: cannot open the window: the program needs a graphical display, and DISPLAY is not "
        "set.",
        "Exception EZeroDivide in module Euler at TForm1::TForm1.\n"
        "Floating point division by zero.\n",
        "Out of memory",
        "Not enough memory to open the file dialog",
        {"&Copy picture", "Save picture as &PNG", "Save picture as &SVG…", "Save picture as PD&F…",
         "Save &data as CSV…", "Show &errors", "&Logarithmic Y axis", "&Grid", "&Keep earlier runs",
         "Sho&w series", "&Reset zoom", "Text si&ze", "Con&vergence study…", "&Table of nodes…",
         "E&xplore n…", "Cle&ar earlier points", "Descriptive &names", "Compare &methods"},
        "Cancel",
        "&Save"};
}

const LanguageCase kLanguages[] = {
    {"Russian",
     QLocale(QLocale::Russian, QLocale::Russia),
     true,
     "Открыть окно развёрнутым.",
     "Использование:",
     "лишний аргумент «now».",
     "Неизвестный параметр «bogus».",
     "Euler: окно не открыть: программе нужен графический дисплей, а переменная DISPLAY не "
     "задана.",
     "Исключение EZeroDivide в модуле Euler в TForm1::TForm1.\n"
     "Floating point division by zero.\n",
     "Недостаточно памяти",
     "Недостаточно памяти, чтобы открыть окно выбора файла",
     {"&Копировать рисунок", "Сохранить рисунок как &PNG", "Сохранить рисунок как &SVG…",
      "Сохранить рисунок как PD&F…", "Сохранить &данные как CSV…", "Показать &погрешности",
      "&Логарифмическая ось Y", "&Сетка", "&Оставлять прежние расчёты", "Показать &ряды",
      "Сбросить &масштаб", "Р&азмер текста", "Исследование с&ходимости…", "&Таблица узлов…",
      "&Изучение n…", "&Убрать прежние точки", "Описательные &названия", "Сра&внить методы"},
     "Отмена",
     "&Сохранить"},
    English("English", QLocale(QLocale::English, QLocale::UnitedStates)),
    English("C", QLocale::c()),
    // A language that the program does not speak, for which Qt has a translation of its own
    // (qtbase_de.qm): English throughout, Qt's words included.
    English("German", QLocale(QLocale::German, QLocale::Germany)),
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

bool QtHasRussian() {
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                         QStringLiteral("/qtbase_ru.qm"));
}

// The texts of the entries of the popup menu that opens next; it is then closed unpicked.
class MenuTexts {
public:
    MenuTexts() {
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) {
                return;
            }
            poll_.stop();
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    texts.push_back(action->text());
                }
            }
            menu->close();
        });
        poll_.start(5);
    }

    std::vector<QString> texts;

private:
    QTimer poll_;
};

class Language : public testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override {
        if (GetParam().translated && !QtHasRussian()) {
            GTEST_SKIP() << "Qt's Russian translation (qtbase_ru.qm) is not installed";
        }
        translations.emplace(GetParam().locale);
        translations->Install();
    }

    std::optional<window::TTranslations> translations;
};

TEST_P(Language, LoadsTheProgramsTextsAndQtsWhereThereAreThem) {
    // English, the language of the sources, stands in for a language without a translation.
    EXPECT_TRUE(translations->HasProgramTexts());
    if (GetParam().translated) {
        EXPECT_TRUE(translations->HasQtTexts());
    }
}

// A count in the chart's description takes the language's plural form.
TEST_P(Language, TheChartsDescriptionSpeaksTheLanguageWithItsPlurals) {
    window::TForm1 form;
    // The description follows once the events at hand are handled.
    QCoreApplication::processEvents();
    const QString empty = form.Chart1->accessibleDescription();
    form.Button1->click();
    QCoreApplication::processEvents();
    const QString after = form.Chart1->accessibleDescription();
    if (GetParam().translated) {
        EXPECT_EQ(form.Chart1->accessibleName(), Utf8("График"));
        EXPECT_TRUE(empty.contains(Utf8("Series1: нет точек"))) << empty.toStdString();
        EXPECT_TRUE(after.contains(Utf8("Series1: 501 точка, X от 1 до 4"))) << after.toStdString();
    } else {
        EXPECT_EQ(form.Chart1->accessibleName(), "Chart");
        EXPECT_TRUE(empty.contains("Series1: no points")) << empty.toStdString();
        EXPECT_TRUE(after.contains("Series1: 501 points, X from 1 to 4")) << after.toStdString();
    }
}

TEST_P(Language, HelpAndRefusalsSpeakTheLanguage) {
    const LanguageCase& c = GetParam();
    const window::TStartRequest help =
        window::ReadCommandLine({QCoreApplication::arguments().value(0), "--help"});
    EXPECT_TRUE(help.standardOutput.contains(Utf8(c.maximizedHelp)))
        << help.standardOutput.toStdString();
    // Qt's own words of the help, and the program named by its file name in any language.
    const QString firstLine = help.standardOutput.section(u'\n', 0, 0);
    EXPECT_EQ(firstLine, Utf8(c.usageWord) + u' ' +
                             QFileInfo(QCoreApplication::arguments().value(0)).fileName() + u' ' +
                             QCoreApplication::translate("QCommandLineParser", "[options]"));
    const window::TStartRequest refused = window::ReadCommandLine({"Euler", "now"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.standardError.contains(Utf8(c.refusal)))
        << refused.standardError.toStdString();
    const window::TStartRequest unknown = window::ReadCommandLine({"Euler", "--bogus"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.standardError.contains(Utf8(c.unknownOption)))
        << unknown.standardError.toStdString();
}

TEST_P(Language, TheEndWithoutADisplayAndTheStartFailureSpeakTheLanguage) {
    const LanguageCase& c = GetParam();
    const QString reason = window::MissingDisplay({"Euler", "-platform", "xcb", "-display", ""});
    EXPECT_EQ(window::NoDisplayLine("Euler", reason), Utf8(c.noDisplay));
    // The error's class and message are the program's fixed ones, not translated.
    const window::TErrorReport error{"EZeroDivide", rt::EZeroDivide().Message().c_str()};
    EXPECT_EQ(window::StartupFailureText(error, "Euler", "TForm1::TForm1"), Utf8(c.failure));
}

TEST_P(Language, TheProgramsOwnErrorsSpeakTheLanguageAndTheFixedOnesDoNot) {
    const LanguageCase& c = GetParam();
    const auto describe = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return window::DescribeCurrentException();
        }
        return window::TErrorReport{};
    };
    EXPECT_EQ(describe([] { throw std::bad_alloc(); }).message, Utf8(c.outOfMemory));
    // More than any system gives: the file dialog is refused.
    window::SetMemoryReserveSize(std::size_t{1} << 52);
    window::SpendMemoryReserve();
    EXPECT_EQ(describe([] { window::WithRoomForDialog([] { return QString(); }); }).message,
              Utf8(c.dialogMemory));
    window::SetMemoryReserveSize(window::kMemoryReserveSize);
    EXPECT_EQ(describe([] { throw rt::EZeroDivide(); }).message, "Floating point division by zero");
}

// A file that cannot be written is told in one language, the program's: its frame and the
// system's reason, also where the system's own language is another (here Russian).
TEST_P(Language, AFileThatCannotBeWrittenIsToldInOneLanguage) {
    const LanguageCase& c = GetParam();
    const std::string before = std::setlocale(LC_MESSAGES, nullptr);
    const bool russianSystem = std::setlocale(LC_MESSAGES, "ru_RU.UTF-8") != nullptr;
    const QString russianReason = QString::fromLocal8Bit(std::strerror(ENOENT));
    const QString path = QStringLiteral("/nonexistent-folder-of-euler/chart.csv");
    std::string message;
    try {
        chart::WriteFile(path, [](QIODevice& device) { return device.write("x") == 1; });
    } catch (const chart::EWriteError& e) {
        message = e.Message();
    }
    std::setlocale(LC_MESSAGES, before.c_str());
    if (c.translated) {
        EXPECT_EQ(QString::fromStdString(message),
                  "Не удалось записать файл «" + path + "»: " + russianReason)
            << message;
        EXPECT_EQ(QString::fromStdString(message).contains("No such file"), !russianSystem)
            << message;
    } else {
        EXPECT_EQ(message, "Cannot write the file \"" + path.toStdString() +
                               "\": No such file or directory");
    }
}

TEST_P(Language, TheWindowsFixedTextsStayAsTheyAre) {
    RecordingPresenter boxes;
    window::TForm1 form;
    EXPECT_EQ(form.windowTitle(), "Form1");
    EXPECT_EQ(form.Label1->text(), Utf8("Интервал"));
    EXPECT_EQ(form.Label2->text(), Utf8("Кол-во уравнений"));
    EXPECT_EQ(form.Label3->text(), Utf8("Кол-во узлов сетки"));
    EXPECT_EQ(form.Button1->text(), Utf8("Решить систему"));
    EXPECT_EQ(form.BitBtn1->text(), "&Close");
    EXPECT_EQ(form.chart1Model().Title.Text, std::vector<std::string>{"TChart"});
    EXPECT_EQ(form.Series1->Name(), "Series1");
    EXPECT_EQ(form.Series2->Name(), "Series2");
    EXPECT_EQ(form.Series3->Name(), "Series3");
    EXPECT_EQ(form.Series4->Name(), "Series4");
    const std::vector<std::pair<QLineEdit*, const char*>> names{{form.Edit1, "Интервал, начало"},
                                                                {form.Edit2, "Интервал, конец"},
                                                                {form.Edit3, "Кол-во уравнений"},
                                                                {form.Edit4, "Кол-во узлов сетки"}};
    for (const auto& [edit, name] : names) {
        EXPECT_EQ(edit->accessibleName(), Utf8(name));
    }
    // A run's conversion error is the program's fixed wording.
    form.Edit1->setText("abc");
    form.Button1->click();
    ASSERT_EQ(boxes.boxes.size(), 1U);
    EXPECT_EQ(boxes.boxes[0].text, "'abc' is not a valid floating point value.");
}

TEST_P(Language, TheChartsMenuSpeaksTheLanguage) {
    window::TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    MenuTexts menu;
    form.Chart1->openContextMenu(form.Chart1->rect().center());
    std::vector<QString> expected;
    for (const char* text : GetParam().chartMenu) {
        expected.push_back(Utf8(text));
    }
    EXPECT_EQ(menu.texts, expected);
}

TEST_P(Language, QtsMessageBoxAndFileDialogSpeakTheLanguage) {
    const LanguageCase& c = GetParam();
    const auto box = window::MakeErrorBox("Euler", "text");
    // Qt's Russian keeps "OK" as it is.
    EXPECT_EQ(box->button(QMessageBox::Ok)->text(), "OK");
    box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), Utf8(c.cancel));

    // The save dialog as the chart opens it: Qt's own, not the desktop's.
    QFileDialog dialog(nullptr, "Save", QString(), "PNG (*.png)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Save), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text(), Utf8(c.save));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), Utf8(c.cancel));
}

INSTANTIATE_TEST_SUITE_P(Locales, Language, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<LanguageCase>& info) {
                             return std::string(info.param.name);
                         });

// Without any installed translations the texts are as written, whatever the environment's
// locale.
TEST(Translated, GivesTheSourceTextWithoutTranslations) {
    EXPECT_EQ(window::Translated("window::Startup", "DISPLAY is not set"), "DISPLAY is not set");
}

// After Russian, an English set installed in its place takes over again.
TEST(Translated, FollowsTheTranslationsInstalledLast) {
    if (!QtHasRussian()) {
        GTEST_SKIP() << "Qt's Russian translation (qtbase_ru.qm) is not installed";
    }
    {
        window::TTranslations russian(QLocale(QLocale::Russian, QLocale::Russia));
        russian.Install();
        EXPECT_EQ(window::Translated("window::Startup", "DISPLAY is not set"),
                  Utf8("переменная DISPLAY не задана"));
        window::TTranslations english(QLocale(QLocale::English, QLocale::UnitedStates));
        english.Install();
        EXPECT_EQ(window::Translated("window::Startup", "DISPLAY is not set"),
                  "DISPLAY is not set");
    }
    EXPECT_EQ(window::Translated("window::Startup", "DISPLAY is not set"), "DISPLAY is not set");
}

} // namespace
