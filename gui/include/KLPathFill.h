#pragma once
// Filling a path into the pixels of a raster layer or of its mask, as one
// paint step. The target grows to the union of its rectangle and the path's
// bounds; inside a selection only the selected part changes, weighted by
// the selection. The step's first redo writes the result into the target.
// The layers panel's "Fill path" and the path tools fill through it.

#include "gui_export.h"

#include <QtGui/QBrush>
#include <QtGui/QPainterPath>

#include <memory>

class KLDocumentInterface;
class KeloCommand;

struct PathFillChoice
{
    QBrush brush;
    // A compositing mode of the image library; filling a mask uses 64
    // (the fill's luminance into the mask).
    unsigned mode = 0;
    double opacity = 1.0;
};

class KeloCommandData;

// The fill step: the command holds its data.
struct PathFillStep
{
    std::unique_ptr<KeloCommand> command;
    KeloCommandData* data = nullptr;
};

// The step that fills the path (document coordinates) into layer `index`
// or its mask; no command when there is nothing to fill: an empty path, no
// such layer or mask, or a path whose bounds are not finite numbers well inside the int
// range. Throws what the image code throws (std::bad_alloc for a target too
// large to hold).
GUI_EXPORT PathFillStep MakePathFillCommand(KLDocumentInterface* document, unsigned index, bool toMask,
                                            QPainterPath path, const PathFillChoice& choice);

// The same step as the editor makes it: the pixels are worked out on the
// global pool while the calling (GUI) thread goes on handling its events but
// user input, then written into the target there, sharing the result's tiles,
// and the view recomposed; the command's first redo then only announces the
// change. A texture brush must be made of an image, as the fill options
// dialog makes it: pixmaps belong to the GUI thread. Throws what the pixel
// work threw, the target left as it was.
GUI_EXPORT PathFillStep RunPathFillCommand(KLDocumentInterface* document, unsigned index, bool toMask,
                                           const QPainterPath& path, const PathFillChoice& choice);
