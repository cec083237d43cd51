// SPDX-License-Identifier: MIT
// The new file beside its target: unnamed or under a short temporary name, then renamed.
#include "chart/io/replacement_file.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace chart {

namespace {

// Six letters and digits that no other name beside the target is likely to end in.
std::string RandomSuffix() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(6, 'x');
    for (char& c : suffix) {
        c = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    }
    return suffix;
}

// How many times a new temporary name is tried when one is taken.
constexpr int kNameTries = 100;

} // namespace

std::string TemporaryName(const std::string& name, const std::string& suffix, std::size_t most) {
    const std::size_t tail = suffix.size() + 1;
    std::size_t keep = name.size();
    if (most < tail) {
        keep = 0;
    } else if (keep > most - tail) {
        keep = most - tail;
        // Not in the middle of a character: continuation bytes go with the character they end.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
            --keep;
        }
    }
    return name.substr(0, keep) + "." + suffix;
}

TReplacementFile::TReplacementFile(const QString& path) : path_(path) {}

TReplacementFile::~TReplacementFile() {
    Cancel();
}

bool TReplacementFile::Fail(int error) {
    error_ = error;
    Cancel();
    return false;
}

bool TReplacementFile::Open() {
    QString finalPath = path_;
    const QFileInfo info(path_);
    if (info.isSymLink()) {
        finalPath = info.symLinkTarget();
    }
    target_ = QFile::encodeName(finalPath).toStdString();
    const std::size_t slash = target_.rfind('/');
    folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
    name_ = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    if (name_.empty()) {
        return Fail(EISDIR);
    }
    const long most = ::pathconf(folder_.c_str(), _PC_NAME_MAX);
    nameMax_ = most > 0 ? static_cast<std::size_t>(most) : NAME_MAX;

    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
    // A file without a name first: nothing is left behind, whatever ends the program.
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd_ < 0) {
        const int error = errno;
        if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
            return Fail(error);
        }
        for (int k = 0; k < kNameTries && fd_ < 0; ++k) {
            const std::string name = TemporaryName(name_, RandomSuffix(), nameMax_);
            const std::string temporary = folder_ + "/" + name;
            fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                         exists ? 0600 : 0666);
            if (fd_ >= 0) {
                temporary_ = temporary;
            } else if (errno != EEXIST) {
                return Fail(errno);
            }
        }
        if (fd_ < 0) {
            return Fail(EEXIST);
        }
    }
    if (exists) {
        // The permissions of the file replaced (the owner's, where another user owned it).
        (void)::fchmod(fd_, mode);
    }
    if (!file_.open(fd_, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle)) {
        return Fail(EBADF);
    }
    return true;
}

bool TReplacementFile::Commit() {
    if (fd_ < 0) {
        return Fail(EBADF);
    }
    file_.close();
    if (temporary_.empty()) {
        // The file without a name gets a temporary one, which the rename then moves over the
        // target in one step.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int k = 0; k < kNameTries && temporary_.empty(); ++k) {
            const std::string temporary =
                folder_ + "/" + TemporaryName(name_, RandomSuffix(), nameMax_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) ==
                    0 ||
                (errno == ENOENT &&
                 ::linkat(fd_, "", AT_FDCWD, temporary.c_str(), AT_EMPTY_PATH) == 0)) {
                temporary_ = temporary;
            } else if (errno != EEXIST) {
                return Fail(errno);
            }
        }
        if (temporary_.empty()) {
            return Fail(EEXIST);
        }
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return Fail(errno);
    }
    temporary_.clear();
    ::close(fd_);
    fd_ = -1;
    return true;
}

void TReplacementFile::Cancel() noexcept {
    file_.close();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace chart
