#pragma once
// The adjustments whose settings widget shows the histogram of a picture
// (levels, curves): besides what every widget adjustment does, each session
// may have a picture attached by its caller (an adjustment layer, a style),
// which the session's widget counts in its histogram, also when the widget is
// made after the picture was attached.
//
// The caller keeps an attached picture alive until it detaches it or releases
// the session; a tiled picture is attached as the shared image it is
// (KLSharedImage), as the document's style proxy and its adjustment layers do. Attaching, detaching
// and releasing may come from any thread; the widget is reached on the GUI
// thread only: from another thread an attachment and a recount are queued to
// it, while a detachment and a release wait until the widget has let the
// picture go, so that no histogram reads a picture after DetachImage or
// ReleaseSession returned. A session without a widget is not waited for; one
// with a widget must not be detached or released by a thread that the GUI
// thread waits for.

#include "KLWidgetAdjustment.h"
#include "KLSharedImage.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>

// The histogram calls of a row's widget.
struct KLHistogramWidgetCalls
{
    using Image = KLImage<KLRGBA32i, 128, 128>;

    void (*attachQImage)(QWidget* widget, KLSharedImage<QImage>* image);
    void (*attachImage)(QWidget* widget, KLSharedImage<Image>* image);
    void (*update)(QWidget* widget);
};

class KLHistogramAdjustment : public KLWidgetAdjustment
{
    Q_OBJECT
public:
    // row and calls outlive the adjustment.
    KLHistogramAdjustment(const QString& name, const QString& uid, const KLWidgetAdjustmentRow& row,
                          const KLHistogramWidgetCalls& calls);
    ~KLHistogramAdjustment() override;

    // The session's attached picture, if any, goes into the new widget.
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override;
    using KLImageAdjustment::AttachImage;
    // Replaces what the session had attached.
    void AttachImage(const QString& session, KLSharedImage<QImage>* image) override;
    // image is a KLSharedImage; the mask is not used.
    void AttachImage(const QString& session, Image* image, const Image* mask, const QPoint& maskOffset,
                     bool reveal) override;
    // Nothing for a session without an attached picture.
    void DetachImage(const QString& session) override;

private slots:
    void OnAttachedImageChanged(QString sessionID, QRect rect);
    void OnSessionAboutRelease(QString sessionID);

private:
    enum Kind
    {
        TiledKind = 0,
        QImageKind = 1
    };
    struct Attached
    {
        Kind kind = TiledKind;
        KLSharedImage<Image>* tiled = nullptr;
        KLSharedImage<QImage>* image = nullptr;
    };

    void Attach(const QString& session, const Attached& attached);
    void Forget(const QString& session);
    // Hands the widget what the table holds for the session now (null of
    // kindIfNone when nothing), on the GUI thread; from another thread
    // queued, or waited for when wait is set.
    void ShowInWidget(const QString& session, Kind kindIfNone, bool wait);
    void ShowInWidgetNow(const QString& session, Kind kindIfNone);

    const KLHistogramWidgetCalls& m_calls;
    // Guards m_attached; never held while a widget is called.
    QMutex m_attachedLock;
    QMap<QString, Attached> m_attached;
};
