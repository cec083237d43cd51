// SPDX-License-Identifier: MIT
// The save dialog: it never waits on a special file (a FIFO, /proc, /dev) nor reads a file to
// tell its type, when it closes the focus is back at the control that had it, and its parent
// may be destroyed while it is up.
#include "dialogs/file_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Ends the test binary when the GUI thread has not come back within the time: a dialog that
// hangs must fail the test, not stop it for good.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fputs("the file dialog held up the GUI thread\n", stderr);
                  std::_Exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

// Waits, inside the dialog's loop, for the file dialog and does with it what act says; gives
// up after a few seconds.
void WithNextDialog(const std::function<void(QFileDialog&)>& act) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QTimer::singleShot(10000, poll, [poll] { poll->deleteLater(); });
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            return;
        }
        poll->deleteLater();
        act(*dialog);
    });
    poll->start();
}

QLineEdit* FileNameBox(QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The user types text into the file name box and waits a little, as the dialog lists and
// completes what is typed.
void TypeAndLook(QFileDialog& dialog, const QString& text) {
    QLineEdit* name = FileNameBox(dialog);
    ASSERT_TRUE(name);
    name->clear();
    QTest::keyClicks(name, text);
    QTest::qWait(600);
}

class FileDialog : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&first);
        layout->addWidget(&second);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        second.setFocus();
        ASSERT_EQ(QApplication::focusWidget(), &second);
        // No save before the test.
        QSettings().clear();
    }

    QWidget window;
    QLineEdit first;
    QLineEdit second;
};

TEST_F(FileDialog, SpecialFilesNeverHoldItUp) {
    QTemporaryDir dir;
    // A FIFO with no writer: opening it to read its first bytes would wait for ever.
    ASSERT_EQ(mkfifo(QDir(dir.path()).filePath("pipe").toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QDir(dir.path()).filePath("pipe.csv").toLocal8Bit().constData(), 0600), 0);

    const Watchdog watchdog(std::chrono::seconds(40));
    bool looked = false;
    WithNextDialog([&](QFileDialog& dialog) {
        for (const QString& folder : {dir.path() + "/", QStringLiteral("/proc/"),
                                      QStringLiteral("/dev/"), QStringLiteral("/proc/self/")}) {
            dialog.setDirectory(folder);
            TypeAndLook(dialog, folder);
            TypeAndLook(dialog, folder + "k");
        }
        looked = true;
        QTest::keyClick(FileNameBox(dialog), Qt::Key_Escape);
    });
    const QString chosen =
        dialogs::AskSaveFileName(&window, "Save", "CSV table (*.csv)", dir.filePath("chart.csv"));
    EXPECT_TRUE(looked);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(FileDialog, GivesTheNameTypedAndTheFocusBackAfterASaveOrEscape) {
    QTemporaryDir dir;
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "escape");
        WithNextDialog([&](QFileDialog& dialog) {
            QLineEdit* name = FileNameBox(dialog);
            ASSERT_TRUE(name);
            name->setText(dir.filePath("table.csv"));
            QTest::keyClick(name, save ? Qt::Key_Return : Qt::Key_Escape);
        });
        const QString chosen = dialogs::AskSaveFileName(&window, "Save", "CSV table (*.csv)",
                                                        dir.filePath("chart.csv"));
        EXPECT_EQ(chosen, save ? dir.filePath("table.csv") : QString());
        // A wait that succeeds returns at once; the bound is wide for a busy 2-core machine.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &second; }, 10000));
        EXPECT_EQ(QApplication::activeWindow(), &window);
    }
}

// A name typed without a suffix takes the format's suffix before the dialog looks for the file:
// the question "replace?" is asked of the file that would be written, and No keeps it.
TEST_F(FileDialog, ANameWithoutItsSuffixIsAskedAboutAsTheFileWritten) {
    QTemporaryDir dir;
    const QByteArray old = "series,x,y\nold,1,2\n";
    {
        QFile file(dir.filePath("report.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }
    ASSERT_EQ(mkfifo(QDir(dir.path()).filePath("pipe.csv").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.csv"));

    const Watchdog watchdog(std::chrono::seconds(60));
    struct TCase {
        const char* typed;
        QMessageBox::StandardButton answer; // NoButton: no question is to come
        QString chosen;
    };
    const TCase cases[] = {
        {"report", QMessageBox::No, QString()},
        {"report", QMessageBox::Yes, dir.filePath("report.csv")},
        {"pipe", QMessageBox::Yes, dir.filePath("pipe.csv")},
        {"new", QMessageBox::NoButton, dir.filePath("new.csv")},
        // A folder of that name is opened, and the dialog stays until Escape.
        {"folder", QMessageBox::NoButton, QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.answer == QMessageBox::Yes  ? " yes"
                                             : c.answer == QMessageBox::No ? " no"
                                                                           : ""));
        bool asked = false;
        bool stayed = false;
        WithNextDialog([&](QFileDialog& dialog) {
            QLineEdit* name = FileNameBox(dialog);
            ASSERT_TRUE(name);
            name->setText(c.typed);
            // The question comes as a box with a loop of its own, over the dialog: it is
            // answered from a timer while the key press waits for it.
            auto* answer = new QTimer(&dialog);
            answer->setInterval(10);
            QObject::connect(answer, &QTimer::timeout, answer, [&, answer] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible()) {
                    return;
                }
                asked = true;
                answer->stop();
                box->button(c.answer == QMessageBox::NoButton ? QMessageBox::No : c.answer)
                    ->click();
            });
            answer->start();
            QTest::keyClick(name, Qt::Key_Return);
            delete answer;
            if (dialog.isVisible() && !QTest::qWaitFor([&] { return !dialog.isVisible(); }, 500)) {
                stayed = true;
                QTest::keyClick(FileNameBox(dialog), Qt::Key_Escape);
            }
        });
        const QString chosen = dialogs::AskSaveFileName(&window, "Save", "CSV table (*.csv)",
                                                        dir.filePath("chart.csv"));
        EXPECT_EQ(asked, c.answer != QMessageBox::NoButton);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(stayed, c.chosen.isEmpty());
    }
    QFile file(dir.filePath("report.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_FALSE(QFile::exists(dir.filePath("report")));
}

TEST_F(FileDialog, TellsTypesByNameNotByContent) {
    QTemporaryDir dir;
    // The first bytes of a PNG picture, in a file whose name says nothing of its type.
    const QString path = dir.filePath("data");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 16);
    }
    // Whoever reads the file takes it for a picture.
    ASSERT_EQ(QMimeDatabase().mimeTypeForFile(path).name(), "image/png");

    QString listed;
    WithNextDialog([&](QFileDialog& dialog) {
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_TRUE(model);
        const auto type = [&] { return model->index(path, 2).data().toString(); };
        // The model's thread lists the folder: wide, for a busy 2-core machine.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !type().isEmpty(); }, 10000));
        listed = type();
        QTest::keyClick(FileNameBox(dialog), Qt::Key_Escape);
    });
    dialogs::AskSaveFileName(&window, "Save", "Any file (*)", dir.filePath("chart.csv"));
    EXPECT_EQ(listed, "File");
}

TEST_F(FileDialog, ItsParentMayBeDestroyedWhileItIsUp) {
    QTemporaryDir dir;
    QPointer<QWidget> parent = new QWidget(&window);
    bool destroyed = false;
    WithNextDialog([&](QFileDialog&) {
        delete parent.data();
        destroyed = true;
    });
    const QString chosen =
        dialogs::AskSaveFileName(parent, "Save", "CSV table (*.csv)", dir.filePath("chart.csv"));
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(parent);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The dialog opens in the folder of the last save and offers its file's stem, with the suffix
// of what is saved now; the two are in the user's settings file, for the next start.
TEST_F(FileDialog, OpensInTheFolderOfTheLastSaveWithItsStem) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("reports");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Before any save: home, and the chart's own name.
    EXPECT_EQ(dialogs::ProposedSavePath("csv"), QDir::home().filePath("chart.csv"));

    WithNextDialog([&](QFileDialog& dialog) {
        FileNameBox(dialog)->setText(QDir(folder).filePath("run.5.csv"));
        QTest::keyClick(FileNameBox(dialog), Qt::Key_Return);
    });
    ASSERT_EQ(dialogs::AskSaveFileName(&window, "Save", "CSV table (*.csv)",
                                       dialogs::ProposedSavePath("csv")),
              QDir(folder).filePath("run.5.csv"));

    // Within the run: the next dialog, for another kind of file.
    const QString proposed = dialogs::ProposedSavePath("png");
    EXPECT_EQ(proposed, QDir(folder).filePath("run.5.png"));
    QString shownFolder;
    QString shownName;
    WithNextDialog([&](QFileDialog& dialog) {
        shownFolder = dialog.directory().absolutePath();
        shownName = FileNameBox(dialog)->text();
        QTest::keyClick(FileNameBox(dialog), Qt::Key_Escape);
    });
    EXPECT_TRUE(dialogs::AskSaveFileName(&window, "Save", "PNG image (*.png)", proposed).isEmpty());
    EXPECT_EQ(shownFolder, folder);
    EXPECT_EQ(shownName, "run.5.png");
    // Escape keeps the last save as it was.
    EXPECT_EQ(dialogs::ProposedSavePath("svg"), QDir(folder).filePath("run.5.svg"));

    // For the next start: the settings file on the disk holds the folder and the stem.
    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << settings.fileName().toStdString();
    const QString stored = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(stored.contains(folder)) << stored.toStdString();
    EXPECT_TRUE(stored.contains("run.5")) << stored.toStdString();
}

// A stored folder that has gone, or that can no longer be written, gives way to home; the
// stem stays.
TEST_F(FileDialog, AFolderThatHasGoneOrIsReadOnlyGivesWayToHome) {
    struct TCase {
        const char* name;
        std::function<void(const QString& folder)> change;
    };
    const TCase cases[] = {
        {"as it was", [](const QString&) {}},
        {"removed", [](const QString& folder) { QDir(folder).removeRecursively(); }},
        {"a file in its place",
         [](const QString& folder) {
             QDir(folder).removeRecursively();
             QFile file(folder);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
        {"read-only",
         [](const QString& folder) {
             ASSERT_EQ(chmod(folder.toLocal8Bit().constData(), 0500), 0);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "read-only" && geteuid() == 0) {
            continue; // root writes into any folder
        }
        QTemporaryDir dir;
        const QString folder = dir.filePath("out");
        ASSERT_TRUE(QDir().mkpath(folder));
        WithNextDialog([&](QFileDialog& dialog) {
            FileNameBox(dialog)->setText(QDir(folder).filePath("table.csv"));
            QTest::keyClick(FileNameBox(dialog), Qt::Key_Return);
        });
        ASSERT_FALSE(
            dialogs::AskSaveFileName(&window, "Save", "CSV table (*.csv)", "chart.csv").isEmpty());
        c.change(folder);
        const bool kept = std::string(c.name) == "as it was";
        EXPECT_EQ(dialogs::ProposedSavePath("pdf"),
                  QDir(kept ? folder : QDir::homePath()).filePath("table.pdf"));
        chmod(folder.toLocal8Bit().constData(), 0700);
    }
}

} // namespace
