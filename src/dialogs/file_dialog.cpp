// SPDX-License-Identifier: MIT
// The save dialog: Qt's own file dialog, with icons and type names by the kind of entry.
#include "dialogs/file_dialog.h"

#include "dialogs/focus_return.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QStringList>

namespace dialogs {

namespace {

// Icons and type names by the kind of an entry alone. Qt's own provider asks the MIME
// database, which reads a file whose name says nothing of its type: a read that never ends on
// a FIFO or on /proc/kmsg, on the dialog's thread.
class TKindIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) {
            return icon(QAbstractFileIconProvider::Drive);
        }
        return icon(info.isDir() ? QAbstractFileIconProvider::Folder
                                 : QAbstractFileIconProvider::File);
    }

    QString type(const QFileInfo& info) const override {
        if (info.isRoot()) {
            return QFileDialog::tr("Drive");
        }
        if (info.isDir()) {
            return QFileDialog::tr("Folder");
        }
        if (!info.isFile()) {
            return QFileDialog::tr("Special file");
        }
        return info.suffix().isEmpty() ? QFileDialog::tr("File")
                                       : QFileDialog::tr("%1 File").arg(info.suffix());
    }
};

// The keys of the last save in the user's settings.
constexpr char kLastFolderKey[] = "save/lastFolder";
constexpr char kLastStemKey[] = "save/lastStem";

void RememberSave(const QString& path) {
    const QFileInfo file(path);
    QSettings settings;
    settings.setValue(kLastFolderKey, file.absolutePath());
    settings.setValue(kLastStemKey, file.completeBaseName());
}

} // namespace

QString ProposedSavePath(const QString& suffix, const QString& defaultStem) {
    const QSettings settings;
    const QFileInfo folder(settings.value(kLastFolderKey).toString());
    // A folder that has gone, or into which nothing can be written now, gives way to home.
    const bool usable = !folder.filePath().isEmpty() && folder.isAbsolute() && folder.isDir() &&
                        folder.isWritable();
    QString stem = settings.value(kLastStemKey).toString();
    if (stem.isEmpty() || stem.contains(u'/')) {
        stem = defaultStem;
    }
    const QDir dir = usable ? QDir(folder.absoluteFilePath()) : QDir::home();
    return dir.filePath(stem + u'.' + suffix);
}

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& proposed) {
    const TFocusReturn focus;
    TKindIconProvider icons;
    // A child of parent, so made with new: when parent is destroyed while the dialog is up,
    // parent deletes the dialog, and the pointer says so; otherwise it is deleted here, before
    // the icon provider it uses.
    const QPointer<QFileDialog> dialog = new QFileDialog(parent, title, proposed, filter);
    const auto deleteDialog = qScopeGuard([&dialog] { delete dialog.data(); });
    // Qt's own dialog, whose icon provider is the one above: a desktop's dialog would guess
    // types in its own way.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(&icons);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix takes the proposed name's one before the dialog looks
    // for the file, so that it asks before replacing the very file that is then written.
    dialog->setDefaultSuffix(QFileInfo(proposed).suffix());
    dialog->selectFile(proposed);
    if (dialog->exec() != QDialog::Accepted || !dialog) {
        return QString();
    }
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) {
        return QString();
    }
    RememberSave(chosen.first());
    return chosen.first();
}

} // namespace dialogs
