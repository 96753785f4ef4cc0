#pragma once
// The frame every thumbnail of a whole document is drawn into, by the
// document itself and by the native file's header, so that both show the same
// picture.

#include "document_export.h"

#include <QtCore/QSize>
#include <QtGui/QImage>

// The transparent picture (ARGB32, every byte 0) for a document of the given
// size drawn at the requested size, and the scale of the document into it.
// With the aspect kept the picture fits inside the requested size; false,
// with the picture left null, for an empty document. A picture too narrow
// for a row or a column of pixels is null.
DOCUMENT_EXPORT bool KLThumbnailFrame(const QSize& document, const QSize& requested, bool keepAspect, QImage& picture,
                                      double& scale);
