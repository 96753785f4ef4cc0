#pragma once
// Photos that state an orientation, for the tests of the reader, the batch
// server and the editor's window: a picture of 4 x 3 blocks of distinct
// colours, the picture a viewer shows for it by each orientation value, a
// JPEG with the value in its EXIF block and a TIFF with it in its own tag.

#include <tiffio.h>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <cstdint>
#include <vector>

namespace OrientedPhotos
{
// The block of 4 x 3 that pixel (x, y) of a picture of the size lies in.
inline int Block(int x, int y, int width, int height)
{
    return (y * 3 / height) * 4 + x * 4 / width;
}

inline QRgb BlockColour(int block)
{
    return qRgb((block * 97 + 20) % 200, (block * 53 + 90) % 200, (block * 31 + 150) % 220);
}

// The blocks, each with a small ramp inside, so that every orientation,
// and a pixel moved by one, shows.
inline QImage Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const QRgb colour = BlockColour(Block(x, y, width, height));
            image.setPixel(x, y, qRgb(qRed(colour) + (x % 8) * 4, qGreen(colour) + (y % 8) * 4, qBlue(colour)));
        }
    }
    return image;
}

// The picture a viewer shows for a stored one, as EXIF and TIFF define the
// values: where the stored picture's row 0 and column 0 are shown. Any
// other value shows the picture as stored.
inline QImage Shown(const QImage& stored, int orientation)
{
    const QTransform quarter = QTransform().rotate(90);
    switch (orientation)
    {
    case 2: // row 0 at the top, column 0 at the right
        return stored.mirrored(true, false);
    case 3: // row 0 at the bottom, column 0 at the right
        return stored.mirrored(true, true);
    case 4: // row 0 at the bottom, column 0 at the left
        return stored.mirrored(false, true);
    case 5: // row 0 at the left, column 0 at the top
        return stored.transformed(quarter).mirrored(true, false);
    case 6: // row 0 at the right, column 0 at the top
        return stored.transformed(quarter);
    case 7: // row 0 at the right, column 0 at the bottom
        return stored.transformed(quarter).mirrored(false, true);
    case 8: // row 0 at the left, column 0 at the bottom
        return stored.transformed(QTransform().rotate(270));
    default:
        return stored;
    }
}

inline QSize ShownSize(const QSize& stored, int orientation)
{
    return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

// Whether every block's centre of the picture has the colour of the same
// block of the picture shown for the stored one by the orientation, within
// tolerance (a lossy file moves colours a little); the sizes must match.
inline bool BlocksShown(const QImage& picture, const QSize& stored, int orientation, int tolerance)
{
    const QImage expected = Shown(Picture(stored.width(), stored.height()), orientation);
    if (picture.size() != expected.size())
        return false;
    const int width = picture.width();
    const int height = picture.height();
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // The centre of the block as the shown picture lays its blocks
            // out: 4 x 3 or, on its side, 3 x 4.
            const bool side = orientation >= 5 && orientation <= 8;
            const int x = side ? (row * 2 + 1) * width / 6 : (column * 2 + 1) * width / 8;
            const int y = side ? (column * 2 + 1) * height / 8 : (row * 2 + 1) * height / 6;
            const QRgb a = picture.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            if (qAbs(qRed(a) - qRed(e)) > tolerance || qAbs(qGreen(a) - qGreen(e)) > tolerance ||
                qAbs(qBlue(a) - qBlue(e)) > tolerance)
                return false;
        }
    }
    return true;
}

// An EXIF block as a JPEG's APP1 holds it: the camera's make ("Phone") and
// the orientation value in the first directory, in either byte order.
inline QByteArray Exif(quint16 orientation, bool bigEndian = false)
{
    QByteArray tiff(bigEndian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4));
    const auto number = [&](quint32 value, int width) {
        for (int i = 0; i < width; ++i)
        {
            const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
            tiff.append(char((value >> shift) & 0xFF));
        }
    };
    number(8, 4);
    number(2, 2);
    // Make: ASCII, 6 bytes after the directory.
    number(0x010F, 2);
    number(2, 2);
    number(6, 4);
    number(8 + 2 + 2 * 12 + 4, 4);
    // Orientation: one SHORT within the entry.
    number(0x0112, 2);
    number(3, 2);
    number(1, 4);
    number(orientation, 2);
    number(0, 2);
    number(0, 4);
    tiff.append("Phone\0", 6);
    return QByteArray("Exif\0\0", 6) + tiff;
}

// The JPEG's bytes with an APP1 segment of the EXIF block right after SOI.
inline QByteArray WithExif(const QByteArray& jpeg, const QByteArray& exif)
{
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(((exif.size() + 2) >> 8) & 0xFF));
    segment.append(char((exif.size() + 2) & 0xFF));
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A JPEG of the picture (Qt's encoder, quality 95) stating the orientation.
inline bool WriteJpeg(const QString& path, const QImage& picture, quint16 orientation)
{
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPG", 95))
            return false;
    }
    return WriteFile(path, WithExif(jpeg, Exif(orientation)));
}

// An uncompressed RGB TIFF of the picture, in strips of 16 rows, with the
// Orientation tag set through libtiff: 8-bit samples, or 32-bit floating
// point ones (the level over 255), which ImageMagick decodes.
inline bool WriteTiff(const QString& path, const QImage& picture, int orientation, bool floatSamples = false)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, floatSamples ? 32 : 8);
    if (floatSamples)
        TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    bool written = TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(orientation)) == 1;
    std::vector<uint8_t> row(size_t(picture.width()) * 3);
    std::vector<float> floatRow(row.size());
    for (int y = 0; written && y < picture.height(); ++y)
    {
        for (int x = 0; x < picture.width(); ++x)
        {
            const QRgb pixel = picture.pixel(x, y);
            row[size_t(x) * 3] = uint8_t(qRed(pixel));
            row[size_t(x) * 3 + 1] = uint8_t(qGreen(pixel));
            row[size_t(x) * 3 + 2] = uint8_t(qBlue(pixel));
        }
        for (size_t i = 0; i < row.size(); ++i)
            floatRow[i] = float(row[i]) / 255.0f;
        written = TIFFWriteScanline(tiff, floatSamples ? static_cast<void*>(floatRow.data()) : row.data(),
                                    uint32_t(y), 0) == 1;
    }
    TIFFClose(tiff);
    return written;
}

// The Orientation tag of a TIFF file's first directory as libtiff reads
// it; 0 when the file has none, -1 when it does not open.
inline int TiffOrientation(const QString& path)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return -1;
    uint16_t orientation = 0;
    const int found = TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation);
    TIFFClose(tiff);
    return found == 1 ? int(orientation) : 0;
}
} // namespace OrientedPhotos
