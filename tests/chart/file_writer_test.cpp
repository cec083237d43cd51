// SPDX-License-Identifier: MIT
// Files written whole or not at all, for every format the chart writes: a file system that
// takes only the first N bytes (the process's file size limit, which fails a write the way a
// full disk does: a short write, then an error) for N at each buffer boundary of the
// writers, with and without an existing file of the same name.
#include "chart/io/chart_export.h"
#include "chart/io/file_writer.h"
#include "chart/io/replacement_file.h"
#include "view_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the bytes as the file at path, as an earlier save left it; false when it could not.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

// While it lives, no file of the process grows beyond the limit: the write that would cross it
// writes what fits, the next fails with EFBIG ("File too large"), and the signal that would
// end the process is ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            throw std::runtime_error("setrlimit failed");
        }
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_signal_)(int) = nullptr;
};

// One format: how the program writes it to a path.
struct Format {
    const char* name;
    const char* suffix;
    std::function<void(chart::TChartView& view, const QString& path)> save;
};

std::ostream& operator<<(std::ostream& out, const Format& f) {
    return out << f.name;
}

// The view at twice its size, as a PNG.
void SaveTwiceAsLargePng(chart::TChartView& view, const QString& path) {
    QImage image(view.size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    view.render(&image);
    chart::WriteFile(path, [&image](QIODevice& device) { return chart::WritePng(image, device); });
}

// The view drawn into a PDF, whose writer does not look at the results of its writes.
void SavePdf(chart::TChartView& view, const QString& path) {
    chart::WriteFile(path, [&view](QIODevice& device) {
        QPdfWriter pdf(&device);
        pdf.setCreator(QStringLiteral("test"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            return false;
        }
        painter.scale(4, 4);
        view.render(&painter);
        return painter.end();
    });
}

const Format kFormats[] = {
    {"Png1x", ".png", [](chart::TChartView& v, const QString& p) { v.savePicture(p); }},
    {"Png2x", ".png", SaveTwiceAsLargePng},
    {"Svg", ".svg", [](chart::TChartView& v, const QString& p) { v.savePicture(p); }},
    {"Pdf", ".pdf", SavePdf},
    {"Csv", ".csv", [](chart::TChartView& v, const QString& p) { v.saveData(p); }},
};

class FileWriter : public Chart1Model, public testing::WithParamInterface<Format> {
protected:
    void SetUp() override {
        Chart1Model::SetUp();
        Solve(chart, 1, 4, 2, 500);
        Solve(chart, 0.5L, 3, 2, 700);
    }
};

// The sizes at which a writer's buffers pass their bytes on (4 KiB pages, the 16 KiB of Qt's
// devices and streams, zlib's and the CSV's 64 KiB), each with its neighbours, and the last
// byte of the file.
std::vector<qint64> FailurePoints(qint64 size) {
    std::set<qint64> points{0, 1, size - 1};
    for (const qint64 boundary : {4096, 8192, 16384, 32768, 65536, 131072}) {
        for (const qint64 n : {boundary - 1, boundary, boundary + 1}) {
            points.insert(n);
        }
    }
    std::vector<qint64> below;
    std::copy_if(points.begin(), points.end(), std::back_inserter(below),
                 [size](qint64 n) { return n >= 0 && n < size; });
    return below;
}

TEST_P(FileWriter, AFileCutShortLeavesNothingAndTheOldFileWhole) {
    const Format& format = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart") + format.suffix);
    format.save(view, path);
    const QByteArray whole = ReadAll(path);
    ASSERT_GT(whole.size(), 4096) << "too small a file to cross the boundaries";
    QFile::remove(path);

    const QByteArray old = QByteArray("the file as it was\n").repeated(50);
    for (const bool existing : {false, true}) {
        for (const qint64 n : FailurePoints(whole.size())) {
            SCOPED_TRACE(testing::Message()
                         << format.name << ": " << n << " of " << whole.size() << " bytes, "
                         << (existing ? "an" : "no") << " existing file");
            if (existing) {
                ASSERT_TRUE(WriteBytes(path, old));
            }
            const QStringList before = Entries(dir.path());
            std::string error;
            try {
                const FileSizeLimit limit(static_cast<rlim_t>(n));
                format.save(view, path);
            } catch (const chart::EWriteError& e) {
                error = e.Message();
            }
            EXPECT_EQ(error,
                      "Cannot write the file \"" + path.toStdString() + "\": File too large");
            EXPECT_EQ(Entries(dir.path()), before);
            if (existing) {
                EXPECT_EQ(ReadAll(path), old);
            } else {
                EXPECT_FALSE(QFile::exists(path));
            }
        }
    }

    // With room for every byte, the file is written whole, over the old one.
    {
        const FileSizeLimit limit(static_cast<rlim_t>(whole.size()));
        format.save(view, path);
    }
    EXPECT_EQ(ReadAll(path).size(), whole.size());
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("chart") + format.suffix});
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, FileWriter, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format>& info) {
                             return std::string(info.param.name);
                         });

// A producer that fails on its own, or throws, after writing part of the file.
TEST(WriteFile, AProducerThatFailsOrThrowsLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    const QByteArray old("old bytes\n");
    ASSERT_TRUE(WriteBytes(path, old));
    const QByteArray part(100000, 'x');
    try {
        chart::WriteFile(path, [&part](QIODevice& device) {
            device.write(part);
            return false;
        });
        ADD_FAILURE() << "no error";
    } catch (const chart::EWriteError& e) {
        EXPECT_EQ(e.Message(), "Cannot write the file \"" + path.toStdString() +
                                   "\": the data could not be encoded");
    }
    EXPECT_THROW(chart::WriteFile(path,
                                  [&part](QIODevice& device) -> bool {
                                      device.write(part);
                                      throw std::bad_alloc();
                                  }),
                 std::bad_alloc);
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("data.csv")});
}

// A Cancel that comes after the producer's last step, while the bytes go out to the disk, is
// still heard before the rename: the old file stays and nothing is left beside it. Without a
// Cancel the same progress lets the file through.
TEST(WriteFile, ACancelAfterTheLastStepLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    const QByteArray old("old bytes\n");
    ASSERT_TRUE(WriteBytes(path, old));
    const QByteArray part(100000, 'x');
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "not cancelled");
        rt::TProgress progress;
        const auto produce = [&](QIODevice& device) {
            progress.Step(1, 1);
            device.write(part);
            if (cancelled) {
                progress.Cancel();
            }
            return true;
        };
        if (cancelled) {
            EXPECT_THROW(chart::WriteFile(path, produce, &progress), rt::ECancelled);
            EXPECT_EQ(ReadAll(path), old);
        } else {
            chart::WriteFile(path, produce, &progress);
            EXPECT_EQ(ReadAll(path), part);
        }
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("data.csv")});
    }
}

// A target that is not a regular file is refused with its reason and stays as it was; nothing
// is left beside it.
TEST(WriteFile, ATargetThatIsNoRegularFileIsRefused) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    for (const QString& path : {fifo, folder}) {
        SCOPED_TRACE(path.toStdString());
        bool produced = false;
        try {
            chart::WriteFile(path, [&produced](QIODevice& device) {
                produced = true;
                return device.write("bytes") == 5;
            });
            ADD_FAILURE() << "no error";
        } catch (const chart::EWriteError& e) {
            EXPECT_EQ(e.Message(),
                      "Cannot write the file \"" + path.toStdString() + "\": not a regular file");
        }
        EXPECT_FALSE(produced);
    }
    QFileInfo pipe(fifo);
    EXPECT_FALSE(pipe.isFile());
    EXPECT_TRUE(pipe.exists());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden),
              (QStringList{QStringLiteral("folder.csv"), QStringLiteral("pipe.csv")}));
}

// The bytes reach the file in the order they were written: a producer cannot seek back to
// write over some of them.
TEST(WriteFile, TheDeviceRefusesToSeek) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    chart::WriteFile(path, [](QIODevice& device) {
        EXPECT_TRUE(device.isSequential());
        EXPECT_EQ(device.write("head"), 4);
        EXPECT_FALSE(device.seek(0));
        EXPECT_EQ(device.write("tail"), 4);
        return true;
    });
    EXPECT_EQ(ReadAll(path), "headtail");
}

// Names at the system's limit: a target whose name has the most bytes a name may have is
// written and replaced, in ASCII and in two-byte characters; the temporary name beside it
// stays within the limit and ends no character halfway; an existing file's permissions stay.
TEST(WriteFile, ANameOfTheLongestLengthIsReplaced) {
    QTemporaryDir dir;
    const QString ascii = QString(255, QLatin1Char('n'));
    // 127 characters of two bytes and one of one: 255 bytes.
    const QString cyrillic = QString(127, QChar(0x0436)) + QLatin1Char('a');
    ASSERT_EQ(cyrillic.toUtf8().size(), 255);
    for (const QString& name : {ascii, cyrillic}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        chart::WriteFile(path, [](QIODevice& device) { return device.write("first") == 5; });
        ASSERT_EQ(ReadAll(path), "first");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        chart::WriteFile(path, [](QIODevice& device) { return device.write("second") == 6; });
        EXPECT_EQ(ReadAll(path), "second");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(Entries(dir.path()), QStringList{name});
        ASSERT_TRUE(QFile::remove(path));
    }

    const std::string bytes = cyrillic.toUtf8().toStdString();
    const std::string temporary = chart::TemporaryName(bytes, "Ab12cD", 255);
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_EQ(temporary.substr(temporary.size() - 7), ".Ab12cD");
    // Whole characters: the name reads back as UTF-8 and begins as the target's does.
    const QString back = QString::fromUtf8(temporary.c_str());
    EXPECT_EQ(back.toUtf8().toStdString(), temporary);
    EXPECT_TRUE(cyrillic.startsWith(back.chopped(7)));
    EXPECT_EQ(chart::TemporaryName("data.csv", "Ab12cD", 255), "data.csv.Ab12cD");
}

// A file that cannot be written says why in the system's words; nothing is left beside it.
TEST(WriteFile, AFailureGivesTheSystemsReason) {
    QTemporaryDir dir;
    const QString tooLong = dir.filePath(QString(256, QLatin1Char('n')));
    const QString noFolder = dir.filePath(QStringLiteral("missing/data.csv"));
    struct TCase {
        QString path;
        const char* reason;
    };
    for (const TCase& c :
         {TCase{tooLong, "File name too long"}, TCase{noFolder, "No such file or directory"}}) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            chart::WriteFile(c.path, [](QIODevice& device) { return device.write("x") == 1; });
            ADD_FAILURE() << "no error";
        } catch (const chart::EWriteError& e) {
            EXPECT_EQ(e.Message(),
                      "Cannot write the file \"" + c.path.toStdString() + "\": " + c.reason);
        }
    }
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

// A target that is a symbolic link: the file it points to is replaced, the link stays.
TEST(WriteFile, ALinkIsWrittenWhereItPoints) {
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.csv"));
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    chart::WriteFile(real, [](QIODevice& device) { return device.write("old") == 3; });
    ASSERT_TRUE(QFile::link(real, link));
    chart::WriteFile(link, [](QIODevice& device) { return device.write("new") == 3; });
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(real), "new");
    EXPECT_EQ(Entries(dir.path()),
              (QStringList{QStringLiteral("link.csv"), QStringLiteral("real.csv")}));
}

} // namespace
