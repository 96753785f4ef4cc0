#pragma once
// One healing step of the spot healing tool, run on the thread pool behind
// the progress dialog: the layer's pixels around the painted marks, widened
// by 3 pixels and clipped to the layer, are copied and the pixels under the
// marks rebuilt from their surroundings, pass after pass. The layer itself is
// not written; the undo step writes the result.

#include "KLImage"

#include <QtCore/QRect>

class KLDocumentInterface;

class VNSpotHealingFinilizer
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // strokeRect is in document coordinates.
    VNSpotHealingFinilizer(KLDocumentInterface* document, int layer, const QRect& strokeRect);

    void Run();
    // The progress dialog's entry.
    void Process() { Run(); }

    // The inpainted copy and the copy before inpainting (the undo image),
    // with their placements in the layer's copies.
    Image result;
    Image savedCopy;
    QRect savedRect = QRect(0, 0, -1, -1);
    QRect resultRect = QRect(0, 0, -1, -1);
    // The marks' rectangle widened by 3 pixels, in document coordinates.
    QRect treatedArea = QRect(0, 0, -1, -1);
    QRect layerRect = QRect(0, 0, -1, -1);
    QRect strokeRect;
    KLDocumentInterface* document;
    int layer;
};
