// The dodge and burn blend function: the snapshot corrected and laid over
// the layer by the coverage, through the mask or without it.

#include "DodgeBurnBlendFunction.h"
#include "KLTileManager.h"
#include "VNDodgeBurnCorrection.h"

#include <QtTest/QtTest>

#include <memory>

namespace
{
using BlendImage = KLImage<KLRGBA32i, 128, 128>;

// The image comes back by value with every pixel set to one ARGB value, so a test can name the
// colour expected at any point without working out a position.
BlendImage BlendFilled(int w, int h, quint32 value)
{
    BlendImage image{uint(w), uint(h)};
    image.Fill(KLRGBA32i(value));
    return image;
}

// Applies the correction functor to one pixel directly, with no blend function, mask or image
// involved. The tests compare blended pixels with this value, so they check the blending around
// the correction and not the correction's own arithmetic.
template <class Correction>
quint32 BlendCorrected(quint32 value, double exposure, int range)
{
    KLRGBA32i p(value);
    Correction(exposure, typename Correction::RangeType(range))(p);
    return quint32(p);
}
} // namespace

class tst_tooldodgeburnblend : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row as well as each plain test. The images
    // are locals of the test functions, so they are gone before cleanup releases the tile manager,
    // also when a failed comparison returns early.
    void init() { KLTileManager::InitInstance(true); }
    void cleanup() { KLTileManager::ReleaseInstance(); }

    void exposureZero_data()
    {
        QTest::addColumn<bool>("burn");
        QTest::addColumn<int>("range");
        for (int range = 0; range < 3; ++range)
        {
            QTest::newRow(qPrintable(QStringLiteral("dodge %1").arg(range))) << false << range;
            QTest::newRow(qPrintable(QStringLiteral("burn %1").arg(range))) << true << range;
        }
    }

    // Exposure 0 leaves every pixel as it was.
    void exposureZero()
    {
        QFETCH(bool, burn);
        QFETCH(int, range);
        BlendImage layer{200, 140};
        // The largest sum is 199 * 1237 + 139 * 7919 = 1346904, or 0x148D58. It stays below 24
        // bits, so the pattern never runs into the opaque alpha.
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 200; ++x)
                layer.SetColor(x, y, KLRGBA32i(0xFF000000u | quint32(x * 1237 + y * 7919)));
        const BlendImage snapshot = layer.Clone();
        BlendImage destination = layer.Clone();
        // The mask covers fully, so the unchanged pixels are owed to exposure 0 and not to missing
        // coverage.
        const BlendImage mask = BlendFilled(200, 140, 0xFFFFFFFFu);
        std::unique_ptr<KLBlend::GenericRGBABlendFunction> f;
        if (burn)
            f.reset(new DodgeBurnBlendFunction<VNBurnCorrection>(0.0, VNBurnCorrection::RangeType(range)));
        else
            f.reset(new DodgeBurnBlendFunction<VNDodgeCorrection>(0.0, VNDodgeCorrection::RangeType(range)));
        // Null rectangles stand for the whole image. The outside value 0 has no effect here, since
        // the mask is as large as the layer.
        f->BlendWithMask(snapshot, destination, mask, KLRGBA32i(0), QRect(), QRect(), QRect());
        for (int y = 0; y < 140; y += 7)
            for (int x = 0; x < 200; x += 3)
                QCOMPARE(quint32(destination.GetColor(x, y)), quint32(layer.GetColor(x, y)));
    }

    // Coverage is read from the mask's alpha, not its colour: black with alpha FF covers fully,
    // white with alpha 00 does not cover at all.
    void coverage_data()
    {
        QTest::addColumn<quint32>("snapshot");
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<bool>("corrected");
        QTest::newRow("full coverage") << 0xFF605040u << 0xFF000000u << true;
        QTest::newRow("no coverage") << 0xFF605040u << 0x00FFFFFFu << false;
        QTest::newRow("transparent snapshot") << 0x00605040u << 0xFF000000u << false;
    }

    // The mask covers the left 50 columns; to their right the outside value.
    void coverage()
    {
        QFETCH(quint32, snapshot);
        QFETCH(quint32, mask);
        QFETCH(bool, corrected);
        const quint32 layer = 0xFF605040u;
        const BlendImage source = BlendFilled(100, 20, snapshot);
        const BlendImage maskImage = BlendFilled(50, 20, mask);
        DodgeBurnBlendFunction<VNDodgeCorrection> f(0.8, VNDodgeCorrection::Midtones);
        for (quint32 beyond : {0u, 0xFFFFFFFFu})
        {
            BlendImage destination = BlendFilled(100, 20, layer);
            f.BlendWithMask(source, destination, maskImage, KLRGBA32i(beyond), QRect(), QRect(), QRect());
            // The alpha is forced to opaque for the row with a transparent snapshot. That row
            // never expects this value, because both of its comparisons fall back to the layer.
            const quint32 full = BlendCorrected<VNDodgeCorrection>(snapshot | 0xFF000000u, 0.8, 1);
            QCOMPARE(quint32(destination.GetColor(10, 5)), corrected ? full : layer);
            // Column 80 lies past the mask's 50 columns, so the row's mask value plays no part
            // there. In the "no coverage" row with an opaque outside value, column 10 keeps the
            // layer while column 80 is corrected.
            const bool shows = beyond != 0 && (snapshot >> 24) == 0xFF;
            QCOMPARE(quint32(destination.GetColor(80, 5)), shows ? full : layer);
        }
    }

    // A clone blends like its original; rectangles of different sizes are
    // cut to the smaller, and a source outside its image changes nothing.
    void cloneAndRectangles()
    {
        DodgeBurnBlendFunction<VNBurnCorrection> f(0.5, VNBurnCorrection::Highlights);
        // Clone hands back a raw pointer that the caller must delete, hence the unique_ptr.
        std::unique_ptr<KLBlend::GenericRGBABlendFunction> clone(f.Clone());
        QVERIFY(dynamic_cast<DodgeBurnBlendFunction<VNBurnCorrection>*>(clone.get()));
        const BlendImage source = BlendFilled(60, 60, 0xFFC0B0A0u);
        const quint32 layer = 0xFFC0B0A0u;
        const quint32 full = BlendCorrected<VNBurnCorrection>(0xFFC0B0A0u, 0.5, 2);
        BlendImage a = BlendFilled(60, 60, layer);
        BlendImage b = BlendFilled(60, 60, layer);
        // The source rectangle is 10 x 30 and the target 40 x 8, so 10 x 8 pixels are blended from
        // (5, 5): columns 5 to 14 and rows 5 to 12.
        f.Blend(source, a, QRect(0, 0, 10, 30), QRect(5, 5, 40, 8));
        clone->Blend(source, b, QRect(0, 0, 10, 30), QRect(5, 5, 40, 8));
        for (int y = 0; y < 60; y += 2)
            for (int x = 0; x < 60; x += 2)
            {
                QCOMPARE(quint32(a.GetColor(x, y)), quint32(b.GetColor(x, y)));
                const bool inside = QRect(5, 5, 10, 8).contains(x, y);
                QCOMPARE(quint32(a.GetColor(x, y)), inside ? full : layer);
            }
        BlendImage c = BlendFilled(60, 60, layer);
        // The source rectangle starts at x 100 in an image 60 wide, so there is nothing to read
        // and the target must stay as it is.
        f.Blend(source, c, QRect(100, 0, 10, 10), QRect());
        QCOMPARE(quint32(c.GetColor(0, 0)), layer);
    }
};

VARNEX_TEST_MAIN(tst_tooldodgeburnblend)
#include "tst_tooldodgeburnblend.moc"
