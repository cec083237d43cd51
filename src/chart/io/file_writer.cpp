// SPDX-License-Identifier: MIT
#include "chart/io/file_writer.h"

#include "chart/io/replacement_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <unistd.h>

namespace chart {

namespace {

constexpr const char* kFrame = QT_TRANSLATE_NOOP("chart", "Cannot write the file \"%1\": %2");

QString Tr(const char* text) {
    return QCoreApplication::translate("chart", text);
}

// The system's reason for the error code, in the language of the program's texts: the
// system's own language where the program speaks it (its texts are translated), else English,
// so that the message around it and the reason are in one language.
QString SystemReason(int error) {
    if (Tr(kFrame) != QLatin1String(kFrame)) {
        return QString::fromLocal8Bit(std::strerror(error));
    }
    static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t{});
    return QString::fromLocal8Bit(english != locale_t{} ? strerror_l(error, english)
                                                        : std::strerror(error));
}

// The producer's device: passes every write on to the file whole, writing again after a short
// write, and stops at the first write that fails, keeping the system's reason. The file is
// unbuffered, so that each failure shows at the write that meets it and none is left for a
// flush whose result nobody sees.
class TCheckedDevice final : public QIODevice {
public:
    explicit TCheckedDevice(QFileDevice& file) : file_(file) {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // The bytes go to the file in the order they come: a producer that would seek back to
    // write over some of them is told that it cannot.
    bool isSequential() const override { return true; }

    bool failed() const { return failed_; }
    const QString& reason() const { return reason_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override {
        if (failed_) {
            return -1;
        }
        qint64 done = 0;
        while (done < size) {
            errno = 0;
            const qint64 n = file_.write(data + done, size - done);
            if (n <= 0) {
                const int error = errno;
                fail(error != 0 ? SystemReason(error)
                     : file_.error() != QFileDevice::NoError
                         ? file_.errorString()
                         : Tr(QT_TRANSLATE_NOOP("chart", "the file took no more bytes")));
                return -1;
            }
            done += n;
        }
        return size;
    }

private:
    void fail(const QString& reason) {
        failed_ = true;
        reason_ = reason;
        setErrorString(reason);
    }

    QFileDevice& file_;
    bool failed_ = false;
    QString reason_;
};

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw EWriteError(Tr(kFrame).arg(QDir::toNativeSeparators(path), reason).toStdString());
}

} // namespace

void WriteFile(const QString& path, const TProducer& produce, rt::TProgress* progress) {
    if (path.isEmpty()) {
        Fail(path, Tr(QT_TRANSLATE_NOOP("chart", "no file name")));
    }
    // Only a regular file is replaced: the new file would take the name of a FIFO, a device
    // or a folder, and what stood there would be gone.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        Fail(path, Tr(QT_TRANSLATE_NOOP("chart", "not a regular file")));
    }
    // Until Commit() renames it, the bytes are in a file of their own, which is removed when it
    // is cancelled or destroyed (also when produce throws).
    TReplacementFile file(path);
    if (!file.Open()) {
        Fail(path, SystemReason(file.Error()));
    }
    const auto cancel = [&](const QString& reason) {
        file.Cancel();
        Fail(path, reason);
    };
    TCheckedDevice device(file.File());
    const bool produced = produce(device);
    if (device.failed()) {
        cancel(device.reason());
    }
    if (!produced) {
        cancel(Tr(QT_TRANSLATE_NOOP("chart", "the data could not be encoded")));
    }
    // A disk may take the bytes and fail only when it writes them out: its error comes here.
    if (::fsync(file.Handle()) != 0 && errno != EINVAL && errno != EROFS) {
        cancel(SystemReason(errno));
    }
    // A Cancel given while the disk took the bytes: the file stays as it was.
    if (progress) {
        progress->Step(progress->Total(), progress->Total());
    }
    if (!file.Commit()) {
        Fail(path, SystemReason(file.Error()));
    }
}

} // namespace chart
