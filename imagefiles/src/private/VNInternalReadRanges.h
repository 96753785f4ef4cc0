#pragma once
// The ranges that the native reader accepts for the values of a stored file
// before it hands them on: the canvas size, positions on the canvas, the
// resolution, a layer's opacity and blend mode, the settings of a text
// layer, colour samples and path nodes. A value outside them marks the file as damaged.
// Every file that the writer makes from a document the editor can hold stays
// within them, so no saved work is refused.

#include <QtCore/QtGlobal>

class KLPathElement;
class QPoint;
class VNInternalLayerHeader;
class VNInternalTextHeader;

namespace VNInternalReadRanges
{
// Width and height each from 1 to the largest side a document may have
// (KLDocumentInterface::MAX_DOC_DIMENSION).
bool IsCanvasSize(quint32 width, quint32 height);
// Dots per inch from 1 to 3200, the range of the image size dialog.
bool IsResolution(quint32 resolution);
// Each coordinate within KLCanvasLimits::MaxPosition of the canvas origin.
bool IsPosition(qint32 x, qint32 y);
// Opacity finite within 0 to 1; a blend mode the document knows.
bool IsLayer(const VNInternalLayerHeader& layer);
// The layer and text positions, the font (weight on Qt's scale 0 to 99, point
// size -1 for a pixel-sized font or 1 to the largest canvas side), the
// stored render mode 0 or 1 (render modes 1 and 2), warp amounts finite
// within the warp dialog's -100 to 100, and a transformation of finite
// values within the position range. The warp style and orientation keep
// whatever the document held: every value of them draws.
bool IsText(const VNInternalTextHeader& text);
// A point within the position range and a radius from 0 to 100: the sampler
// offers 0 to 3, and a larger average stays quick.
bool IsSample(const QPoint& point, qint32 radius);
// The centre and both handles finite and within the position range.
bool IsPathNode(const KLPathElement& element);
} // namespace VNInternalReadRanges
