#pragma once
// The warp of a text layer as the warp dialog edits it and the text tool
// reads it from and writes it into the layer: the warp style, its
// orientation, the three amounts and the layer's text transformation.

#include <QtGui/QMatrix4x4>

struct TextDeformation
{
    // 0 no warp, 1 a flag.
    int style = 1;
    // false horizontal, true vertical.
    bool orientation = false;
    double bend = 0.0;
    double hDistortion = 0.0;
    double vDistortion = 0.0;
    QMatrix4x4 transformation;

    // All six fields equal: the amounts exactly (two NaNs count as equal, so
    // that a stored non-finite amount is not taken for a change), the
    // matrices by their own equality.
    bool operator==(const TextDeformation& other) const;
    bool operator!=(const TextDeformation& other) const { return !(*this == other); }
};
