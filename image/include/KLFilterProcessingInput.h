#pragma once
// The images and geometry that every filter run is handed, in front of or
// behind its parameters in the run's data record.

#include "KLImage"

#include <QtCore/QPoint>
#include <QtCore/QRect>

struct KLFilterInput
{
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // The image to filter.
    Image source;
    // The layer's mask (only the shadows read it).
    Image mask;
    // The selection mask: its alpha selects, 255 fully.
    Image selection;
    // The selected pixels' bounds in selection coordinates. Invalid (right
    // below left or bottom above top, as QRect() is): the whole source.
    QRect selectionRect;
    // Where selection's origin lies on source.
    QPoint selectionOffset;
    // Where mask's origin lies on source.
    QPoint maskOffset;
    // The layer mask's type as the document reports it.
    bool maskType = false;
};
