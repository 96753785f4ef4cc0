/*
 * Retires documents without making the caller wait for their blending to stop. Push notes a
 * document as pending and queues it to a worker object on this thread; the worker stops the
 * blending and queues an answer back, and only then is the document released through the factory.
 * The pending list has no lock, so Push belongs on the thread that created the instance, where the
 * answers arrive too.
 */
#include "KLDocumentUtilizer.h"

#include "KLDocumentFactory.h"
#include "KLLog.h"

#include <QtCore/QCoreApplication>

namespace
{
const char* const UtilizerSource = "src\\KLDocumentUtilizer";

void LogUtilizer(const QString& text)
{
    KL_LOG_ERROR(UtilizerSource, text);
}
} // namespace

KLDocumentUtilizer* KLDocumentUtilizer::m_pInstance = nullptr;

void KLDocumentUtilizer::InitInstance()
{
    if (!m_pInstance)
        m_pInstance = new KLDocumentUtilizer;
}

KLDocumentUtilizer* KLDocumentUtilizer::Instance()
{
    return m_pInstance;
}

void KLDocumentUtilizer::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

KLDocumentUtilizer::KLDocumentUtilizer()
    : QThread(nullptr)
    , m_worker(new KLUtilizer)
{
    // Queued connections copy their arguments, which needs the pointer type registered.
    qRegisterMetaType<KLDocumentInterface*>("KLDocumentInterface*");
    start(QThread::InheritPriority);
    while (!isRunning())
        QThread::yieldCurrentThread();
    m_worker->moveToThread(this);
    connect(this, &KLDocumentUtilizer::Utilize, m_worker, &KLUtilizer::OnUtilize, Qt::QueuedConnection);
    connect(m_worker, &KLUtilizer::Utilized, this, &KLDocumentUtilizer::OnUtilized, Qt::QueuedConnection);
}

KLDocumentUtilizer::~KLDocumentUtilizer()
{
    // Drops requests not yet begun; wait() then lets a running one finish. Documents from both
    // cases are still pending and are released below, on the calling thread.
    QCoreApplication::removePostedEvents(m_worker, 0);
    quit();
    wait();
    delete m_worker;

    KLDocumentFactory* factory = KLDocumentFactory::Instance();
    const int count = m_pending.size();
    for (int i = 0; i < count; ++i)
    {
        KLDocumentInterface* document = qobject_cast<KLDocumentInterface*>(m_pending.takeFirst());
        if (!document)
            continue;
        LogUtilizer(QStringLiteral("Document stoping blending"));
        document->ReleaseResources();
        LogUtilizer(QStringLiteral("Document blending is stoped"));
        if (factory)
        {
            factory->Release(document);
            LogUtilizer(QStringLiteral("Document is released"));
        }
    }
    LogUtilizer(QStringLiteral("Utilizer Destroyed: %1").arg(count));
}

void KLDocumentUtilizer::Push(KLDocumentInterface* document)
{
    // A second request for a pending document could reach the worker after the first had released
    // it.
    if (m_pending.contains(document) || !document)
        return;
    LogUtilizer(QStringLiteral("Document start utilizing"));
    m_pending.append(document);
    emit Utilize(document);
}

void KLDocumentUtilizer::OnUtilized(KLDocumentInterface* pDoc)
{
    // An answer for a document no longer pending is ignored, so one Push leads to one release.
    if (!pDoc || !m_pending.removeOne(pDoc))
        return;
    KLDocumentFactory* factory = KLDocumentFactory::Instance();
    if (!factory)
        return;
    LogUtilizer(QStringLiteral("Document utilized"));
    factory->Release(pDoc);
    LogUtilizer(QStringLiteral("Document released"));
}

void KLDocumentUtilizer::KLUtilizer::OnUtilize(KLDocumentInterface* pDoc)
{
    if (!pDoc)
        return;
    LogUtilizer(QStringLiteral("Document utilizing"));
    pDoc->StopBlending();
    LogUtilizer(QStringLiteral("Document stop update thread"));
    emit Utilized(pDoc);
}
