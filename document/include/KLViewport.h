#pragma once
// What a document view asks for the picture it paints: the view tells the
// viewport the document, its size, the scale and the scroll position, how the
// selection is shown and whether a layer mask is shown instead of the
// document; the viewport renders in background jobs and answers with one
// pixmap (Screen) and ScreenChanged whenever that pixmap was replaced.
//
// Sizes and positions are logical pixels of the view; the position is the
// top-left of the visible part in scaled-document coordinates (negative while
// the document is centred); the scale is picture pixels per document pixel.
// Everything is called on the GUI thread.

#include "document_export.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

class KLDocumentInterface;

class DOCUMENT_EXPORT KLViewport : public QObject
{
    Q_OBJECT

public:
    enum SelectionMode
    {
        // The outline, with marching ants when they are enabled.
        SelectionAntsMode = 1,
        // The unselected area covered with the shield colour.
        SelectionShieldMode = 2
    };

    explicit KLViewport(QObject* parent = nullptr);
    ~KLViewport() override;

    void SetDocument(KLDocumentInterface* document);
    void Resize(int width, int height);
    void Scale(double scale, const QPoint& position);
    void ScrollContents(const QPoint& position);
    // Empty until the first picture, and whenever there is nothing to show.
    const QPixmap& Screen() const;

    void SetSelectionMode(SelectionMode mode);
    void SetSelectionShieldColor(const QColor& colour);
    void EnableSelectionAnts(bool enable);

    void AttachToMask(unsigned layerIndex);
    void DetachFromMask();
    // The unique id of the layer whose mask is shown, empty when none.
    QString GetAttachedMaskLayer() const;

signals:
    void ScreenChanged();

private:
    class KLRenderer;
    KLRenderer* m_renderer;
};
