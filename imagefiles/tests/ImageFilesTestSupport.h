#pragma once
// What the reader tests share: ImageMagick, the tile store and the document
// factory for one test class; test files written with Magick++; colour
// profiles made with Little CMS; and the answering of the profile questions.

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <cstdarg>
#include <string>
#include <vector>

namespace Magick
{
class Image;
}
class VNImageFilesReader;
// libtiff's TIFF handle.
struct tiff;

namespace ImageFilesTest
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// The plug-in object (which sets ImageMagick up), the tile store and the
// document factory; released by ReleaseEnvironment.
void InitEnvironment();
void ReleaseEnvironment();

// A picture with a pattern of n distinct colours (n 2 gives black and
// white), opaque unless withAlpha.
QImage Pattern(int width, int height, int colours, bool withAlpha = false);
// A Magick++ image of a QImage's pixels (ARGB32).
Magick::Image ToMagick(const QImage& image);
// Writes the image with the coder (e.g. "PNG", "PPM"); an ICC profile is
// attached when given.
void Write(Magick::Image image, const QString& path, const std::string& coder,
           const QByteArray& icc = QByteArray());
void WritePicture(const QImage& picture, const QString& path, const std::string& coder,
                  const QByteArray& icc = QByteArray());
// Replaces the file at path with bytes; false when it cannot be written. The
// old file is removed first rather than cut to nothing and written again:
// ext4 writes such a rewritten file through to the disk when it is closed,
// a disk flush for every case of a damaged-file loop.
bool ReplaceFile(const QString& path, const QByteArray& bytes);
// The same answer whatever new allocations hold: the current test function
// runs again in a child process of the test program (testFile: the test's
// __FILE__, which names its class), whose new allocations the sanitizer
// fills with fillByte. One child runs every row of the function, the first
// time a row asks for its fill byte; the rows after it take their outcomes
// from that run. In the child, IsOutcomeChild is true and the test function
// only hands its row's outcome to WriteChildOutcome. Gives the current row's
// outcome; empty when the child did not end cleanly or wrote none for the
// row, and the child's output is then in *output.
QByteArray OutcomeUnderFillByte(const char* testFile, int fillByte, QByteArray* output);
// The same for a child whose files may grow to at most bytes (the file size
// limit of the process, with SIGXFSZ ending it as it ends any program).
QByteArray OutcomeUnderFileSizeLimit(const char* testFile, qint64 bytes, QByteArray* output);
bool IsOutcomeChild();
bool WriteChildOutcome(const QByteArray& outcome);
// The value's width low bytes, least significant first.
QByteArray Little(quint32 value, int width);
// The bytes of the file at path; empty when it cannot be read.
QByteArray FileBytes(const QString& path);
// A libtiff error and warning handler for the tests' own reads and writes,
// whose complaints are expected and not shown.
int LibTiffQuiet(tiff*, void*, const char*, const char*, va_list);
// libtiff's own decode of the bytes through its RGBA interface (colours as
// it gives them, multiplied by an alpha where it multiplies them), as
// ARGB32 pixels top row first at the file's own size; with stopOnError the
// decode fails at the first damaged strip or tile. The bytes go to a file
// in folder first. Null when libtiff cannot decode them.
QImage LibTiffPixels(const QString& folder, const QByteArray& bytes, bool stopOnError);
// A PNG chunk: length, type, data and the CRC over type and data.
QByteArray PngChunk(const char* type, const QByteArray& data);
// An EXIF block ("Exif" and the TIFF structure, as a JPEG's APP1 holds it)
// with DateTime in the first directory and DateTimeOriginal in the EXIF
// directory; each date of 19 characters.
QByteArray ExifWithDates(const char* changed, const char* taken);
// Writes an RGB PNG file of 8 or 16 bits a sample row by row, each row red
// rising by column and green by row, so that a picture of any size costs
// one row of memory; false when the file cannot be written.
bool WriteLargePng(const QString& path, int width, int height, int bits = 8);
// The answers of the reader's four paths (picture, document, preview,
// size) to a file, with the status and warning each leaves.
struct Answers
{
    int readStatus = -1;
    QString readWarning;
    QImage picture;
    int documentStatus = -1;
    bool document = false;
    int previewStatus = -1;
    QString previewWarning;
    QImage preview;
    int sizeStatus = -1;
    QString sizeWarning;
    QSize size;
};
Answers AskEveryPath(VNImageFilesReader& reader, const QString& path);
// The peak of the memory the process holds, in kB, reset to what it holds
// now by ResetPeakMemory (false where the system does not let a process do
// that); -1 when it cannot be read.
bool ResetPeakMemory();
qint64 PeakMemory();
// The bytes the process has read from files so far; -1 when it cannot be
// read.
qint64 BytesRead();
// ImageMagick's own BGRA bytes of a file (first frame, as far as it decodes),
// after an optional conversion to sRGB; a JPEG with a valid least size
// decodes at the reduced scale the coder takes for it.
QImage MagickPixels(const QString& path, bool toSRGB = false, const QSize& least = QSize());
// The decoded tiled image as a QImage of format ARGB32.
QImage ToQImage(const Image& image);
// Largest channel difference of two pictures of the same size; 256 when the
// sizes differ.
int MaxDifference(const QImage& a, const QImage& b);

// Little CMS profiles with a description of their own.
QByteArray RGBProfile(const char* description, double gamma, double redX = 0.64);
QByteArray CMYKProfile(const char* description);
// Pixels converted from one profile to another by Little CMS (RGB or CMYK
// source pixels as 16-bit samples, BGRA result).
QImage TransformRGB(const QImage& source, const QByteArray& from, const QByteArray& to);
QImage TransformCMYK(const QString& cmykFile, const QByteArray& from, const QByteArray& to);

// Answers the next colour profile question: picks the radio button by object
// name (none: leaves the choice), the list row and the conversion box, then
// presses "Open" or "Don't open". The progress prompts are left alone.
class QuestionAnswerer : public QObject
{
    Q_OBJECT
public:
    QuestionAnswerer(const QString& radio, int listRow, bool convert, bool accept);
    // The class of the question; empty when none was asked.
    QString Asked() const { return m_asked; }

private slots:
    void Poll();

private:
    QTimer m_timer;
    QString m_radio;
    int m_listRow;
    bool m_convert;
    bool m_accept;
    QString m_asked;
};
} // namespace ImageFilesTest
