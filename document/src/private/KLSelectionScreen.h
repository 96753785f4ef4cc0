#pragma once
// The picture of a document's selection that the viewport draws over the
// document or mask picture: in ants mode the boundary of the scaled selection
// mask traced and hatched with diagonal stripes that a timer moves; in shield
// mode the unselected part covered with the shield colour in proportion to how
// unselected each pixel is. Updates always redraw the whole visible part.

#include "KLRenderScreen.h"

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QSize>

class KLDocumentInterface;

class KLSelectionScreen : public KLRenderScreen
{
    Q_OBJECT

public:
    KLSelectionScreen();
    ~KLSelectionScreen() override;

    void SetDocument(KLDocumentInterface* document);
    void SetDocumentSize(const QSize& size);
    void SetSelectionMode(int mode);
    void SetShieldColor(const QColor& colour);
    void EnableSelectionAnts(bool enable);

protected:
    void timerEvent(QTimerEvent* event) override;
    QSharedPointer<QImage> Render(const QList<KLRenderTask*>& batch) override;
    void ClearCanvas() override;
    void RenderStrip(const QRect& strip) override;

private slots:
    void OnAboutToClose(KLDocumentInterface* document);
    void OnSelectionChanged();
    void OnSelectionMoved(QPoint oldPosition, QPoint newPosition);
    void OnDocumentSizeChanged(QSize size);

private:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    void ApplyModeAndColour(const QList<KLRenderTask*>& batch);
    QColor ModeColour() const;
    void RenderRect(const QRect& rect);
    QImage GetScaledMask(const QRect& target) const;
    void BuildOutline();
    QSharedPointer<QImage> ComposeOverlay() const;
    void StepAnts();
    QRect DocumentRect() const { return QRect(QPoint(0, 0), m_documentSize); }

    KLDocumentInterface* m_document = nullptr;
    QImage m_outline;
    QImage m_hatch;
    int m_antsTimer = -1;
    bool m_antsEnabled = false;
    int m_selectionMode = 1;
    int m_renderMode = 1;
    QColor m_shieldColour = Qt::black;
    QColor m_renderShieldColour = Qt::black;
    QSize m_documentSize = QSize(-1, -1);
    // The selection as the running job copied it.
    bool m_hasSelection = false;
    Image m_mask;
    QRect m_geometry;
};
