// SPDX-License-Identifier: MIT
// WriteFile, which writes a file whole or not at all.
//
// Every file the chart gives out goes through WriteFile: the bytes go into a temporary file
// beside the target, every write and every final step is checked, and only a complete file
// takes the target's name; a target that exists and is not a regular file (a FIFO, a device, a
// folder) is refused and stays as it is. A format is one producer: a function that puts its bytes
// into a device.
#pragma once

#include "runtime/exceptions.h"
#include "runtime/progress.h"

#include <QString>
#include <functional>

class QIODevice;

namespace chart {

// A file that could not be written; the message names the file and the reason, in the
// system's words where the system gave one ("No space left on device").
class EWriteError : public rt::Exception {
public:
    using rt::Exception::Exception;
    const char* ClassName() const noexcept override { return "EWriteError"; }
};

// Puts the bytes of a file into the device; false when it could not make them. It need not
// look at the results of its writes: the device given to it keeps the first failure, and
// after it takes nothing more.
using TProducer = std::function<bool(QIODevice& device)>;

// Writes the file at path with the bytes that produce puts into the device. The file is
// replaced only once every byte has reached the disk; on any failure (the producer's, a write,
// the flush to the disk, the rename) the temporary file is removed, an existing file keeps its
// bytes, and EWriteError says why. Whatever produce throws leaves the same way. With a
// progress (the one the producer steps), a request to stop that comes while the bytes go out to
// the disk is still heard: the last step, just before the rename, throws rt::ECancelled then,
// and the file is left as it was.
void WriteFile(const QString& path, const TProducer& produce, rt::TProgress* progress = nullptr);

} // namespace chart
