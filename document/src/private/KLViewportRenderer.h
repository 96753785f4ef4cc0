#pragma once
// The viewport's renderer: it owns the document, selection and mask screens,
// forwards the view's geometry to them, and merges the base picture (the
// document screen's, or the mask screen's while attached to a mask) with the
// selection picture in a background job whenever a screen completes. Merges
// are coalesced: one runs, at most one more waits.

#include "KLViewport.h"

#include "KLDocumentInterface.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtCore/QSharedPointer>
#include <QtGui/QImage>

class KLDocumentScreen;
class KLMaskScreen;
class KLSelectionScreen;

class KLViewport::KLRenderer : public QObject
{
    Q_OBJECT

public:
    explicit KLRenderer(KLViewport* viewport);
    ~KLRenderer() override;

    void SetDocument(KLDocumentInterface* document);
    void Resize(int width, int height);
    void Scale(double scale, const QPoint& position);
    void ScrollContents(const QPoint& position);
    const QPixmap& Screen() const { return m_screen; }
    void SetSelectionMode(int mode);
    void SetSelectionShieldColor(const QColor& colour);
    void EnableSelectionAnts(bool enable);
    void AttachToMask(unsigned layerIndex);
    void DetachFromMask();
    QString GetAttachedMaskLayer() const;

signals:
    void ViewportComplete();

private slots:
    void OnScreenComplete();
    void OnSelectionComplete();
    void OnMaskComplete();
    void OnMergeReady(int index);
    void OnMergeFinished();

private:
    void StartMerge();

    QObject* m_viewport;
    KLDocumentScreen* m_documentScreen;
    KLSelectionScreen* m_selectionScreen;
    KLMaskScreen* m_maskScreen;
    QPixmap m_screen;
    QFutureWatcher<QSharedPointer<QImage>>* m_mergeWatcher;
    bool m_merging = false;
    bool m_mergePending = false;
    bool m_showSelection = false;
    int m_selectionMode = 1;
    // Cleared when the document goes, so that attaching to a mask later never
    // reaches a released document.
    QPointer<KLDocumentInterface> m_document;
    int m_width = 0;
    int m_height = 0;
    QPoint m_position;
    double m_scale = 1.0;
    bool m_attachedToMask = false;
};
