/*
 * Checks how a tiled image divides its area into tiles, shares them and gives them back. Slots of
 * one or several images may point at the same tile, and a write through a slot first detaches it;
 * the tests see this in the tile addresses and in the manager's tile count. Pixels are reached
 * through locks that hold a tile only from the first Data call on. Each test starts with a new
 * manager, which some replace with a very small one to force failures or swapping. The last test
 * lets threads rewrite one image while reading its copy.
 */
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTileManager.h"
#include "KLTileManagerTestAccess.h"
#include "TilePatternSupport.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QtTest>

#include <set>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

qint64 LiveTiles()
{
    return KLTileManager::GetMemInfo().allocatedTiles;
}

template <class P, int TW, int TH>
P PixelAt(const KLImage<P, TW, TH>& image, int x, int y)
{
    // constData leaves a shared slot shared, so looking at a pixel does not change the tile count.
    // x and y may lie beyond the image but must stay inside the tile grid, since GetTile gives
    // null outside it. In a 300 x 200 image (299, 199) is in tile (2, 1) at 71 * 128 + 43.
    KLTileReadLock lock(image.GetTile(quint32(x / TW), quint32(y / TH))->constData());
    return reinterpret_cast<const P*>(lock.Data())[(y % TH) * TW + x % TW];
}

template <class P, int TW, int TH>
void SetPixel(KLImage<P, TW, TH>& image, int x, int y, const P& value)
{
    // data() detaches a shared slot before the write access is taken.
    KLTileWriteLock lock(image.GetTile(quint32(x / TW), quint32(y / TH))->data());
    reinterpret_cast<P*>(lock.Data())[(y % TH) * TW + x % TW] = value;
}

template <class P, int TW, int TH>
const KLTileData* HandleAt(const KLImage<P, TW, TH>& image, quint32 tx, quint32 ty)
{
    // Equal addresses mean shared storage. The result is null for a slot whose tile could not be
    // made.
    return image.GetTile(tx, ty)->constData();
}

using TilePattern::FillPattern;
using TilePattern::HasPattern;

template <class Image>
void WriteTile(Image& image, int index, quint32 seed)
{
    // Tiles are numbered row by row: with 8 across, index 13 is column 5 of row 1.
    KLTileWriteLock lock(image.GetTile(quint32(index) % image.GetTilesAcross(),
                                       quint32(index) / image.GetTilesAcross())->data());
    FillPattern(lock.Data(), seed);
}

template <class Image>
bool TileHas(const Image& image, int index, quint32 seed)
{
    KLTileReadLock lock(HandleAt(image, quint32(index) % image.GetTilesAcross(), quint32(index) / image.GetTilesAcross()));
    return HasPattern(lock.Data(), seed);
}

// Threads own the tiles i with i mod threads == t of one image and rewrite them
// round after round, checking each write and, meanwhile, tiles of a copy that
// still holds the first contents. Returns the first failure, or an empty string.
template <class P, int TW, int TH>
QString WriteAndReadFromThreads(int tilesAcross, int tilesDown, int threads, int rounds)
{
    using Image = KLImage<P, TW, TH>;
    Image image(unsigned(tilesAcross * TW), unsigned(tilesDown * TH));
    const int tiles = tilesAcross * tilesDown;
    for (int i = 0; i < tiles; ++i)
        WriteTile(image, i, quint32(i));
    // Shares all tiles at first; the first write to each tile of image then has to leave the old
    // contents to this copy.
    const Image copy(image);

    QVector<QFuture<QString>> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.append(QtConcurrent::run([&image, &copy, t, threads, rounds, tiles]() -> QString {
            for (int round = 1; round <= rounds; ++round)
            {
                // The stride keeps the writers apart: with 4 threads, thread 1 takes tiles 1, 5, 9
                // and so on, so a tile has one writer and can be checked right after its write.
                for (int i = t; i < tiles; i += threads)
                {
                    // Rounds start at 1, so no seed repeats one of an earlier round or of the
                    // first contents, 0 to tiles - 1. With 48 tiles, tile 5 gets 101 in round 2.
                    const quint32 seed = quint32(round * tiles + i);
                    WriteTile(image, i, seed);
                    // As 7 and 48 have no common factor, all threads together visit each tile of
                    // the copy once a round; tile 5 in round 2 checks tile 37.
                    const int other = (i * 7 + round) % tiles;
                    if (!TileHas(copy, other, quint32(other)))
                        return QStringLiteral("copy tile %1 changed").arg(other);
                    if (!TileHas(image, i, seed))
                        return QStringLiteral("tile %1 lost round %2").arg(i).arg(round);
                }
            }
            return QString();
        }));
    }
    for (QFuture<QString>& worker : workers)
    {
        if (!worker.result().isEmpty())
            return worker.result();
    }
    for (int i = 0; i < tiles; ++i)
    {
        // The last round's seed must remain: 8 rounds of 48 tiles leave seed 389 in tile 5.
        if (!TileHas(image, i, quint32(rounds * tiles + i)))
            return QStringLiteral("tile %1 ends wrong").arg(i);
        if (!TileHas(copy, i, quint32(i)))
            return QStringLiteral("copy tile %1 ends wrong").arg(i);
    }
    // All but what the pool holds went through the swap file.
    const KLTileManager::MemoryInfo info = KLTileManager::GetMemInfo();
    if (info.swappedBytes < info.allocatedBytes - info.ramPoolBytes)
        return QStringLiteral("only %1 bytes swapped").arg(info.swappedBytes);
    return QString();
}
} // namespace

class TestImage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void emptyImages_data();
    void emptyImages();
    void sizeLimit();
    void fillSharesFourTiles();
    void fillTilesSharesOneTile();
    void hslaEdgeTile();
    void copySharesTilesUntilWritten();
    void assignment();
    void exifTravelsWithCopies();
    void locksTakeAccessLazily();
    void lockDestructorSwallowsMisuse();
    void failedDetachCopyReleasesBoth();
    void failedFillAtConstruction_data();
    void failedFillAtConstruction();
    void threadsWriteAndRead_data();
    void threadsWriteAndRead();
};

void TestImage::init()
{
    KLTileManager::InitInstance(true);
}

void TestImage::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestImage::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

void TestImage::emptyImages_data()
{
    QTest::addColumn<unsigned>("width");
    QTest::addColumn<unsigned>("height");
    QTest::newRow("0 x 0") << 0u << 0u;
    QTest::newRow("0 x 100") << 0u << 100u;
    QTest::newRow("100 x 0") << 100u << 0u;
}

void TestImage::emptyImages()
{
    QFETCH(unsigned, width);
    QFETCH(unsigned, height);
    const RGBAImage image(width, height);
    QVERIFY(image.IsEmpty());
    QCOMPARE(image.GetTilesAcross() * image.GetTilesDown(), 0u);
    QVERIFY(!image.GetTileRow(0));
    QVERIFY(!image.GetTile(0, 0));
    QCOMPARE(LiveTiles(), qint64(0));

    const RGBAImage blank;
    QVERIFY(blank.IsEmpty());
    QCOMPARE(blank.GetSize(), QSize(0, 0));
}

void TestImage::sizeLimit()
{
    {
        // 128000 is 1000 * 128, so there are no partial tiles and a million slots share one tile.
        const RGBAImage largest(128000, 128000);
        QCOMPARE(largest.GetTilesAcross(), 1000u);
        QCOMPARE(largest.GetTilesDown(), 1000u);
        QVERIFY(largest.GetTile(999, 999));
        QCOMPARE(LiveTiles(), qint64(1));
    }
    QCOMPARE(LiveTiles(), qint64(0));

    QString text;
    try
    {
        // One pixel more in width is refused with an exception, and the count below shows that no
        // tile stays behind.
        const RGBAImage tooLarge(128001, 128000);
    }
    catch (const std::bad_alloc& e)
    {
        text = QString::fromLatin1(e.what());
    }
    QCOMPARE(text, QStringLiteral("bad allocation"));
    QCOMPARE(LiveTiles(), qint64(0));
}

void TestImage::fillSharesFourTiles()
{
    RGBAImage image(300, 200);
    QCOMPARE(image.GetTilesAcross(), 3u);
    QCOMPARE(image.GetTilesDown(), 2u);
    // The image ends inside its last tiles, so Fill needs four: interior, right edge, bottom edge
    // and corner. The edge tiles hold 0 beyond the picture.
    image.Fill(KLRGBA32i(0xFF0000FF));

    QCOMPARE(PixelAt(image, 299, 199), KLRGBA32i(0xFF0000FF));
    QCOMPARE(PixelAt(image, 300, 199), KLRGBA32i(0));
    QCOMPARE(PixelAt(image, 299, 200), KLRGBA32i(0));
    QCOMPARE(PixelAt(image, 0, 0), KLRGBA32i(0xFF0000FF));
    QCOMPARE(HandleAt(image, 0, 0), HandleAt(image, 1, 0));
    QCOMPARE(HandleAt(image, 0, 1), HandleAt(image, 1, 1));
    const std::set<const KLTileData*> distinct = {HandleAt(image, 0, 0), HandleAt(image, 2, 0), HandleAt(image, 0, 1),
                                                  HandleAt(image, 2, 1)};
    QCOMPARE(distinct.size(), size_t(4));
    QCOMPARE(LiveTiles(), qint64(4)); // the tiles of construction are gone

    QCOMPARE(image.GetRect(), QRect(0, 0, 300, 200));
    QCOMPARE(image.GetTilesRect(), QRect(0, 0, 384, 256));
    int width = 0;
    int height = 0;
    // GetTileSize takes the row first, unlike GetTile. Tile row 1, column 2 covers 300 - 256 = 44
    // by 200 - 128 = 72 pixels; row 2 and column 3 do not exist.
    QVERIFY(image.GetTileSize(1, 2, width, height));
    QCOMPARE(QSize(width, height), QSize(44, 72));
    QVERIFY(!image.GetTileSize(2, 0, width, height));
    QVERIFY(!image.GetTileSize(0, 3, width, height));
    QCOMPARE(image.GetTileRow(1), image.GetTile(0, 1));
    QVERIFY(!image.GetTileRow(2));
    QVERIFY(!image.GetTile(3, 0));
}

void TestImage::fillTilesSharesOneTile()
{
    RGBAImage image(300, 200);
    image.FillTiles(KLRGBA32i(0x80402010));
    QCOMPARE(LiveTiles(), qint64(1));
    QCOMPARE(HandleAt(image, 0, 0), HandleAt(image, 2, 1));
    // The last pixel of the tile grid, far outside the picture: FillTiles colours whole tiles,
    // which is why one tile is enough.
    QCOMPARE(PixelAt(image, 383, 255), KLRGBA32i(0x80402010));
}

void TestImage::hslaEdgeTile()
{
    // With tiles 64 high, row 64 is the only image row in the second tile, and the rows from 65 on
    // must be 0.
    KLImage<KLHSLA, 128, 64> image(128, 65);
    QCOMPARE(image.GetTilesAcross(), 1u);
    QCOMPARE(image.GetTilesDown(), 2u);
    KLHSLA value;
    value.h = 12000;
    value.s = 1;
    value.l = 2;
    value.a = 255;
    image.Fill(value);

    for (int x : {0, 127})
    {
        QCOMPARE(PixelAt(image, x, 64).value, value.value);
        QCOMPARE(PixelAt(image, x, 65).value, quint64(0));
        QCOMPARE(PixelAt(image, x, 127).value, quint64(0));
        QCOMPARE(PixelAt(image, x, 63).value, value.value);
    }
}

void TestImage::copySharesTilesUntilWritten()
{
    RGBAImage source(300, 200);
    source.Fill(KLRGBA32i(0xFF0000FF));
    RGBAImage copy(source);
    QCOMPARE(LiveTiles(), qint64(4));

    SetPixel(copy, 5, 5, KLRGBA32i(0xFF00FF00));
    QCOMPARE(LiveTiles(), qint64(5)); // only the written tile was duplicated
    QCOMPARE(PixelAt(copy, 5, 5), KLRGBA32i(0xFF00FF00));
    QCOMPARE(PixelAt(copy, 6, 5), KLRGBA32i(0xFF0000FF));
    QCOMPARE(PixelAt(source, 5, 5), KLRGBA32i(0xFF0000FF));
    QVERIFY(HandleAt(copy, 0, 0) != HandleAt(source, 0, 0));
    for (quint32 tx = 0; tx < 3; ++tx)
    {
        for (quint32 ty = 0; ty < 2; ++ty)
        {
            // Slot (1, 0) started out on the same tile as slot (0, 0); only the written slot may
            // have left it.
            if (tx != 0 || ty != 0)
                QCOMPARE(HandleAt(copy, tx, ty), HandleAt(source, tx, ty));
        }
    }

    // A second write into the now unshared tile copies nothing.
    SetPixel(copy, 6, 5, KLRGBA32i(0xFF00FF00));
    QCOMPARE(LiveTiles(), qint64(5));
}

void TestImage::assignment()
{
    RGBAImage image(300, 200);
    image.Fill(KLRGBA32i(0xFF0000FF));
    const KLTileData* before = HandleAt(image, 0, 0);
    RGBAImage& self = image;
    // Self-assignment must not give the tiles back before taking them again.
    image = self;
    QCOMPARE(HandleAt(image, 0, 0), before);
    QCOMPARE(image.GetSize(), QSize(300, 200));

    RGBAImage other(128, 128);
    QCOMPARE(LiveTiles(), qint64(5));
    other = image;
    QCOMPARE(LiveTiles(), qint64(4)); // the old tile went back
    QCOMPARE(other.GetSize(), QSize(300, 200));
    QCOMPARE(other.GetTilesAcross(), 3u);
    QCOMPARE(HandleAt(other, 2, 1), HandleAt(image, 2, 1));
}

void TestImage::exifTravelsWithCopies()
{
    RGBAImage image(300, 200);
    const QList<VNEXIFElement> exif{VNEXIFElement(22, QStringLiteral("2024:05:01 10:00:00"))};
    image.SetExif(exif);
    QCOMPARE(image.GetExif().size(), 1);

    const RGBAImage shared(image);
    QCOMPARE(shared.GetExif().size(), 1);
    QCOMPARE(shared.GetExif().first().GetValue(), exif.first().GetValue());
    QCOMPARE(image.Clone().GetExif().size(), 1);
    // A part of the picture is a new picture without the file's metadata.
    QVERIFY(image.Copy(QRect(10, 10, 20, 20)).GetExif().isEmpty());
    QVERIFY(image.Copy(QRect(10, 10, 20, 20)).GetProfile() == VNCMSProfile());
}

void TestImage::locksTakeAccessLazily()
{
    RGBAImage image(256, 128);
    image.Fill(KLRGBA32i(1));
    // Fill left both slots on one tile. data() separates them, so that a write to one does not
    // show in the other.
    KLTileData* first = image.GetTile(0, 0)->data();
    KLTileData* second = image.GetTile(1, 0)->data();

    // Locks that never asked for data hold nothing: the write access below
    // would wait forever on a tile lock held by this thread.
    KLTileReadLock idle(first);
    KLTileReadLock moving(first);
    QCOMPARE(moving.Data()[0], char(1));
    moving.Attach(second); // gives the first tile back
    {
        KLTileWriteLock writer(first);
        // Colour 1 is stored low byte first, so changing byte 0 to 2 makes the pixel read as 2.
        writer.Data()[0] = 2;
    }
    QCOMPARE(moving.Data()[0], char(1));
    // Release also lets go of the tile, so Data then returns null instead of taking access again.
    moving.Release();
    QVERIFY(!moving.Data());
    {
        KLTileWriteLock writer(second);
        writer.Data()[0] = 3;
    }
    QVERIFY(!KLTileWriteLock().Data());
    QCOMPARE(PixelAt(image, 0, 0), KLRGBA32i(2));
    QCOMPARE(PixelAt(image, 128, 0), KLRGBA32i(3));
}

void TestImage::lockDestructorSwallowsMisuse()
{
    RGBAImage image(128, 128);
    const KLTileData* tile = HandleAt(image, 0, 0);
    {
        KLTileReadLock lock(tile);
        QVERIFY(lock.Data());
        tile->FreeMemory(); // someone gives back the lock's access behind its back
        // Both messages must be announced before the block ends, because the lock's destructor
        // frees the access a second time there. The error is logged and does not leave the
        // destructor.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("Resource is already free\\. Programm will be aborted\\.$")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "Unexpected unknown exception: line=\\d+, file=\"include\\\\KLImage\"$")));
    }
    QCOMPARE(PixelAt(image, 0, 0), KLRGBA32i(0));
}

void TestImage::failedDetachCopyReleasesBoth()
{
    // One RAM block: while the copy reads the source, the new tile finds none.
    KLTileManager::ReleaseInstance();
    KLTileManagerTestAccess::InitInstance(true, 1, 16);
    RGBAImage source(128, 128);
    source.Fill(KLRGBA32i(7));
    RGBAImage copy(source);
    QCOMPARE(LiveTiles(), qint64(1));

    // Detaching reads the shared tile, which occupies the only block, and needs another block for
    // the new tile. After the failure the new tile is gone and the slot still points at the shared
    // one.
    QVERIFY_EXCEPTION_THROWN(SetPixel(copy, 0, 0, KLRGBA32i(9)), KLTMSwapError);
    QCOMPARE(LiveTiles(), qint64(1));
    QCOMPARE(HandleAt(copy, 0, 0), HandleAt(source, 0, 0));

    QCOMPARE(PixelAt(copy, 0, 0), KLRGBA32i(7));

    // The source's read access was given back: once unshared, its tile can be
    // written at once (a held read access would make this wait forever).
    copy = RGBAImage();
    SetPixel(source, 0, 0, KLRGBA32i(9));
    QCOMPARE(PixelAt(source, 0, 0), KLRGBA32i(9));
    QCOMPARE(LiveTiles(), qint64(1));
}

void TestImage::failedFillAtConstruction_data()
{
    QTest::addColumn<unsigned>("descriptors");
    QTest::addColumn<bool>("interiorMade");
    QTest::newRow("no tile can be made") << 0u << false;
    // Two descriptors are enough for the interior and the right edge tile only.
    QTest::newRow("bottom edge tile cannot be made") << 2u << true;
}

void TestImage::failedFillAtConstruction()
{
    QFETCH(unsigned, descriptors);
    QFETCH(bool, interiorMade);
    KLTileManager::ReleaseInstance();
    KLTileManagerTestAccess::InitInstance(true, 4, descriptors);

    // The failure is logged with the error line and the constructor returns.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("file=\"include\\\\KLImage\"\\. std::bad_alloc$")));
    // 200 x 200 has 2 x 2 tiles and needs four different ones. They are made in the order
    // interior, right edge, bottom edge, so with two descriptors the third fails and the remaining
    // slots keep what they had.
    const RGBAImage image(200, 200);
    QCOMPARE(image.GetTilesAcross() * image.GetTilesDown(), 4u);
    if (!interiorMade)
    {
        QVERIFY(!HandleAt(image, 0, 0));
        QVERIFY(!HandleAt(image, 1, 1));
        return;
    }
    QVERIFY(HandleAt(image, 0, 0));
    QVERIFY(HandleAt(image, 1, 0) != HandleAt(image, 0, 0)); // right edge made
    QCOMPARE(HandleAt(image, 0, 1), HandleAt(image, 0, 0));  // bottom still interior
    QCOMPARE(HandleAt(image, 1, 1), HandleAt(image, 1, 0));
}

void TestImage::threadsWriteAndRead_data()
{
    QTest::addColumn<QString>("pixelType");
    for (const char* type : {"KLRGBA32i", "KLCMYKA", "KLHSLA", "KLRGBA64i", "KLRGBA64f"})
        QTest::newRow(type) << QString::fromLatin1(type);
}

void TestImage::threadsWriteAndRead()
{
    QFETCH(QString, pixelType);
    // A pool of 24 blocks under an image of 48 tiles and its copy: nearly every
    // access swaps.
    KLTileManager::ReleaseInstance();
    // Once all shared tiles have been detached, 96 tiles compete for the 24 blocks.
    KLTileManagerTestAccess::InitInstance(true, 24, 1024);
    // At least two threads, even on one core, so that accesses overlap, and at most eight.
    const int threads = qBound(2, QThread::idealThreadCount(), 8);
    const int rounds = 8;
    QString failure;
    // The strings must match the rows above: a name without a branch falls through to KLRGBA64f.
    if (pixelType == QLatin1String("KLRGBA32i"))
        failure = WriteAndReadFromThreads<KLRGBA32i, 128, 128>(8, 6, threads, rounds);
    else if (pixelType == QLatin1String("KLCMYKA"))
        failure = WriteAndReadFromThreads<KLCMYKA, 128, 64>(8, 6, threads, rounds);
    else if (pixelType == QLatin1String("KLHSLA"))
        failure = WriteAndReadFromThreads<KLHSLA, 128, 64>(8, 6, threads, rounds);
    else if (pixelType == QLatin1String("KLRGBA64i"))
        failure = WriteAndReadFromThreads<KLRGBA64i, 128, 64>(8, 6, threads, rounds);
    else
        failure = WriteAndReadFromThreads<KLRGBA64f, 128, 64>(8, 6, threads, rounds);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

VARNEX_TEST_MAIN(TestImage)
#include "tst_image.moc"
