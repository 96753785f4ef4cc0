// The typed stream of undo data files: the bytes of each value kind, the
// tile records of tiled images, reading back in order, and the open rules.

#include "HistoryFixture.h"
#include "KLPackedTiledImage.h"
#include "KLPathElementStream.h"
#include "KeloReaderWriter.h"
#include "KeloStreamForms.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QMatrix4x4>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <atomic>
#include <functional>

namespace
{
using StreamWriteStep = std::function<bool(IWriter&)>;

// A file that can't be opened gives an empty array, just like an empty file, so the callers
// compare with contents that are not empty. The writer is closed before each call so that its
// bytes are in the file.
QByteArray StreamFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The six coordinates all differ and are exact in binary, so swapped fields are noticed and the
// values can be compared without a tolerance.
KLPathElement StreamCurveNode()
{
    return KLPathElement(QPointF(1.5, -2), QPointF(0.25, 3), QPointF(7, 8.125), KLPathElement::CurvePoint, true);
}
} // namespace

// Lets QtTest keep the std::function in a data column. It has to stand at global scope and before
// the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(StreamWriteStep)

class TestCommandDataStream : public QObject
{
    Q_OBJECT

private:
    // Only builds a path and creates nothing. Data rows of one test share a name, which works
    // because the file of one row is gone when its KeloReaderWriter is destroyed; an existing file
    // would be refused.
    QString NewPath(const QString& name) { return m_dir.filePath(name); }

    QTemporaryDir m_dir;

private slots:
    void encodingByteCounts_data()
    {
        QTest::addColumn<StreamWriteStep>("step");
        QTest::addColumn<QByteArray>("expected");

        QImage pixel(1, 1, QImage::Format_ARGB32);
        // The lambda below takes the image by value, since it runs in the test function after this
        // one has returned.
        pixel.setPixel(0, 0, 0x11223344);
        // Width, height, the format number (5 is Format_ARGB32) and the byte count come first,
        // then the pixels as they lie in memory. On a little-endian machine 0x11223344 lies there
        // as 44 33 22 11.
        QTest::newRow("1 x 1 image") << StreamWriteStep([pixel](IWriter& w) { return w.WriteImage(pixel); })
                                     << QByteArray::fromHex("00000001" "00000001" "00000005" "00000004" "44332211");
        // A null image is not an error: it takes the same four header words, all zero, and no
        // pixels.
        QTest::newRow("null image") << StreamWriteStep([](IWriter& w) { return w.WriteImage(QImage()); })
                                    << QByteArray::fromHex("00000000" "00000000" "00000000" "00000000");
        // The length counts bytes, not characters: three UTF-16 units make 6, each written with
        // its high byte first.
        QTest::newRow("string abc") << StreamWriteStep([](IWriter& w) { return w.WriteString(QStringLiteral("abc")); })
                                    << QByteArray::fromHex("00000006" "0061" "0062" "0063");
        QTest::newRow("signed int") << StreamWriteStep([](IWriter& w) { return w.WriteInt(-2); })
                                    << QByteArray::fromHex("fffffffe");
        // The same four bytes as for -2 above. The stream holds no type marks, so a reader has to
        // ask for the kinds in the order in which they were written.
        QTest::newRow("unsigned int") << StreamWriteStep([](IWriter& w) { return w.WriteUInt(0xFFFFFFFEu); })
                                      << QByteArray::fromHex("fffffffe");
        QTest::newRow("double") << StreamWriteStep([](IWriter& w) { return w.WriteDouble(1.0); })
                                << QByteArray::fromHex("3ff0000000000000");
        // A rectangle is stored by its corners, not by its size: right is 1 + 3 - 1 = 3 and bottom
        // is 2 + 4 - 1 = 5.
        QTest::newRow("rect") << StreamWriteStep([](IWriter& w) { return w.WriteRect(QRect(1, 2, 3, 4)); })
                              << QByteArray::fromHex("00000001" "00000002" "00000003" "00000005");
        QTest::newRow("empty node list")
            << StreamWriteStep([](IWriter& w) { return w.WritePathElements(KLPathNodes()); })
            << QByteArray::fromHex("00000000");
        // Raw data has no length in front, and its write returns a byte count instead of a bool,
        // hence the comparison.
        QTest::newRow("raw bytes") << StreamWriteStep([](IWriter& w) { return w.WriteRawData("xyz", 3) == 3; })
                                   << QByteArray("xyz");
    }

    void encodingByteCounts()
    {
        QFETCH(StreamWriteStep, step);
        QFETCH(QByteArray, expected);
        const QString path = NewPath(QStringLiteral("encoding"));
        {
            KeloReaderWriter file;
            QVERIFY(file.Open(path));
            QVERIFY(step(file));
            file.Close();
            // Read inside the block, because the file does not outlive the KeloReaderWriter. The
            // check after the block makes sure that it is gone.
            QCOMPARE(StreamFileBytes(path), expected);
        }
        QVERIFY(!QFile::exists(path));
    }

    void pathNodeTakesFiftySixBytes()
    {
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << StreamCurveNode();
        }
        // Six doubles take 48 bytes. The type follows as a 4-byte number at offset 48 and the
        // broken flag as another at 52, which makes 56.
        QCOMPARE(bytes.size(), 56);
        QCOMPARE(bytes.mid(0, 8), QByteArray::fromHex("3ff8000000000000"));
        QCOMPARE(bytes.mid(48, 4), QByteArray::fromHex("00000003"));
        QCOMPARE(bytes.mid(52, 4), QByteArray::fromHex("00000001"));

        KLPathElement back;
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(back.GetCenterPoint(), StreamCurveNode().GetCenterPoint());
        QCOMPARE(back.GetInPoint(), StreamCurveNode().GetInPoint());
        QCOMPARE(back.GetOutPoint(), StreamCurveNode().GetOutPoint());
        QCOMPARE(back.GetType(), KLPathElement::CurvePoint);
        QVERIFY(back.GetBrokenFlag());

        const QString path = NewPath(QStringLiteral("node"));
        KeloReaderWriter file;
        QVERIFY(file.Open(path));
        QVERIFY(file.WritePathElements({StreamCurveNode()}));
        file.Close();
        // A node list is a 4-byte count followed by the bare nodes, with nothing between them.
        QCOMPARE(StreamFileBytes(path), QByteArray::fromHex("00000001") + bytes);
    }

    void tiledImageIsWrittenTileByTile_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("noise");
        // Tiles are 128 pixels on a side, so 300 x 200 needs 3 x 2 of them, those at the right and
        // lower edges only partly covered.
        QTest::newRow("a few tiles") << QSize(300, 200) << false;
        // More tiles than are compressed together, the last batch partial.
        QTest::newRow("several batches") << QSize(1300, 900) << false;
        // Tiles of nearly 64 KiB each, read back in pieces that grow from
        // 16 KiB: some tiles lie across the end of a piece, others inside one.
        QTest::newRow("tiles that do not compress") << QSize(1300, 900) << true;
    }

    void tiledImageIsWrittenTileByTile()
    {
        QFETCH(QSize, size);
        QFETCH(bool, noise);
        HistoryFixture fixture;
        const HistoryFixture::Image image = noise ? HistoryFixture::Noise(size, 7) : HistoryFixture::Pattern(size, 7);
        const QString path = NewPath(QStringLiteral("tiled"));
        KeloReaderWriter file;
        QVERIFY(file.Open(path));
        QVERIFY(file.WriteTiledImage(image));
        file.Close();

        // The bytes are first taken apart with a plain QDataStream, so a fault shared by the
        // writer and the reader can't hide the wrong layout.
        QDataStream stream(StreamFileBytes(path));
        qint32 width = 0;
        qint32 height = 0;
        stream >> width >> height;
        QCOMPARE(width, size.width());
        QCOMPARE(height, size.height());
        // Tiles are stored row by row, from left to right within a row, and the loops have to
        // follow that order.
        for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
        {
            for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
            {
                QByteArray packed;
                stream >> packed;
                QCOMPARE(stream.status(), QDataStream::Ok);
                // The lock has to be held while the pixels are copied into the array. A tile is
                // always 128 * 128 * 4 = 65536 bytes, at the image's edges too.
                KLTileReadLock lock(image.GetTile(tx, ty)->constData());
                const QByteArray tile(static_cast<const char*>(lock.Data()), 65536);
                // Each tile's bytes are exactly qCompress's of its pixels.
                QCOMPARE(packed, qCompress(tile));
            }
        }
        // Nothing follows the last tile, so the size in the header alone tells a reader where the
        // image ends.
        QVERIFY(stream.atEnd());

        QVERIFY(file.Open(QString()));
        HistoryFixture::Image back;
        QVERIFY(file.ReadTiledImage(back));
        QVERIFY(HistoryFixture::SamePixels(back, image));
    }

    // A stop asked for while the tiles are compressed ends the write at that
    // batch: the stream fails, and what it holds is the whole batches before
    // it, byte for byte as an unstopped write gives them. The stop is asked
    // once a tile and once after each batch of 64, so after ask n.
    void stoppedWriteEndsAtItsBatch_data()
    {
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<int>("wholeBatches");
        QTest::newRow("never") << -1 << -1;
        // Ask 3 falls among the tiles of the first batch, so just the 8 bytes of the size remain.
        QTest::newRow("in the first batch") << 3 << 0;
        // The first batch uses 64 + 1 = 65 asks, so ask 70 is the fifth in the second batch, and
        // one whole batch remains.
        QTest::newRow("in the second batch") << 70 << 1;
    }

    void stoppedWriteEndsAtItsBatch()
    {
        QFETCH(int, stopAfter);
        QFETCH(int, wholeBatches);
        HistoryFixture fixture;
        // 11 x 8 tiles: a whole batch and a partial one.
        const HistoryFixture::Image image = HistoryFixture::Pattern(QSize(1300, 900), 5);
        QByteArray full;
        {
            QDataStream stream(&full, QIODevice::WriteOnly);
            // Written without a stop function, this is the reference for both the finished and the
            // stopped write.
            KeloStreamForms::WriteTiledImage(stream, image);
            QCOMPARE(stream.status(), QDataStream::Ok);
        }
        // Atomic, so that asks may come from several threads at once.
        std::atomic<int> asked{0};
        QByteArray written;
        QDataStream stream(&written, QIODevice::WriteOnly);
        KeloStreamForms::WriteTiledImage(stream, image, [&asked, stopAfter] {
            // fetch_add returns the old value, so adding 1 gives the number of this ask. From
            // stopAfter on, every answer is true. A negative stopAfter never stops the write and
            // leaves the counter at 0.
            return stopAfter >= 0 && asked.fetch_add(1) + 1 >= stopAfter;
        });
        if (wholeBatches < 0)
        {
            QCOMPARE(stream.status(), QDataStream::Ok);
            QCOMPARE(written, full);
            return;
        }
        QCOMPARE(stream.status(), QDataStream::WriteFailed);
        // The size of the header and the whole batches in the full write.
        QDataStream reading(full);
        qint32 width = 0;
        qint32 height = 0;
        reading >> width >> height;
        // Packed tiles differ in length, so the end of a batch can only be found by reading
        // through its 64 records. With no whole batch the loop is skipped and the position stays
        // at 8, just after the size.
        for (int n = 0; n < wholeBatches * 64; ++n)
        {
            QByteArray packed;
            reading >> packed;
        }
        QCOMPARE(written, full.left(int(reading.device()->pos())));
    }

    void everyKindReadsBackInOrder()
    {
        HistoryFixture fixture;
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(0x80FF2010);
        // The second subpath has no nodes but a number of its own, which checks that an empty list
        // keeps its place and its partner.
        const KLPath subpaths = {qMakePair(KLPathNodes{StreamCurveNode(), KLPathElement(QPointF(4, 4), KLPathElement::LinePoint)}, 2),
                                 qMakePair(KLPathNodes{}, 1)};
        QPainterPath painterPath;
        painterPath.addEllipse(QRectF(1, 2, 30, 40));
        QMatrix4x4 matrix;
        matrix.rotate(30, 0, 0, 1);
        QFont font(QStringLiteral("DejaVu Sans"), 17);
        font.setBold(true);
        // At 130 pixels wide the image crosses the tile border at 128, so its second tile has just
        // two columns in use.
        const HistoryFixture::Image tiled = HistoryFixture::Pattern(QSize(130, 5), 3);

        const QString path = NewPath(QStringLiteral("kinds"));
        KeloReaderWriter file;
        QVERIFY(file.Open(path));
        QVERIFY(file.WriteImage(picture));
        QVERIFY(file.WriteInt(-7));
        QVERIFY(file.WriteUInt(7u));
        QVERIFY(file.WriteDouble(0.125));
        QVERIFY(file.WritePathElements(subpaths.first().first));
        QVERIFY(file.WriteSubpaths(subpaths));
        QVERIFY(file.WritePainterPath(painterPath));
        QVERIFY(file.WritePoint(QPoint(-3, 9)));
        QCOMPARE(file.WriteRawData("raw", 3), 3);
        QVERIFY(file.WriteRect(QRect(5, 6, 7, 8)));
        QVERIFY(file.WriteSize(QSize(11, 12)));
        QVERIFY(file.WriteString(QStringLiteral("Ebene")));
        QVERIFY(file.WriteTransform(QTransform::fromScale(2, 3)));
        QVERIFY(file.WriteTiledImage(tiled));
        QVERIFY(file.WriteBrush(QBrush(QColor(1, 2, 3))));
        QVERIFY(file.WriteMatrix(matrix));
        QVERIFY(file.WriteFont(font));
        QVERIFY(file.WriteByteArray(QByteArray("bytes")));
        file.Close();

        // From here the reads have to repeat the order of the writes exactly. One read of another
        // kind would shift all later values, as the stream marks neither kinds nor borders.
        QVERIFY(file.Open(QString()));
        QImage pictureBack;
        int i = 0;
        unsigned int u = 0;
        double d = 0;
        KLPathNodes nodesBack;
        KLPath subpathsBack;
        QPainterPath painterPathBack;
        QPoint point;
        // There is no room for a closing zero, so the comparison below has to give the length of
        // 3.
        char raw[3];
        QRect rect;
        QSize size;
        QString text;
        QTransform transform;
        HistoryFixture::Image tiledBack;
        QBrush brush;
        QMatrix4x4 matrixBack;
        QFont fontBack;
        QByteArray bytes;
        QVERIFY(file.ReadImage(pictureBack));
        QVERIFY(file.ReadInt(i));
        QVERIFY(file.ReadUInt(u));
        QVERIFY(file.ReadDouble(d));
        QVERIFY(file.ReadPathElements(nodesBack));
        QVERIFY(file.ReadSubpaths(subpathsBack));
        QVERIFY(file.ReadPainterPath(painterPathBack));
        QVERIFY(file.ReadPoint(point));
        QCOMPARE(file.ReadRawData(raw, 3), 3);
        QVERIFY(file.ReadRect(rect));
        QVERIFY(file.ReadSize(size));
        QVERIFY(file.ReadString(text));
        QVERIFY(file.ReadTransform(transform));
        QVERIFY(file.ReadTiledImage(tiledBack));
        QVERIFY(file.ReadBrush(brush));
        QVERIFY(file.ReadMatrix(matrixBack));
        QVERIFY(file.ReadFont(fontBack));
        QVERIFY(file.ReadByteArray(bytes));

        QCOMPARE(pictureBack, picture);
        QCOMPARE(i, -7);
        QCOMPARE(u, 7u);
        QCOMPARE(d, 0.125);
        // The node list was taken from the first subpath, so it has that subpath's two nodes.
        QCOMPARE(nodesBack.size(), 2);
        QCOMPARE(nodesBack.at(1).GetType(), KLPathElement::LinePoint);
        QCOMPARE(subpathsBack.size(), 2);
        QCOMPARE(subpathsBack.at(0).second, 2);
        QCOMPARE(subpathsBack.at(0).first.at(0).GetOutPoint(), StreamCurveNode().GetOutPoint());
        QCOMPARE(subpathsBack.at(1).second, 1);
        QCOMPARE(painterPathBack, painterPath);
        QCOMPARE(point, QPoint(-3, 9));
        QCOMPARE(QByteArray(raw, 3), QByteArray("raw"));
        QCOMPARE(rect, QRect(5, 6, 7, 8));
        QCOMPARE(size, QSize(11, 12));
        QCOMPARE(text, QStringLiteral("Ebene"));
        QCOMPARE(transform, QTransform::fromScale(2, 3));
        QVERIFY(HistoryFixture::SamePixels(tiledBack, tiled));
        QCOMPARE(brush.color(), QColor(1, 2, 3));
        QCOMPARE(matrixBack, matrix);
        QCOMPARE(fontBack, font);
        QCOMPARE(bytes, QByteArray("bytes"));
        int past = 0;
        // A further read has to fail, which shows that the reads above did not leave a whole int
        // behind.
        QVERIFY(!file.ReadInt(past));
    }

    void openRules()
    {
        const QString path = NewPath(QStringLiteral("rules"));
        KeloReaderWriter file;
        // Before the first Open there is no file to write to, so the write fails.
        QVERIFY(!file.WriteInt(1));
        QVERIFY(file.Open(path));
        QVERIFY(file.WriteInt(1));
        QVERIFY(file.WriteInt(2));
        // Open while open: refused.
        QVERIFY(!file.Open(NewPath(QStringLiteral("other"))));
        file.Close();
        // Every later Open reopens the same file read-only, whatever the name.
        QVERIFY(file.Open(NewPath(QStringLiteral("other"))));
        // The new name was ignored: no file was created under it, and the value read next is the
        // first one of the old file.
        QVERIFY(!QFile::exists(NewPath(QStringLiteral("other"))));
        int value = 0;
        QVERIFY(file.ReadInt(value));
        QCOMPARE(value, 1);
        QVERIFY(!file.WriteInt(3));
        file.Close();
        QVERIFY(file.Open(QString()));
        // Seeking to the start is allowed right after opening and leaves the first value to be
        // read next.
        QVERIFY(file.Seek(0));
        QVERIFY(file.ReadInt(value));
        QCOMPARE(value, 1);
        // From the first read on the file is never written again.
        QVERIFY(!file.WriteInt(3));
        file.Close();
        // Just 1 and 2 are in the file, so the refused writes of 3 left no trace.
        QCOMPARE(StreamFileBytes(path), QByteArray::fromHex("00000001" "00000002"));
    }

    void existingFileIsNeverTakenOver()
    {
        const QString path = NewPath(QStringLiteral("someone-elses"));
        QFile other(path);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("keep");
        other.close();
        {
            KeloReaderWriter file;
            // Open refuses a path that already exists, and the object then stays unopened, so the
            // write fails too.
            QVERIFY(!file.Open(path));
            QVERIFY(!file.WriteInt(1));
        }
        // Checked after the block, as the destructor removes only a file that the object created
        // itself. This one must still be there with its contents.
        QCOMPARE(StreamFileBytes(path), QByteArray("keep"));
        QVERIFY(QFile::symLinkTarget(path).isEmpty());
        const QString link = NewPath(QStringLiteral("link"));
        // The link leads to the existing file. Opening through it is refused as well, so the file
        // can't be emptied by way of another name.
        QVERIFY(QFile::link(path, link));
        KeloReaderWriter viaLink;
        QVERIFY(!viaLink.Open(link));
        QCOMPARE(StreamFileBytes(path), QByteArray("keep"));
    }

    void brokenRecordsFailAndLeaveTheTarget_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Builds an image of 128 x 128, which is a single tile, around any contents. A correct
        // tile would unpack to 65536 bytes, so the rows below differ from that in one respect
        // each.
        auto record = [](const QByteArray& raw) {
            QByteArray out;
            QDataStream s(&out, QIODevice::WriteOnly);
            s << qint32(128) << qint32(128) << qCompress(raw);
            return out;
        };
        QTest::newRow("short tile") << record(QByteArray(1000, 'x'));
        QTest::newRow("long tile") << record(QByteArray(70000, 'x'));
        // left(8) keeps just the width and height. The tile after them has a correct length of 4,
        // but its bytes are no compressed data.
        QTest::newRow("not compressed") << record(QByteArray()).left(8) + QByteArray::fromHex("00000004" "01020304");
        // A whole tile's stream behind a length word that says otherwise.
        QByteArray misnamed = qCompress(QByteArray(65536, 'z'));
        // qCompress starts with the unpacked length, high byte first: 65536 is 00 01 00 00. With
        // 04 in the third byte it reads as 66560, while the data behind it still unpacks to 65536
        // bytes.
        misnamed[2] = char(0x04);
        QTest::newRow("length word not a tile's") << record(QByteArray()).left(8) + [&misnamed] {
            QByteArray out;
            QDataStream s(&out, QIODevice::WriteOnly);
            s << misnamed;
            return out;
        }();
        QTest::newRow("missing tile") << record(QByteArray()).left(8);
        // The width reads as -1 and the height as 1, so the size has to be rejected before a tile
        // is looked for.
        QTest::newRow("negative size") << QByteArray::fromHex("ffffffff" "00000001");
        // A tile's length longer than any compressed tile can be, with that
        // many bytes present, and one near 4 GiB with few.
        auto withLength = [](quint32 length, int present) {
            QByteArray out;
            QDataStream s(&out, QIODevice::WriteOnly);
            s << qint32(128) << qint32(128) << length;
            return out + QByteArray(present, 'x');
        };
        QTest::newRow("tile longer than compression makes")
            << withLength(KLPackedTiledImage::MaxPackedTileBytes + 1, int(KLPackedTiledImage::MaxPackedTileBytes + 1));
        QTest::newRow("tile length near 4 GiB") << withLength(0xfffffffeu, 100);
        // For QDataStream this length word means a null byte array, not a size, so the read of the
        // array itself succeeds and the missing tile has to be noticed afterwards.
        QTest::newRow("null tile") << withLength(0xffffffffu, 0);
        // A row of 80 tiles, more than are uncompressed together, one of a
        // later batch broken.
        auto row = [](int broken, const QByteArray& raw) {
            QByteArray out;
            QDataStream s(&out, QIODevice::WriteOnly);
            s << qint32(128 * 80) << qint32(128);
            // Tiles are filled with their own index. The one numbered broken is replaced by raw,
            // and with -1 every tile is correct.
            for (int i = 0; i < 80; ++i)
                s << (i == broken ? raw : qCompress(QByteArray(65536, char(i))));
            return out;
        };
        QTest::newRow("short tile in a later batch") << row(70, qCompress(QByteArray(1000, 'x')));
        QByteArray flipped = qCompress(QByteArray(65536, 'y'));
        // Starting at 12 leaves the four length bytes and the two-byte zlib header intact, so the
        // damage lies in the compressed data itself.
        for (int i = 12; i < flipped.size(); i += 5)
            flipped[i] = char(flipped[i] ^ 0x5a);
        QTest::newRow("flipped bits in a later batch") << row(65, flipped);
        const QByteArray whole = row(-1, QByteArray());
        // The tiles pack to about the same size, so nine tenths of the bytes end near tile 72 of
        // 80.
        QTest::newRow("cut in a later batch") << whole.left(whole.size() * 9 / 10);
    }

    void brokenRecordsFailAndLeaveTheTarget()
    {
        QFETCH(QByteArray, bytes);
        HistoryFixture fixture;
        const QString path = NewPath(QStringLiteral("broken"));
        KeloReaderWriter file;
        QVERIFY(file.Open(path));
        // Raw data adds no length of its own, so the file holds exactly the prepared bytes.
        QCOMPARE(file.WriteRawData(bytes.constData(), bytes.size()), bytes.size());
        file.Close();
        QVERIFY(file.Open(QString()));
        // Filled with a known size and colour, so that a read which resizes or overwrites the
        // target before it fails is noticed. The checks cover the size and the pixel in the last
        // corner.
        HistoryFixture::Image target = HistoryFixture::Filled(QSize(3, 3), 0xFF0000FF);
        QVERIFY(!file.ReadTiledImage(target));
        QCOMPARE(target.GetSize(), QSize(3, 3));
        QCOMPARE(target.GetColor(2, 2).argb, 0xFF0000FFu);
    }

    void imageWithWrongByteCountFails()
    {
        const QString path = NewPath(QStringLiteral("image"));
        KeloReaderWriter file;
        QVERIFY(file.Open(path));
        // The header names an image of 2 x 1 in format 5, which needs 2 * 4 = 8 bytes of pixels,
        // but the count says 4 and just four follow. The read has to fail and leave the 1 x 1
        // image in place.
        const QByteArray bytes = QByteArray::fromHex("00000002" "00000001" "00000005" "00000004" "01020304");
        file.WriteRawData(bytes.constData(), bytes.size());
        file.Close();
        QVERIFY(file.Open(QString()));
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(!file.ReadImage(image));
        QCOMPARE(image.size(), QSize(1, 1));
    }
};

// As the class is defined in this source file, its moc output has to be included after it.
VARNEX_TEST_MAIN(TestCommandDataStream)
#include "tst_commanddatastream.moc"
