/*
 * A test fills the script through Setup, which registers a Plugin and two callbacks with the image
 * file manager. The manager asks the Plugin for readers; each Reader looks its path up in the one
 * Shared object, logs the call there and answers as scripted. Setup, Plugin and readers hold
 * Shared by shared_ptr, so it outlives whichever goes first. Its mutex also guards the plug-in's
 * set of readers and each reader's profile text. The mutex is not recursive, so no method may call
 * another locking one while holding it.
 */
#pragma once
// An image file plug-in for the main window's tests: it reads "png" and "tif"
// files by a script that gives each path a picture, an error code and
// whether Read waits until released or cancelled; it records every read with
// the colour profile the reader was given, and revert reads into documents.
// The open and save callbacks of the image file manager are recorded too.
// Reads run on pool threads: the state is guarded.

#include "KLDocumentInterface.h"
#include "KLImage"
#include "VNCMSProfile.h"
#include "VNImageFileManager.h"
#include "VNImageFilePlugin.h"
#include "VNImageFileReader.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QSemaphore>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace MainWindowImageFiles
{
using Picture = KLImage<KLRGBA32i, 128, 128>;

// How the reads record a profile they were given.
inline QString Describe(const VNCMSProfile& profile)
{
    // The null characters are stripped so that the text compares equal to a plain string literal
    // in a test. A profile that was set but is empty gives "empty", which stays distinct from the
    // "none" of a reader that was given no profile.
    return profile.IsEmpty() ? QStringLiteral("empty") : profile.GetInfo().remove(QChar(0));
}

struct ScriptedRead
{
    Picture picture;
    int code = 0;
    // Read alone obeys this; ReadIntoDocument does not wait.
    bool hold = false;
};

// What the readers share: the script, the record of reads and the gate of
// held reads.
struct Shared
{
    QMutex mutex;
    QHash<QString, ScriptedRead> script;
    // "read <path> profile=<description or none>" and
    // "into <path> settings=<settings> profile=<description or none>".
    QStringList reads;
    // Starts with no permits, so a held read blocks until someone releases one. A permit released
    // early is kept: the next held read takes it and passes straight through.
    QSemaphore gate;
    // Held reads now at the gate. A test can wait for this to rise before it releases or cancels,
    // and so know that the read has begun.
    std::atomic<int> waiting{0};

    void Record(const QString& entry)
    {
        QMutexLocker lock(&mutex);
        reads << entry;
    }
    QStringList Reads()
    {
        QMutexLocker lock(&mutex);
        return reads;
    }
    ScriptedRead Find(const QString& path)
    {
        QMutexLocker lock(&mutex);
        // A path without a script gives a default ScriptedRead: an empty picture with code 0,
        // which counts as a successful read.
        return script.value(path);
    }
};

class Reader : public VNImageFileReader
{
    Q_OBJECT
public:
    explicit Reader(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
    }
    QString GetUID() override { return QStringLiteral("{mainwindow-test-reader}"); }
    QString GetName() override { return QStringLiteral("Test reader"); }
    QStringList GetExtensions() override { return {QStringLiteral("png"), QStringLiteral("tif")}; }
    bool CanRead(const QString&) override { return true; }
    void Cancel() override
    {
        // The flag is set before the permit is released, so the read that wakes already sees it
        // and returns an empty picture. It is not reset: a cancelled reader gives empty pictures
        // from then on.
        m_cancelled = true;
        m_shared->gate.release();
    }
    QSize GetImageSize(const QString& path) override { return m_shared->Find(path).picture.GetSize(); }
    QImage ReadThumbnail(const QString&) override { return QImage(); }
    Picture Read(const QString& path, const QByteArray&, bool showPrompt, QWidget* parent) override
    {
        return Read(path, showPrompt, parent);
    }
    Picture Read(const QString& path, bool, QWidget*) override
    {
        // A copy, so changing the script while this read is held does not alter its result.
        const ScriptedRead read = m_shared->Find(path);
        // Profile() takes and drops the mutex while the argument is built, before Record locks it
        // again.
        m_shared->Record(QStringLiteral("read %1 profile=%2").arg(path, Profile()));
        emit ReadProgressRangeChanged(0, 10);
        if (read.hold)
        {
            // Counted before blocking. A release that falls between this line and the acquire is
            // not lost, because the semaphore keeps the permit.
            ++m_shared->waiting;
            m_shared->gate.acquire();
            --m_shared->waiting;
        }
        emit ReadProgressChanged(10);
        m_code = read.code;
        // Any non-zero code hides the scripted picture: a picture scripted with code 3 comes back
        // empty and GetLastError gives 3. A cancelled read with code 0 also comes back empty, but
        // its last error stays 0.
        return m_cancelled || read.code != 0 ? Picture() : read.picture;
    }
    KLDocumentInterface* ReadDocument(const QString&, bool, QWidget*) override { return nullptr; }
    void ReadIntoDocument(const QString& path, const QByteArray& settings, KLDocumentInterface* document, bool,
                          QWidget*) override
    {
        const ScriptedRead read = m_shared->Find(path);
        m_shared->Record(
            QStringLiteral("into %1 settings=%2 profile=%3").arg(path, QString::fromLatin1(settings), Profile()));
        m_code = read.code;
        // The new name is the visible sign of a successful revert; the scripted picture is not
        // used. With a non-zero code the document is left untouched.
        if (read.code == 0 && document)
            document->SetDocumentName(QStringLiteral("reverted"));
    }
    QByteArray GetSettings() override { return QByteArray(); }
    int GetLastError() override { return m_code; }
    void SetColorProfile(const VNCMSProfile& profile) override
    {
        QMutexLocker lock(&m_shared->mutex);
        m_profile = Describe(profile);
    }

private:
    QString Profile()
    {
        QMutexLocker lock(&m_shared->mutex);
        return m_profile.isEmpty() ? QStringLiteral("none") : m_profile;
    }

    std::shared_ptr<Shared> m_shared;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_code{0};
    QString m_profile;
};

class Plugin : public VNImageFilePlugin
{
    Q_OBJECT
public:
    explicit Plugin(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
    }
    // Deletes the readers that were not handed back through ReleaseReader.
    ~Plugin() override { qDeleteAll(m_readers); }

    QString GetName() override { return QStringLiteral("Main window test files"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral("{7e0f0000-0000-0000-0000-0000000000b7}"); }
    QStringList GetReaderUIDs() override { return {QStringLiteral("{mainwindow-test-reader}")}; }
    QString GetReaderName(const QString&) override { return QStringLiteral("Test reader"); }
    QStringList GetWriterUIDs() override { return {}; }
    QString GetWriterName(const QString&) override { return {}; }
    QStringList GetReadFormats() override { return {QStringLiteral("png"), QStringLiteral("tif")}; }
    QStringList GetGroups() override { return {QStringLiteral("{mainwindow-test-group}")}; }
    QString GetGroupName(const QString&) override { return QStringLiteral("Test pictures"); }
    QStringList GetGroupFormats(const QString&) override { return GetReadFormats(); }
    int GetFormatCapabilities(const QString& format) override
    {
        // Case is ignored but a dot is not: "TIF" gives 1, ".tif" gives 0, and CreateReader then
        // returns null.
        return GetReadFormats().contains(format.toLower()) ? 1 : 0;
    }
    VNImageFileReader* CreateReader(const QString& key) override
    {
        if (!GetFormatCapabilities(key))
            return nullptr;
        auto* reader = new Reader(m_shared);
        QMutexLocker lock(&m_shared->mutex);
        m_readers.insert(reader);
        return reader;
    }
    VNImageFileReader* CreateReaderByUID(const QString& key) override
    {
        return key == GetReaderUIDs().first() ? CreateReader(QStringLiteral("png")) : nullptr;
    }
    VNImageFileWriter* CreateWriter(const QString&) override { return nullptr; }
    VNImageFileWriter* CreateWriterByUID(const QString&) override { return nullptr; }
    bool ReleaseReader(VNImageFileReader* reader) override
    {
        QMutexLocker lock(&m_shared->mutex);
        // A reader that is unknown or already released is not in the set, so it is refused rather
        // than deleted twice.
        if (!m_readers.remove(reader))
            return false;
        delete reader;
        return true;
    }
    bool ReleaseWriter(VNImageFileWriter*) override { return false; }
    QWidget* GetCompressionWidget(const QString&, const QByteArray&) override { return nullptr; }
    QByteArray SerializeCompressionSettings(QWidget*, bool* ok) override
    {
        *ok = false;
        return {};
    }
    bool RestoreCompressionSettings(QWidget*, const QByteArray&) override { return false; }
    QString DecodeCompressionSettings(const QString&, const QByteArray&) override { return {}; }

    // Readers created and not yet released; zero shows that each one was handed back.
    int LiveReaders()
    {
        QMutexLocker lock(&m_shared->mutex);
        return m_readers.size();
    }

private:
    std::shared_ptr<Shared> m_shared;
    QSet<VNImageFileReader*> m_readers;
};

// The plug-in registered with the image file manager and the two callbacks
// recorded for as long as it lives: opening records "open <path>", saving
// records "save <document name>" and answers saveResult.
class Setup
{
public:
    Setup()
        : shared(std::make_shared<Shared>())
        , plugin(shared)
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        manager->Register(&plugin);
        manager->Register(&Setup::OpenCallback, this);
        manager->Register(&Setup::SaveCallback, this);
    }
    ~Setup()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        // The casts pick the overload of Register, which a bare nullptr would leave ambiguous. The
        // callbacks are cleared while the members they use still exist.
        manager->Register(VNImageFileManager::OpenCallback(nullptr), nullptr);
        manager->Register(VNImageFileManager::SaveCallback(nullptr), nullptr);
        manager->Unregister(&plugin);
    }
    // The manager holds the addresses of this object and its plug-in, so a copy would not be the
    // registered one.
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    void Script(const QString& path, const ScriptedRead& read)
    {
        QMutexLocker lock(&shared->mutex);
        shared->script.insert(path, read);
    }

    // Declared before the plug-in because members are initialised in this order and the plug-in's
    // constructor takes it.
    std::shared_ptr<Shared> shared;
    Plugin plugin;
    // Appended to without the mutex, unlike the record of reads, so read it on the thread that
    // runs the callbacks.
    QStringList calls;
    bool saveResult = true;
    // Runs inside the save callback before it answers.
    std::function<void(KLDocumentInterface*)> onSave;
    // Runs inside the open callback.
    std::function<void(const QString&)> onOpen;

private:
    static bool OpenCallback(const QString& path, bool*, void* context)
    {
        Setup* setup = static_cast<Setup*>(context);
        setup->calls << QStringLiteral("open ") + path;
        if (setup->onOpen)
            setup->onOpen(path);
        return true;
    }
    static bool SaveCallback(KLDocumentInterface* document, void* context)
    {
        Setup* setup = static_cast<Setup*>(context);
        setup->calls << QStringLiteral("save ") + document->GetDocumentName();
        if (setup->onSave)
            setup->onSave(document);
        // Read after onSave has run, so the hook can still change the answer.
        return setup->saveResult;
    }
};

// A picture of the size filled with one colour (0xAARRGGBB).
inline Picture Filled(const QSize& size, quint32 colour)
{
    // Both sides must be zero or more: a default QSize is -1 by -1, which would wrap to a huge
    // unsigned size.
    Picture picture(unsigned(size.width()), unsigned(size.height()));
    picture.Fill(KLRGBA32i(colour));
    return picture;
}
} // namespace MainWindowImageFiles
