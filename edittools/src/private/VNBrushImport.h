#pragma once
// What importing a brush picture needs besides the tool: an image file read
// through the image file manager, its reader's error told to the user, and a
// picture too large for a brush scaled to fit.

#include "KLImage"

#include <QtGui/QImage>

namespace VNBrushImport
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// The longest side a brush picture may have.
constexpr int MaxSide = 2500;

// The file's picture, scaled to fit MaxSide x MaxSide when larger; a null
// image for a missing or unreadable file (the reader's error is shown).
QImage ReadPicture(const QString& path);
// The picture fitted into MaxSide x MaxSide with its aspect ratio, by
// bilinear resampling; the picture itself when it fits.
Image FitPicture(const Image& picture);
// The message box of a reader's error; none for 0 and unknown codes.
void ShowReadError(int error, const QString& path);
} // namespace VNBrushImport
