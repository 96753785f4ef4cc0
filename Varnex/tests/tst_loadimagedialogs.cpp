/*
 * Tests two dialogs that read an image on a worker, one keeping the pixels as read and one turning
 * them into a mask, against a fake reader on the stack. Execute runs the dialog and gives its
 * result, WaitForFinished joins the worker, and GetImage is looked at after that. Handlers
 * connected directly run in the emitting thread, so what they record is guarded by a mutex or held
 * in an atomic. The images need the tile store, which is set up before the first test when none
 * exists.
 */
#include "KLLoadImageForLayerDialog.h"
#include "KLLoadImageForMaskDialog.h"
#include "KLTileManager.h"
#include "LoadImageFakeReader.h"
#include "VNImageFileReader.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <atomic>

namespace
{
// The sizes are cast to unsigned, so they must not be negative; zero by zero is used by the
// "empty" row of maskTiles.
LoadImage LoadMakeImage(int width, int height, KLRGBA32i color)
{
    LoadImage image(static_cast<unsigned>(width), static_cast<unsigned>(height));
    image.Fill(color);
    return image;
}

// Packs the channels as 0xAARRGGBB: LoadPixel(200, 50, 10, 77) gives 0x4DC8320A. The arguments
// must lie in 0 to 255, since a larger red, green or blue would spill into the channel above it.
KLRGBA32i LoadPixel(int r, int g, int b, int a)
{
    return KLRGBA32i((unsigned(a) << 24) | (unsigned(r) << 16) | (unsigned(g) << 8) | unsigned(b));
}

// Stops at the first pixel that differs. An image without pixels gives true, so a test that cares
// about the size has to compare it separately, as maskPixels does.
bool LoadAllEqual(const LoadImage& image, KLRGBA32i value)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetColor(x, y) != value)
                return false;
    return true;
}
} // namespace

class tst_loadimagedialogs : public QObject
{
    Q_OBJECT
private slots:
    // Creates the store only when no instance exists and remembers that, so cleanupTestCase
    // releases just what was created here.
    void initTestCase()
    {
        m_ownStore = KLTileManager::Instance() == nullptr;
        if (m_ownStore)
            KLTileManager::InitInstance(true);
    }

    void cleanupTestCase()
    {
        if (m_ownStore)
            KLTileManager::ReleaseInstance();
    }

    void layerKeepsWhatTheReaderReturned()
    {
        LoadImage source = LoadMakeImage(300, 7, LoadPixel(200, 50, 10, 77));
        // The last pixel of the 300 by 7 image differs from the fill, so a lost right or bottom
        // edge shows in the comparison below.
        source.SetColor(299, 6, LoadPixel(1, 2, 3, 4));
        LoadFakeReader reader(source, 4);
        KLLoadImageForLayerDialog dialog(&reader, QStringLiteral("/pictures/a.fake"), nullptr);
        QCOMPARE(dialog.Execute(), 1);
        dialog.WaitForFinished();
        QCOMPARE(reader.Calls(), QStringList{QStringLiteral("/pictures/a.fake 0 1")});
        const LoadImage image = dialog.GetImage();
        QCOMPARE(image.GetSize(), QSize(300, 7));
        QCOMPARE(image.GetColor(0, 0), LoadPixel(200, 50, 10, 77));
        QCOMPARE(image.GetColor(299, 6), LoadPixel(1, 2, 3, 4));
        // The reader's progress reaches the dialog.
        QTRY_COMPARE(dialog.GetProgressMax(), 10);
        QTRY_COMPARE(dialog.GetProgressLabel(), QStringLiteral("Reading"));
    }

    // The expected alpha is the mean of the largest and the smallest colour channel, rounded down:
    // 200, 50, 10 gives (200 + 10) / 2 = 105 and pure red gives 255 / 2 = 127. Transparent white
    // still expects 255, so the source alpha takes no part.
    void maskPixels_data()
    {
        QTest::addColumn<QList<int>>("rgba");
        QTest::addColumn<int>("alpha");
        QTest::newRow("grey") << QList<int>{100, 100, 100, 255} << 100;
        QTest::newRow("mixed") << QList<int>{200, 50, 10, 255} << 105;
        QTest::newRow("white") << QList<int>{255, 255, 255, 255} << 255;
        QTest::newRow("transparent white") << QList<int>{255, 255, 255, 0} << 255;
        QTest::newRow("black") << QList<int>{0, 0, 0, 255} << 0;
        QTest::newRow("pure red") << QList<int>{255, 0, 0, 255} << 127;
    }

    void maskPixels()
    {
        QFETCH(QList<int>, rgba);
        QFETCH(int, alpha);
        const KLRGBA32i color = LoadPixel(rgba[0], rgba[1], rgba[2], rgba[3]);
        // With the 128 pixel tiles that the maskTiles rows imply, 130 by 129 takes two tiles each
        // way, so partly filled edge tiles are compared too.
        LoadFakeReader reader(LoadMakeImage(130, 129, color));
        KLLoadImageForMaskDialog dialog(&reader, QStringLiteral("m.fake"), nullptr);
        QCOMPARE(dialog.Execute(), 1);
        dialog.WaitForFinished();
        QCOMPARE(dialog.GetImage().GetSize(), QSize(130, 129));
        // The mask value ends up in alpha and the colour channels are cleared to black.
        QVERIFY(LoadAllEqual(dialog.GetImage(), LoadPixel(0, 0, 0, alpha)));
        // The reader's copy shares the tiles it handed out: it stays as read.
        QVERIFY(LoadAllEqual(reader.Own(), color));
    }

    // The positions run from 0 to the number of 128 by 128 tiles. 129 x 1 touches 2 tiles and
    // reports 0, 1, 2; 257 x 129 touches 3 * 2 = 6 and reports 0 to 6; an empty image reports 0
    // alone.
    void maskTiles_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("129 x 1") << QSize(129, 1) << QList<int>{0, 1, 2};
        QTest::newRow("128 x 128") << QSize(128, 128) << QList<int>{0, 1};
        QTest::newRow("empty") << QSize(0, 0) << QList<int>{0};
        QTest::newRow("257 x 129") << QSize(257, 129) << QList<int>{0, 1, 2, 3, 4, 5, 6};
    }

    void maskTiles()
    {
        QFETCH(QSize, size);
        QFETCH(QList<int>, positions);
        LoadFakeReader reader(LoadMakeImage(size.width(), size.height(), LoadPixel(9, 9, 9, 9)));
        KLLoadImageForMaskDialog dialog(&reader, QStringLiteral("m.fake"), nullptr);
        QMutex mutex;
        QList<int> seen;
        QStringList labels;
        int rangeMax = -1;
        // A direct connection records the position while it is emitted, so the list is complete
        // once WaitForFinished returns. A queued one would still be waiting for the event loop.
        connect(&dialog, &KLLoadImageForMaskDialog::ConversionPosition, &dialog, [&](int position) {
            QMutexLocker locker(&mutex);
            seen << position;
        }, Qt::DirectConnection);
        connect(&dialog, &KLLoadImageForMaskDialog::ConversionLabel, &dialog, [&](const QString& label) {
            QMutexLocker locker(&mutex);
            labels << label;
        }, Qt::DirectConnection);
        connect(&dialog, &KLLoadImageForMaskDialog::ConversionProgressRange, &dialog, [&](int, int maximum) {
            QMutexLocker locker(&mutex);
            rangeMax = maximum;
        }, Qt::DirectConnection);
        QCOMPARE(dialog.Execute(), 1);
        dialog.WaitForFinished();
        QMutexLocker locker(&mutex);
        QCOMPARE(seen, positions);
        // The list starts with position 0, so its size less one is the tile count, which is the
        // maximum of the range.
        QCOMPARE(rangeMax, positions.size() - 1);
        QCOMPARE(labels, QStringList{QStringLiteral("Mask conversion")});
        // QTRY_COMPARE runs the event loop, so the lock that the handlers take is given back
        // first.
        locker.unlock();
        // The bar follows through the queued connections.
        QTRY_COMPARE(dialog.GetProgressLabel(), QStringLiteral("Mask conversion"));
        QTRY_COMPARE(dialog.GetProgressPos(), positions.size() - 1);
    }

    // With 2 as the reader's second argument Execute still gives 1, but the conversion must not
    // begin: no label is emitted and the pixels stay as read.
    void maskReadError()
    {
        const KLRGBA32i color = LoadPixel(200, 50, 10, 255);
        LoadFakeReader reader(LoadMakeImage(40, 30, color), 2);
        KLLoadImageForMaskDialog dialog(&reader, QStringLiteral("broken.fake"), nullptr);
        std::atomic<int> labels{0};
        connect(&dialog, &KLLoadImageForMaskDialog::ConversionLabel, &dialog, [&](const QString&) { ++labels; },
                Qt::DirectConnection);
        QCOMPARE(dialog.Execute(), 1);
        dialog.WaitForFinished();
        QCOMPARE(labels.load(), 0);
        QVERIFY(LoadAllEqual(dialog.GetImage(), color));
    }

    // Cancel while the reader reads: the caller cancels the reader, and no
    // tile of what it returns is converted.
    void maskCancelWhileReading()
    {
        const KLRGBA32i color = LoadPixel(10, 20, 30, 255);
        LoadFakeReader reader(LoadMakeImage(300, 300, color), 0, true);
        KLLoadImageForMaskDialog dialog(&reader, QStringLiteral("slow.fake"), nullptr);
        // Starts at 0, the same value as the opening position, so only a position reported after a
        // converted tile would change it.
        std::atomic<int> converted{0};
        connect(&dialog, &KLLoadImageForMaskDialog::ConversionPosition, &dialog,
                [&](int position) { converted = position; }, Qt::DirectConnection);
        // Read has begun once it names its stage; the answer reaches the
        // dialog through its own thread.
        connect(&reader, &VNImageFileReader::ProgressStageChanged, &dialog, [&]() { dialog.Reject(); });
        const int result = dialog.Execute();
        QCOMPARE(result, 0);
        // The reader returns its picture all the same here: the flag stops
        // the conversion before its first tile.
        reader.Release();
        // This wait can end because Release came first; until then the worker was held inside
        // Read.
        dialog.WaitForFinished();
        QCOMPARE(converted.load(), 0);
        QVERIFY(LoadAllEqual(dialog.GetImage(), color));
    }

    // 384 x 1 is three tiles. Cancelling at position 1 leaves the first one converted, where 10,
    // 20, 30 becomes alpha (30 + 10) / 2 = 20 up to x = 127, and the other two as read from x =
    // 128 on.
    void maskCancelDuringConversion()
    {
        const KLRGBA32i color = LoadPixel(10, 20, 30, 255);
        LoadFakeReader reader(LoadMakeImage(384, 1, color));
        KLLoadImageForMaskDialog dialog(&reader, QStringLiteral("m.fake"), nullptr);
        std::atomic<int> last{-1};
        // The handler calls OnCancel in the emitting thread itself, so the cancel is in place
        // before the emitting code goes on to the next tile.
        connect(&dialog, &KLLoadImageForMaskDialog::ConversionPosition, &dialog, [&](int position) {
            last = position;
            if (position == 1)
                QMetaObject::invokeMethod(&dialog, "OnCancel", Qt::DirectConnection);
        }, Qt::DirectConnection);
        QCOMPARE(dialog.Execute(), 1);
        dialog.WaitForFinished();
        QCOMPARE(last.load(), 1);
        const LoadImage& image = dialog.GetImage();
        QCOMPARE(image.GetColor(127, 0), LoadPixel(0, 0, 0, 20));
        QCOMPARE(image.GetColor(128, 0), color);
        QCOMPARE(image.GetColor(383, 0), color);
    }

    // The destructor waits for a worker still inside Read before the image
    // and the lock it uses go away.
    void destroyedWhileReading_data()
    {
        QTest::addColumn<bool>("mask");
        QTest::newRow("layer") << false;
        QTest::newRow("mask") << true;
    }

    void destroyedWhileReading()
    {
        QFETCH(bool, mask);
        LoadFakeReader reader(LoadMakeImage(200, 200, LoadPixel(1, 2, 3, 4)), 0, true);
        // The two dialog types share no pointer type that the conditional operator would find, so
        // one side is cast to their common base.
        KLOperationProgress* dialog = mask ? static_cast<KLOperationProgress*>(
                                                 new KLLoadImageForMaskDialog(&reader, QStringLiteral("x"), nullptr))
                                           : new KLLoadImageForLayerDialog(&reader, QStringLiteral("x"), nullptr);
        connect(&reader, &VNImageFileReader::ProgressStageChanged, dialog, [dialog]() { dialog->Reject(); });
        const int result = dialog->Execute();
        QCOMPARE(result, 0);
        // Read is still held while the dialog is destroyed; a helper lets it
        // go once the destructor had the time to start waiting.
        QFuture<void> release = QtConcurrent::run([&reader]() {
            QThread::msleep(50);
            reader.Release();
        });
        delete dialog;
        // The helper holds the reader by reference, so it has to end before the reader goes out of
        // scope.
        release.waitForFinished();
    }

private:
    bool m_ownStore = false;
};

VARNEX_TEST_MAIN(tst_loadimagedialogs)
#include "tst_loadimagedialogs.moc"
