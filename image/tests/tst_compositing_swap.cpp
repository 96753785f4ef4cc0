#include "BlendReference.h"
#include "KLCompositing.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTileManager.h"
#include "KLTileManagerTestAccess.h"

#include <QtTest/QtTest>

#include <memory>

using namespace BlendReference;

namespace
{
// A pool of 8 RAM blocks (512 KB) under images of 330 x 300 pixels, 9 tiles
// each: source, mask and destination of one call hold 27 tiles, so most
// tiles a walk reaches have been evicted to the swap file by the writes
// before it and are read back while they are composed.
constexpr unsigned kPoolBlocks = 8;
constexpr unsigned kDescriptors = 1024;
constexpr int kWidth = 330;
constexpr int kHeight = 300;

const unsigned kModes[] = {0, 3, 12, 16, 21, 90};
const Walk kWalks[] = {Walk::Tiled, Walk::Image, Walk::TiledMask, Walk::ImageMask};

// Empty while the live tiles are several times the pool and every tile the
// pool cannot hold has an image in the swap file.
QString SwapInUse()
{
    const KLTileManager::MemoryInfo info = KLTileManager::GetMemInfo();
    if (info.ramPoolBytes != qint64(kPoolBlocks) * info.tileSize)
        return QStringLiteral("pool of %1 bytes").arg(info.ramPoolBytes);
    if (info.allocatedBytes < 3 * info.ramPoolBytes)
        return QStringLiteral("only %1 bytes of tiles over a pool of %2")
            .arg(info.allocatedBytes)
            .arg(info.ramPoolBytes);
    if (info.swappedBytes <= 0 || info.swappedBytes < info.allocatedBytes - info.ramPoolBytes)
        return QStringLiteral("only %1 of %2 bytes swapped").arg(info.swappedBytes).arg(info.allocatedBytes);
    return QString();
}
} // namespace

class TestCompositingSwap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void compose_data();
    void compose();
    void composeOntoItself_data();
    void composeOntoItself();

private:
    std::unique_ptr<Inputs> m_inputs;
};

// The small store lives for the whole run; the inputs are written once under
// it, and writing them already evicts most of their tiles.
void TestCompositingSwap::initTestCase()
{
    KLTileManagerTestAccess::InitInstance(true, kPoolBlocks, kDescriptors);
    m_inputs.reset(new Inputs(kWidth, kHeight, 101));
    QCOMPARE(KLTileManager::GetMemInfo().allocatedTiles, qint64(18));
    QVERIFY(KLTileManager::GetMemInfo().swappedBytes > 0);
}

void TestCompositingSwap::cleanupTestCase()
{
    m_inputs.reset();
    KLTileManager::ReleaseInstance();
    KLFileIOManager::Stop();
}

void TestCompositingSwap::compose_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QRect>("sourceRect");
    QTest::addColumn<QRect>("destinationRect");
    QTest::addColumn<QRect>("maskRect");
    QTest::addColumn<double>("opacity");
    // Each placement comes with its own opacity: the arithmetic does not
    // depend on where a pixel lies, so every mode still meets every opacity.
    struct Placement
    {
        const char* name;
        QRect source;
        QRect destination;
        QRect mask;
        double opacity;
    };
    const Placement placements[] = {
        {"shifted across tile borders", QRect(129, 1, 200, 290), QRect(1, 127, 320, 170), QRect(-3, 130, 250, 200),
         0.625},
        {"aligned", QRect(0, 0, kWidth, kHeight), QRect(0, 0, kWidth, kHeight), QRect(0, 0, kWidth, kHeight), 1.0},
        {"partly outside", QRect(127, 200, 203, 100), QRect(-20, 3, 300, 400), QRect(200, 1, 200, 200), 0.3},
    };
    for (unsigned mode : kModes)
    {
        for (bool keep : {false, true})
        {
            for (const Placement& p : placements)
                QTest::addRow("mode %u, %s, %s", mode, keep ? "keeps alpha" : "writes alpha", p.name)
                    << mode << keep << p.source << p.destination << p.mask << p.opacity;
        }
    }
}

// Every walk, tiled or QImage source, with and without a mask, composes the
// same pixels under swapping as the per-pixel reference.
void TestCompositingSwap::compose()
{
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    QFETCH(QRect, sourceRect);
    QFETCH(QRect, destinationRect);
    QFETCH(QRect, maskRect);
    QFETCH(double, opacity);
    for (Walk walk : kWalks)
    {
        const bool masked = walk == Walk::TiledMask || walk == Walk::ImageMask;
        for (bool outsideVisible : {false, true})
        {
            if (!masked && outsideVisible)
                continue;
            const Call call{sourceRect, destinationRect, maskRect, outsideVisible, mode, keep, opacity};
            const RGBAImage result = Run(walk, call, *m_inputs);
            const QString swap = SwapInUse();
            QVERIFY2(swap.isEmpty(), qPrintable(swap));
            const QString diff = Difference(FromTiled(result), m_inputs->Expected(walk, call), &m_inputs->destination);
            if (!diff.isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1, outside %2: %3")
                                     .arg(QLatin1String(WalkName(walk)))
                                     .arg(outsideVisible ? "visible" : "hidden", diff)));
        }
    }
}

void TestCompositingSwap::composeOntoItself_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("masked");
    QTest::newRow("Multiply, source is the destination") << 13u << false;
    QTest::newRow("Soft Light, source and mask are the destination") << 21u << true;
}

// Composing an image onto itself under swapping: the call's copy-on-write
// copy shares every tile that the walk then detaches, so the pool holds the
// old and the new pixels of a tile at once while the rest is swapped.
void TestCompositingSwap::composeOntoItself()
{
    QFETCH(unsigned, mode);
    QFETCH(bool, masked);
    const Pixels& destination = m_inputs->destination;
    const Call call{QRect(0, 0, kWidth - 1, kHeight - 1), QRect(1, 129, kWidth - 1, kHeight - 129),
                    QRect(129, 0, kWidth - 129, kHeight), true, mode, false, 0.9};
    RGBAImage image = ToTiled(destination);
    if (masked)
        BlendMaskOn(image, call.sourceRect, call.mode, image, call.destinationRect, call.opacity, image, call.maskRect,
                    call.outsideVisible, call.keep);
    else
        BlendOn(image, call.sourceRect, call.mode, image, call.destinationRect, call.opacity, call.keep);
    const QString swap = SwapInUse();
    QVERIFY2(swap.isEmpty(), qPrintable(swap));
    const Walk walk = masked ? Walk::TiledMask : Walk::Tiled;
    QCOMPARE(Difference(FromTiled(image), ExpectedResult(walk, call, destination, destination, destination)),
             QString());
}

VARNEX_TEST_MAIN(TestCompositingSwap)
#include "tst_compositing_swap.moc"
