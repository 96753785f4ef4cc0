// The masked blender and the source corrections against a per-pixel model:
// the clipping of the three rectangles, mask pixels outside the mask image,
// and the dodge correction laid with the atop operators, on one thread and
// on eight.

#include "KLBlendFunctors.h"
#include "KLBlender.h"
#include "KLImage"
#include "KLMaskBlender.h"
#include "KLTileManager.h"
#include "KLSourceCorrection.h"
#include "VNDodgeBurnCorrection.h"

#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

#include <functional>

namespace
{
using MaskBlendImage = KLImage<KLRGBA32i, 128, 128>;

// A pixel of its own at every position (seeded so that the images differ).
quint32 MaskBlendPattern(int x, int y, quint32 seed)
{
    quint32 v = quint32(x) * 2654435761u ^ quint32(y) * 40503u ^ seed * 2246822519u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return v ^ (v >> 15);
}

MaskBlendImage MaskBlendFilled(int width, int height, quint32 seed)
{
    MaskBlendImage image{unsigned(width), unsigned(height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetColor(x, y, KLRGBA32i(MaskBlendPattern(x, y, seed)));
    return image;
}

using MaskBlendOp = std::function<void(const KLRGBA32i&, KLRGBA32i&, const KLRGBA32i&)>;

// Every source pixel of the (null-resolved, size-cut) source rectangle that
// lies in the source image and whose destination pixel lies in the
// destination image is blended; the mask pixel comes from the mask image or
// is the outside value.
MaskBlendImage MaskBlendModel(const MaskBlendImage& source, MaskBlendImage destination, const MaskBlendImage& mask,
                              KLRGBA32i outside, QRect s, QRect d, QRect m, const MaskBlendOp& op)
{
    s = s.isNull() ? source.GetRect() : s;
    d = d.isNull() ? destination.GetRect() : d;
    m = m.isNull() ? mask.GetRect() : m;
    const int width = qMin(s.width(), d.width());
    const int height = qMin(s.height(), d.height());
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
        {
            const QPoint sp = s.topLeft() + QPoint(i, j);
            const QPoint dp = d.topLeft() + QPoint(i, j);
            const QPoint mp = m.topLeft() + QPoint(i, j);
            if (!source.GetRect().contains(sp) || !destination.GetRect().contains(dp))
                continue;
            const KLRGBA32i mv = mask.GetRect().contains(mp) ? mask.GetColor(mp) : outside;
            KLRGBA32i dv = destination.GetColor(dp);
            op(source.GetColor(sp), dv, mv);
            destination.SetColor(dp.x(), dp.y(), dv);
        }
    return destination;
}

// Part of the formulas written out: w = source alpha x mask alpha / 255,
// colour (p x w + d x (255 - w)) / 255, alpha kept.
void MaskBlendAtopByMask(const KLRGBA32i& p, KLRGBA32i& d, const KLRGBA32i& m)
{
    const int w = p.a * m.a / 255;
    d.b = quint8(qMin(255, (p.b * w + d.b * (255 - w)) / 255));
    d.g = quint8(qMin(255, (p.g * w + d.g * (255 - w)) / 255));
    d.r = quint8(qMin(255, (p.r * w + d.r * (255 - w)) / 255));
}

// Colour (a x b x s + (255 - b) x a x d) / 65025 with a the destination alpha
// and b the source alpha, alpha kept.
void MaskBlendAtop(const KLRGBA32i& p, KLRGBA32i& d)
{
    const int a = d.a;
    const int b = p.a;
    d.b = quint8(qMin(255, (a * b * p.b + (255 - b) * a * d.b) / 65025));
    d.g = quint8(qMin(255, (a * b * p.g + (255 - b) * a * d.g) / 65025));
    d.r = quint8(qMin(255, (a * b * p.r + (255 - b) * a * d.r) / 65025));
}

// Restores the pool's thread count when the test ends.
struct MaskBlendThreads
{
    explicit MaskBlendThreads(int count) : saved(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(count);
    }
    ~MaskBlendThreads() { QThreadPool::globalInstance()->setMaxThreadCount(saved); }
    int saved;
};

bool MaskBlendSame(const MaskBlendImage& a, const MaskBlendImage& b)
{
    if (a.GetRect() != b.GetRect())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetColor(x, y) != b.GetColor(x, y))
            {
                qWarning("first difference at %d, %d: %08x against %08x", x, y, unsigned(a.GetColor(x, y)),
                         unsigned(b.GetColor(x, y)));
                return false;
            }
    return true;
}
} // namespace

class TestMaskBlender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KLTileManager::InitInstance(true); }
    void cleanupTestCase() { KLTileManager::ReleaseInstance(); }

    void geometry_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<quint32>("outside");
        QTest::addColumn<QRect>("sourceRect");
        QTest::addColumn<QRect>("destinationRect");
        QTest::addColumn<QRect>("maskRect");
        for (int threads : {1, 8})
        {
            const QString t = QStringLiteral(", %1 threads").arg(threads);
            // The mask is 150 x 90: the whole destination (300 x 140) reaches past it.
            QTest::newRow(qPrintable("null rectangles, outside hides" + t))
                << threads << 0u << QRect() << QRect() << QRect();
            QTest::newRow(qPrintable("null rectangles, outside shows" + t))
                << threads << 0xFFFFFFFFu << QRect() << QRect() << QRect();
            QTest::newRow(qPrintable("sizes cut to the smaller" + t))
                << threads << 0xFFFFFFFFu << QRect(10, 5, 200, 60) << QRect(70, 40, 150, 90) << QRect(-20, -10, 5, 5);
            QTest::newRow(qPrintable("source over its left and top edges" + t))
                << threads << 0x80FFFFFFu << QRect(-40, -30, 220, 100) << QRect(20, 10, 220, 100)
                << QRect(0, 0, 220, 100);
            QTest::newRow(qPrintable("destination over its right and bottom edges" + t))
                << threads << 0xFFFFFFFFu << QRect(0, 0, 200, 100) << QRect(180, 90, 200, 100)
                << QRect(40, 30, 200, 100);
            QTest::newRow(qPrintable("destination over its left edge" + t))
                << threads << 0xFFFFFFFFu << QRect(0, 0, 200, 100) << QRect(-70, 0, 200, 100)
                << QRect(100, 0, 200, 100);
            QTest::newRow(qPrintable("source outside its image" + t))
                << threads << 0xFFFFFFFFu << QRect(400, 0, 50, 50) << QRect() << QRect();
        }
    }

    void geometry()
    {
        QFETCH(int, threads);
        QFETCH(quint32, outside);
        QFETCH(QRect, sourceRect);
        QFETCH(QRect, destinationRect);
        QFETCH(QRect, maskRect);
        const MaskBlendThreads pool(threads);
        const MaskBlendImage source = MaskBlendFilled(260, 130, 1);
        const MaskBlendImage destination = MaskBlendFilled(300, 140, 2);
        const MaskBlendImage mask = MaskBlendFilled(150, 90, 3);
        const MaskBlendImage expected = MaskBlendModel(source, destination, mask, KLRGBA32i(outside), sourceRect,
                                                       destinationRect, maskRect, &MaskBlendAtopByMask);
        MaskBlendImage blended = destination;
        const KLBlend::KLMaskBlender<KLRGBA32i, KLBlend::KLSourceAtopByMask, KLRGBA32i> blender;
        blender(source, blended, mask, KLRGBA32i(outside), sourceRect, destinationRect, maskRect);
        QVERIFY(MaskBlendSame(blended, expected));
        // The blended image was a shallow copy: the original keeps its pixels.
        QVERIFY(MaskBlendSame(destination, MaskBlendFilled(300, 140, 2)));
    }

    void correction_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("masked");
        for (int threads : {1, 8})
        {
            QTest::newRow(qPrintable(QStringLiteral("atop by mask, %1 threads").arg(threads))) << threads << true;
            QTest::newRow(qPrintable(QStringLiteral("atop, %1 threads").arg(threads))) << threads << false;
        }
    }

    // The correction works on a copy of the source pixel: its alpha and the
    // source image stay; the destination alpha stays.
    void correction()
    {
        QFETCH(int, threads);
        QFETCH(bool, masked);
        const MaskBlendThreads pool(threads);
        const VNDodgeCorrection dodge(0.6, VNDodgeCorrection::Midtones);
        const MaskBlendImage source = MaskBlendFilled(200, 140, 4);
        const MaskBlendImage destination = MaskBlendFilled(200, 140, 5);
        const MaskBlendImage mask = MaskBlendFilled(200, 140, 6);
        const QRect s(3, 7, 180, 120);
        const QRect d(10, 0, 180, 120);
        MaskBlendImage blended = destination;
        MaskBlendImage expected;
        if (masked)
        {
            expected = MaskBlendModel(source, destination, mask, KLRGBA32i(), s, d, QRect(),
                                      [dodge](const KLRGBA32i& p, KLRGBA32i& t, const KLRGBA32i& m) {
                                          KLRGBA32i c = p;
                                          dodge(c);
                                          MaskBlendAtopByMask(c, t, m);
                                      });
            using Op = KLBlend::SourceCorrectionByMask<VNDodgeCorrection, KLBlend::KLSourceAtopByMask>;
            const KLBlend::KLMaskBlender<KLRGBA32i, Op, KLRGBA32i> blender{Op(dodge)};
            blender(source, blended, mask, KLRGBA32i(), s, d, QRect());
        }
        else
        {
            expected = MaskBlendModel(source, destination, mask, KLRGBA32i(), s, d, QRect(),
                                      [dodge](const KLRGBA32i& p, KLRGBA32i& t, const KLRGBA32i&) {
                                          KLRGBA32i c = p;
                                          dodge(c);
                                          MaskBlendAtop(c, t);
                                      });
            using Op = KLBlend::SourceCorrection<VNDodgeCorrection, KLBlend::KLSourceAtop<0>>;
            KLBlend::KLBlender<KLRGBA32i, Op> blender(&source, &blended, s, d, Op(dodge));
            for (int row = 0, rows = blender.GetRowCount(); row < rows; ++row)
                blender.Step();
        }
        QVERIFY(MaskBlendSame(blended, expected));
        QVERIFY(MaskBlendSame(source, MaskBlendFilled(200, 140, 4)));
    }
};

VARNEX_TEST_MAIN(TestMaskBlender)
#include "tst_maskblender.moc"
