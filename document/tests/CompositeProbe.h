#pragma once
// Reading a document's composite and comparing images pixel by pixel.

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"

#include <QtCore/QRect>
#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>

#include <vector>

namespace CompositeProbe
{
using Image = KLDocumentInterface::Image;

inline Image Composite(const KLDocumentInterface* document)
{
    KLDocumentLayerLockerForRead locker(document, 0);
    return *document->GetLayerImage(0);
}

// Returns once every composition and style pass asked for so far has run and
// its notices are delivered. A trip through the blending thread's queue (a
// style switch to the state it has) proves that the thread took every earlier
// request, running or waiting; the pool then lets the running pass end, and
// the next trip lets the thread start what waited behind it. A composition
// leaves at most one follow-up and one style pass behind, so four rounds
// reach the end.
inline bool Settle(KLDocumentInterface* document)
{
    for (int round = 0; round < 4; ++round)
    {
        QSignalSpy state(document, &KLDocumentInterface::StyleStateChanged);
        document->EnableStyle(document->GetStyleState());
        if (!state.wait(20000))
            return false;
        QThreadPool::globalInstance()->waitForDone();
    }
    return true;
}

// Whether the pixels of a inside rect equal those of b at the same places
// (the whole of a when rect is null).
inline bool Same(const Image& a, const Image& b, QRect rect = QRect())
{
    if (rect.isNull())
    {
        if (a.GetSize() != b.GetSize())
            return false;
        rect = a.GetRect();
    }
    std::vector<quint32> rowA(size_t(rect.width()));
    std::vector<quint32> rowB(size_t(rect.width()));
    const unsigned bytes = unsigned(rect.width()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
    {
        if (!a.GetRow(unsigned(y), unsigned(rect.left()), rowA.data(), bytes) ||
            !b.GetRow(unsigned(y), unsigned(rect.left()), rowB.data(), bytes) || rowA != rowB)
            return false;
    }
    return true;
}

// Draws a layer image placed at offset onto the canvas-sized target the way
// a layer lands: each pixel at its document position, clipped to the canvas.
template <class Blend>
void DrawAt(const Image& layer, const QPoint& offset, Image& target, Blend blend)
{
    const QRect covered = QRect(offset, layer.GetSize()) & target.GetRect();
    if (!covered.isEmpty())
        blend(covered.translated(-offset), covered);
}
} // namespace CompositeProbe
