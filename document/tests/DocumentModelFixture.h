#pragma once
// Documents for the layers model tests, and ways to wait for the model's
// thumbnail jobs: settling the pool, holding it with a blocked task, reading
// the colour of a thumbnail.

#include "DocumentFixture.h"
#include "KLDocumentModel.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QFuture>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>

namespace DocumentModelTest
{
// Red, green and blue opaque layers, top first.
const quint32 Red = 0xFFFF0000;
const quint32 Green = 0xFF00FF00;
const quint32 Blue = 0xFF0000FF;

// Lets every thumbnail job run to its end, together with the further jobs
// that the results start: each round waits for the pool and then delivers
// the watchers' results and finish signals, which may start the next job.
inline void SettleThumbnails()
{
    for (int round = 0; round < 6; ++round)
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The document's composition and styling have ended and their signals are
// delivered, so that no late composition signal asks for thumbnails.
inline bool SettleComposition(KLDocumentInterface* document)
{
    const auto idle = [document] { return !document->IsInBlending() && !document->IsStylizing(); };
    for (int round = 0; round < 3; ++round)
    {
        if (!QTest::qWaitFor(idle, VARNEX_TRY_TIMEOUT_MS))
            return false;
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    return idle();
}

// Settles the document and stops its blending thread, so that no composition
// signal of its own comes any more; the composite stays as it is.
inline bool QuietDocument(KLDocumentInterface* document)
{
    if (!SettleComposition(document))
        return false;
    document->StopBlending();
    QCoreApplication::processEvents();
    return true;
}

// The colour of a thumbnail's centre pixel, alpha included.
inline QRgb CentreColour(const QImage& image)
{
    return image.isNull() ? 0u : image.pixel(image.width() / 2, image.height() / 2);
}

inline QImage RoleImage(const KLDocumentModel& model, int row, int role)
{
    return model.data(model.index(row, 0), role).value<QImage>();
}

// Holds the global pool with one task that waits for Release, so that the
// jobs started meanwhile stay queued. The pool's thread limit is restored
// on destruction.
class PoolBlocker
{
public:
    PoolBlocker()
        : m_previousLimit(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QSemaphore* started = &m_started;
        QSemaphore* gate = &m_gate;
        m_task = QtConcurrent::run([started, gate] {
            started->release();
            gate->acquire();
        });
        m_started.acquire();
    }
    ~PoolBlocker()
    {
        Release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_previousLimit);
    }
    PoolBlocker(const PoolBlocker&) = delete;
    PoolBlocker& operator=(const PoolBlocker&) = delete;

    void Release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gate.release();
        m_task.waitForFinished();
    }

private:
    int m_previousLimit;
    QSemaphore m_started;
    QSemaphore m_gate;
    QFuture<void> m_task;
    bool m_released = false;
};
} // namespace DocumentModelTest
