#include "VNFileDialog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QFileDialog>

int VNFileDialog::s_running = 0;

namespace
{
// Counts a running dialog for the lifetime of the call.
class RunningDialog
{
public:
    explicit RunningDialog(int& count)
        : m_count(count)
    {
        ++m_count;
    }
    ~RunningDialog() { --m_count; }
    RunningDialog(const RunningDialog&) = delete;
    RunningDialog& operator=(const RunningDialog&) = delete;

private:
    int& m_count;
};

// The folder a dialog starts in: the one asked for when it exists; else (no
// folder remembered yet, or it was removed) the user's pictures folder, or
// the home folder. Never the program's own folder or the file system root.
QString FileDialogStart(const QString& dir)
{
    if (!dir.isEmpty() && QFileInfo::exists(dir))
        return dir;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}
} // namespace

QString VNFileDialog::GetOpenFileName(const QString& caption, const QString& dir, const QString& filter)
{
    const RunningDialog running(s_running);
    return QFileDialog::getOpenFileName(nullptr, caption, FileDialogStart(dir), filter);
}

QStringList VNFileDialog::GetOpenFileNames(const QString& caption, const QString& dir, const QString& filter)
{
    const RunningDialog running(s_running);
    return QFileDialog::getOpenFileNames(nullptr, caption, FileDialogStart(dir), filter);
}

QString VNFileDialog::GetExistingDirectory(const QString& caption, const QString& dir)
{
    const RunningDialog running(s_running);
    return QFileDialog::getExistingDirectory(nullptr, caption, FileDialogStart(dir), QFileDialog::ShowDirsOnly);
}

QString VNFileDialog::GetSaveFileName(const QString& caption, const QString& dir, const QString& filter,
                                      const QString& fileName, QString* selectedFilter, const QString& defaultSuffix)
{
    const RunningDialog running(s_running);
    QString result;
    const QString start = FileDialogStart(dir);
    QFileDialog dialog(nullptr, caption, start, filter);
    dialog.selectFile(start + QStringLiteral("/%1").arg(fileName));
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() == QDialog::Accepted)
    {
        const QStringList files = dialog.selectedFiles();
        result = files.value(0);
        if (selectedFilter)
            *selectedFilter = dialog.selectedNameFilter();
    }
    return result;
}

bool VNFileDialog::IsExecuting()
{
    return s_running != 0;
}
