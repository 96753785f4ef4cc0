#include "VNFileDialog.h"

#include "KLMessageBox.h"

#include <QtCore/QCoreApplication>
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
    QString start = FileDialogStart(dir);
    QString name = fileName;
    for (;;)
    {
        QFileDialog dialog(nullptr, caption, start, filter);
        dialog.selectFile(start + QStringLiteral("/%1").arg(name));
        dialog.setOption(QFileDialog::DontUseNativeDialog, false);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultSuffix);
        if (selectedFilter && !selectedFilter->isEmpty())
            dialog.selectNameFilter(*selectedFilter);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        QString result = dialog.selectedFiles().value(0);
        if (selectedFilter)
            *selectedFilter = dialog.selectedNameFilter();
        // Qt completes the name a desktop's own dialog gives only where no
        // dot appears anywhere in its path, folders included.
        if (CompleteSuffix(result, defaultSuffix, caption, nullptr))
            return result;
        const QFileInfo kept(result);
        start = kept.absolutePath();
        name = kept.completeBaseName();
    }
}

bool VNFileDialog::CompleteSuffix(QString& fileName, const QString& suffix, const QString& title, QWidget* parent)
{
    if (suffix.isEmpty() || fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return true;
    fileName += QLatin1Char('.') + suffix;
    if (!QFileInfo::exists(fileName))
        return true;
    const QString text = QCoreApplication::translate("VNFileDialog", "%1 already exists.\nDo you want to replace it?")
                             .arg(QFileInfo(fileName).fileName());
    return KLMessageBox::Warning(parent, title, text, KLMessageBox::Yes | KLMessageBox::No, KLMessageBox::No)
        != KLMessageBox::No;
}

bool VNFileDialog::IsExecuting()
{
    return s_running != 0;
}
