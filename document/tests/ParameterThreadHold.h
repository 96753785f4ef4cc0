#pragma once
// Holds a document's parameter thread, which applies the opacities asked of
// the document: while held, an opacity asked for is requested but not yet
// applied, as it is for a moment on a busy machine.

#include "KLDocumentInterface.h"

#include <QtCore/QByteArray>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

class ParameterThreadHold
{
public:
    explicit ParameterThreadHold(KLDocumentInterface* document)
    {
        for (QThread* thread : document->findChildren<QThread*>())
            if (QByteArray(thread->metaObject()->className()) == "KLDocumentParamProxy")
                m_thread = thread;
        if (!m_thread)
            return;
        m_holder.moveToThread(m_thread);
        QThread* here = QThread::currentThread();
        QMetaObject::invokeMethod(
            &m_holder,
            [this, here] {
                m_holding.release();
                m_release.acquire();
                // Given back before the thread lets go, so that it is
                // destroyed where it was made.
                m_holder.moveToThread(here);
                m_holding.release();
            },
            Qt::QueuedConnection);
        m_holding.acquire();
    }
    ~ParameterThreadHold() { Release(); }
    ParameterThreadHold(const ParameterThreadHold&) = delete;
    ParameterThreadHold& operator=(const ParameterThreadHold&) = delete;

    // Whether the document's parameter thread was found and is held.
    bool IsHeld() const { return m_thread && !m_released; }

    void Release()
    {
        if (!IsHeld())
            return;
        m_released = true;
        m_release.release();
        m_holding.acquire();
    }

private:
    QThread* m_thread = nullptr;
    bool m_released = false;
    QObject m_holder;
    QSemaphore m_holding;
    QSemaphore m_release;
};
