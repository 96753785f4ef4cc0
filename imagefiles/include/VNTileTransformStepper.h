#pragma once
// Converts a rectangle of a tiled image with a colour transform, one tile a
// step, in the tiles' own memory (shared tiles are detached first).

#include "KLImage"
#include "KLPixelTypes.h"
#include "VNCMSTransform.h"

#include <QtCore/QRect>

class VNTileTransformStepper
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // The rectangle is clipped to the image; nothing is visited when it is
    // empty then.
    VNTileTransformStepper(Image* image, const QRect& rect, const VNCMSTransform& transform);

    // Converts the next tile; true once every tile has been visited.
    bool Step();
    // How many tiles the rectangle touches.
    int GetTileCount() const;

private:
    Image* m_image;
    QRect m_rect;
    VNCMSTransform m_transform;
    int m_firstColumn = 0;
    int m_lastColumn = -1;
    int m_firstRow = 0;
    int m_lastRow = -1;
    int m_row = 0;
    int m_column = 0;
};
