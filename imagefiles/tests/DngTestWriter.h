#pragma once
// Small DNG files for the raw tests: a 16-bit RGGB mosaic (or a linear grey
// picture) with the colour matrix that LibRaw needs to open it, and as
// wished an as-shot neutral, an active area, an EXIF IFD and a preview.
// With a preview, the first IFD is the preview and the picture sits in its
// SubIFD, as cameras write them.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

namespace DngTest
{
struct Preview
{
    enum Kind
    {
        None,
        // 8-bit interleaved samples of a gradient.
        RGB,
        Grey,
        // The bytes below as a JPEG-compressed preview (compression 7).
        Bytes
    };
    Kind kind = None;
    int width = 160;
    int height = 120;
    QByteArray bytes;
    // Without the compression tag LibRaw takes the samples as colour planes.
    bool compressionTag = true;
    // The strip byte count written; -1 writes the true size.
    qint64 announcedBytes = -1;
};

struct Mosaic
{
    int width = 64;
    int height = 48;
    // TIFF orientation: 1, 3, 6 or 8.
    int orientation = 1;
    bool asShotNeutral = true;
    // The part of the sensor that holds the picture; null for all of it.
    QRect activeArea;
    // One patch of red, green and blue raw values, in active area pixels
    // (sensor orientation); null for the gradient everywhere. The values stay
    // below the gradient's brightest (3328): LibRaw lowers its white level to
    // the brightest value of the file and takes the blocks that reach it as
    // clipped, leaving them out of automatic and grey card balances.
    QRect patch;
    int patchRed = 500;
    int patchGreen = 1000;
    int patchBlue = 2000;
    // An EXIF IFD with the exposure time, f-number and ISO below.
    bool exif = false;
    // One-sample linear picture (a monochrome camera) instead of the mosaic.
    bool linearGrey = false;
    Preview preview;
};

// The DNG bytes of the mosaic: a gradient of 12-bit values.
QByteArray Write(const Mosaic& mosaic);
// Writes the bytes to the path; false when the file cannot be written.
bool WriteFile(const Mosaic& mosaic, const QString& path);
// The lengths, ascending, at which the damaged-file tests cut the bytes of
// the mosaic: every length through LibRaw's 64-byte header read and from the
// first IFD on (every field edge of the IFDs and their data), and in each
// sample strip before the IFDs its first and last two lengths only. A file
// cut inside a strip has no IFD left, so LibRaw reads nothing of it beyond
// the header whatever the length.
QList<int> CutLengths(const Mosaic& mosaic);

// The temporary folder of one test class's files.
class Folder
{
public:
    bool IsValid() const { return m_dir.isValid(); }
    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // The path of the file written under name, or empty when writing failed.
    QString Write(const QString& name, const Mosaic& mosaic = Mosaic()) const
    {
        const QString path = Path(name);
        return WriteFile(mosaic, path) ? path : QString();
    }

private:
    QTemporaryDir m_dir;
};
} // namespace DngTest
