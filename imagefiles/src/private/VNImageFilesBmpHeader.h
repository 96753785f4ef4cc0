#pragma once
// The BMP header versions that ImageMagick's coder reads otherwise than the
// format's other readers. An OS/2 2.x header (64 bytes) has palette entries
// of four bytes, as Windows' headers do, which the coder reads as three-byte
// entries of an OS/2 1.x file: the picture opens in other colours. The
// shortened OS/2 2.x headers (16 to 63 bytes) are read by nobody alike, and
// a 32-bit picture without bit fields holds no alpha in its fourth bytes,
// which the coder takes for alpha.

#include <Magick++.h>

#include <QtCore/QString>

#include <cstddef>

namespace VNImageFilesBmpHeader
{
// Rewrites an OS/2 2.x header of 64 bytes into the Windows header of 40
// bytes it extends (its first 40 bytes; the pixels move up with it), so that
// the palette is read as it is stored. Gives why the file is refused: a
// shortened OS/2 2.x header, an OS/2 compression (Huffman or 24-bit run
// lengths) or pixels said to start within the header; empty otherwise.
QString TakeWindowsForm(Magick::Blob& bytes);
// Whether the pixels of the picture carry alpha: bit fields with an alpha
// mask, or any layout whose alpha the coder does not invent.
bool HasAlpha(const unsigned char* bytes, size_t size);
} // namespace VNImageFilesBmpHeader
