#pragma once
// Small DNG files for the raw tests: one 16-bit RGGB mosaic in the first IFD,
// with the colour matrix and the as-shot neutral that LibRaw needs to open it.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace DngTest
{
struct Mosaic
{
    int width = 64;
    int height = 48;
    // TIFF orientation: 1, 3, 6 or 8.
    int orientation = 1;
};

// The DNG bytes of the mosaic: a gradient of 12-bit values.
QByteArray Write(const Mosaic& mosaic);
// Writes the bytes to the path; false when the file cannot be written.
bool WriteFile(const Mosaic& mosaic, const QString& path);
} // namespace DngTest
