// The selection mask builder: every pixel of masks of several sizes compared
// with a plain reference (the path filled into one QImage without
// antialiasing, then three cycles of zero-padded horizontal and vertical box
// means), the step counts, the tile steps of a width that is not a multiple
// of the tile, and paths that miss the mask.
#include "DocumentFixture.h"
#include "VNSelectionMaskBuilder.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <vector>

namespace
{
using BuilderMask = VNSelectionMaskBuilder::Mask;

// The alpha of the path filled into a QImage of the mask's size.
std::vector<int> BuilderReferenceFill(const QSize& size, const QPainterPath& path)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(0);
    {
        QPainter painter(&image);
        painter.fillPath(path, QColor(0, 0, 0, 255));
    }
    std::vector<int> alpha(size_t(size.width() * size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            alpha[size_t(y * size.width() + x)] = qAlpha(image.pixel(x, y));
    return alpha;
}

// One box mean along rows (dx 1) or columns, pixels outside transparent,
// truncated.
std::vector<int> BuilderReferenceBox(const std::vector<int>& in, const QSize& size, int r, bool rows)
{
    std::vector<int> out(in.size());
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            int sum = 0;
            for (int k = -r; k <= r; ++k)
            {
                const int xx = rows ? x + k : x;
                const int yy = rows ? y : y + k;
                if (xx >= 0 && xx < w && yy >= 0 && yy < h)
                    sum += in[size_t(yy * w + xx)];
            }
            out[size_t(y * w + x)] = sum / (2 * r + 1);
        }
    }
    return out;
}

std::vector<int> BuilderReference(const QSize& size, const QPainterPath& path, int radius)
{
    std::vector<int> alpha = BuilderReferenceFill(size, path);
    for (int cycle = 0; radius != 0 && cycle < 3; ++cycle)
        alpha = BuilderReferenceBox(BuilderReferenceBox(alpha, size, radius, true), size, radius, false);
    return alpha;
}

BuilderMask BuilderRun(const QSize& size, const QPainterPath& path, int radius, int* steps = nullptr)
{
    BuilderMask mask(unsigned(size.width()), unsigned(size.height()));
    mask.Fill(KLRGBA32i());
    VNSelectionMaskBuilder builder(&mask, path, radius);
    const int count = builder.GetStepCount();
    if (steps)
        *steps = count;
    for (int i = 0; i < count; ++i)
        builder.Step();
    return mask;
}

// An ellipse off the centre, a rectangle touching the right and bottom
// borders, and a triangle.
QPainterPath BuilderShape(const QSize& size)
{
    const double w = size.width(), h = size.height();
    QPainterPath path;
    path.addEllipse(QRectF(w * 0.1, h * 0.15, w * 0.55, h * 0.5));
    path.addRect(QRectF(w * 0.7, h * 0.6, w * 0.3 + 5, h * 0.4 + 5));
    path.moveTo(w * 0.05, h * 0.95);
    path.lineTo(w * 0.5, h * 0.7);
    path.lineTo(w * 0.3, h * 0.99);
    path.closeSubpath();
    return path;
}
} // namespace

class tst_SelectionMaskBuilder : public QObject
{
    Q_OBJECT
private slots:
    void matchesReference_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        for (const QSize& size : {QSize(1, 1), QSize(127, 127), QSize(128, 128), QSize(129, 129), QSize(130, 130),
                                  QSize(300, 300), QSize(130, 7), QSize(3, 300)})
        {
            for (int radius : {0, 1, 7})
            {
                QTest::newRow(qPrintable(QStringLiteral("%1x%2 r%3").arg(size.width()).arg(size.height()).arg(radius)))
                    << size << radius;
            }
        }
    }
    void matchesReference()
    {
        QFETCH(QSize, size);
        QFETCH(int, radius);
        DocumentFixture store;
        const QPainterPath path = size == QSize(1, 1) ? [] {
            QPainterPath whole;
            whole.addRect(QRectF(-1, -1, 3, 3));
            return whole;
        }()
                                                      : BuilderShape(size);
        int steps = 0;
        const BuilderMask mask = BuilderRun(size, path, radius, &steps);
        const int tiles = ((size.width() + 127) / 128) * ((size.height() + 127) / 128);
        QCOMPARE(steps, tiles + (radius ? 3 * (size.width() + size.height()) : 0));
        const std::vector<int> expected = BuilderReference(size, path, radius);
        for (int y = 0; y < size.height(); ++y)
        {
            for (int x = 0; x < size.width(); ++x)
            {
                const KLRGBA32i pixel = mask.GetColor(x, y);
                if (pixel.a != expected[size_t(y * size.width() + x)] || pixel.r || pixel.g || pixel.b)
                {
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 (colour %4) expected %5")
                                         .arg(x)
                                         .arg(y)
                                         .arg(pixel.a)
                                         .arg(pixel.argb & 0xFFFFFFu, 0, 16)
                                         .arg(expected[size_t(y * size.width() + x)])));
                }
            }
        }
        if (radius == 0)
        {
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    QVERIFY(mask.GetColor(x, y).a == 0 || mask.GetColor(x, y).a == 255);
        }
    }

    // A mask 130 pixels wide fills its first tile row in two steps: 128
    // pixels, then 2; the second tile is written only by the second step.
    void tileStepsOfAnOddWidth()
    {
        DocumentFixture store;
        BuilderMask mask(130, 5);
        mask.Fill(KLRGBA32i());
        QPainterPath path;
        path.addRect(QRectF(0, 0, 130, 5));
        VNSelectionMaskBuilder builder(&mask, path, 0);
        QCOMPARE(builder.GetStepCount(), 2);
        builder.Step();
        QCOMPARE(int(mask.GetColor(127, 2).a), 255);
        QCOMPARE(int(mask.GetColor(128, 2).a), 0);
        builder.Step();
        QCOMPARE(int(mask.GetColor(129, 4).a), 255);
        // Steps past the count change nothing.
        builder.Step();
        QCOMPARE(int(mask.GetColor(129, 4).a), 255);
    }

    // A path beside the mask leaves it transparent, feathered or not.
    void pathMissingTheMask_data()
    {
        QTest::addColumn<int>("radius");
        QTest::newRow("sharp") << 0;
        QTest::newRow("feathered") << 4;
    }
    void pathMissingTheMask()
    {
        QFETCH(int, radius);
        DocumentFixture store;
        QPainterPath path;
        path.addEllipse(QRectF(200, 200, 50, 50));
        const BuilderMask mask = BuilderRun(QSize(140, 60), path, radius);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 140; ++x)
                QCOMPARE(mask.GetColor(x, y).argb, 0u);
    }

    // A fully selected mask becomes soft along its border: the outside counts
    // as transparent.
    void borderSoftens()
    {
        DocumentFixture store;
        QPainterPath path;
        path.addRect(QRectF(-10, -10, 100, 100));
        const BuilderMask mask = BuilderRun(QSize(40, 30), path, 3);
        QVERIFY(mask.GetColor(0, 15).a < 200);
        QVERIFY(mask.GetColor(0, 0).a < mask.GetColor(0, 15).a);
        QCOMPARE(int(mask.GetColor(20, 15).a), 255);
    }
};

VARNEX_TEST_MAIN(tst_SelectionMaskBuilder)
#include "tst_selectionmaskbuilder.moc"
