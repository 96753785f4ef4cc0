#pragma once
// Documents for the view tests: factory documents whose composite shows a
// different colour at every pixel, views of a known viewport size, and the
// check that a settled view shows the document at its written position.

#include "DocumentFixture.h"
#include "VNDocumentView.h"
#include "ViewportFixture.h"

#include <QtWidgets/QScrollBar>

namespace DocumentViewFixture
{
// A composed document of the size whose pixel (x, y) has its own colour.
inline KLDocumentInterface* DistinctDocument(DocumentFixture& fixture, const QSize& size)
{
    return ViewportFixture::ComposedDocument(fixture, ViewportFixture::DistinctPicture(size));
}

// Viewport size equals the view size: no frame, no scroll bars.
inline void PrepareView(VNDocumentView& view, const QSize& size)
{
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(size);
}

// Every pixel of the view over the document shows the document pixel that the
// written position and scale give; the message names the first one that does not.
inline bool ShowsDocumentAtItsPosition(VNDocumentView& view, const QSize& documentSize, QString* message)
{
    ViewportFixture::Settle();
    const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint position(view.GetXViewportPosition(), view.GetYViewportPosition());
    if (!ViewportFixture::FollowsMapping(shown, position, documentSize, view.GetScale(), message))
        return false;
    // Some document pixel must be in sight, or the check proves nothing.
    const int scaledW = ViewportFixture::Scaled(documentSize.width(), view.GetScale());
    const int scaledH = ViewportFixture::Scaled(documentSize.height(), view.GetScale());
    const QRect seen = QRect(-position, QSize(scaledW, scaledH)) & QRect(QPoint(0, 0), shown.size());
    if (seen.isEmpty())
    {
        *message = QStringLiteral("no document pixel in sight");
        return false;
    }
    return true;
}
} // namespace DocumentViewFixture
