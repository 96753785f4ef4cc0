#pragma once
// For the saving tests: an image file plug-in whose writers answer, per file
// name, a chosen status and record every write; a document manager that keeps
// each document's path and settings as the main window does; answerers for
// the save dialog and for message boxes; and the real image file plug-in.

#include "KLDocumentManager.h"
#include "KLMessageBox.h"
#include "KeloUndoStack.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNImageFileManager.h"
#include "VNImageFilePlugin.h"
#include "VNImageFileWriter.h"
#include "VNImageFilesPlugin.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextBrowser>

#include <functional>
#include <memory>

namespace SaveTest
{
// What the writers of one test did.
struct WriterLog
{
    // Status by file name (without folder); 0 when not given.
    QHash<QString, int> statuses;
    // "path|settings" for each write, settings "none" for the form without.
    QStringList writes;
    // "suffix|key|value" for each format option.
    QStringList options;
    // For each write: whether a delayed command was still pending on the
    // parent view's history, and how many commands that stack held.
    QStringList histories;
    QList<QWidget*> parents;
    int alive = 0;
};

class ChosenWriter : public VNImageFileWriter
{
    Q_OBJECT
public:
    explicit ChosenWriter(WriterLog* log)
        : m_log(log)
    {
    }
    QString GetUID() override { return QStringLiteral("{chosen-writer}"); }
    QString GetName() override { return QStringLiteral("Chosen writer"); }
    QStringList GetExtensions() override { return {}; }
    int GetFormatOptions(const QString&) override { return 3; }
    void SetFormatOption(const QString& format, int key, const QVariant& value) override
    {
        m_log->options << QStringLiteral("%1|%2|%3").arg(format).arg(key).arg(
                              value.type() == QVariant::Size
                                  ? QStringLiteral("%1x%2").arg(value.toSize().width()).arg(value.toSize().height())
                                  : QStringLiteral("%1 %2").arg(QString::fromLatin1(value.typeName()), value.toString()));
    }
    void Cancel() override {}
    bool CanWrite(const QString&) override { return true; }
    void WriteImage(const KLImage<KLRGBA32i, 128, 128>&, const QByteArray&, const QString&, bool, QWidget*) override {}
    void WriteImage(const KLImage<KLRGBA32i, 128, 128>&, const QString&, bool, QWidget*) override {}
    void WriteDocument(KLDocumentInterface*, const QString& fileName, const QByteArray& settings, bool,
                       QWidget* parent) override
    {
        Record(fileName, settings.isEmpty() ? QStringLiteral("empty") : QString::fromLatin1(settings), parent);
    }
    void WriteDocument(KLDocumentInterface*, const QString& fileName, bool, QWidget* parent) override
    {
        Record(fileName, QStringLiteral("none"), parent);
    }
    QByteArray GetSettings() override { return {}; }
    int GetLastError() override { return m_status; }

private:
    void Record(const QString& fileName, const QString& settings, QWidget* parent)
    {
        m_log->writes << fileName + QLatin1Char('|') + settings;
        m_log->parents << parent;
        auto* view = qobject_cast<VNDocumentView*>(parent);
        KeloUndoStack* history = view ? view->GetHistory() : nullptr;
        m_log->histories << (history ? QStringLiteral("%1|%2").arg(int(history->hasDelayed())).arg(history->count())
                                     : QStringLiteral("none"));
        m_status = m_log->statuses.value(QFileInfo(fileName).fileName());
    }

    WriterLog* m_log;
    int m_status = 0;
};

// Writes varnx (its group first), jpg and jpeg, png, and tif and tiff.
class ChosenWriterPlugin : public VNImageFilePlugin
{
    Q_OBJECT
public:
    explicit ChosenWriterPlugin(WriterLog* log)
        : m_log(log)
    {
    }
    QString GetName() override { return QStringLiteral("Chosen writers"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral("{chosen-writers}"); }
    QStringList GetReaderUIDs() override { return {}; }
    QString GetReaderName(const QString&) override { return {}; }
    QStringList GetWriterUIDs() override { return {QStringLiteral("{chosen-writer}")}; }
    QString GetWriterName(const QString&) override { return QStringLiteral("Chosen writer"); }
    QStringList GetReadFormats() override
    {
        return {"varnx", "jpg", "jpeg", "png", "tif", "tiff"};
    }
    QStringList GetGroups() override { return {"{group-1}", "{group-2}", "{group-3}", "{group-4}"}; }
    QString GetGroupName(const QString& group) override
    {
        return QHash<QString, QString>{{"{group-1}", "Varnex"}, {"{group-2}", "JPEG"}, {"{group-3}", "PNG"},
                                       {"{group-4}", "TIFF"}}
            .value(group);
    }
    QStringList GetGroupFormats(const QString& group) override
    {
        return QHash<QString, QStringList>{{"{group-1}", {"varnx"}},
                                           {"{group-2}", {"jpg", "jpeg"}},
                                           {"{group-3}", {"png"}},
                                           {"{group-4}", {"tif", "tiff"}}}
            .value(group);
    }
    int GetFormatCapabilities(const QString& format) override
    {
        return GetReadFormats().contains(format.toLower()) ? 2 : 0;
    }
    VNImageFileReader* CreateReader(const QString&) override { return nullptr; }
    VNImageFileReader* CreateReaderByUID(const QString&) override { return nullptr; }
    VNImageFileWriter* CreateWriter(const QString& key) override
    {
        return GetFormatCapabilities(key) ? CreateWriterByUID(QString()) : nullptr;
    }
    VNImageFileWriter* CreateWriterByUID(const QString&) override
    {
        ++m_log->alive;
        return new ChosenWriter(m_log);
    }
    bool ReleaseReader(VNImageFileReader*) override { return false; }
    bool ReleaseWriter(VNImageFileWriter* writer) override
    {
        --m_log->alive;
        delete writer;
        return true;
    }
    QWidget* GetCompressionWidget(const QString&, const QByteArray&) override { return nullptr; }
    QByteArray SerializeCompressionSettings(QWidget*, bool* ok) override
    {
        *ok = false;
        return {};
    }
    bool RestoreCompressionSettings(QWidget*, const QByteArray&) override { return false; }
    QString DecodeCompressionSettings(const QString&, const QByteArray&) override { return {}; }

private:
    WriterLog* m_log;
};

// Keeps each document's path and settings, as the main window's records do.
class PathDocumentManager : public KLDocumentManager
{
public:
    explicit PathDocumentManager(KLDocumentArea* area = nullptr)
        : KLDocumentManager(area, nullptr)
    {
    }
    bool AddBatchDocument(KLBatchDocument*, const QString&) override { return false; }
    bool AddDocument(KLDocumentInterface* document, const QString& path, const QByteArray& format) override
    {
        return SetDocumentPath(document, path, format);
    }
    bool SetBatchDocumentPath(KLBatchDocument*, const QString&) override { return false; }
    bool SetDocumentPath(KLDocumentInterface* document, const QString& path, const QByteArray& format) override
    {
        paths.insert(document, {path, format});
        return true;
    }
    bool GetBatchDocumentPath(KLBatchDocument*, QString&) override { return false; }
    bool GetDocumentPath(KLDocumentInterface* document, QString& path, QByteArray& format) override
    {
        if (!paths.contains(document))
            return false;
        path = paths.value(document).first;
        format = paths.value(document).second;
        return true;
    }
    KLDocumentInterface* GetCurrentDocument() override { return nullptr; }
    KLBatchDocument* GetCurrentBatchDocument() override { return nullptr; }
    QString MakeNewDocumentName() override { return QString(); }

    QHash<KLDocumentInterface*, QPair<QString, QByteArray>> paths;
};

// Answers each save dialog in turn with the next chosen name (in its folder)
// and filter entry; records "title|folder|proposed name|offered filter".
// An empty choice cancels the dialog.
// The program's folder is the current one while this lives, as the program
// makes it at its start.
struct ProgramFolderCurrent
{
    ProgramFolderCurrent() { QDir::setCurrent(QCoreApplication::applicationDirPath()); }
    ~ProgramFolderCurrent() { QDir::setCurrent(before); }
    ProgramFolderCurrent(const ProgramFolderCurrent&) = delete;
    ProgramFolderCurrent& operator=(const ProgramFolderCurrent&) = delete;
    const QString before = QDir::currentPath();
};

class SaveDialogAnswerer
{
public:
    struct Choice
    {
        QString name;
        QString filter;
    };
    explicit SaveDialogAnswerer(const QList<Choice>& choices)
        : m_choices(choices)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { Answer(); });
        m_timer.start();
    }
    QStringList shown;
    QStringList filters;

private:
    void Answer()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_last)
            return;
        m_last = dialog;
        const QStringList typed = dialog->selectedFiles();
        shown << dialog->windowTitle() + QLatin1Char('|') + dialog->directory().absolutePath() + QLatin1Char('|') +
                     QFileInfo(typed.value(0)).fileName() + QLatin1Char('|') + dialog->selectedNameFilter();
        filters << dialog->nameFilters().join(QStringLiteral(";;"));
        const Choice choice = m_choices.value(m_answered++);
        if (choice.name.isEmpty())
        {
            dialog->reject();
            return;
        }
        if (!choice.filter.isEmpty())
            dialog->selectNameFilter(choice.filter);
        dialog->selectFile(choice.name);
        // Past the dialog's own checks, as a user who confirmed them.
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    }
    QList<Choice> m_choices;
    int m_answered = 0;
    QTimer m_timer;
    QPointer<QFileDialog> m_last;
};

// Records each message box as "title|text" with its parent, and answers it
// with the next chosen button (Close once the list is used up).
class ButtonAnswerer
{
public:
    explicit ButtonAnswerer(const QList<KLMessageBox::StandardButton>& answers = {})
        : m_answers(answers)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { Answer(); });
        m_timer.start();
    }
    QStringList boxes;
    QList<QWidget*> parents;

private:
    void Answer()
    {
        auto* box = qobject_cast<KLMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        m_last = box;
        QString text;
        for (QLabel* label : box->findChildren<QLabel*>())
        {
            if (label->text().size() > text.size())
                text = label->text();
        }
        for (QTextBrowser* browser : box->findChildren<QTextBrowser*>())
        {
            if (browser->toPlainText().size() > text.size())
                text = browser->toPlainText();
        }
        boxes << box->windowTitle() + QLatin1Char('|') + text;
        parents << box->parentWidget();
        box->Done(m_answers.isEmpty() ? KLMessageBox::Close : m_answers.takeFirst());
    }
    QList<KLMessageBox::StandardButton> m_answers;
    QTimer m_timer;
    QPointer<KLMessageBox> m_last;
};

// The image file manager for as long as the object lives.
struct ManagerInstance
{
    ManagerInstance() { VNImageFileManager::InitInstance(); }
    ~ManagerInstance() { VNImageFileManager::ReleaseInstance(); }
    ManagerInstance(const ManagerInstance&) = delete;
    ManagerInstance& operator=(const ManagerInstance&) = delete;
};

// The image file plug-in, its object compiled into the test program and
// registered with the image file manager for as long as this lives: a test
// then reaches the plug-in's jobs from the inside (holding one at a progress
// report until it has acted), which a loaded plug-in file would keep apart.
class RealImageFiles
{
public:
    RealImageFiles()
        : m_plugin(new VNImageFilesPlugin)
    {
        VNImageFileManager::GetInstance()->Register(m_plugin.get());
    }
    ~RealImageFiles() { VNImageFileManager::GetInstance()->Unregister(m_plugin.get()); }
    RealImageFiles(const RealImageFiles&) = delete;
    RealImageFiles& operator=(const RealImageFiles&) = delete;

private:
    std::unique_ptr<VNImageFilesPlugin> m_plugin;
};

// A user settings file of its own while it lives, so that no value of an
// earlier test (such as the last saved suffix) is seen.
class FreshUserValues
{
public:
    FreshUserValues()
        : m_previous(VNApplication::GetUserDataFolder())
    {
        VNApplication::SetUserDataFolder(m_folder.path());
    }
    ~FreshUserValues() { VNApplication::SetUserDataFolder(m_previous); }
    FreshUserValues(const FreshUserValues&) = delete;
    FreshUserValues& operator=(const FreshUserValues&) = delete;

private:
    QString m_previous;
    QTemporaryDir m_folder;
};

// Pop-ups still fading go with the test.
inline void DeletePopups()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (widget->inherits("KLPopupInfo"))
            delete widget;
    }
}

// Every file of the folder, by name.
inline QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
} // namespace SaveTest
