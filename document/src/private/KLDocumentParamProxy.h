#pragma once
// The thread that applies layer opacity changes for a document. Values for
// the same layer overwrite each other while they wait; at most one request to
// apply them is queued at a time, and each application writes every waiting
// value, reports the layers whose opacity changed and asks for one
// recomposition of the whole document.
//
// Waiting values are kept by layer id, so a layer deleted or re-created
// before they apply never passes its value to another layer.

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <atomic>

class KLDocumentRGBA32i;
class KLDocumentParamProxyObject;

class KLDocumentParamProxy : public QThread
{
    Q_OBJECT
    // How many apply requests wait in the event queue now, and the most that
    // ever waited at once; read through the property system by tests.
    Q_PROPERTY(int queuedRequests READ QueuedRequests)
    Q_PROPERTY(int peakQueuedRequests READ PeakQueuedRequests)

public:
    explicit KLDocumentParamProxy(QObject* parent);
    // Stops the thread; values still waiting are dropped.
    ~KLDocumentParamProxy() override;

    void SetDocument(KLDocumentRGBA32i* document);
    void SetOpacity(uint layerIndex, double opacity);
    int QueuedRequests() const;
    int PeakQueuedRequests() const;

private:
    KLDocumentParamProxyObject* m_object;
};

class KLDocumentParamProxyObject : public QObject
{
    Q_OBJECT

public:
    static const int ApplyEventType = 1000;

    void SetDocument(KLDocumentRGBA32i* document);
    void SetOpacity(uint layerIndex, double opacity);
    int QueuedRequests() const { return m_queued; }
    int PeakQueuedRequests() const { return m_peak; }

signals:
    void OpacityChanged(uint layerIndex, double opacity);

protected:
    void customEvent(QEvent* event) override;

private:
    void PostRequest();
    void Apply();

    QMutex m_eventMutex;
    QReadWriteLock m_pendingLock;
    QReadWriteLock m_documentLock;
    QSemaphore m_eventPermit{1};
    QMap<QString, double> m_pending;
    KLDocumentRGBA32i* m_document = nullptr;
    std::atomic<int> m_queued{0};
    std::atomic<int> m_peak{0};
};
