// SPDX-License-Identifier: MIT
#include "chart/io/file_writer.h"

#include "chart/io/replacement_file.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace chart {

namespace {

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
                fail(file_.error() != QFileDevice::NoError ? file_.errorString()
                     : error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                  : QStringLiteral("the file took no more bytes"));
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
    throw EWriteError(QStringLiteral("Cannot write the file \"%1\": %2")
                          .arg(QDir::toNativeSeparators(path), reason)
                          .toStdString());
}

} // namespace

void WriteFile(const QString& path, const TProducer& produce) {
    if (path.isEmpty()) {
        Fail(path, QStringLiteral("no file name"));
    }
    // Only a regular file is replaced: the new file would take the name of a FIFO, a device
    // or a folder, and what stood there would be gone.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        Fail(path, QStringLiteral("not a regular file"));
    }
    // Until Commit() renames it, the bytes are in a file of their own, which is removed when it
    // is cancelled or destroyed (also when produce throws).
    TReplacementFile file(path);
    if (!file.Open()) {
        Fail(path, file.Reason());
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
        cancel(QStringLiteral("the data could not be encoded"));
    }
    // A disk may take the bytes and fail only when it writes them out: its error comes here.
    if (::fsync(file.Handle()) != 0 && errno != EINVAL && errno != EROFS) {
        cancel(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!file.Commit()) {
        Fail(path, file.Reason());
    }
}

} // namespace chart
