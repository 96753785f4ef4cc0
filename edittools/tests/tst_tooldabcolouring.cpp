// How the brush's paint function colours a dab: alpha kept in every mode,
// the gradient colour at a step, random colours, textures anchored to the
// canvas, the colour where there is no pattern, and a brush without a
// gradient.

#include "VNBrushPaintFunction.h"

#include <QtGui/QLinearGradient>
#include <QtTest/QtTest>

#include <set>

namespace
{
// A dab whose alpha runs over the pixels, transparent in one corner.
QImage ColouringDab(int side)
{
    QImage dab(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            dab.setPixel(x, y, qRgba(1, 2, 3, (x * 37 + y * 91) % 256));
    dab.setPixel(0, 0, 0);
    return dab;
}

// One dab image shared by every caller, as a brush hands out its tip.
const QImage& ColouringSharedDab()
{
    static const QImage dab = ColouringDab(3);
    return dab;
}

// A texture with a pixel of its own at every position.
QImage ColouringTexture()
{
    QImage texture(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texture.setPixel(x, y, qRgb(x * 16, y * 16, 128));
    return texture;
}

QBrush ColouringGradient(const QGradientStops& stops)
{
    QLinearGradient gradient;
    gradient.setStops(stops);
    return QBrush(gradient);
}

QRgb ColouringOpaque(QRgb p)
{
    return p | 0xFF000000u;
}
} // namespace

class tst_tooldabcolouring : public QObject
{
    Q_OBJECT

private slots:
    void alphaKept_data()
    {
        QTest::addColumn<int>("mode");
        for (int mode = 0; mode <= 5; ++mode)
            QTest::newRow(qPrintable(QStringLiteral("mode %1").arg(mode))) << mode;
    }

    void alphaKept()
    {
        QFETCH(int, mode);
        VNBrushPaintFunction f;
        f.SetPaintColor(QColor(200, 100, 50));
        f.SetTextureImage(ColouringTexture());
        f.SetGradientBrush(ColouringGradient({{0.0, Qt::black}, {1.0, Qt::white}}));
        f.SetMode(mode);
        f.PrepareColoring();
        const QImage original = ColouringDab(9);
        QImage dab = original;
        f.ColorDab(dab, QPointF(20.5, 30.5), 3, 10);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                QCOMPARE(qAlpha(dab.pixel(x, y)), qAlpha(original.pixel(x, y)));
        QCOMPARE(dab.pixel(0, 0) >> 24, 0u);
    }

    void gradientSteps_data()
    {
        QTest::addColumn<QGradientStops>("stops");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QColor>("expected");
        const QGradientStops grey{{0.0, Qt::black}, {1.0, Qt::white}};
        QTest::newRow("step 0") << grey << 0 << 10 << QColor(Qt::black);
        QTest::newRow("step 5, mid grey") << grey << 5 << 10 << QColor::fromRgbF(0.5, 0.5, 0.5);
        QTest::newRow("step 10") << grey << 10 << 10 << QColor(Qt::white);
        QTest::newRow("step 11") << grey << 11 << 10 << QColor(Qt::white);
        QTest::newRow("no colour dynamics") << grey << 0 << 0 << QColor(Qt::white);
        const QGradientStops late{{0.3, Qt::red}, {1.0, Qt::blue}};
        QTest::newRow("below the first stop") << late << 1 << 10 << QColor(Qt::red);
        QTest::newRow("between stops from 0.3") << late << 65 << 100 << QColor::fromRgbF(0.5, 0, 0.5);
        QTest::newRow("no gradient: black to white") << QGradientStops() << 10 << 10 << QColor(Qt::white);
        QTest::newRow("no gradient, first step") << QGradientStops() << 0 << 10 << QColor(Qt::black);
    }

    // Mode 2 fills the dab with the colour at (step, steps); stops' alpha
    // plays no part.
    void gradientSteps()
    {
        QFETCH(QGradientStops, stops);
        QFETCH(int, step);
        QFETCH(int, steps);
        QFETCH(QColor, expected);
        VNBrushPaintFunction f;
        f.SetGradientBrush(stops.isEmpty() ? QBrush() : ColouringGradient(stops));
        f.SetMode(2);
        f.PrepareColoring();
        QImage dab(3, 3, QImage::Format_ARGB32);
        dab.fill(0xFF000000u);
        f.ColorDab(dab, QPointF(5, 5), step, steps);
        const QColor got = QColor::fromRgba(dab.pixel(1, 1));
        QVERIFY2(qAbs(got.red() - expected.red()) <= 1 && qAbs(got.green() - expected.green()) <= 1
                     && qAbs(got.blue() - expected.blue()) <= 1,
                 qPrintable(got.name()));
        QCOMPARE(got.alpha(), 255);
    }

    // Mode 4: a new colour every dab, spread over the whole range.
    void randomColours()
    {
        VNBrushPaintFunction f;
        f.SetMode(4);
        f.PrepareColoring();
        std::set<QRgb> seen;
        double sum = 0;
        const int dabs = 200;
        for (int i = 0; i < dabs; ++i)
        {
            QImage dab(1, 1, QImage::Format_ARGB32);
            dab.fill(0xFF000000u);
            f.ColorDab(dab, QPointF(0, 0), 0, 0);
            seen.insert(dab.pixel(0, 0));
            sum += qRed(dab.pixel(0, 0));
        }
        QVERIFY(seen.size() > dabs * 9 / 10);
        QVERIFY(qAbs(sum / dabs - 127.5) < 25);
    }

    void textureAnchored_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("texture") << 1;
        QTest::newRow("tinted texture") << 3;
    }

    // Two overlapping dabs of sizes 4 and 5 at fractional centres show the
    // same texture pixel at the same canvas position.
    void textureAnchored()
    {
        QFETCH(int, mode);
        VNBrushPaintFunction f;
        f.SetPaintColor(QColor(30, 160, 90));
        f.SetTextureImage(ColouringTexture());
        f.SetMode(mode);
        f.PrepareColoring();
        QImage a(4, 4, QImage::Format_ARGB32);
        a.fill(0xFFFFFFFFu);
        QImage b(5, 5, QImage::Format_ARGB32);
        b.fill(0xFFFFFFFFu);
        const QPointF centreA(10.3, 10.7);
        const QPointF centreB(11.6, 9.2);
        f.ColorDab(a, centreA, 0, 0);
        f.ColorDab(b, centreB, 0, 0);
        const QRect placedA = VNPaintFunction::PlaceDab(a.size(), centreA);
        const QRect placedB = VNPaintFunction::PlaceDab(b.size(), centreB);
        const QRect both = placedA & placedB;
        QVERIFY(!both.isEmpty());
        for (int y = both.top(); y <= both.bottom(); ++y)
            for (int x = both.left(); x <= both.right(); ++x)
                QCOMPARE(a.pixel(QPoint(x, y) - placedA.topLeft()), b.pixel(QPoint(x, y) - placedB.topLeft()));
        if (mode == 1)
            QCOMPARE(ColouringOpaque(a.pixel(0, 0)), ColouringTexture().pixel(placedA.left() % 16, placedA.top() % 16));
    }

    void noPattern_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("colour") << 0;
        QTest::newRow("texture") << 1;
        QTest::newRow("tinted texture") << 3;
        QTest::newRow("gradient texture") << 5;
    }

    // Without a pattern the colour is painted; a null texture keeps it.
    void noPattern()
    {
        QFETCH(int, mode);
        VNBrushPaintFunction f;
        f.SetPaintColor(QColor(12, 34, 56));
        f.SetTextureImage(QImage());
        f.SetMode(mode);
        f.PrepareColoring();
        QImage dab(3, 3, QImage::Format_ARGB32);
        dab.fill(0xFF000000u);
        f.ColorDab(dab, QPointF(4, 4), 0, 0);
        QCOMPARE(dab.pixel(1, 1), qRgb(12, 34, 56));
    }

    void solidCache_data()
    {
        QTest::addColumn<QImage>("next");
        QTest::addColumn<QColor>("nextColour");
        QTest::addColumn<bool>("reused");
        const QColor blue(0, 0, 255);
        QImage opaque(3, 3, QImage::Format_ARGB32);
        opaque.fill(0xFF000000u);
        QImage flattened = opaque;
        flattened.fill(0x00000000u);
        for (int x = 0; x < 3; ++x)
            flattened.setPixel(x, 1, 0xFF000000u);
        QImage larger(4, 4, QImage::Format_ARGB32);
        larger.fill(0x80000000u);
        QTest::newRow("the same dab image again") << ColouringSharedDab() << blue << true;
        QTest::newRow("a dab with the same pixels") << ColouringDab(3) << blue << true;
        QTest::newRow("same size, other shape") << opaque << blue << false;
        QTest::newRow("same size, flattened shape") << flattened << blue << false;
        QTest::newRow("other size") << larger << blue << false;
        QTest::newRow("same dab, other colour") << ColouringSharedDab() << QColor(250, 10, 20) << false;
    }

    // Mode 0 hands its coloured dab on to a dab with the same pixels under
    // the same brush, and colours any other dab (another shape of the same
    // size, another size, another colour) as a fresh stroke would.
    void solidCache()
    {
        QFETCH(QImage, next);
        QFETCH(QColor, nextColour);
        QFETCH(bool, reused);
        VNBrushPaintFunction f;
        f.SetPaintColor(QColor(0, 0, 255));
        f.SetMode(0);
        f.PrepareColoring();
        QImage first = ColouringSharedDab();
        f.ColorDab(first, QPointF(4, 4), 0, 0);
        f.SetPaintColor(nextColour);
        QImage second = next;
        f.ColorDab(second, QPointF(9, 9), 1, 0);

        VNBrushPaintFunction fresh;
        fresh.SetPaintColor(nextColour);
        fresh.SetMode(0);
        fresh.PrepareColoring();
        QImage expected = next;
        fresh.ColorDab(expected, QPointF(9, 9), 1, 0);
        QCOMPARE(second, expected);
        QCOMPARE(second.cacheKey() == first.cacheKey(), reused);
    }
};

VARNEX_TEST_MAIN(tst_tooldabcolouring)
#include "tst_tooldabcolouring.moc"
