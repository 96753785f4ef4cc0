#include "KLHistogramAdjustment.h"

#include "VNAdjustmentWidget.h"

#include <QtCore/QThread>

KLHistogramAdjustment::KLHistogramAdjustment(const QString& name, const QString& uid,
                                             const KLWidgetAdjustmentRow& row, const KLHistogramWidgetCalls& calls)
    : KLWidgetAdjustment(name, uid, row)
    , m_calls(calls)
{
    connect(this, &KLImageAdjustment::AttachedImageModified, this, &KLHistogramAdjustment::OnAttachedImageChanged);
    // On the releasing thread, while the session and its widget still exist.
    connect(this, &KLImageAdjustment::SessionAboutRelease, this, &KLHistogramAdjustment::OnSessionAboutRelease,
            Qt::DirectConnection);
}

KLHistogramAdjustment::~KLHistogramAdjustment() = default;

VNAdjustmentWidget* KLHistogramAdjustment::CreateSessionWidget(const QString& session)
{
    VNAdjustmentWidget* widget = KLWidgetAdjustment::CreateSessionWidget(session);
    Attached attached;
    bool has = false;
    {
        QMutexLocker locker(&m_attachedLock);
        has = m_attached.contains(session);
        attached = m_attached.value(session);
    }
    if (widget && has)
    {
        if (attached.kind == QImageKind)
            m_calls.attachQImage(widget, attached.image);
        else
            m_calls.attachImage(widget, attached.tiled);
    }
    return widget;
}

void KLHistogramAdjustment::AttachImage(const QString& session, KLSharedImage<QImage>* image)
{
    Attached attached;
    attached.kind = QImageKind;
    attached.image = image;
    Attach(session, attached);
}

void KLHistogramAdjustment::AttachImage(const QString& session, Image* image, const Image*, const QPoint&, bool)
{
    Attached attached;
    attached.kind = TiledKind;
    attached.tiled = static_cast<KLSharedImage<Image>*>(image);
    Attach(session, attached);
}

void KLHistogramAdjustment::DetachImage(const QString& session)
{
    Forget(session);
}

void KLHistogramAdjustment::OnSessionAboutRelease(QString sessionID)
{
    Forget(sessionID);
}

void KLHistogramAdjustment::OnAttachedImageChanged(QString sessionID, QRect)
{
    {
        QMutexLocker locker(&m_attachedLock);
        if (!m_attached.contains(sessionID))
            return;
    }
    if (QWidget* widget = GetSessionWidget(sessionID))
        m_calls.update(widget);
}

void KLHistogramAdjustment::Attach(const QString& session, const Attached& attached)
{
    {
        QMutexLocker locker(&m_attachedLock);
        m_attached.insert(session, attached);
    }
    ShowInWidget(session, attached.kind, false);
}

void KLHistogramAdjustment::Forget(const QString& session)
{
    Attached attached;
    {
        QMutexLocker locker(&m_attachedLock);
        if (!m_attached.contains(session))
            return;
        attached = m_attached.take(session);
    }
    ShowInWidget(session, attached.kind, true);
}

void KLHistogramAdjustment::ShowInWidget(const QString& session, Kind kindIfNone, bool wait)
{
    if (QThread::currentThread() == thread())
    {
        ShowInWidgetNow(session, kindIfNone);
        return;
    }
    // Without a widget there is nothing to hand over or wait for: a widget
    // registered from now on reads the table as it stands after this change.
    // Sessions of adjustment layers and styles mostly have none, so their
    // owners' threads (the disposal thread among them) do not wait here.
    if (!GetSessionWidget(session))
        return;
    // What the table holds is looked up when the call runs: calls queued
    // from several threads leave the widget with the table's last word.
    QMetaObject::invokeMethod(
        this, [this, session, kindIfNone] { ShowInWidgetNow(session, kindIfNone); },
        wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void KLHistogramAdjustment::ShowInWidgetNow(const QString& session, Kind kindIfNone)
{
    Attached attached;
    attached.kind = kindIfNone;
    {
        QMutexLocker locker(&m_attachedLock);
        attached = m_attached.value(session, attached);
    }
    QWidget* widget = GetSessionWidget(session);
    if (!widget)
        return;
    if (attached.kind == QImageKind)
        m_calls.attachQImage(widget, attached.image);
    else
        m_calls.attachImage(widget, attached.tiled);
}
