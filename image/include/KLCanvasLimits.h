#pragma once
// The sizes and places that the editor holds content to: the largest canvas
// side that readers and size tools accept, the largest image made for one
// layer's content, and how far from the canvas origin content may be placed.
// Files, tools and the text renderer share them so that nothing one of them
// makes is refused by another.

#include <QtCore/QtGlobal>

namespace KLCanvasLimits
{
// The largest width and height of a canvas.
constexpr unsigned MaxSide = 10000;
// The most pixels of an image made for content such as text: as many as the
// largest canvas holds.
constexpr quint64 MaxArea = quint64(MaxSide) * MaxSide;
// Each coordinate of a placed layer, text or path stays within this distance
// of the canvas origin: far beyond any place editing needs, and near enough
// that positions plus image sizes, their differences and their views at the
// largest zoom stay within int.
constexpr int MaxPosition = 1000 * int(MaxSide);
} // namespace KLCanvasLimits
