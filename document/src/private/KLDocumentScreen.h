#pragma once
// The picture of a document's composite as the viewport shows it: the visible
// part at the current scale and scroll position, shown through the channel
// filter of the channels panel and the transform to the working RGB profile,
// over a checkerboard where the composite is transparent, inside a frame.

#include "KLRenderScreen.h"
#include "KLScreenPyramid.h"

#include "KLColorTransformStack.h"
#include "KLRGBA32ColorProfileTransform.h"
#include "KLRGBChannelFilter.h"

#include <QtGui/QBrush>

class KLDocumentInterface;

class KLDocumentScreen : public KLRenderScreen
{
    Q_OBJECT

public:
    KLDocumentScreen();
    ~KLDocumentScreen() override;

    void SetDocument(KLDocumentInterface* document);
    void UpdateStyle(const QRect& rect);
    void UpdateChannelFilter(int filter);
    void UpdateProfile(int profileIndex);

protected:
    QSharedPointer<QImage> Render(const QList<KLRenderTask*>& batch) override;
    void RenderStrip(const QRect& strip) override;

private slots:
    void OnAboutToClose(KLDocumentInterface* document);
    void OnCompositionChanged(QRect rect);
    void OnStyledCompositionChanged(QRect rect);
    void OnStyleStateChanged(bool enabled);
    void OnChannelVisibility();
    void OnWorkingRGBIndexChanged(int index);

private:
    // changed: drawn because the composite changed there.
    void RenderRect(const QRect& rect, bool changed);
    // The target (scaled coordinates, on the canvas) sampled from the shown
    // composite, or from a reduced level of it, onto the canvas; false when
    // there is no composite to read. changed as for RenderRect.
    bool DrawScaled(const QRect& target, bool changed);
    void UpdateCheckerBrush();
    // Makes the pyramid follow the composite shown now (plain or styled) at
    // the document's size; false when it had to start afresh.
    bool SyncPyramid();

    KLDocumentInterface* m_document = nullptr;
    QBrush m_background;
    QColor m_frameColour;
    KLRGBChannelFilter m_channelFilter;
    KLRGBA32ColorProfileTransform m_profileTransform;
    KLColorTransformStack m_transforms;
    // The document size the running job read.
    QSize m_documentSize;
    // Reduced levels of the shown composite; only the job touches them (and
    // SetDocument once no job runs).
    KLScreenPyramid m_pyramid;
    bool m_pyramidStyled = false;
};
