// The native reader over hand-laid files: the edge cases of the format and
// cut, damaged or hostile files, each with its status, its log line and
// what the document holds; no temporary file is left behind.
#include "ImageFilesTestSupport.h"
#include "InternalTestSupport.h"
#include "KLColorSampleModel.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLPathElementStream.h"
#include "KLPathsListModel.h"
#include "VNInternalIOReader.h"
#include "VNInternalIOWriter.h"
#include "VNInternalReadProcessor.h"
#include "VarnxTestBytes.h"
#include "VarnxTestFile.h"
#include "VarnexTestLog.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtTest/QtTest>

#include <functional>
#include <limits>

#include <zlib.h>

namespace
{
// One half-transparent colour fills the picture, so a test that uses it depends on its size and on
// whether it decodes, not on what it shows.
QByteArray ReaderPng(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

VarnxTestLayerValues ReaderLayer(const QByteArray& name)
{
    VarnxTestLayerValues layer;
    layer.name = name;
    return layer;
}

// No metadata is set, so the file has no style block and counts as a flat image with one layer.
// The data goes in as given and need not be a picture, which the rows with text or damaged data
// rely on.
QByteArray ReaderRasterFile(const QByteArray& data, quint32 width = 40, quint32 height = 30)
{
    VarnxTestFileBuilder builder;
    builder.SetCanvas(width, height, 72);
    builder.AddRasterLayer(ReaderLayer("Layer"), VarnxTestRasterValues(), data);
    return builder.Build();
}

// A file whose header carries the given values and nothing after it but
// tail.
QByteArray ReaderHeaderFile(const VarnxTestFileHeaderValues& header, const QByteArray& tail)
{
    VarnxTestPacker file;
    // Signature, header size and a gap field take 6 + 8 + 8 bytes, so the header record starts at
    // byte 22. Its 106 bytes are 102 of values and 4 of CRC, which makes the file 128 bytes long
    // before the tail.
    file.Raw(QByteArrayLiteral("Varnex")).U64(106).U64(0);
    file.Raw(VarnxTestFileHeaderSample(QString(), header).golden).Raw(tail);
    return file.Bytes();
}

// Version 1 is the one the reader takes. Without whole the stream stops after the uid, so the last
// two fields are missing and the style is cut short, although the block itself has the size its
// file gives for it.
QByteArray ReaderStyle(qint32 version, bool whole)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << version << QStringLiteral("Style") << QStringLiteral("{uid}");
    if (whole)
        stream << qint8(1) << QString();
    return bytes;
}

// Only the count is written and no subpath follows, so a large number promises far more than the
// data can hold.
QByteArray ReaderPathData(quint32 subpaths)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << subpaths;
    return bytes;
}

// Writes the bytes as the whole file at path.
bool ReaderWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // False when the file does not open or takes fewer bytes than given. The file closes on
    // return, so the reader that comes next finds the bytes on disk.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What the document, the picture, the preview and the size probe give for
// the file, one line each: status, then what came back.
QByteArray ReaderFourPaths(VNInternalIOReader& reader, const QString& path)
{
    // The status is asked right after each call because the next call replaces it. The outcome is
    // one text, so a test compares all four ways at once: a refused file gives a preview of 0x0, a
    // null image, and a size of -1x-1.
    QByteArray outcome;
    KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
    outcome += "document " + QByteArray::number(reader.GetLastError()) + (document ? " made\n" : " none\n");
    InternalTest::ReleaseDocument(document);
    const InternalTest::Image read = reader.Read(path, false, nullptr);
    outcome += "read " + QByteArray::number(reader.GetLastError()) + (read.IsEmpty() ? " empty\n" : " picture\n");
    const QImage thumbnail = reader.ReadThumbnail(path);
    outcome += "preview " + QByteArray::number(reader.GetLastError()) + ' ' + QByteArray::number(thumbnail.width()) +
               'x' + QByteArray::number(thumbnail.height()) + '\n';
    const QSize size = reader.GetImageSize(path);
    outcome += "size " + QByteArray::number(reader.GetLastError()) + ' ' + QByteArray::number(size.width()) + 'x' +
               QByteArray::number(size.height());
    return outcome;
}

QStringList ReaderLeftovers()
{
    QStringList found;
    QDirIterator it(QDir::tempPath(), {QStringLiteral("~varnx*")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}
} // namespace

// The tests lay out a file with the builder, or save one and change its bytes, then read it. In
// the tables of the tests status 16 stands for a damaged file and 32 for one of another format,
// while content that is merely left out keeps status 0.
class tst_InternalReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        InternalTest::Init(m_dir.filePath(QStringLiteral("profiles")));
    }
    void cleanupTestCase() { InternalTest::Release(); }

    void handLaidFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("log");
        // The document's layer count including the composite; -1: not looked at.
        QTest::addColumn<int>("layers");

        // The 24 bytes are longer than the signature and the two numbers after it, so the file is
        // refused for its wrong signature and not for being short. The next row, with 4 of the 6
        // signature bytes, counts as a damaged file instead.
        QTest::newRow("another format") << QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24) << 32
                                         << "Not a Varnex file." << 1;
        QTest::newRow("signature cut") << QByteArray("Varn") << 16 << "Read header error." << 1;
        // 60 bytes hold the 22 before the header and 38 of its 106, so the CRC at the header's end
        // is missing.
        QTest::newRow("header cut") << ReaderRasterFile(ReaderPng(4, 4)).left(60) << 16 << "Read header error." << 1;
        QByteArray flipped = ReaderRasterFile(ReaderPng(4, 4));
        // Offset 83 of the header is the second byte of the width, and the flip turns 40 into
        // 4136. That is still an allowed width, so nothing but the CRC can show the damage.
        flipped[22 + 83] = char(flipped[22 + 83] ^ 0x10);
        QTest::newRow("header flipped") << flipped << 16 << "Read header error." << 1;

        // The rows below share this header, which is valid at 20 x 10 and 72. Each changes one
        // value and the value is put back before the next, so a refusal has a single cause; a new
        // row has to do the same.
        VarnxTestFileHeaderValues header;
        header.width = 20;
        header.height = 10;
        header.resolution = 72;
        // Without a style block the file is a flat image, whose one layer
        // block is missing.
        QTest::newRow("no blocks") << ReaderHeaderFile(header, QByteArray()) << 16 << "Read layer error." << 1;
        header.resolution = 0;
        QTest::newRow("resolution 0") << ReaderHeaderFile(header, QByteArray()) << 16 << "Image resolution error."
                                      << 1;
        header.resolution = 3201;
        QTest::newRow("resolution 3201") << ReaderHeaderFile(header, QByteArray()) << 16
                                         << "Image resolution error." << 1;
        header.resolution = 72;
        // No byte follows the header, so an offset of 1 is already past the end.
        header.recordsOffset = 1;
        QTest::newRow("records offset past the end") << ReaderHeaderFile(header, QByteArray()) << 16
                                                     << "Read records error." << 1;
        header.recordsOffset = 0;
        header.width = 10001;
        QTest::newRow("canvas 10001 wide") << ReaderHeaderFile(header, QByteArray()) << 16 << "Image size error." << 1;
        header.width = 20;
        // Added to the 128 bytes of this file in 64 bits, the offset wraps round to 112, a place
        // inside the file. A check made on the sum alone would accept it.
        header.recordsOffset = 0xFFFFFFFFFFFFFFF0ull;
        QTest::newRow("records offset overflows") << ReaderHeaderFile(header, QByteArray()) << 16
                                                  << "Read records error." << 1;
        header.recordsOffset = 0;
        // The block claims 1000 bytes and 10 follow. Each of the three metadata blocks has its own
        // message, so the rows also tell which block the reader was at.
        header.iccSize = 1000;
        header.recordsOffset = 0;
        QTest::newRow("icc beyond the file") << ReaderHeaderFile(header, QByteArray(10, 'i')) << 16
                                             << "Read icc error." << -1;
        header.iccSize = 0;
        // The size is close to 128 TiB, so it has to be held against what the file has left before
        // memory is asked for.
        header.exifSize = 0x7FFFFFFFFFFFull;
        QTest::newRow("exif beyond the file") << ReaderHeaderFile(header, QByteArray(10, 'e')) << 16
                                              << "Read exif error." << -1;
        header.exifSize = 0;
        header.styleSize = 5000;
        QTest::newRow("style beyond the file") << ReaderHeaderFile(header, QByteArray(10, 's')) << 16
                                               << "Read style error." << -1;

        {
            // A style that cannot be used does not cost the user the file: these rows end with
            // status 0. The builder has no layers, so the count of 1 is the composite alone.
            // Calling SetMetadata again replaces the style of the row before.
            VarnxTestFileBuilder builder;
            builder.SetCanvas(10, 10, 72);
            builder.SetMetadata(QByteArray(), QByteArray(), QByteArray(), QByteArray(), ReaderStyle(2, true));
            QTest::newRow("style version 2") << builder.Build() << 0 << "Incompatible style version." << 1;
            builder.SetMetadata(QByteArray(), QByteArray(), QByteArray(), QByteArray(), ReaderStyle(1, false));
            QTest::newRow("style cut short") << builder.Build() << 0 << QString() << 1;
            QByteArray hostile;
            QDataStream stream(&hostile, QIODevice::WriteOnly);
            // A QString is streamed as its length in bytes followed by its text. The stream ends
            // after a length of nearly 4 GB, so the name can neither be read nor be given memory
            // for. 0xFFFFFFFF would not do here, as it means a null string.
            stream << qint32(1) << quint32(0xFFFFFFF0u);
            builder.SetMetadata(QByteArray(), QByteArray(), QByteArray(), QByteArray(), hostile);
            QTest::newRow("style name of 4 GB") << builder.Build() << 0 << QString() << 1;
            builder.SetMetadata(QByteArray(), QByteArray(), QByteArray(), QByteArray(), ReaderStyle(1, true));
            QTest::newRow("no blocks, a style") << builder.Build() << 0 << QString() << 1;
        }

        // A layer may be 10000 pixels long, the same limit as for the canvas. It is wider than the
        // 40 pixel canvas here, which is no reason to refuse it.
        QTest::newRow("raster 10000 x 1") << ReaderRasterFile(ReaderPng(10000, 1)) << 0 << QString() << 2;
        QTest::newRow("raster 10001 x 1") << ReaderRasterFile(ReaderPng(10001, 1)) << 16 << "Image is too large."
                                          << 1;
        const QByteArray png = ReaderPng(8, 8);
        // The layer is the last thing in the file, so bytes cut from the end are missing from it
        // and reading it comes up short. In the row after this one all bytes are there but do not
        // decode, which gives a different message.
        QTest::newRow("raster data cut") << ReaderRasterFile(png).left(ReaderRasterFile(png).size() - 5) << 16
                                         << "Read raster error." << 1;
        QByteArray broken = ReaderRasterFile(png);
        broken[broken.size() - 20] = char(broken[broken.size() - 20] ^ 0xFF);
        // This row and the three after it put something ImageMagick knows as a format of its own
        // where the layer's PNG belongs: drawing commands, SVG, plain text and a script. Each has
        // to end as a raster that does not decode, never as a picture drawn from it.
        QTest::newRow("raster data flipped") << broken << 16 << "Read layer raster error." << 1;
        QTest::newRow("layer data is MVG")
            << ReaderRasterFile("viewbox 0 0 10 10 fill red rectangle 0 0 10 10\n") << 16 << "Read layer raster error."
            << 1;
        QTest::newRow("layer data is SVG")
            << ReaderRasterFile("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>") << 16
            << "Read layer raster error." << 1;
        QTest::newRow("layer data is text") << ReaderRasterFile("hello, world\n") << 16 << "Read layer raster error."
                                            << 1;
        // The script would write touched.png if it were run. The test looks for that file after
        // each row, so a run is noticed even where the status is right.
        QTest::newRow("layer data is MSL")
            << ReaderRasterFile("<?xml version=\"1.0\"?><image><read filename=\"logo:\"/><write filename=\"" +
                                QFile::encodeName(m_dir.filePath(QStringLiteral("touched.png"))) + "\"/></image>")
            << 16 << "Read layer raster error." << 1;

        {
            // The count of 3 is the composite and the two raster layers. The unknown block and the
            // layer without content are passed over, and two layers of the same name are both
            // kept.
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            builder.AddBlockCode(7);
            builder.AddRasterLayer(ReaderLayer("Background layer"), VarnxTestRasterValues(), png);
            builder.AddEmptyLayer(ReaderLayer("Nothing"), QByteArray("payload"));
            builder.AddRasterLayer(ReaderLayer("Background layer"), VarnxTestRasterValues(), png);
            QTest::newRow("code 7, backgrounds, empty layer") << builder.Build() << 0 << QString() << 3;
        }
        {
            // The layer after the unknown adjustment shows that the reader skips exactly that
            // record and goes on: the composite and "After" make 2.
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            VarnxTestAdjustmentValues adjustment;
            adjustment.id = "{not-registered}";
            builder.AddAdjustmentLayer(ReaderLayer("Missing"), adjustment);
            builder.AddRasterLayer(ReaderLayer("After"), VarnxTestRasterValues(), png);
            QTest::newRow("adjustment not registered") << builder.Build() << 0
                                                       << "Adjustment is not exists UID\"{not-registered}\"" << 2;
        }
        {
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            // The style marks the file as a document. Without it a file with no layer would be a
            // flat image whose layer is missing, and would be refused before the path mattered.
            builder.SetMetadata(QByteArray(), QByteArray(), QByteArray(), QByteArray(), ReaderStyle(1, true));
            VarnxTestPathValues path;
            // The reader has to stop when the data ends and not go round four billion times; the
            // file then opens.
            path.data = ReaderPathData(0xFFFFFFFFu);
            path.name = "Endless";
            builder.AddPath(path);
            QTest::newRow("subpath count 0xFFFFFFFF") << builder.Build() << 0 << QString() << 1;
        }
        // A sample takes 13 bytes: 8 for the point, 4 for the radius and 1 for the last field. Two
        // make 26, and a 27th byte leaves a rest that is no whole sample, so the samples are
        // refused.
        for (int extra : {0, 1})
        {
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            QByteArray data;
            QDataStream stream(&data, QIODevice::WriteOnly);
            for (int s = 0; s < 2; ++s)
                stream << QPoint(s, s) << qint32(3) << qint8(1);
            data.append(QByteArray(extra, '\x01'));
            builder.SetMetadata(QByteArray(), QByteArray(), QByteArray(), QByteArray(), ReaderStyle(1, true));
            VarnxTestSamplesValues samples;
            samples.data = data;
            builder.AddSamples(samples);
            QTest::newRow(qPrintable(QStringLiteral("samples of 26 + %1 bytes").arg(extra)))
                << builder.Build() << (extra == 0 ? 0 : 16) << (extra == 0 ? QString() : QStringLiteral("Unexpected error."))
                << 1;
        }
        {
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            builder.SetMetadata(QByteArray(), QByteArray(), QByteArray(), QByteArray(), ReaderStyle(1, true));
            // The offset of 99 lies in the channel's record while its data follows as usual. The
            // channel still has to be read, and the test finds this row by the name "Offset data"
            // to count it.
            VarnxTestChannelValues channel;
            channel.name = "Offset data";
            channel.dataOffset = 99;
            builder.AddChannel(channel, png);
            QTest::newRow("channel data offset not 0") << builder.Build() << 0 << QString() << 1;
        }
    }
    // Values outside their ranges in records whose CRCs are right: the file
    // is refused as damaged with the record's message, and the value at the
    // edge of its range still opens.
    void valuesOutOfRange_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("log");
        const QByteArray png = ReaderPng(8, 8);
        // The builder makes each CRC after the value is set, so a refused row is refused for the
        // value alone. A null mask leaves the mask out; otherwise the layer's PNG serves as mask
        // data too.
        const auto raster = [&](const VarnxTestLayerValues& layer, const VarnxTestRasterValues& values,
                                const VarnxTestMaskValues* mask = nullptr) {
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            builder.AddRasterLayer(layer, values, png, mask, mask ? png : QByteArray());
            return builder.Build();
        };
        const QString rasterError = QStringLiteral("Read raster header error.");
        VarnxTestRasterValues position;
        // The value is 128 below INT_MAX, so adding the 8 pixel width does not overflow. A check
        // for overflow alone would let it pass; the limit of 10000000 does not.
        position.x = 0x7FFFFF7F;
        QTest::newRow("raster x 0x7FFFFF7F") << raster(ReaderLayer("L"), position) << 16 << rasterError;
        position.x = 10000000;
        position.y = -10000000;
        QTest::newRow("raster at the position limit") << raster(ReaderLayer("L"), position) << 0 << QString();
        // x stays at 10000000, which the row before has shown to open, so the one step past the
        // limit in y is what is refused.
        position.y = -10000001;
        QTest::newRow("raster y -10000001") << raster(ReaderLayer("L"), position) << 16 << rasterError;
        VarnxTestMaskValues mask;
        // INT_MIN has no positive counterpart in 32 bits, so code that negates it or takes its
        // absolute value before comparing overflows.
        mask.x = qint32(0x80000000u);
        QTest::newRow("mask x INT_MIN") << raster(ReaderLayer("L"), VarnxTestRasterValues(), &mask) << 16
                                        << "Read mask header error.";
        VarnxTestLayerValues layer = ReaderLayer("L");
        // NaN compares false with any bound, so a check that asks whether the opacity is below 0
        // or above 1 lets it through. The check has to ask whether it is inside.
        layer.opacity = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("opacity NaN") << raster(layer, VarnxTestRasterValues()) << 16 << "Read layer error.";
        layer.opacity = 1.5;
        QTest::newRow("opacity 1.5") << raster(layer, VarnxTestRasterValues()) << 16 << "Read layer error.";
        // The opacity goes back to a valid value, or the next two rows would be refused for it and
        // say nothing about the blend mode.
        layer.opacity = 0.0;
        layer.blendMode = 13;
        QTest::newRow("blend mode 13") << raster(layer, VarnxTestRasterValues()) << 16 << "Read layer error.";
        // 90 opens and 13 does not, so the valid modes have gaps and comparing with a largest
        // value is not enough.
        layer.blendMode = 90;
        QTest::newRow("blend mode 90") << raster(layer, VarnxTestRasterValues()) << 0 << QString();

        const auto textFile = [&](const VarnxTestTextValues& text) {
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            builder.AddTextLayer(ReaderLayer("T"), text);
            return builder.Build();
        };
        const QString textError = QStringLiteral("Read text header error.");
        VarnxTestTextValues text;
        text.family = "DejaVu Sans";
        text.text = "Hi";
        // The plain text opens. Each row below changes one value of a copy of it, so a refusal
        // comes from that value.
        QTest::newRow("text") << textFile(text) << 0 << QString();
        VarnxTestTextValues changed = text;
        changed.bend = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("bend NaN") << textFile(changed) << 16 << textError;
        changed = text;
        changed.hDistortion = 100.5;
        QTest::newRow("distortion 100.5") << textFile(changed) << 16 << textError;
        changed = text;
        changed.vDistortion = -std::numeric_limits<double>::infinity();
        QTest::newRow("distortion -inf") << textFile(changed) << 16 << textError;
        changed = text;
        // Row 0, column 3 is the shift in x, and the infinity there would spread to each point the
        // matrix maps.
        changed.transformation(0, 3) = std::numeric_limits<float>::infinity();
        QTest::newRow("transformation inf") << textFile(changed) << 16 << textError;
        changed = text;
        // The number is finite, so testing for infinity and NaN does not catch it. A scale of
        // 100000, used in textTooLargeToDraw, still opens, so the limit lies between the two.
        changed.transformation(0, 0) = 1e30f;
        QTest::newRow("transformation 1e30") << textFile(changed) << 16 << textError;
        changed = text;
        changed.textX = qint32(0x80000000u);
        QTest::newRow("text x INT_MIN") << textFile(changed) << 16 << textError;
        changed = text;
        changed.pointSize = 0x7FFFFFFF;
        QTest::newRow("point size INT_MAX") << textFile(changed) << 16 << textError;
        changed = text;
        changed.fontWeight = 100;
        QTest::newRow("weight 100") << textFile(changed) << 16 << textError;
        changed = text;
        changed.renderMode = 7;
        QTest::newRow("render mode byte 7") << textFile(changed) << 16 << textError;

        {
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            builder.AddRasterLayer(ReaderLayer("L"), VarnxTestRasterValues(), png);
            VarnxTestSelectionValues selection;
            // The raster layer is valid, so the file gets past its layers and the message has to
            // come from the selection. The channel, path and samples rows below are built in the
            // same way.
            selection.x = qint32(0x80000000u);
            builder.AddSelection(selection, png);
            QTest::newRow("selection x INT_MIN") << builder.Build() << 16 << "Read selection error.";
        }
        {
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            builder.AddRasterLayer(ReaderLayer("L"), VarnxTestRasterValues(), png);
            VarnxTestChannelValues channel;
            channel.name = "C";
            channel.y = 0x7FFFFFFF;
            builder.AddChannel(channel, png);
            QTest::newRow("channel y INT_MAX") << builder.Build() << 16 << "Read channel error.";
        }
        {
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            builder.AddRasterLayer(ReaderLayer("L"), VarnxTestRasterValues(), png);
            // The path's data is complete and decodes, but a coordinate is not a number, and that
            // refuses the whole file. Data that merely ends too soon, as in cutPathStream, costs
            // no more than the missing part.
            KLPath nodes{qMakePair(KLPathNodes{KLPathElement(QPointF(std::numeric_limits<double>::quiet_NaN(), 1),
                                                             KLPathElement::StartPoint)},
                                   0)};
            VarnxTestPathValues path;
            path.data = VarnxTestPathData(nodes);
            path.name = "P";
            builder.AddPath(path);
            QTest::newRow("path node NaN") << builder.Build() << 16 << "Read path error.";
        }
        // Both rows write one whole sample of 13 bytes, so the size of the block is right and the
        // radius decides: 100 opens, 101 does not.
        for (qint32 radius : {100, 101})
        {
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            builder.AddRasterLayer(ReaderLayer("L"), VarnxTestRasterValues(), png);
            QByteArray data;
            QDataStream stream(&data, QIODevice::WriteOnly);
            stream << QPoint(3, 4) << radius << qint8(0);
            VarnxTestSamplesValues samples;
            samples.data = data;
            builder.AddSamples(samples);
            QTest::newRow(qPrintable(QStringLiteral("sample radius %1").arg(radius)))
                << builder.Build() << (radius == 100 ? 0 : 16) << (radius == 100 ? QString() : "Unexpected error.");
        }
        {
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            builder.AddRasterLayer(ReaderLayer("L"), VarnxTestRasterValues(), png);
            VarnxTestPathValues path;
            path.name = "P";
            // Three extra bytes follow the path and two of them are cut off. The path itself is
            // whole, but the file ends before its record does, and that is refused.
            builder.AddPath(path, "xyz");
            const QByteArray whole = builder.Build();
            QTest::newRow("path trailing bytes cut") << whole.left(whole.size() - 2) << 16 << "Read path error.";
        }
    }
    void valuesOutOfRange()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, log);
        const QString path = m_dir.filePath(QStringLiteral("range.varnx"));
        {
            // The inner block closes the file before the read, so the bytes have left the write
            // buffer by then.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        // The log object has to be alive while the file is read, since the messages are looked up
        // after the call.
        VarnexTestLog messages;
        VNInternalIOReader reader;
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), status);
        if (!log.isEmpty())
            QVERIFY2(VarnexTestLog::Messages().contains(log), qPrintable(VarnexTestLog::Messages().join('\n')));
        // Values at the edge of their range must also work in use, so the layers are put together
        // once. There is a document only for status 0.
        if (status == 0)
            document->ComposeImage();
        InternalTest::ReleaseDocument(document);
    }

    void handLaidFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, log);
        QFETCH(int, layers);
        const QString path = m_dir.filePath(QStringLiteral("hand.varnx"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        VarnexTestLog messages;
        VNInternalIOReader reader;
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), status);
        // A refused file gives a null document, never a partly filled one; that happens only with
        // a document lent to ReadIntoDocument.
        QCOMPARE(document != nullptr, status == 0);
        if (!log.isEmpty())
            QVERIFY2(VarnexTestLog::Messages().contains(log), qPrintable(VarnexTestLog::Messages().join('\n')));
        // The count is looked at only when there is a document, so the number in the rows of
        // refused files has no effect.
        if (document && layers >= 0)
            QCOMPARE(int(document->GetLayersCount()), layers);
        if (status == 0 && bytes.contains("Offset data"))
            QCOMPARE(document->GetChannelsCount(), 1);
        InternalTest::ReleaseDocument(document);
        // Asked after refused rows as well as opened ones: a read that stops half way has to
        // remove its temporary files too.
        QVERIFY(ReaderLeftovers().isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("touched.png"))));
    }

    // Streams with 16-bit samples or a gamma chunk are read through
    // ImageMagick: the 16-bit form gives the pixels of its 8-bit source; the
    // gamma chunk is ImageMagick's to apply, so only the size is checked.
    void streamsLeftToMagick_data()
    {
        QTest::addColumn<bool>("sixteenBits");
        QTest::addColumn<bool>("gamma");
        QTest::newRow("16 bits") << true << false;
        QTest::newRow("gamma chunk") << false << true;
    }
    void streamsLeftToMagick()
    {
        QFETCH(bool, sixteenBits);
        QFETCH(bool, gamma);
        QImage picture(19, 7, QImage::Format_ARGB32);
        // Each pixel is opaque, so no alpha is involved in the comparison. Going to 16 bits
        // multiplies a value by 257 and coming back divides by it, so 13 becomes 3341 and then 13
        // again; the 16-bit row can ask for equal pixels.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgba(x * 13, y * 37, (x * y) & 255, 255));
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "png");
            // Deprecated, yet still the PNG writer's only way to a gAMA chunk.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            if (gamma)
                writer.setGamma(1.0f / 2.2f);
#pragma GCC diagnostic pop
            QVERIFY(writer.write(sixteenBits ? picture.convertToFormat(QImage::Format_RGBX64) : picture));
        }
        // Makes sure that the stream has the chunk exactly when the row wants it. Without it the
        // gamma row would pass as an ordinary PNG and test nothing.
        QCOMPARE(png.contains("gAMA"), gamma);
        const QString path = m_dir.filePath(QStringLiteral("magick.varnx"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(ReaderRasterFile(png, 19, 7));
        }
        VNInternalIOReader reader;
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        const InternalTest::Image* layer = static_cast<const KLDocumentInterface*>(document)->GetLayerImage(1);
        QVERIFY(layer);
        QCOMPARE(layer->GetRect(), QRect(0, 0, 19, 7));
        if (sixteenBits)
            QCOMPARE(InternalTest::ToQImage(*layer), picture);
        InternalTest::ReleaseDocument(document);
        QVERIFY(ReaderLeftovers().isEmpty());
    }

    // Missing and unreadable files, and a folder in the file's place.
    void unopenable()
    {
        VNInternalIOReader reader;
        KLDocumentInterface* document = reader.ReadDocument(m_dir.filePath(QStringLiteral("none.varnx")), false, nullptr);
        // A missing file gives 2. A folder, which exists but does not open as a file, gives 4
        // further down, so the two cases can be told apart.
        QCOMPARE(reader.GetLastError(), 2);
        QVERIFY(!document);
        const QString folder = m_dir.filePath(QStringLiteral("x.varnx"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!reader.ReadDocument(folder, false, nullptr));
        QCOMPARE(reader.GetLastError(), 4);
        // The size and the preview have no document to leave out: they show failure by an invalid
        // size and a null image.
        QCOMPARE(reader.GetImageSize(folder), QSize(-1, -1));
        QVERIFY(reader.ReadThumbnail(folder).isNull());
        QCOMPARE(reader.GetLastError(), 4);
    }

    // A file that fails the checks of its header (missing, foreign, cut or
    // out of range) makes no document, whose threads would start only to
    // stop again, and keeps its status; a whole file makes one.
    void documentMadeAfterTheHeader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        VarnxTestFileHeaderValues header;
        header.width = 20;
        header.height = 10;
        header.resolution = 72;
        // No file is written for empty bytes.
        QTest::newRow("missing") << QByteArray() << 2;
        QTest::newRow("another format") << QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24) << 32;
        QTest::newRow("header cut") << ReaderRasterFile(ReaderPng(4, 4)).left(60) << 16;
        header.recordsOffset = 1000;
        QTest::newRow("records offset past the end") << ReaderHeaderFile(header, QByteArray()) << 16;
        header.recordsOffset = 0;
        header.width = 10001;
        QTest::newRow("canvas 10001 wide") << ReaderHeaderFile(header, QByteArray()) << 16;
        QTest::newRow("whole") << ReaderRasterFile(ReaderPng(4, 4)) << 0;
    }
    void documentMadeAfterTheHeader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        const QString path = m_dir.filePath(QStringLiteral("made.varnx"));
        // The path is the same for all rows, so a file left from one row would be found by a row
        // that wants none.
        QFile::remove(path);
        if (!bytes.isEmpty())
            QVERIFY(ReaderWrite(path, bytes));
        KLDocumentFactory* factory = KLDocumentFactory::Instance();
        const int before = factory->CreatedDocuments().size();
        // The processor is used directly, without the reader, and its document is not taken. The
        // count is compared while the processor is still alive, as a difference from before, since
        // other documents may be on the list already.
        VNInternalReadProcessor processor(path, nullptr, nullptr);
        processor.Read();
        QCOMPARE(processor.GetStatus(), status);
        QCOMPARE(factory->CreatedDocuments().size(), before + (status == 0 ? 1 : 0));
    }

    // A well-formed file whose header gives a canvas side outside 1 to the
    // largest a document may have: the document, the picture and the size
    // probe all refuse it as damaged; the sides at the ends of the range
    // open.
    void canvasSizeOutOfRange_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("status");
        QTest::newRow("0 x 64") << QSize(0, 64) << 16;
        QTest::newRow("64 x 0") << QSize(64, 0) << 16;
        QTest::newRow("0 x 0") << QSize(0, 0) << 16;
        QTest::newRow("10001 x 64") << QSize(10001, 64) << 16;
        QTest::newRow("64 x 10001") << QSize(64, 10001) << 16;
        QTest::newRow("1 x 10000") << QSize(1, 10000) << 0;
        QTest::newRow("10000 x 1") << QSize(10000, 1) << 0;
    }
    void canvasSizeOutOfRange()
    {
        QFETCH(QSize, canvas);
        QFETCH(int, status);
        const QString path = m_dir.filePath(QStringLiteral("canvas.varnx"));
        // The 8 x 8 layer is valid, so nothing but the canvas can refuse the file. In the rows
        // that open the layer reaches over a canvas one pixel high or wide, which is allowed.
        QVERIFY(ReaderWrite(path, ReaderRasterFile(ReaderPng(8, 8), quint32(canvas.width()), quint32(canvas.height()))));
        VarnexTestLog messages;
        VNInternalIOReader reader;
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), status);
        QCOMPARE(document != nullptr, status == 0);
        if (document)
            QCOMPARE(document->GetSize(), canvas);
        InternalTest::ReleaseDocument(document);
        const InternalTest::Image read = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), status);
        QCOMPARE(read.IsEmpty(), status != 0);
        // The probe gives the canvas of the file and not the 8 x 8 of its layer.
        QCOMPARE(reader.GetImageSize(path), status == 0 ? canvas : QSize(-1, -1));
        if (status != 0)
            QVERIFY2(VarnexTestLog::Messages().contains(QStringLiteral("Image size error.")),
                     qPrintable(VarnexTestLog::Messages().join('\n')));
    }

    // A header whose values no saved file has, its CRC made to match as
    // whoever changed them on purpose would: the document, the picture, the
    // preview stored in the file and the size probe all refuse the file as
    // damaged, and the probe says so through the status; the same whatever
    // new allocations hold. The file as written opens everywhere.
    void impossibleHeaderRefused_data()
    {
        // A row names the offset of a value inside the header, its length in bytes and what to
        // write there. With 0 bytes the file stays as built.
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<quint64>("value");
        QTest::addColumn<int>("status");
        // Offsets of the header's width, height, resolution and records offset.
        QTest::newRow("as written") << 0 << 0 << quint64(0) << 0;
        QTest::newRow("10001 wide") << 82 << 4 << quint64(10001) << 16;
        QTest::newRow("10001 high") << 86 << 4 << quint64(10001) << 16;
        QTest::newRow("0 wide") << 82 << 4 << quint64(0) << 16;
        QTest::newRow("0 high") << 86 << 4 << quint64(0) << 16;
        QTest::newRow("resolution 0") << 90 << 4 << quint64(0) << 16;
        QTest::newRow("resolution 3201") << 90 << 4 << quint64(3201) << 16;
        QTest::newRow("blocks past the end") << 94 << 8 << quint64(1) << 16;
    }
    void impossibleHeaderRefused()
    {
        QFETCH(int, field);
        QFETCH(int, bytes);
        QFETCH(quint64, value);
        QFETCH(int, status);
        VarnxTestFileBuilder builder;
        builder.SetCanvas(24, 16, 72);
        builder.SetMetadata(ReaderPng(24, 16), QByteArray(), QByteArray(), QByteArray(), QByteArray());
        builder.AddRasterLayer(ReaderLayer("Layer"), VarnxTestRasterValues(), ReaderPng(24, 16));
        QByteArray file = builder.Build();
        // The header record follows the signature, its size and the gap.
        constexpr int header = 6 + 8 + 8;
        // The row's value counts from the end of the file, whose size is known only now: with 1, a
        // file of 500 bytes gets an offset of 501.
        if (field == 94)
            value += quint64(file.size());
        // The header is little-endian, lowest byte first: 10001 is 0x2711 and is written as 11 27
        // 00 00.
        for (int i = 0; i < bytes; ++i)
            file[header + field + i] = char(value >> (8 * i));
        // The CRC covers the 102 bytes before it, so it is worked out after the value is in place.
        // With the old CRC each changed row would stop at that check and never reach the one for
        // its value.
        qToLittleEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(file.constData()) + header, 102)),
                        file.data() + header + 102);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("header.varnx"));
        QVERIFY(ReaderWrite(path, file));

        VNInternalIOReader reader;
        const QByteArray outcome = ReaderFourPaths(reader, path);
        // In a child run the outcome is only handed back. Returning here also keeps the child from
        // going on to the loop below and starting children of its own.
        if (ImageFilesTest::IsOutcomeChild())
        {
            QVERIFY(ImageFilesTest::WriteChildOutcome(outcome));
            return;
        }
        const QByteArray expected =
            status == 0 ? QByteArray("document 0 made\nread 0 picture\npreview 0 24x16\nsize 0 24x16")
                        : QByteArray("document 16 none\nread 16 empty\npreview 16 0x0\nsize 16 -1x-1");
        QCOMPARE(outcome, expected);
#ifdef __SANITIZE_ADDRESS__
        // The same reads run again with new memory filled first with zeros and then with ones. A
        // value the reader used without setting it would change with the filling, and so would the
        // outcome.
        for (int fillByte : {0x00, 0xff})
        {
            QByteArray output;
            const QByteArray filled = ImageFilesTest::OutcomeUnderFillByte(__FILE__, fillByte, &output);
            // An empty outcome means that the child gave none, so its output is shown in place of
            // a comparison.
            QVERIFY2(!filled.isEmpty(), output.constData());
            QCOMPARE(filled, outcome);
        }
#endif
        // The probe of a file that is not there says so too.
        QCOMPARE(reader.GetImageSize(QDir(dir.path()).filePath(QStringLiteral("missing.varnx"))), QSize(-1, -1));
        QCOMPARE(reader.GetLastError(), 2);
    }

    // A file whose blocks start exactly at its end: a flat image (stored
    // without a style block) lacks its one layer block, cut short right
    // before it, and every path refuses it as damaged, its whole twin opening
    // everywhere; a document (always stored with its style) cut there cannot
    // be told from an empty one and opens everywhere.
    void blocksAtTheEnd_data()
    {
        QTest::addColumn<bool>("style");
        QTest::addColumn<bool>("layer");
        QTest::addColumn<QByteArray>("expected");
        // A document without blocks has no layer, yet it gives a picture, since its canvas of 24 x
        // 16 is enough for one. That is why both document rows share the outcome of a whole file.
        const QByteArray opens("document 0 made\nread 0 picture\npreview 0 24x16\nsize 0 24x16");
        QTest::newRow("flat image, no layer block")
            << false << false << QByteArray("document 16 none\nread 16 empty\npreview 16 0x0\nsize 16 -1x-1");
        QTest::newRow("flat image, whole") << false << true << opens;
        QTest::newRow("document, no block") << true << false << opens;
        QTest::newRow("document, one layer") << true << true << opens;
    }
    void blocksAtTheEnd()
    {
        QFETCH(bool, style);
        QFETCH(bool, layer);
        QFETCH(QByteArray, expected);
        VarnxTestFileBuilder builder;
        builder.SetCanvas(24, 16, 72);
        // The thumbnail is whole in each row, so a refused preview comes from the missing layer
        // block. The style block is the only mark that tells a document from a flat image.
        builder.SetMetadata(ReaderPng(24, 16), QByteArray(), QByteArray(), QByteArray(),
                            style ? ReaderStyle(1, true) : QByteArray());
        if (layer)
            builder.AddRasterLayer(ReaderLayer("Layer"), VarnxTestRasterValues(), ReaderPng(24, 16));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("end.varnx"));
        QVERIFY(ReaderWrite(path, builder.Build()));
        VarnexTestLog log;
        VNInternalIOReader reader;
        QCOMPARE(ReaderFourPaths(reader, path), expected);
        // The message has to be there for the refused row and absent for the others, so a file
        // that opens must not log it either.
        QCOMPARE(log.Messages().contains(QStringLiteral("Read layer error.")), expected.startsWith("document 16"));
    }

    // Content that the file holds but the document does not get opens the
    // rest of the file with a warning naming it; a whole file gives none.
    void leftOutContentWarns_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The document's layer count including the composite.
        QTest::addColumn<int>("layers");
        // A part of the warning; empty: no warning.
        QTest::addColumn<QString>("warning");
        const QByteArray png = ReaderPng(8, 8);
        const QByteArray style = ReaderStyle(1, true);
        // The content to be left out goes in before the layer "After". Finding that layer shows
        // that the reader passed over the right number of bytes and not just that it carried on.
        const auto file = [&](const std::function<void(VarnxTestFileBuilder&)>& add, const QByteArray& styleBlock) {
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            builder.SetMetadata(QByteArray(), QByteArray(), QByteArray(), QByteArray(), styleBlock);
            add(builder);
            builder.AddRasterLayer(ReaderLayer("After"), VarnxTestRasterValues(), png);
            return builder.Build();
        };
        QTest::newRow("whole") << file([](VarnxTestFileBuilder&) {}, style) << 2 << QString();
        QTest::newRow("unknown block code") << file([](VarnxTestFileBuilder& b) { b.AddBlockCode(7); }, style) << 2
                                            << "unknown type 7";
        QTest::newRow("layer without content")
            << file([](VarnxTestFileBuilder& b) { b.AddEmptyLayer(ReaderLayer("Empty"), QByteArray("payload")); },
                    style)
            << 2 << "\"Empty\"";
        // The kind is set in the layer record, its CRC made right again.
        QByteArray odd = file(
            [&](VarnxTestFileBuilder& b) {
                // The mask's record and data follow those of the layer. A reader that leaves the
                // layer out has to pass over them too, or it would take them for the next block.
                const VarnxTestMaskValues mask;
                b.AddRasterLayer(ReaderLayer("Odd"), VarnxTestRasterValues(), png, &mask, png);
            },
            style);
        // The name starts 46 bytes into the layer record, so the record is found by stepping back
        // from it. The CRC comes 62 bytes after the record's start, 3 of which are the name: a
        // name of another length would move it.
        const int record = odd.indexOf("Odd") - 2 - 40 - 4;
        const int crc = record + 2 + 40 + 4 + 3 + 8 + 2 + 2 + 1;
        odd[record] = 5;
        // Worked out after the kind is changed, over the record up to the CRC. Otherwise the file
        // would be refused as damaged and not opened with a warning.
        const QByteArray fixed = VarnxTestPacker().U32(VarnxTestCRC(odd, record, crc)).Bytes();
        odd.replace(crc, 4, fixed);
        QTest::newRow("unknown layer kind, masked") << odd << 2 << "kind 5";
        VarnxTestAdjustmentValues adjustment;
        adjustment.id = "{not-registered}";
        QTest::newRow("adjustment not registered")
            << file([&](VarnxTestFileBuilder& b) { b.AddAdjustmentLayer(ReaderLayer("Missing"), adjustment); }, style)
            << 2 << "\"Missing\"";
        QTest::newRow("style version 2") << file([](VarnxTestFileBuilder&) {}, ReaderStyle(2, true)) << 2
                                         << "style of version 2";
        QTest::newRow("style cut short") << file([](VarnxTestFileBuilder&) {}, ReaderStyle(1, false)) << 2
                                         << "style is cut short";
        VarnxTestPathValues path;
        path.data = ReaderPathData(0xFFFFFFFFu);
        path.name = "Endless";
        QTest::newRow("path cut short") << file([&](VarnxTestFileBuilder& b) { b.AddPath(path); }, style) << 2
                                        << "\"Endless\"";
    }
    void leftOutContentWarns()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, layers);
        QFETCH(QString, warning);
        const QString path = m_dir.filePath(QStringLiteral("leftout.varnx"));
        QVERIFY(ReaderWrite(path, bytes));
        VNInternalIOReader reader;
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(document);
        // Count and name are taken first, and the document is released before they are compared,
        // because a failed comparison leaves the function at once.
        const int count = int(document->GetLayersCount());
        const QString name = document->GetLayerName(uint(count - 1));
        InternalTest::ReleaseDocument(document);
        QCOMPARE(count, layers);
        QCOMPARE(name, QStringLiteral("After"));
        QVERIFY2(warning.isEmpty() ? reader.GetReadWarning().isEmpty() : reader.GetReadWarning().contains(warning),
                 qPrintable(reader.GetReadWarning()));
        // The flattened picture is read with the same warning.
        reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        // The same reader served the document before, so a warning here comes from this read only
        // if each read starts without one. Its words are not compared, just whether there is one.
        QCOMPARE(reader.GetReadWarning().isEmpty(), warning.isEmpty());
    }

    // One bit flipped in the adjustment id of a document saved by the editor:
    // that layer is left out and the read says so.
    void flippedAdjustmentId()
    {
        const QString path = m_dir.filePath(QStringLiteral("flipped.varnx"));
        KLDocumentInterface* original = InternalTest::NewDocument();
        InternalTest::FillDocument(original, InternalTest::WorkingProfile());
        // Taken before the document is released, for the comparison with what is read back.
        const int layers = int(original->GetLayersCount());
        {
            VNInternalIOWriter writer;
            writer.WriteDocument(original, path, QByteArray(), false, nullptr);
            InternalTest::ReleaseDocument(original);
            QCOMPARE(writer.GetLastError(), 0);
        }
        QByteArray bytes;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
        }
        const int id = bytes.indexOf(InternalTest::AdjustmentID().toUtf8());
        QVERIFY(id > 0);
        // The second byte of the id is changed; a '1' would become a '5'. No CRC is made right
        // again afterwards and the file still opens, so the id is not under a check that refuses
        // the file, and an unknown id is what the reader sees.
        bytes[id + 1] = char(bytes[id + 1] ^ 0x04);
        QVERIFY(ReaderWrite(path, bytes));

        VNInternalIOReader reader;
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(document);
        QCOMPARE(int(document->GetLayersCount()), layers - 1);
        InternalTest::ReleaseDocument(document);
        QVERIFY2(reader.GetReadWarning().contains(QStringLiteral("unknown adjustment")),
                 qPrintable(reader.GetReadWarning()));
    }

    // A path stream cut inside its second subpath keeps the first whole.
    void cutPathStream()
    {
        // Both subpaths have a start and an end node and differ in x and in their second value, so
        // the comparison at the end can tell which one was kept.
        KLPath full;
        for (int s = 0; s < 2; ++s)
            full.append(qMakePair(KLPathNodes{KLPathElement(QPointF(s, 1), KLPathElement::StartPoint),
                                              KLPathElement(QPointF(s, 9), KLPathElement::LinePoint)},
                                  s));
        QByteArray data;
        {
            QDataStream stream(&data, QIODevice::WriteOnly);
            stream << full;
        }
        VarnxTestFileBuilder builder;
        builder.SetCanvas(40, 30, 72);
        builder.SetMetadata(QByteArray(), QByteArray(), QByteArray(), QByteArray(), ReaderStyle(1, true));
        VarnxTestPathValues path;
        // The 30 bytes come off the second subpath. The count at the start still says 2, so the
        // reader has to notice the end of the data itself, drop the unfinished subpath and keep
        // the finished one.
        path.data = data.left(data.size() - 30);
        path.name = "Cut";
        builder.AddPath(path);
        const QString name = m_dir.filePath(QStringLiteral("cutpath.varnx"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(builder.Build());
        file.close();
        VNInternalIOReader reader;
        KLDocumentInterface* document = reader.ReadDocument(name, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(document->GetPathListModel()->rowCount(QModelIndex()), 1);
        const KLPath read = document->GetPathListModel()->GetPath(0);
        QCOMPARE(read.size(), 1);
        QVERIFY(read.first() == full.first());
        InternalTest::ReleaseDocument(document);
    }

    // A thumbnail that does not decode whole answers failure, never a
    // picture without pixels.
    void damagedThumbnail_data()
    {
        QTest::addColumn<QByteArray>("thumbnail");
        const QByteArray png = ReaderPng(16, 16);
        QTest::newRow("whole") << png;
        // A file without a thumbnail gives the same status as one with a broken thumbnail: the
        // preview is not made from the layers instead.
        QTest::newRow("none") << QByteArray();
        QTest::newRow("not a PNG") << QByteArray("not a png at all");
        // The last 20 bytes of a PNG are its end chunk of 12, the 4 CRC bytes of the image data
        // and the last 4 bytes of that data, so the picture itself is incomplete.
        QTest::newRow("cut short") << png.left(png.size() - 20);
        QByteArray flipped = png;
        // The length stays the same and the start still says PNG, so only decoding to the end can
        // find the damage.
        flipped[png.size() / 2] = char(flipped[png.size() / 2] ^ 0x08);
        QTest::newRow("bit flipped") << flipped;
    }
    void damagedThumbnail()
    {
        QFETCH(QByteArray, thumbnail);
        VarnxTestFileBuilder builder;
        builder.SetCanvas(16, 16, 72);
        builder.SetMetadata(thumbnail, QByteArray(), QByteArray(), QByteArray(), QByteArray());
        // The layer is whole, so a failure can come from the thumbnail alone.
        builder.AddRasterLayer(ReaderLayer("Layer"), VarnxTestRasterValues(), ReaderPng(16, 16));
        const QString name = m_dir.filePath(QStringLiteral("thumbnail.varnx"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(builder.Build());
        file.close();
        VNInternalIOReader reader;
        const QImage read = reader.ReadThumbnail(name);
        const bool whole = QTest::currentDataTag() == QLatin1String("whole");
        QCOMPARE(reader.GetLastError(), whole ? 0 : 16);
        QCOMPARE(read.isNull(), !whole);
        if (whole)
            QCOMPARE(read.size(), QSize(16, 16));
    }

    // A null document changes nothing; a damaged file leaves the lent
    // document emptied and partly filled, and it stays the caller's.
    // A text layer whose picture is refused as too large opens empty, and the
    // read says so through its warning; a text that draws, and one with
    // nothing to draw, give none, and each read starts without one.
    void textTooLargeToDraw_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("warned");
        QTest::newRow("drawn") << 1.0f << QByteArray("Hi") << false;
        // A space leaves no mark at any scale. The layer is empty as in the row below, but nothing
        // was lost, so there is no warning: an empty picture alone must not set one off.
        QTest::newRow("nothing to draw") << 100000.0f << QByteArray(" ") << false;
        QTest::newRow("too large to draw") << 100000.0f << QByteArray("Hi") << true;
    }
    void textTooLargeToDraw()
    {
        QFETCH(float, scale);
        QFETCH(QByteArray, text);
        QFETCH(bool, warned);
        VarnxTestTextValues values;
        values.family = "DejaVu Sans";
        values.text = text;
        values.transformation(0, 0) = scale;
        values.transformation(1, 1) = scale;
        const QString path = m_dir.filePath(QStringLiteral("text.varnx"));
        // The lambda holds the values by reference, so the second call further down writes the
        // text as it has been changed by then.
        const auto write = [&] {
            VarnxTestFileBuilder builder;
            builder.SetCanvas(40, 30, 72);
            builder.AddTextLayer(ReaderLayer("Big"), values);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(builder.Build());
        };
        write();
        VNInternalIOReader reader;
        // Two reads with one reader show that the warning is made anew each time.
        for (int read = 0; read < 2; ++read)
        {
            KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
            QCOMPARE(reader.GetLastError(), 0);
            const uint layer = document->GetLayersCount() - 1;
            QCOMPARE(document->GetLayerType(layer), KLDocumentInterface::TextLayer);
            QCOMPARE(reader.GetReadWarning().isEmpty(), !warned);
            // The warning is also offered as a Qt property, which must agree with the getter.
            QCOMPARE(reader.property("readWarning").toString(), reader.GetReadWarning());
            if (warned)
            {
                QVERIFY(reader.GetReadWarning().contains(QStringLiteral("\"Big\"")));
                // The layer is kept as a text layer and only its picture is missing, so the text
                // is not lost with it. Composing the image below has to cope with the empty
                // rectangle.
                QVERIFY(document->GetLayerOffset(layer).isEmpty());
            }
            document->ComposeImage();
            InternalTest::ReleaseDocument(document);
        }
        // A file that shows whole, read next, leaves no warning behind.
        values.transformation = QMatrix4x4();
        values.text = "Hi";
        write();
        InternalTest::ReleaseDocument(reader.ReadDocument(path, false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(reader.GetReadWarning().isEmpty());
    }

    void readIntoDocument()
    {
        VNInternalIOReader reader;
        reader.ReadIntoDocument(m_dir.filePath(QStringLiteral("none.varnx")), QByteArray(), nullptr, false, nullptr);
        // The file does not exist, yet the status is 0 and not 2: with a null document the call
        // ends before it opens anything.
        QCOMPARE(reader.GetLastError(), 0);
        VarnxTestFileBuilder builder;
        builder.SetCanvas(40, 30, 72);
        // The order matters. The good layer is read before the broken one stops the reading, so
        // the document ends up partly filled.
        builder.AddRasterLayer(ReaderLayer("Kept"), VarnxTestRasterValues(), ReaderPng(8, 8));
        builder.AddRasterLayer(ReaderLayer("Broken"), VarnxTestRasterValues(), QByteArray("not a png"));
        const QString name = m_dir.filePath(QStringLiteral("partly.varnx"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(builder.Build());
        file.close();
        KLDocumentInterface* document = InternalTest::NewDocument();
        // An old size and an old layer show what is thrown away: afterwards both are gone,
        // although the read failed.
        document->SetSize(QSize(5, 5));
        QVERIFY(document->AddLayer(QStringLiteral("Old"), InternalTest::Pattern(5, 5, 1, false)));
        reader.ReadIntoDocument(name, QByteArray(), document, false, nullptr);
        QCOMPARE(reader.GetLastError(), 16);
        // The composite and "Kept" make 2. The broken layer was not added, and what had been read
        // before it was not taken back.
        QCOMPARE(document->GetLayersCount(), 2u);
        QCOMPARE(document->GetLayerName(1), QStringLiteral("Kept"));
        QCOMPARE(document->GetSize(), QSize(40, 30));
        InternalTest::ReleaseDocument(document);
    }

private:
    QTemporaryDir m_dir;
};

VARNEX_TEST_MAIN(tst_InternalReader)
#include "tst_internalreader.moc"
