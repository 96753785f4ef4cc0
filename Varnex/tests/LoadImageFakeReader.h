/*
 * Drives a loading dialog through a whole read without any file. The longer Read drops its
 * settings and passes on to the shorter one, which records the call, sends the progress signals
 * and may stop at the semaphore in between. A held Read blocks its thread, so Cancel or Release
 * has to come from another one; hence the atomic flag and the mutex around the call list.
 */
#pragma once
// A reader for the image loading dialogs' tests: it returns a prepared
// picture, keeping its own copy; with hold set, Read waits until Cancel or
// the test releases it.

#include "KLImage"
#include "VNImageFileReader.h"

#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QStringList>

#include <atomic>

using LoadImage = KLImage<KLRGBA32i, 128, 128>;

class LoadFakeReader : public VNImageFileReader
{
    Q_OBJECT
public:
    explicit LoadFakeReader(const LoadImage& image, int error = 0, bool hold = false)
        : m_image(image)
        , m_error(error)
        , m_hold(hold)
    {
    }

    QString GetUID() override { return QStringLiteral("fake"); }
    QString GetName() override { return QStringLiteral("Fake"); }
    QStringList GetExtensions() override { return {QStringLiteral("fake")}; }
    bool CanRead(const QString&) override { return true; }
    void Cancel() override
    {
        // Set before the release, so that the woken Read sees it. It is never reset: each later
        // Read returns an empty picture too.
        m_cancelled = true;
        Release();
    }
    QSize GetImageSize(const QString&) override { return m_image.GetSize(); }
    QImage ReadThumbnail(const QString&) override { return QImage(); }
    LoadImage Read(const QString& fileName, const QByteArray&, bool showPrompt, QWidget* parent) override
    {
        return Read(fileName, showPrompt, parent);
    }
    LoadImage Read(const QString& fileName, bool showPrompt, QWidget* parent) override
    {
        {
            // The lock ends before the signals and the wait, or Calls would block for as long as
            // Read is held. Read("a.fake", true, nullptr) is recorded as "a.fake 1 1", the last 1
            // meaning no parent.
            QMutexLocker locker(&m_mutex);
            m_calls << QStringLiteral("%1 %2 %3").arg(fileName).arg(showPrompt).arg(parent == nullptr);
        }
        emit ProgressStageChanged(QStringLiteral("Reading"));
        emit ReadProgressRangeChanged(0, 10);
        if (m_hold)
            m_gate.acquire();
        emit ReadProgressChanged(10);
        return m_cancelled ? LoadImage() : m_image;
    }
    KLDocumentInterface* ReadDocument(const QString&, bool, QWidget*) override { return nullptr; }
    void ReadIntoDocument(const QString&, const QByteArray&, KLDocumentInterface*, bool, QWidget*) override {}
    QByteArray GetSettings() override { return QByteArray(); }
    int GetLastError() override { return m_error; }
    void SetColorProfile(const VNCMSProfile&) override {}

    // The semaphore keeps its count: a release made before a held Read lets that Read straight
    // through.
    void Release() { m_gate.release(); }
    QStringList Calls()
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    const LoadImage& Own() const { return m_image; }

private:
    const LoadImage m_image;
    const int m_error;
    const bool m_hold;
    std::atomic<bool> m_cancelled{false};
    QSemaphore m_gate;
    QMutex m_mutex;
    QStringList m_calls;
};
