/*
 * Builds the inputs of the reader tests and the independent results they are compared with.
 * Pictures, file bytes and colour profiles are generated here, decoded by the reader on one side
 * and by ImageMagick, libtiff or Little CMS on the other, and MaxDifference measures the gap.
 * InitEnvironment comes before work with the reader and its documents, and ReleaseEnvironment
 * after it. Separately, a test function can be run again in a child process with changed
 * conditions, where each row leaves its outcome in a temporary folder for the parent to read.
 * QuestionAnswerer works from a timer while a modal question blocks the test.
 */
#include "ImageFilesTestSupport.h"

#include "KLDialog.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "ProfileFileSupport.h"
#include "KLTileManager.h"
#include "VNImageFilesPlugin.h"
#include "VNImageFilesReader.h"
#include "VNApplication.h"

#include <Magick++.h>
#include <lcms2.h>
#include <tiffio.h>
#include <zlib.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <cmath>
#include <csignal>
#include <map>
#include <memory>

#include <sys/resource.h>

// Every class runs under the application object, whose user values hold the
// colour management policies.
VARNEX_TEST_APPLICATION(VNApplication)

namespace ImageFilesTest
{
namespace
{
// A naive CMYK to Lab mapping through sRGB, sampled into the profile's table.
int SampleCMYK(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    // Ink runs from 0 (none) to 65535 (full), and black scales what the other inks leave. Full
    // cyan without black gives red 0 and green and blue 1; full black gives 0 in all three.
    const double k = in[3] / 65535.0;
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = (1.0 - in[i] / 65535.0) * (1.0 - k);
    cmsCIELab lab;
    // The cargo is the sRGB to Lab transform of CMYKProfile, which takes doubles from 0 to 1, so
    // rgb needs no scaling.
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    // Zero would make Little CMS stop sampling and leave the rest of the table unfilled.
    return 1;
}
} // namespace

namespace
{
// The plug-in object sets ImageMagick up as the application's loader would.
std::unique_ptr<VNImageFilesPlugin>& TestPluginObject()
{
    // Held in a function's static so that it exists from the first call, and handed out by
    // reference so that InitEnvironment can fill it and ReleaseEnvironment can empty it.
    static std::unique_ptr<VNImageFilesPlugin> plugin;
    return plugin;
}
} // namespace

// The plug-in object comes first because it sets ImageMagick up. One that is still there is kept,
// so a repeated call does not set it up twice.
void InitEnvironment()
{
    if (!TestPluginObject())
        TestPluginObject().reset(new VNImageFilesPlugin);
    KLTileManager::InitInstance(true);
    KLDocumentFactory::InitInstance();
}

// Takes things down in the reverse order of InitEnvironment. Documents that a test left behind go
// back first, while the factory that releases them still exists.
void ReleaseEnvironment()
{
    for (KLDocumentInterface* document : KLDocumentFactory::Instance()->CreatedDocuments())
        KLDocumentFactory::Instance()->Release(document);
    KLDocumentFactory::ReleaseInstance();
    KLTileManager::ReleaseInstance();
    TestPluginObject().reset();
}

// Deterministic, so a test can build the same picture again instead of keeping it. The number of
// colours must be above 0, as it is a divisor.
QImage Pattern(int width, int height, int colours, bool withAlpha)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
        {
            // With 2 colours n is the parity of x + y, a chequerboard. Otherwise 53 is odd, so n
            // from 0 to 255 gives 256 different values of v: n 1 gives 70, n 5 gives 282 % 256 =
            // 26. Beyond 256 colours the values repeat.
            const int n = (x * 7 + y * 13) % colours;
            const int v = colours == 2 ? n * 255 : (n * 53 + 17) % 256;
            // Rises from 0 in the first column to 255 in the last: a width of 5 gives 0, 63, 127,
            // 191, 255. The qMax keeps a picture one pixel wide from dividing by 0; its only
            // column gets alpha 0.
            const int alpha = withAlpha ? (x * 255) / qMax(1, width - 1) : 255;
            line[x] = colours == 2 ? qRgba(v, v, v, alpha) : qRgba(v, (v * 3 + 40) % 256, (255 - v), alpha);
        }
    }
    return image;
}

Magick::Image ToMagick(const QImage& image)
{
    // ARGB32 rows have four bytes a pixel and no padding, so the pixels can be handed over as one
    // block. In memory a little-endian machine has them as B, G, R, A, hence the map "BGRA".
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    return Magick::Image(size_t(argb.width()), size_t(argb.height()), "BGRA", Magick::CharPixel, argb.constBits());
}

// The image is taken by value, so the profile attached here does not reach the caller's image. The
// coder goes in front of the path and decides the format whatever the file's extension is.
void Write(Magick::Image image, const QString& path, const std::string& coder, const QByteArray& icc)
{
    if (!icc.isEmpty())
        image.iccColorProfile(Magick::Blob(icc.constData(), size_t(icc.size())));
    image.write(coder + ":" + path.toStdString());
}

void WritePicture(const QImage& picture, const QString& path, const std::string& coder, const QByteArray& icc)
{
    Magick::Image image = ToMagick(picture);
    // The test is on the QImage's format, not on its pixels: an opaque picture from Pattern is
    // ARGB32 too and keeps its alpha channel in a PNG. For the coders named here the alpha is
    // dropped in any case.
    if (!picture.hasAlphaChannel() || coder == "JPEG" || coder == "PPM" || coder == "BMP")
        image.matte(false);
    Write(image, path, coder, icc);
}

bool ReplaceFile(const QString& path, const QByteArray& bytes)
{
    // The result is not looked at, because there may be no old file; whether the new one can be
    // opened decides.
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

namespace
{
// Names the folder for the outcomes of a child of OutcomeUnderFillByte or
// OutcomeUnderFileSizeLimit.
const char ChildOutcomeVariable[] = "VARNEX_TEST_CHILD_OUTCOMES";

// A child process with a file size limit of its own; none when the limit is
// 0.
class LimitedProcess : public QProcess
{
public:
    explicit LimitedProcess(qint64 fileSizeLimit)
        : m_fileSizeLimit(fileSizeLimit)
    {
    }

protected:
    // Runs in the child between fork and exec: only calls that are safe there.
    void setupChildProcess() override
    {
        // Without a limit of its own the child keeps the one it inherits, and its signal handling
        // too.
        if (m_fileSizeLimit <= 0)
            return;
        ::signal(SIGXFSZ, SIG_DFL);
        // The current limits are read first so that the hard limit stays as it is; only the soft
        // limit, the one the kernel enforces, is replaced.
        rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(m_fileSizeLimit);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

private:
    qint64 m_fileSizeLimit;
};

// One run of a test function in a child: where its rows' outcomes are, and
// how it ended.
struct ChildRun
{
    // Null until the run has been started, which is how ChildOutcome tells a first request from a
    // later one. The folder on disk goes when the run is dropped.
    std::unique_ptr<QTemporaryDir> folder;
    // True only when the folder could be made and the child exited by itself with code 0, so one
    // failing row makes the whole run unclean.
    bool clean = false;
    QByteArray output;
};

// Parent and child both build the name here, so they agree on it. Hex keeps characters of a data
// tag that a file name cannot hold out of it: the tag "a/b" gives "row-612f62".
QString ChildOutcomeFile(const QString& folder, const char* dataTag)
{
    return QDir(folder).filePath(QStringLiteral("row-") + QString::fromLatin1(QByteArray(dataTag).toHex()));
}

// The outcome of the current row from the run of the current test function
// under the kind of child named by kind, started the first time that a row
// asks: with the environment's additions and the file size limit.
QByteArray ChildOutcome(const char* testFile, const QString& kind, const QMap<QString, QString>& additions,
                        qint64 fileSizeLimit, QByteArray* output)
{
    // The runs of the function running now; those of an earlier one are done with.
    static QString function;
    // Keyed by kind, so that each fill byte or size limit has a run of its own and the rows of the
    // function share it.
    static std::map<QString, ChildRun> runs;
    if (function != QLatin1String(QTest::currentTestFunction()))
    {
        runs.clear();
        function = QLatin1String(QTest::currentTestFunction());
    }
    // Creates an empty run for a kind not seen yet; the missing folder then leads into the block
    // below.
    ChildRun& run = runs[kind];
    if (!run.folder)
    {
        // Set before the child starts, so a run that fails or hangs is not tried again for each
        // further row.
        run.folder = std::make_unique<QTemporaryDir>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildOutcomeVariable), run.folder->path());
        // Inserted after the system's variables, so an addition replaces an inherited variable of
        // the same name.
        for (auto addition = additions.cbegin(); addition != additions.cend(); ++addition)
            environment.insert(addition.key(), addition.value());
        LimitedProcess child(fileSizeLimit);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The test program takes the class name as its first argument: "tests/SomeTest.cpp" gives
        // "SomeTest".
        const QString test = QFileInfo(QString::fromLocal8Bit(testFile)).completeBaseName();
        // The function without a data tag: all of its rows.
        child.start(QCoreApplication::applicationFilePath(), {test, function});
        // Within the timeout of the test program; a child that hangs is ended.
        if (!child.waitForFinished(500000))
        {
            // A killed child counts as crashed, so the run is not clean. The second wait lets it
            // end before its output is read.
            child.kill();
            child.waitForFinished();
        }
        run.output = child.readAll();
        run.clean = run.folder->isValid() && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    }
    *output = run.output;
    // The file is looked at only after a clean run. A row that wrote its outcome before another
    // row brought the child down therefore also gets an empty answer, with the output to explain
    // it.
    QFile file(ChildOutcomeFile(run.folder->path(), QTest::currentDataTag()));
    if (!run.clean || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
} // namespace

QByteArray OutcomeUnderFillByte(const char* testFile, int fillByte, QByteArray* output)
{
    // Every byte of an allocation, not only its first 4 KiB.
    const QString options = qEnvironmentVariable("ASAN_OPTIONS") +
                            QStringLiteral(":malloc_fill_byte=%1:max_malloc_fill_size=1073741824").arg(fillByte);
    // The fill byte is part of the kind, so comparing two fill bytes costs two children for the
    // whole function, not two for each row. The 0 means no file size limit.
    return ChildOutcome(testFile, QStringLiteral("fill byte %1").arg(fillByte), {{QStringLiteral("ASAN_OPTIONS"), options}},
                        0, output);
}

// The limit holds for every file the child writes, the row's outcome file included, so an outcome
// has to fit within it as well.
QByteArray OutcomeUnderFileSizeLimit(const char* testFile, qint64 bytes, QByteArray* output)
{
    return ChildOutcome(testFile, QStringLiteral("file size limit %1").arg(bytes), {}, bytes, output);
}

// A test function has to ask this before it calls OutcomeUnderFillByte or
// OutcomeUnderFileSizeLimit. Otherwise the child would start a child of its own, and so on.
bool IsOutcomeChild()
{
    return qEnvironmentVariableIsSet(ChildOutcomeVariable);
}

// The file is named after the current data tag, so this has to be called from within the row that
// the outcome belongs to.
bool WriteChildOutcome(const QByteArray& outcome)
{
    return ReplaceFile(ChildOutcomeFile(qEnvironmentVariable(ChildOutcomeVariable), QTest::currentDataTag()), outcome);
}

// The value 0x0132 with width 2 gives the bytes 32 01. A width above 4 is filled up with zero
// bytes.
QByteArray Little(quint32 value, int width)
{
    QByteArray bytes(width, '\0');
    for (int i = 0; i < width; ++i, value >>= 8)
        bytes[i] = char(value & 0xff);
    return bytes;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A result other than 0 tells libtiff that the message is dealt with, so it does not go on to its
// global handlers, which would print it.
int LibTiffQuiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

QImage LibTiffPixels(const QString& folder, const QByteArray& bytes, bool stopOnError)
{
    const QString path = QDir(folder).filePath(QStringLiteral("libtiff.tif"));
    if (!ReplaceFile(path, bytes))
        return QImage();
    // The handlers are set for this one handle instead of globally, so other users of libtiff in
    // the process keep theirs.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, LibTiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, LibTiffQuiet, nullptr);
    TIFF* tiff = TIFFOpenExt(QFile::encodeName(path).constData(), "r", options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return QImage();
    // Start at 0 because a damaged file may lack the tags; the raster is then empty and the answer
    // a null image.
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // Widened before multiplying: 65536 by 65536 would come out as 0 in 32 bits.
    std::vector<uint32_t> raster(size_t(width) * height);
    const bool decoded = !raster.empty() && TIFFReadRGBAImageOriented(tiff, width, height, raster.data(),
                                                                      ORIENTATION_TOPLEFT, stopOnError ? 1 : 0) == 1;
    // Closed before the result is looked at, so that a failed decode closes the file too.
    TIFFClose(tiff);
    if (!decoded)
        return QImage();
    QImage pixels(int(width), int(height), QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
        {
            // libtiff packs red into the lowest byte and QRgb has blue there, so the channels are
            // taken apart and put together again.
            const uint32_t p = raster[size_t(y) * width + size_t(x)];
            pixels.setPixel(x, y, qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), int(TIFFGetA(p))));
        }
    return pixels;
}

// The type must have four characters. The length counts the data alone, while the CRC also covers
// the type, so a chunk without data is 12 bytes long. Both numbers are stored most significant
// byte first.
QByteArray PngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return chunk + body + crc;
}

// The offsets are fixed, so both dates must have at least 19 characters; with the closing zero
// each takes 20 bytes. They count from the "II", which is why the "Exif" prefix is put in front
// only at the end.
QByteArray ExifWithDates(const char* changed, const char* taken)
{
    QByteArray tiff("II*\0", 4);
    const auto u16 = [&tiff](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xffff));
        u16(quint16(v >> 16));
    };
    u32(8);
    // A directory is 2 bytes of count, 12 an entry and 4 for the next directory's offset: 8 + 2 +
    // 24 + 4 = 38. The string ends at 58, and the EXIF directory with one entry ends at 58 + 2 +
    // 12 + 4 = 76.
    u16(2);                    // IFD0 at 8: two entries, ends at 38
    // Twenty characters do not fit into the entry's four value bytes, so these hold the offset of
    // the string instead.
    u16(0x0132), u16(2), u32(20), u32(38);
    u16(0x8769), u16(4), u32(1), u32(58);
    u32(0);
    tiff.append(changed, 19).append('\0'); // 38..58
    u16(1);                                 // EXIF IFD at 58, its string at 76
    u16(0x9003), u16(2), u32(20), u32(76);
    u32(0);
    tiff.append(taken, 19).append('\0');
    return QByteArray("Exif\0\0", 6) + tiff;
}

bool WriteLargePng(const QString& path, int width, int height, int bits)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("\x89PNG\r\n\x1a\n", 8);
    // The three bytes not set below stay 0: the standard compression and filter methods and no
    // interlacing, which lets the rows be written simply from top to bottom.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = char(bits); // bits a sample
    header[9] = 2; // RGB
    file.write(PngChunk("IHDR", header));

    z_stream zip = {};
    deflateInit(&zip, 1);
    const int sampleBytes = bits / 8;
    // The leading byte is the row's filter type and stays 0, no filter. A row of 1000 pixels at 16
    // bits takes 1 + 3 * 2 * 1000 = 6001 bytes. Blue is never put and stays 0.
    QByteArray row(1 + 3 * sampleBytes * width, '\0');
    // Red is the same in every row; only green changes from row to row. A
    // sample of 16 bits has the byte in both halves.
    char* samples = row.data() + 1;
    // At 16 bits, green of pixel 2 goes to bytes (3 * 2 + 1) * 2 = 14 and 15. With equal halves
    // the byte order does not matter, and 255 becomes 65535.
    const auto put = [&](int x, int channel, char value) {
        for (int b = 0; b < sampleBytes; ++b)
            samples[(3 * x + channel) * sampleBytes + b] = value;
    };
    for (int x = 0; x < width; ++x)
        put(x, 0, char(x % 256));
    QByteArray out(1 << 20, '\0');
    // One pass more than there are rows: the last has no input and only makes deflate give out
    // what it still holds and end the stream.
    for (int y = 0; y <= height; ++y)
    {
        if (y < height)
            for (int x = 0; x < width; ++x)
                put(x, 1, char(y % 256));
        zip.next_in = reinterpret_cast<Bytef*>(row.data());
        zip.avail_in = y < height ? uInt(row.size()) : 0;
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves room. Only then has it taken the whole row, and the row can be overwritten.
        do
        {
            zip.next_out = reinterpret_cast<Bytef*>(out.data());
            zip.avail_out = uInt(out.size());
            deflate(&zip, y < height ? Z_NO_FLUSH : Z_FINISH);
            // Deflate collects input and often gives nothing out for a row; no empty IDAT chunk is
            // written then.
            const int produced = out.size() - int(zip.avail_out);
            if (produced > 0)
                file.write(PngChunk("IDAT", out.left(produced)));
        } while (zip.avail_out == 0);
    }
    deflateEnd(&zip);
    file.write(PngChunk("IEND", QByteArray()));
    // QFile buffers what is written, so a full disk may show only when the rest is flushed.
    return file.flush() && file.error() == QFileDevice::NoError;
}

// Uses one reader for all four paths, one after the other. Status and warning are taken straight
// after each call, before the next call on the same reader can replace them.
Answers AskEveryPath(VNImageFilesReader& reader, const QString& path)
{
    Answers answers;
    answers.picture = ImageFilesTest::ToQImage(reader.Read(path, false, nullptr));
    answers.readStatus = reader.GetLastError();
    answers.readWarning = reader.GetReadWarning();
    KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
    answers.documentStatus = reader.GetLastError();
    answers.document = document != nullptr;
    // Only whether there was a document is kept; the document itself goes back to the factory at
    // once, which must therefore exist.
    if (document)
        KLDocumentFactory::Instance()->Release(document);
    answers.preview = reader.ReadThumbnail(path);
    answers.previewStatus = reader.GetLastError();
    answers.previewWarning = reader.GetReadWarning();
    answers.size = reader.GetImageSize(path);
    answers.sizeStatus = reader.GetLastError();
    answers.sizeWarning = reader.GetReadWarning();
    return answers;
}

// Writing "5" makes Linux set the peak resident size back to the present one, the figure that
// PeakMemory reads.
bool ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

namespace
{
// The number after the label in a /proc/self file of "label: number" lines.
qint64 ProcessFigure(const char* file, const QByteArray& label)
{
    // From a line "VmHWM:   5120 kB" the label is cut off, the spaces are trimmed and the part
    // before the next space is taken: 5120. The unit is dropped, so the caller has to know it.
    QFile status(QString::fromLatin1(file));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(label))
            return line.mid(label.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}
} // namespace

qint64 PeakMemory()
{
    return ProcessFigure("/proc/self/status", "VmHWM:");
}

// Counts what read calls return, also when it comes from the page cache, but not pages of mapped
// files. Reading the figure adds to it a little, so the difference of two calls is slightly above
// what the code between them read.
qint64 BytesRead()
{
    return ProcessFigure("/proc/self/io", "rchar:");
}

QImage MagickPixels(const QString& path, bool toSRGB, const QSize& least)
{
    Magick::Image image;
    // A file cut short answers the pixels that could be decoded.
    image.quiet(true);
    // Has to be set before the read, as the JPEG coder chooses its scale while decoding.
    if (least.isValid())
        image.defineValue("jpeg", "size", std::to_string(least.width()) + "x" + std::to_string(least.height()));
    image.read(path.toStdString() + "[0]");
    if (toSRGB)
        image.colorSpace(Magick::sRGBColorspace);
    // Sized from the decoded image, which can be smaller than the file's own size when a least
    // size was given.
    QImage result(int(image.columns()), int(image.rows()), QImage::Format_ARGB32);
    image.write(0, 0, image.columns(), image.rows(), "BGRA", Magick::CharPixel, result.bits());
    return result;
}

QImage ToQImage(const Image& image)
{
    QImage result(image.GetWidth(), image.GetHeight(), QImage::Format_ARGB32);
    for (int y = 0; y < image.GetHeight(); ++y)
        image.GetRow(unsigned(y), 0, result.scanLine(y), unsigned(image.GetWidth() * 4));
    return result;
}

int MaxDifference(const QImage& a, const QImage& b)
{
    // One more than two bytes can differ by, so no tolerance up to 255 accepts pictures of
    // different sizes. Two null pictures have the same size and give 0.
    if (a.size() != b.size())
        return 256;
    int difference = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        // Runs over the raw bytes, so both pictures need four bytes a pixel in the same order.
        // Alpha counts like a colour, and so does the colour under a fully transparent pixel.
        for (int i = 0; i < a.width() * 4; ++i)
            difference = qMax(difference, std::abs(int(p[i]) - int(q[i])));
    }
    return difference;
}

QByteArray RGBProfile(const char* description, double gamma, double redX)
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{redX, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    // The three channels share one curve. The profile gets copies of it, so it is freed once,
    // after the profile is made.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return ProfileFileTest::DescribedProfileBytes(profile, description);
}

// Has a table from CMYK to Lab but none back, so the profile serves as the source of a conversion
// and not as its target.
QByteArray CMYKProfile(const char* description)
{
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigInputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine grid points for each of four inks make 9 * 9 * 9 * 9 = 6561 nodes with three Lab values
    // each. SampleCMYK is called for each node, so toLab has to live until the sampling is done.
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(table, SampleCMYK, toLab, 0);
    // Curves around the table: the stored form of an A-to-B pipeline.
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // The tag stores a copy, so the pipeline can be freed next. The stages belong to the pipeline
    // once inserted and go with it.
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    return ProfileFileTest::DescribedProfileBytes(profile, description);
}

namespace
{
// The format has to describe the samples as they lie in the vector, and the profile in from must
// be of the same colour space.
QImage TransformSamples(const std::vector<cmsUInt16Number>& samples, const QSize& size, cmsUInt32Number format,
                        const QByteArray& from, const QByteArray& to)
{
    cmsHPROFILE source = cmsOpenProfileFromMem(from.constData(), cmsUInt32Number(from.size()));
    cmsHPROFILE target = cmsOpenProfileFromMem(to.constData(), cmsUInt32Number(to.size()));
    // Unoptimised, as the floating-point transformation of ImageMagick.
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, format, target, TYPE_BGR_16, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    const size_t pixels = size_t(size.width()) * size_t(size.height());
    std::vector<cmsUInt16Number> bgr(pixels * 3);
    cmsDoTransform(transform, samples.data(), bgr.data(), cmsUInt32Number(pixels));
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(target);
    QImage result(size, QImage::Format_ARGB32);
    for (size_t i = 0; i < pixels; ++i)
    {
        uchar* out = result.bits() + i * 4;
        // Dividing by 257 maps 65535 to exactly 255; 32768 gives 127.502 and rounds to 128. Pixel
        // i can be addressed as i * 4 because ARGB32 rows have no padding.
        for (int c = 0; c < 3; ++c)
            out[c] = uchar(std::lround(bgr[i * 3 + size_t(c)] / 257.0));
        out[3] = 255;
    }
    return result;
}
} // namespace

QImage TransformRGB(const QImage& source, const QByteArray& from, const QByteArray& to)
{
    std::vector<cmsUInt16Number> samples;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
        {
            // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and 128
            // becomes 0x8080. Alpha is left out, and the result is opaque.
            const QRgb p = source.pixel(x, y);
            samples.insert(samples.end(), {cmsUInt16Number(qRed(p) * 257), cmsUInt16Number(qGreen(p) * 257),
                                           cmsUInt16Number(qBlue(p) * 257)});
        }
    return TransformSamples(samples, source.size(), TYPE_RGB_16, from, to);
}

QImage TransformCMYK(const QString& cmykFile, const QByteArray& from, const QByteArray& to)
{
    Magick::Image image;
    image.read(cmykFile.toStdString());
    std::vector<cmsUInt16Number> samples(image.columns() * image.rows() * 4);
    // Takes the ink values as 16-bit samples, four a pixel, in the layout of TYPE_CMYK_16. A
    // profile in the file is not applied; the caller names the source profile in from.
    image.write(0, 0, image.columns(), image.rows(), "CMYK", Magick::ShortPixel, samples.data());
    return TransformSamples(samples, QSize(int(image.columns()), int(image.rows())), TYPE_CMYK_16, from, to);
}

QuestionAnswerer::QuestionAnswerer(const QString& radio, int listRow, bool convert, bool accept)
    : m_radio(radio)
    , m_listRow(listRow)
    , m_convert(convert)
    , m_accept(accept)
{
    // A modal question blocks the call that opens it but runs an event loop, in which this timer
    // fires. The answerer therefore has to exist before that call is made.
    connect(&m_timer, &QTimer::timeout, this, &QuestionAnswerer::Poll);
    m_timer.start(5);
}

void QuestionAnswerer::Poll()
{
    auto* dialog = qobject_cast<KLDialog*>(QApplication::activeModalWidget());
    // The class name decides: a modal dialog whose class does not end in "Question" is passed
    // over, and the timer goes on looking.
    if (!dialog || !dialog->isVisible() || !QByteArray(dialog->metaObject()->className()).endsWith("Question"))
        return;
    // Stopped before anything is pressed, so one object answers one question; a second question
    // needs another answerer.
    m_timer.stop();
    m_asked = QLatin1String(dialog->metaObject()->className());
    // The names are those of the dialog's child widgets, which must exist in the question asked.
    // An empty name, a negative row or a false convert skips its widget, for questions without it.
    if (!m_radio.isEmpty())
        dialog->findChild<QRadioButton*>(m_radio)->setChecked(true);
    if (m_listRow >= 0)
        dialog->findChild<QComboBox*>(QStringLiteral("m_pProfileList"))->setCurrentIndex(m_listRow);
    if (m_convert)
        dialog->findChild<QCheckBox*>(QStringLiteral("m_pConvertIntoAssigned"))->setChecked(true);
    dialog->findChild<QPushButton*>(m_accept ? QStringLiteral("m_pOk") : QStringLiteral("m_pCancel"))->click();
}
} // namespace ImageFilesTest
