// SPDX-License-Identifier: MIT
// TReplacementFile, the new file that takes a target's name only once it is complete.
#pragma once

#include <QFile>
#include <QString>
#include <cstddef>
#include <string>

namespace chart {

// The bytes of a file that is to replace the one at a path (or to take a name that is free),
// written beside it: in a file without a name where the file system has them, otherwise under a
// temporary name of its own. Commit gives it the target's name in one rename; until then, and
// whenever it fails, the target keeps its bytes, and a file that is not committed is removed.
//
// The temporary name is the target's name, shortened where it must be, and a dot with six
// letters and digits: within the folder's limit on a name's length (NAME_MAX) whatever the
// length of the target's own. A target that is a symbolic link is written where it points.
// An existing target's permissions are the new file's; a new one has those of the umask.
class TReplacementFile {
public:
    explicit TReplacementFile(const QString& path);
    ~TReplacementFile();
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;

    // Creates the new file, open for unbuffered writing in File(); false with the system's
    // Error() when it cannot.
    bool Open();
    QFile& File() { return file_; }
    // The file's descriptor while it is open.
    int Handle() const { return fd_; }
    // Gives the new file the target's name; false with the system's Error() when it cannot,
    // and the new file is gone then.
    bool Commit();
    // Removes the new file; the target stays as it is.
    void Cancel() noexcept;
    // The system's error code of the step that failed.
    int Error() const { return error_; }

private:
    bool Fail(int error);

    QString path_;
    std::string folder_;    // where the target is, in the system's encoding
    std::string target_;    // the target's full name in the system's encoding
    std::string name_;      // the target's own name, without its folder
    std::string temporary_; // the new file's name beside it, while it has one
    std::size_t nameMax_ = 255;
    int fd_ = -1;
    QFile file_;
    int error_ = 0;
};

// The temporary name for a file named `name` (its bytes), at most `most` bytes long: `name`,
// cut at the end of a whole UTF-8 character where it must be, then "." and `suffix`.
std::string TemporaryName(const std::string& name, const std::string& suffix, std::size_t most);

} // namespace chart
