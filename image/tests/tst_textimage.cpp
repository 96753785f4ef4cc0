#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTextHelper.h"
#include "KLTileManager.h"
#include "TestFonts.h"

#include <QtConcurrent/QtConcurrent>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPolygonF>
#include <QtGui/QTransform>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using Image = KLTextHelper::Image;

// Reaches the outline the operations start from and the private operations
// that nothing in the program calls yet.
class KLTextHelperTestAccess
{
public:
    static QRectF TextRect(KLTextHelper& t)
    {
        if (t.m_textPathStale)
            t.CreateTextPath();
        return t.m_textRect;
    }
    static QPainterPath TextPath(KLTextHelper& t)
    {
        TextRect(t);
        return t.m_textPath;
    }
    static QPainterPath Dense(KLTextHelper& t, const QPainterPath& p) { return t.PreparePath(p); }
    static QPainterPath Deformed(KLTextHelper t, QPointF& offset) { return t.CreateDeformedTextPath(offset); }
    static QPainterPath Map(const KLTextHelper& t, const QPainterPath& p, const QRectF& q, QPointF& offset)
    {
        return t.TransformPath(p, q, offset);
    }
    static QPainterPath Map(const KLTextHelper& t, const QPainterPath& p, const QRectF& q)
    {
        return t.TransformPath(p, q);
    }
    static Image SelectionImage(KLTextHelper& t, QPointF& offset, int start, int count)
    {
        return t.CreateImageByTextWithSelection(offset, start, count);
    }
    static Image Transform(const KLTextHelper& t, const Image& image) { return t.TransformImage(image); }
    static QPainterPath Block(const QPoint& origin, const QSize& size, unsigned count)
    {
        return KLTextHelper::CreateSelectionPath(origin, size, count);
    }
    static QPainterPath UnderLine(const KLTextHelper& t, const QRect& frame)
    {
        return t.GetUnderLine(QPoint(3, 4), 5, 6, frame);
    }
    static QPainterPath UnderLine(const KLTextHelper& t) { return t.GetUnderLine(QPoint(3, 4), 5, 6); }
};

using A = KLTextHelperTestAccess;

namespace
{
// The pixels of a tiled image as one QImage.
QImage ToQImage(const Image& image)
{
    QImage result(image.GetWidth(), image.GetHeight(), QImage::Format_ARGB32);
    for (int y = 0; y < image.GetHeight(); ++y)
        image.GetRow(unsigned(y), result.scanLine(y), unsigned(image.GetWidth()) * 4);
    return result;
}

// The path painted the way the text is painted, but into one whole image.
QImage PaintWhole(const QPainterPath& path, const QColor& colour, bool antialiased)
{
    const QRect r = path.boundingRect().toRect();
    QImage whole(r.size(), QImage::Format_ARGB32);
    whole.fill(0);
    QPainter painter(&whole);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.translate(-r.topLeft());
    painter.setPen(QPen(colour));
    painter.setBrush(QBrush(colour));
    painter.drawPath(path);
    return whole;
}

// Empty when both images are equal, else where they first differ.
QString Difference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return QString("size %1 x %2, expected %3 x %4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QString("pixel (%1, %2) is %3, expected %4")
                    .arg(x).arg(y).arg(actual.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16);
    return QString();
}

// Qt draws a one-pixel pen with its thin-line stroker, which clips each line
// to the device: where a line crosses a tile border the steps of its pixels
// may fall a little differently than on one whole image. The band holds the
// pixels within two of the outline, where the pen is drawn.
QImage OutlineBand(const QPainterPath& path, const QSize& size, const QPoint& origin)
{
    QImage band(size, QImage::Format_ARGB32);
    band.fill(0);
    QPainter painter(&band);
    painter.translate(-origin);
    painter.setPen(QPen(Qt::black, 4.0));
    painter.drawPath(path);
    return band;
}

// Empty when the images are equal off the band and differ in few pixels of
// it, else the first difference off the band or the count on it.
QString DifferenceOffOutline(const QImage& actual, const QImage& expected, const QImage& band)
{
    if (actual.size() != expected.size())
        return Difference(actual, expected);
    int onBand = 0, bandPixels = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const bool inBand = qAlpha(band.pixel(x, y)) != 0;
            bandPixels += inBand;
            if (actual.pixel(x, y) == expected.pixel(x, y))
                continue;
            if (!inBand)
                return QString("pixel (%1, %2) off the outline is %3, expected %4")
                    .arg(x).arg(y).arg(actual.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16);
            ++onBand;
        }
    if (onBand * 20 > bandPixels)
        return QString("%1 of %2 pixels on the outline differ").arg(onBand).arg(bandPixels);
    return QString();
}

#define COMPARE_IMAGES(actual, expected)                                                                   \
    do {                                                                                                   \
        const QString difference_ = Difference((actual), (expected));                                      \
        QVERIFY2(difference_.isEmpty(), qPrintable(difference_));                                          \
    } while (false)

QVector<QPointF> Elements(const QPainterPath& path)
{
    QVector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(path.elementAt(i));
    return points;
}

QVector<int> Boundaries(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    QVector<int> xs{0};
    for (int i = 1; i <= text.size(); ++i)
        xs.append(metrics.horizontalAdvance(text.left(i)));
    return xs;
}

QRect TightBox(const QFont& font, const QString& text)
{
    const QRect box = QFontMetrics(font).tightBoundingRect(text);
    return box.translated(-box.topLeft());
}

// The vertical shift of the flag wave at x for horizontal text in the frame r.
double WaveAt(double x, const QRect& r, double bend)
{
    const double k = 3.141592653589793 / double(r.width() / 2);
    return -bend / 100.0 * double(r.height() / 2) * std::sin((x - (r.left() + r.right()) / 2) * k);
}

bool HasPartialAlpha(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0 && qAlpha(image.pixel(x, y)) != 255)
                return true;
    return false;
}
} // namespace

class TextImageTest : public QObject
{
    Q_OBJECT

    QFont m_font;
    QFont m_bigFont;

    KLTextHelper Helper(const QString& text, const QFont& font) const
    {
        KLTextHelper helper(2.0f);
        helper.SetText(text);
        helper.SetFont(font);
        helper.SetColor(QColor(200, 40, 90));
        return helper;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(LoadTestFont(m_font, 32), "DejaVu Sans (fonts-dejavu-core) is needed");
        m_bigFont = m_font;
        m_bigFont.setPixelSize(150);
    }

    void init() { KLTileManager::InitInstance(true); }
    void cleanup() { KLTileManager::ReleaseInstance(); }
    void cleanupTestCase() { KLFileIOManager::Stop(); }

    // Text large enough to cross tile borders both ways, painted tile by tile,
    // equals the same outline painted on one whole image (up to the steps of
    // the one-pixel pen on the outline, see OutlineBand).
    void tilesEqualWholeImage_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("renderMode");
        QTest::addColumn<QTransform>("transform");
        const QTransform rotated = QTransform().rotate(30).scale(1.2, 0.9);
        QTest::newRow("plain, antialiased") << 0 << 2 << QTransform();
        QTest::newRow("plain, aliased") << 0 << 1 << QTransform();
        QTest::newRow("plain, rotated") << 0 << 2 << rotated;
        QTest::newRow("plain, moved off the origin") << 0 << 2 << QTransform::fromTranslate(-40.3, 77.6);
        QTest::newRow("wave and perspective") << 1 << 2 << QTransform();
        QTest::newRow("style 2, rotated") << 2 << 2 << rotated;
    }

    void tilesEqualWholeImage()
    {
        QFETCH(int, style);
        QFETCH(int, renderMode);
        QFETCH(QTransform, transform);
        KLTextHelper helper = Helper("Tiles gq", m_bigFont);
        helper.SetRenderMode(renderMode);
        helper.SetTransform(QMatrix4x4(transform));
        helper.SetStyle(style);
        helper.SetBend(45);
        helper.SetHDistortion(20);
        helper.SetVDistortion(-15);

        const QPointF start(11, 13);
        QPointF offset = start;
        const Image image = helper.CreateImageByTextWithDeformation(offset);
        QVERIFY(image.GetTilesAcross() >= 4);
        QVERIFY(image.GetTilesDown() >= 2);

        QPainterPath expected;
        QPointF expectedOffset = start;
        if (style == 0) {
            const QPainterPath text = A::TextPath(helper);
            expected = A::Map(helper, text, text.boundingRect(), expectedOffset);
            expectedOffset = expectedOffset.toPoint();
        } else {
            const QPainterPath deformed = A::Deformed(helper, expectedOffset);
            expected = A::Map(helper, deformed, deformed.boundingRect());
        }
        QCOMPARE(offset, expectedOffset);
        QCOMPARE(image.GetSize(), expected.boundingRect().toRect().size());
        const QImage whole = PaintWhole(expected, helper.GetColor(), renderMode == 2);
        const QString difference =
            DifferenceOffOutline(ToQImage(image), whole,
                                 OutlineBand(expected, whole.size(), expected.boundingRect().toRect().topLeft()));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The image holds the mapped text from its mapped rectangle's top-left;
    // the offset tells where the text's own centre went, in whole pixels.
    void plainImageOffset_data()
    {
        QTest::addColumn<QTransform>("transform");
        QTest::newRow("identity") << QTransform();
        QTest::newRow("translation") << QTransform::fromTranslate(25.3, -7.8);
        QTest::newRow("scale") << QTransform::fromScale(2, 0.5);
        QTest::newRow("rotation") << QTransform().rotate(90);
    }

    void plainImageOffset()
    {
        QFETCH(QTransform, transform);
        KLTextHelper helper = Helper("Offset", m_font);
        helper.SetTransform(QMatrix4x4(transform));
        QPointF offset(99, 99);
        const Image image = helper.CreateImageByText(offset);
        const QRectF q = A::TextRect(helper);
        transform = helper.GetTransform().toTransform();
        const QRectF mapped = transform.mapRect(q);
        QCOMPARE(image.GetSize(), QRectF(QPointF(), mapped.size()).toRect().size());
        // The image's frame starts at the mapped rectangle's top-left; the
        // offset compares the centre mapped in the text's frame with it.
        const QPointF centre = transform.map(q.center());
        QCOMPARE(offset, QPointF(QPointF(q.width() / 2 - centre.x(), q.height() / 2 - centre.y()).toPoint()));
        if (transform.isIdentity())
            QCOMPARE(offset, QPointF(0, 0));
    }

    // Painted colour and coverage: opaque text colour inside, the colour with
    // partial alpha on antialiased edges, transparent black elsewhere; the
    // hints reach every tile, and without hints nothing is antialiased.
    void colourAndHints_data()
    {
        QTest::addColumn<int>("renderMode");
        QTest::newRow("hints never set") << 0;
        QTest::newRow("mode 1") << 1;
        QTest::newRow("mode 2") << 2;
    }

    void colourAndHints()
    {
        QFETCH(int, renderMode);
        KLTextHelper helper = Helper("MgMg", m_bigFont);
        helper.SetRenderMode(renderMode);
        QPointF offset;
        const Image image = helper.CreateImageByText(offset);
        QVERIFY(image.GetTilesAcross() >= 3 && image.GetTilesDown() >= 2);
        const QImage pixels = ToQImage(image);
        const QRgb colour = helper.GetColor().rgb() & 0xFFFFFF;
        int opaque = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const QRgb p = pixels.pixel(x, y);
                // Edges are blended in premultiplied form and stored back
                // unpremultiplied, which costs faint pixels their precision.
                if (qAlpha(p) == 0)
                    QCOMPARE(p, 0u);
                else if (qAlpha(p) >= 64)
                    QVERIFY2(std::abs(qRed(p) - qRed(colour)) <= 4 && std::abs(qGreen(p) - qGreen(colour)) <= 4
                                 && std::abs(qBlue(p) - qBlue(colour)) <= 4,
                             qPrintable(QString::number(p, 16)));
                opaque += qAlpha(p) == 255;
            }
        }
        QVERIFY(opaque > pixels.width() * pixels.height() / 6);
        // Antialiasing shows on the edges in every tile that has some.
        int edgeTiles = 0;
        for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
            for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx) {
                const QImage tile = pixels.copy(int(tx) * 128, int(ty) * 128, 128, 128)
                                        .copy(0, 0, std::min(128, pixels.width() - int(tx) * 128),
                                              std::min(128, pixels.height() - int(ty) * 128));
                bool painted = false, clear = false;
                for (int y = 0; y < tile.height(); ++y)
                    for (int x = 0; x < tile.width(); ++x)
                        (qAlpha(tile.pixel(x, y)) == 0 ? clear : painted) = true;
                if (painted && clear) {
                    ++edgeTiles;
                    QCOMPARE(HasPartialAlpha(tile), renderMode == 2);
                }
            }
        QVERIFY(edgeTiles >= 4);
    }

    // The image is as wide as the painted outline, tile columns and all.
    void tileColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("127") << 127 << 1;
        QTest::newRow("128") << 128 << 1;
        QTest::newRow("129") << 129 << 2;
        QTest::newRow("256") << 256 << 2;
        QTest::newRow("384") << 384 << 3;
    }

    void tileColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        KLTextHelper helper = Helper("Wide", m_font);
        const QRectF q = A::TextRect(helper);
        helper.SetTransform(QMatrix4x4(QTransform::fromScale(width / q.width(), 1)));
        QPointF offset;
        const Image image = helper.CreateImageByText(offset);
        QCOMPARE(image.GetWidth(), width);
        QCOMPARE(int(image.GetTilesAcross()), columns);
        QCOMPARE(int(image.GetTilesDown()), 1);
    }

    void emptyText()
    {
        KLTextHelper helper = Helper(QString(), m_font);
        helper.SetRenderMode(2);
        for (int style : {0, 1}) {
            helper.SetStyle(style);
            helper.SetBend(50);
            QPointF offset(4, 5);
            const Image image = helper.CreateImageByTextWithDeformation(offset);
            QVERIFY(image.IsEmpty());
            QCOMPARE(image.GetTilesAcross() * image.GetTilesDown(), 0u);
            QCOMPARE(offset, style == 0 ? QPointF(0, 0) : QPointF(4, 5));
        }
    }

    // A hostile document's transform scale or point size would make a text
    // image of gigabytes: beyond the pixels of the largest canvas, or beyond
    // int, the image is refused (empty) before a single tile is painted.
    void oversizedTextRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<QTransform>("transform");
        // The deformed image is made in the text's own frame, where a
        // translation plays no part.
        QTest::addColumn<bool>("deformedRefused");
        QTest::newRow("scale 65536") << "Huge" << 0 << QTransform::fromScale(65536, 65536) << true;
        QTest::newRow("scale 65536, one axis flipped")
            << "Huge" << 0 << QTransform::fromScale(-65536, 65536) << true;
        QTest::newRow("point size 10000") << "Hostile text" << 10000 << QTransform() << true;
        QTest::newRow("point size 10000, scale 1000")
            << "Hostile text" << 10000 << QTransform::fromScale(1000, 1000) << true;
        QTest::newRow("moved beyond int") << "Far" << 0 << QTransform::fromTranslate(3.0e9, -3.0e9) << false;
        QTest::newRow("infinite scale")
            << "Inf" << 0 << QTransform::fromScale(std::numeric_limits<double>::infinity(), 1) << true;
    }

    void oversizedTextRefused()
    {
        QFETCH(QString, text);
        QFETCH(int, pointSize);
        QFETCH(QTransform, transform);
        QFETCH(bool, deformedRefused);
        QFont font = m_font;
        if (pointSize > 0)
            font.setPointSize(pointSize);
        KLTextHelper helper = Helper(text, font);
        helper.SetRenderMode(2);
        helper.SetTransform(QMatrix4x4(transform));
        const qint64 tilesBefore = KLTileManager::GetMemInfo().allocatedTiles;

        QPointF offset(3, 4);
        QVERIFY(helper.CreateImageByText(offset).IsEmpty());
        QCOMPARE(offset, QPointF(3, 4));
        helper.SetStyle(1);
        helper.SetBend(40);
        if (deformedRefused)
            QVERIFY(helper.CreateImageByTextWithDeformation(offset).IsEmpty());
        QPainterPath path;
        path.addText(0, 0, font, text);
        offset = QPointF(5, 6);
        const Image mapped = helper.TransformAndCreateImage(path, path.boundingRect(), offset);
        QVERIFY(mapped.IsEmpty());
        QCOMPARE(offset, QPointF(5, 6));
        QCOMPARE(mapped.GetTilesAcross() * mapped.GetTilesDown(), 0u);
        QCOMPARE(KLTileManager::GetMemInfo().allocatedTiles, tilesBefore);
    }

    // The bound is on pixels, not on a side: a long thin text wider than the
    // largest canvas still draws, with its outline where it belongs.
    void wideTextWithinBoundDraws()
    {
        KLTextHelper helper = Helper(QString("Tiles gq ").repeated(12), m_bigFont);
        helper.SetRenderMode(2);
        helper.SetTransform(QMatrix4x4(QTransform::fromScale(2, 1)));
        QPointF offset;
        const Image image = helper.CreateImageByText(offset);
        const QPainterPath text = A::TextPath(helper);
        QPointF expectedOffset;
        const QPainterPath expected = A::Map(helper, text, text.boundingRect(), expectedOffset);
        const QRect bounds = expected.boundingRect().toRect();
        QVERIFY(bounds.width() > 10000);
        QCOMPARE(image.GetSize(), bounds.size());
        const QImage whole = PaintWhole(expected, helper.GetColor(), true);
        const QString difference =
            DifferenceOffOutline(ToQImage(image), whole, OutlineBand(expected, whole.size(), bounds.topLeft()));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Deformation changes the image; style 0 is the plain image; the image of
    // the history's commands is the deformed image whatever the selection.
    void deformedImages_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        for (int style : {0, 1, 2}) {
            QTest::addRow("style %d, no selection", style) << style << 0 << 0;
            QTest::addRow("style %d, count -1", style) << style << 2 << -1;
            QTest::addRow("style %d, two characters", style) << style << 1 << 2;
            QTest::addRow("style %d, beyond the end", style) << style << 4 << 30;
        }
    }

    void deformedImages()
    {
        QFETCH(int, style);
        QFETCH(int, start);
        QFETCH(int, count);
        KLTextHelper helper = Helper("Waves", m_font);
        helper.SetRenderMode(2);
        helper.SetStyle(style);
        helper.SetBend(60);
        helper.SetVDistortion(25);

        QPointF deformedOffset(7, 8);
        const QImage deformed = ToQImage(helper.CreateImageByTextWithDeformation(deformedOffset));
        QPointF selectionOffset(7, 8);
        const QImage selection =
            ToQImage(helper.CreateImageByTextWithSelectionAndDeformation(selectionOffset, start, count));
        QCOMPARE(selectionOffset, deformedOffset);
        COMPARE_IMAGES(selection, deformed);

        QPointF plainOffset(7, 8);
        const QImage plain = ToQImage(helper.CreateImageByText(plainOffset));
        if (style == 0) {
            QCOMPARE(deformedOffset, plainOffset);
            COMPARE_IMAGES(deformed, plain);
        } else {
            // The wave swings the text up and down: the image grows taller.
            QVERIFY(deformed.height() > plain.height() + 5);
            QPointF expected(7, 8);
            const QRectF bounds = A::Deformed(helper, expected).boundingRect();
            QCOMPARE(deformed.size(), QRectF(QPointF(), bounds.size()).toRect().size());
            QCOMPARE(deformedOffset, expected);
        }
    }

    // Any path through the transform, sized by the mapped rectangle; the
    // offset is how far the rectangle moved.
    void transformAndCreateImage_data()
    {
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QSize>("size");
        QTest::newRow("identity") << QTransform() << QPointF(0, 0) << QSize(150, 140);
        QTest::newRow("translation") << QTransform::fromTranslate(5.4, -3.6) << QPointF(5, -4) << QSize(150, 140);
        QTest::newRow("scale") << QTransform::fromScale(2, 1) << QPointF(10, 0) << QSize(300, 140);
        // (10, 20, 150 x 140) turns into (-160, 10, 140 x 150).
        QTest::newRow("rotation") << QTransform().rotate(90) << QPointF(-170, -10) << QSize(140, 150);
    }

    void transformAndCreateImage()
    {
        QFETCH(QTransform, transform);
        QFETCH(QPointF, offset);
        QFETCH(QSize, size);
        KLTextHelper helper = Helper("unused", m_font);
        helper.SetTransform(QMatrix4x4(transform));
        QPainterPath path;
        path.addEllipse(QRectF(10, 20, 150, 140));
        transform = helper.GetTransform().toTransform();
        QPointF reported(1, 1);
        const Image image = helper.TransformAndCreateImage(path, path.boundingRect(), reported);
        QCOMPARE(reported, offset);
        QCOMPARE(image.GetSize(), size);
        QVERIFY(image.GetTilesAcross() == 2 || image.GetTilesDown() == 2);

        QImage expected(size, QImage::Format_ARGB32);
        expected.fill(0);
        QPainter painter(&expected);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.translate(-transform.mapRect(path.boundingRect()).toRect().topLeft());
        painter.setPen(QPen(helper.GetColor()));
        painter.setBrush(QBrush(helper.GetColor()));
        // Mapping flattens the curves.
        QPainterPath mapped;
        for (const QPolygonF& polygon : path.toSubpathPolygons(transform))
            mapped.addPolygon(polygon);
        painter.drawPath(mapped);
        painter.end();
        const QString difference = DifferenceOffOutline(
            ToQImage(image), expected,
            OutlineBand(mapped, size, transform.mapRect(path.boundingRect()).toRect().topLeft()));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void outlineWithRects_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("plain") << 0;
        QTest::newRow("style 1") << 1;
        QTest::newRow("style 2") << 2;
    }

    void outlineWithRects()
    {
        QFETCH(int, style);
        KLTextHelper helper = Helper("Outline", m_font);
        helper.SetTransform(QMatrix4x4(QTransform().rotate(20).scale(1.5, 1.5)));
        const QTransform transform = helper.GetTransform().toTransform();
        helper.SetStyle(style);
        helper.SetBend(-40);
        helper.SetHDistortion(30);

        QRectF rect, mapped;
        QPainterPath path;
        QPointF offset(3, 4);
        helper.CreatePathByTextWithDeformationWithRect(path, rect, mapped, offset);
        QPainterPath expected;
        QPointF expectedOffset(3, 4);
        if (style == 0) {
            expected = A::TextPath(helper);
            QRectF plainRect, plainMapped;
            QCOMPARE(helper.CreatePathByTextWithRect(plainRect, plainMapped, offset), expected);
            QCOMPARE(plainRect, A::TextRect(helper));
            QCOMPARE(plainMapped, transform.mapRect(A::TextRect(helper)));
        } else {
            expected = A::Deformed(helper, expectedOffset);
        }
        // Unmapped: the transform only shows in the mapped rectangle.
        QCOMPARE(path, expected);
        QCOMPARE(offset, expectedOffset);
        QCOMPARE(rect, expected.boundingRect());
        QCOMPARE(mapped, transform.mapRect(rect));
    }

    // The selection covers the advance of the selected characters over the
    // outline's full height.
    void selectionRectangle_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::newRow("first character") << 0 << 1;
        QTest::newRow("last character") << 8 << 1;
        QTest::newRow("middle") << 3 << 3;
        QTest::newRow("all") << 0 << 9;
        QTest::newRow("beyond the end") << 6 << 20;
    }

    void selectionRectangle()
    {
        QFETCH(int, start);
        QFETCH(int, count);
        const QString text = "Select me";
        KLTextHelper helper = Helper(text, m_font);
        helper.SetBend(70); // no effect on style 0
        QPointF offset(5, 6);
        const QPainterPath path = helper.CreateSelectionAndDeformationPath(offset, start, count);
        QCOMPARE(offset, QPointF(5, 6));
        const QFontMetrics metrics(m_font);
        const QRect r = A::TextRect(helper).toRect();
        const QRectF expected(metrics.horizontalAdvance(text.left(start)), r.top(),
                              metrics.horizontalAdvance(text.mid(start, count)), r.height());
        QCOMPARE(path.toFillPolygon(), QPolygonF(expected));
        if (start == 0)
            QCOMPARE(path.boundingRect().left(), 0.0);
        if (start + count >= text.size())
            QVERIFY(std::fabs(path.boundingRect().right() - metrics.horizontalAdvance(text)) <= 1.0);
    }

    void emptySelection_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("count");
        for (int style : {0, 1, 2})
            for (int count : {0, -1})
                QTest::addRow("style %d, count %d", style, count) << style << count;
    }

    void emptySelection()
    {
        QFETCH(int, style);
        QFETCH(int, count);
        KLTextHelper helper = Helper("Nothing", m_font);
        helper.SetStyle(style);
        helper.SetBend(50);
        QPointF offset(1, 2);
        QVERIFY(helper.CreateSelectionAndDeformationPath(offset, 2, count).isEmpty());
        QCOMPARE(offset, QPointF(1, 2));
        QVERIFY(A::Block(QPoint(5, 5), QSize(10, 10), unsigned(count)).elementCount() == 1);
    }

    // A deformed selection follows the wave of the text under it, with the
    // text's wave numbers rather than its own.
    void deformedSelection_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::newRow("first two") << 1 << 0 << 2;
        QTest::newRow("last one") << 1 << 5 << 1;
        QTest::newRow("style 2, middle") << 2 << 2 << 2;
    }

    void deformedSelection()
    {
        QFETCH(int, style);
        QFETCH(int, start);
        QFETCH(int, count);
        const double bend = 50;
        KLTextHelper helper = Helper("Curved", m_font);
        helper.SetStyle(style);
        helper.SetBend(bend);
        QPointF offset(10, 20);
        const QPainterPath selection = helper.CreateSelectionAndDeformationPath(offset, start, count);

        const QFontMetrics metrics(m_font);
        const QRect r = A::TextRect(helper).toRect();
        QPainterPath block;
        block.addRect(QRectF(metrics.horizontalAdvance(QString("Curved").left(start)), r.top(),
                             metrics.horizontalAdvance(QString("Curved").mid(start, count)), r.height()));
        const QPainterPath dense = A::Dense(helper, block);
        QCOMPARE(selection.elementCount(), dense.elementCount());
        QVERIFY(dense.elementCount() > 10);
        for (int i = 0; i < dense.elementCount(); ++i) {
            const QPointF p = dense.elementAt(i);
            QCOMPARE(selection.elementAt(i).x, p.x());
            QVERIFY(std::fabs(selection.elementAt(i).y - (p.y() + WaveAt(p.x(), r, bend))) < 1e-9);
        }

        // The offset moves by how far the wave moved the centre of the text.
        QPointF ignored;
        const QRectF e(A::Deformed(helper, ignored).boundingRect().toRect());
        const QPointF centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
        QCOMPARE(offset, QPointF(10, 20) - QPointF(centre - e.center()).toPoint());
    }

    // The distortion bends the selection a little less than the text.
    void selectionDistortedLess()
    {
        KLTextHelper helper = Helper("Perspective", m_font);
        helper.SetStyle(1);
        helper.SetVDistortion(40);
        QPointF offset;
        const QString text = helper.GetText();
        const QPainterPath selection = helper.CreateSelectionAndDeformationPath(offset, 0, text.size());
        // Along y the bottom widens by (1 + v) for the text, by (1 + 0.9 v)
        // for the selection: a block over the whole text is 1.36 times as wide
        // at its bottom.
        const double advance = QFontMetrics(m_font).horizontalAdvance(text);
        QVERIFY(std::fabs(selection.boundingRect().width() - advance * (1 + 0.9 * 0.4)) < 2.0);
    }

    // One point per character boundary along the top of the text.
    void charPath_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("plain") << 0;
        QTest::newRow("style 2 is not deformed") << 2;
    }

    void charPath()
    {
        QFETCH(int, style);
        const QString text = "Hit me";
        KLTextHelper helper = Helper(text, m_font);
        helper.SetStyle(style);
        helper.SetBend(60);
        helper.SetHDistortion(30);
        const QPoint origin(40, 25);
        const QPainterPath path = helper.GetCharPath(origin);
        const QVector<int> xs = Boundaries(m_font, text);
        QCOMPARE(path.elementCount(), text.size() + 1);
        for (int i = 0; i < xs.size(); ++i)
            QCOMPARE(QPointF(path.elementAt(i)), QPointF(origin.x() + xs[i], origin.y()));
    }

    void charPathWave()
    {
        const QString text = "Waving";
        KLTextHelper helper = Helper(text, m_font);
        helper.SetStyle(1);
        helper.SetBend(80);
        const QPoint origin(-3, 9);
        const QPainterPath path = helper.GetCharPath(origin);
        const QRect r = A::TextRect(helper).toRect();
        const QVector<int> xs = Boundaries(m_font, text);
        QCOMPARE(path.elementCount(), xs.size());
        double largest = 0;
        for (int i = 0; i < xs.size(); ++i) {
            const QPointF p = path.elementAt(i);
            QCOMPARE(p.x(), double(origin.x() + xs[i]));
            QVERIFY(std::fabs(p.y() - (origin.y() + WaveAt(xs[i], r, 80))) < 1e-9);
            largest = std::max(largest, std::fabs(p.y() - origin.y()));
        }
        QVERIFY(largest > 5);
    }

    void hitTest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::newRow("plain") << "Hit test" << 0;
        QTest::newRow("wave and distortions") << "Hit test" << 1;
        QTest::newRow("style 2") << "Hit test" << 2;
    }

    void hitTest()
    {
        QFETCH(QString, text);
        QFETCH(int, style);
        KLTextHelper helper = Helper(text, m_font);
        helper.SetStyle(style);
        helper.SetBend(40);
        helper.SetHDistortion(15);
        const QPoint origin(30, 50);
        const QVector<int> xs = Boundaries(m_font, text);
        const int n = text.size();

        QCOMPARE(helper.FindSelectedChar(origin, QPoint(-500, 50)), 0);
        QCOMPARE(helper.FindSelectedChar(origin, origin + QPoint(0, 0)), 0);
        QCOMPARE(helper.FindSelectedChar(origin, origin + QPoint(xs[n] + 500, 0)), n);
        // Every boundary point of the character path hits its own position.
        const QPainterPath path = helper.GetCharPath(origin);
        for (int i = 0; i <= n; ++i)
            QCOMPARE(helper.FindSelectedChar(origin, QPointF(path.elementAt(i)).toPoint()), i);
        if (style != 1) {
            // Between two boundaries the nearer wins, and a tie goes to the
            // lower position.
            for (int i = 0; i < n; ++i) {
                if (xs[i + 1] - xs[i] < 4)
                    continue;
                QCOMPARE(helper.FindSelectedChar(origin, origin + QPoint(xs[i] + 1, 10)), i);
                QCOMPARE(helper.FindSelectedChar(origin, origin + QPoint(xs[i + 1] - 1, -10)), i + 1);
                if ((xs[i] + xs[i + 1]) % 2 == 0)
                    QCOMPARE(helper.FindSelectedChar(origin, origin + QPoint((xs[i] + xs[i + 1]) / 2, 3)), i);
            }
        }
    }

    void hitTestEmptyText()
    {
        KLTextHelper helper = Helper(QString(), m_font);
        for (int style : {0, 1}) {
            helper.SetStyle(style);
            helper.SetBend(50);
            QCOMPARE(helper.GetCharPath(QPoint(4, 4)).elementCount(), 1);
            QCOMPARE(helper.FindSelectedChar(QPoint(4, 4), QPoint(100, -30)), 0);
        }
    }

    // The cursor bar stands at the boundary of the position over the glyphs'
    // tight box, the underline runs along its bottom, both densified.
    void cursorAndUnderline_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<unsigned>("position");
        QTest::addColumn<int>("style");
        QTest::newRow("before the first") << "Cursor" << 0u << 0;
        QTest::newRow("after the first") << "Cursor" << 1u << 0;
        QTest::newRow("between") << "Cursor" << 3u << 0;
        QTest::newRow("after the last") << "Cursor" << 6u << 0;
        QTest::newRow("beyond the end") << "Cursor" << 40u << 0;
        QTest::newRow("style 2 is not deformed") << "Cursor" << 3u << 2;
        QTest::newRow("empty text") << "" << 0u << 0;
        QTest::newRow("empty text, style 2") << "" << 2u << 2;
    }

    void cursorAndUnderline()
    {
        QFETCH(QString, text);
        QFETCH(unsigned, position);
        QFETCH(int, style);
        KLTextHelper helper = Helper(text, m_font);
        A::TextRect(helper);
        helper.SetStyle(style);
        helper.SetBend(60);
        helper.SetVDistortion(20);
        const QPainterPath path = helper.GetVerticalAndUnderLine(QPoint(77, 88), position, 9);
        const QList<QPolygonF> parts = path.toSubpathPolygons();

        const QVector<int> xs = Boundaries(m_font, text);
        const double x = xs[std::min(int(position), text.size())];
        const QRect box = TightBox(m_font, text.isEmpty() ? QString("qf") : text);
        const QPolygonF bar = parts.value(0);
        QCOMPARE(bar.first(), QPointF(x, box.bottom()));
        QCOMPARE(bar.last(), QPointF(x, box.top()));
        for (int i = 1; i < bar.size(); ++i) {
            QCOMPARE(bar[i].x(), x);
            QVERIFY(bar[i - 1].y() - bar[i].y() < 4.0);
        }
        QVERIFY(bar.size() > box.height() / 4);

        if (text.isEmpty()) {
            // No underline without characters.
            QCOMPARE(parts.size(), 1);
            return;
        }
        QCOMPARE(parts.size(), 2);
        const QPolygonF underline = parts[1];
        QCOMPARE(underline.first(), QPointF(0, box.bottom()));
        QCOMPARE(underline.last(), QPointF(xs.last(), box.bottom()));
        for (int i = 1; i < underline.size(); ++i) {
            QCOMPARE(underline[i].y(), double(box.bottom()));
            QVERIFY(underline[i].x() - underline[i - 1].x() < 4.0);
        }
        // The undensified underline has one point per boundary.
        QCOMPARE(Elements(A::UnderLine(helper)).size(), xs.size());
    }

    // The boundaries after each edit of one helper are those of measuring
    // every prefix of the new text afresh, whatever was measured before.
    void boundariesFollowEdits()
    {
        KLTextHelper helper = Helper("Kerning AVAWAT", m_font);
        const auto check = [&](const QString& text, const QFont& font) {
            helper.SetText(text);
            helper.SetFont(font);
            // The underline passes through every boundary; a path keeps one
            // point where two boundaries meet (half of a surrogate pair adds
            // no width).
            QVector<int> xs;
            for (int x : Boundaries(font, text))
                if (xs.isEmpty() || xs.last() != x)
                    xs.append(x);
            const QVector<QPointF> points = Elements(A::UnderLine(helper));
            QCOMPARE(points.size(), xs.size());
            for (int i = 0; i < xs.size(); ++i)
                QCOMPARE(points[i].x(), double(xs[i]));
        };
        QFont bold = m_font;
        bold.setBold(true);
        const QStringList texts = {"Kerning AVAWAT", "Kerning AVAWATx", "Kerning AVAWAT", "Kerning AVfiAWAT",
                                   "Kerning", "", "Te" + QString(QChar(0xD83D)) + QString(QChar(0xDE00)) + "Ty",
                                   "To"};
        for (const QString& text : texts)
            check(text, m_font);
        check("Kerning AVAWAT", bold);
        check("Kerning AVAWAT", m_font);
    }

    void cursorDeformed()
    {
        KLTextHelper helper = Helper("Cursor", m_font);
        A::TextRect(helper);
        const QPainterPath straight = helper.GetVerticalAndUnderLine(QPoint(), 2, 0);
        // A style of 1 without bend or distortion leaves the lines where they were.
        helper.SetStyle(1);
        QCOMPARE(helper.GetVerticalAndUnderLine(QPoint(), 2, 0), straight);

        helper.SetStyle(1);
        helper.SetBend(70);
        const QPainterPath waved = helper.GetVerticalAndUnderLine(QPoint(), 2, 0);
        QCOMPARE(waved.elementCount(), straight.elementCount());
        // The wave takes its numbers from the lines' own bounds: the underline's
        // ends move by the same amount in opposite directions.
        const QRect b = straight.boundingRect().toRect();
        const QPolygonF underline = straight.toSubpathPolygons().at(1);
        const QPolygonF wavedUnderline = waved.toSubpathPolygons().at(1);
        for (int i = 0; i < underline.size(); ++i)
            QVERIFY(std::fabs(wavedUnderline[i].y() - (underline[i].y() + WaveAt(underline[i].x(), b, 70))) < 1e-9);
        QVERIFY(std::fabs(wavedUnderline[underline.size() / 4].y() - underline[0].y()) > 3);

        // The perspective along y widens the bottom of the lines.
        helper.SetBend(0);
        helper.SetVDistortion(30);
        const QRectF distorted = helper.GetVerticalAndUnderLine(QPoint(), 2, 0).boundingRect();
        QVERIFY(distorted.width() > straight.boundingRect().width() + 5);
    }

    // The underline with a frame waves with the frame's numbers.
    void framedUnderline()
    {
        KLTextHelper helper = Helper("Under", m_font);
        const QRect frame = A::TextRect(helper).toRect();
        const QPainterPath plain = A::UnderLine(helper);
        QCOMPARE(A::UnderLine(helper, frame), plain);
        helper.SetStyle(2);
        helper.SetBend(50);
        QCOMPARE(A::UnderLine(helper, frame), plain);
        helper.SetStyle(1);
        const QPainterPath waved = A::UnderLine(helper, frame);
        QCOMPARE(waved.elementCount(), plain.elementCount());
        for (int i = 0; i < plain.elementCount(); ++i) {
            const QPointF p = plain.elementAt(i);
            QCOMPARE(waved.elementAt(i).x, p.x());
            QVERIFY(std::fabs(waved.elementAt(i).y - (p.y() + WaveAt(p.x(), frame, 50))) < 1e-9);
        }
    }

    // A block of the selected characters, or the text itself without a
    // selection.
    void selectionImage()
    {
        KLTextHelper helper = Helper("Block", m_font);
        QPointF offset(3, 3), plainOffset;
        COMPARE_IMAGES(ToQImage(A::SelectionImage(helper, offset, 1, 0)),
                       ToQImage(helper.CreateImageByText(plainOffset)));
        QCOMPARE(offset, plainOffset);

        offset = QPointF(3, 3);
        const QImage block = ToQImage(A::SelectionImage(helper, offset, 1, 2));
        QCOMPARE(offset, QPointF(3, 3));
        const int width = QFontMetrics(m_font).horizontalAdvance("lo");
        QVERIFY(std::abs(block.width() - width) <= 1);
        QVERIFY(std::abs(block.height() - A::TextRect(helper).toRect().height()) <= 1);
        for (int y = 0; y < block.height(); ++y)
            for (int x = 0; x < block.width(); ++x)
                QCOMPARE(block.pixel(x, y), helper.GetColor().rgba());
    }

    void blockOutline()
    {
        const QPainterPath block = A::Block(QPoint(5, 7), QSize(30, 20), 3);
        const QVector<QPointF> expected{{5, 7},   {15, 7},  {25, 7},  {35, 7},  {35, 14}, {35, 21}, {35, 28},
                                        {25, 28}, {15, 28}, {5, 28},  {5, 21},  {5, 14},  {5, 7}};
        QCOMPARE(Elements(block), expected);
        QCOMPARE(Elements(A::Block(QPoint(5, 7), QSize(30, 20), 0)), QVector<QPointF>{QPointF(5, 7)});
        QCOMPARE(Elements(A::Block(QPoint(5, 7), QSize(30, 20), std::numeric_limits<unsigned>::max())),
                 QVector<QPointF>{QPointF(5, 7)});
    }

    // Nearest sampling of a whole image through the transform, into an image
    // sized by the mapped rectangle.
    void transformImage()
    {
        Image source(100, 50);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                source.SetColor(x, y, KLRGBA32i(0xFF000000u | unsigned(y << 8 | x)));
        KLTextHelper helper;
        helper.SetTransform(QMatrix4x4(QTransform().rotate(90)));
        const Image turned = A::Transform(helper, source);
        QCOMPARE(turned.GetSize(), QSize(50, 100));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 50; ++x)
                QCOMPARE(turned.GetColor(x, y).argb, source.GetColor(y, 49 - x).argb);

        helper.SetTransform(QMatrix4x4(QTransform::fromScale(2, 3)));
        const Image scaled = A::Transform(helper, source);
        QCOMPARE(scaled.GetSize(), QSize(200, 150));
        for (int y = 0; y < 150; y += 7)
            for (int x = 0; x < 200; x += 3)
                QCOMPARE(scaled.GetColor(x, y).argb, source.GetColor(x / 2, y / 3).argb);
    }

    // A text drawn again from its parameters gives the very pixels it gave
    // before, whatever the screen drew in the same font in between: its
    // labels, at fractions of a pixel. Two of them are drawn, one before each
    // drawing of the text, so that the two never match by chance.
    void screenTextLeavesTextAlone_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("style");
        QTest::newRow("zoom field, plain text") << 13 << "300 %" << 0;
        QTest::newRow("layer name, warped text") << 11 << "Layer 1" << 1;
    }

    void screenTextLeavesTextAlone()
    {
        QFETCH(int, pixelSize);
        QFETCH(QString, label);
        QFETCH(int, style);
        QFont screenFont = m_font;
        screenFont.setPixelSize(pixelSize);
        QImage screen(200, 60, QImage::Format_ARGB32_Premultiplied);
        const auto drawBoth = [&](qreal fraction) {
            {
                QPainter painter(&screen);
                painter.setFont(screenFont);
                painter.drawText(QPointF(4.0 + fraction, 40.0), label);
            }
            KLTextHelper helper = Helper("Threads", m_bigFont);
            helper.SetRenderMode(2);
            helper.SetStyle(style);
            helper.SetBend(30);
            helper.SetTransform(QMatrix4x4(QTransform().rotate(15)));
            QPointF offset;
            return qMakePair(ToQImage(helper.CreateImageByTextWithDeformation(offset)), offset);
        };
        const auto first = drawBoth(0.25);
        const auto again = drawBoth(0.5);
        QCOMPARE(again.second, first.second);
        COMPARE_IMAGES(again.first, first.first);
    }

    // Painting needs only the helper and the tile store: copies render on the
    // thread pool to the same pixels.
    void renderOnWorkerThreads()
    {
        KLTextHelper helper = Helper("Threads", m_bigFont);
        helper.SetRenderMode(2);
        helper.SetStyle(1);
        helper.SetBend(30);
        QPointF offset;
        const QImage expected = ToQImage(helper.CreateImageByTextWithDeformation(offset));
        QList<QFuture<QImage>> futures;
        for (int i = 0; i < 4; ++i)
            futures.append(QtConcurrent::run([copy = helper]() mutable {
                QPointF o;
                return ToQImage(copy.CreateImageByTextWithDeformation(o));
            }));
        for (QFuture<QImage>& future : futures)
            COMPARE_IMAGES(future.result(), expected);
    }
};

VARNEX_TEST_MAIN(TextImageTest)
#include "tst_textimage.moc"
