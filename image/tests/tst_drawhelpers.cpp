/*
 * Tests the helpers that draw paths, text and images on tiled images, invert channels and build
 * masks. A test usually fills an image with a pattern through TileGrid, runs one helper, and reads
 * back the whole grid of tiles, including the hidden pixels beyond the image's right and bottom
 * edges. The result is compared with the same drawing on a single QImage, with BlendOn, or with
 * words worked out in the data rows. Each data row runs between init and cleanup, which create and
 * release the tile manager.
 */
#include "KLCompositing.h"
#include "KLDrawHelpers.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLMaskHelpers.h"
#include "KLTileManager.h"
#include "TileGrid.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextOption>
#include <QtTest/QtTest>

#include <algorithm>
#include <functional>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

// Selects the drawing in both PaintOn and PaintTiles. The two switches must use the same pens,
// brushes, opacity and angle for a value, or the comparison fails for a reason that has nothing to
// do with tiles.
enum class Painting
{
    Path,
    Fill,
    TextureFill,
    Text,
    TurnedText
};

QFont TestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels does not depend on the resolution of the paint device, so the glyphs are
    // equally large on a tile and on the reference QImage.
    font.setPixelSize(40);
    return font;
}

// Shapes that cross tile borders and reach into the hidden pixels beyond the
// right and bottom edges of a 300 x 200 image.
QPainterPath TestPath()
{
    // The two shapes overlap between x = 250 and 330.5. QPainterPath fills by the odd-even rule
    // unless told otherwise, so a fill leaves the overlap unpainted and its inner edges are tested
    // too.
    QPainterPath path;
    path.addEllipse(QRectF(60.5, 40.25, 270.0, 190.0));
    path.addRect(QRectF(250, 5, 110, 240));
    return path;
}

// Spans x 90..290 and y 70..180, and so crosses the tile borders at x = 128, x = 256 and y = 128.
const QRectF kTextRect(90, 70, 200, 110);
const QString kText = QStringLiteral("Varnex tiles\nwrap text");

QBrush TextureBrush()
{
    // The colour formulas stay within a byte for this size: the last texel, (6, 4), is red 240,
    // green 200, blue 80, alpha 220. A larger texture would need other factors.
    QImage texture(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < texture.height(); ++y)
        for (int x = 0; x < texture.width(); ++x)
            texture.setPixel(x, y, qRgba(40 * x, 50 * y, 200 - 20 * x, 120 + 25 * y));
    QBrush brush(texture);
    // Scaling and turning put the sample points between texels, so a tile that started the texture
    // at its own corner would show a clear difference.
    brush.setTransform(QTransform().scale(3.5, 2.25).rotate(20));
    return brush;
}

// The same drawing as the helpers do, written against one QImage.
void PaintOn(QImage& image, Painting painting, int mode)
{
    QPainter painter(&image);
    switch (painting)
    {
    case Painting::Path:
        painter.setCompositionMode(QPainter::CompositionMode(mode));
        painter.setPen(QPen(QColor(200, 30, 90, 180), 7.5));
        painter.drawPath(TestPath());
        break;
    case Painting::Fill:
    case Painting::TextureFill:
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setCompositionMode(QPainter::CompositionMode(mode));
        painter.fillPath(TestPath(), painting == Painting::Fill ? QBrush(QColor(20, 160, 240, 150)) : TextureBrush());
        break;
    case Painting::Text:
    case Painting::TurnedText:
    {
        const double angle = painting == Painting::Text ? 0.0 : 35.0;
        const QPointF c = kTextRect.center();
        // The text is laid out in the bounding box of the turned rectangle, which has the same
        // centre. At 35 degrees the 200 x 110 rectangle gives a box of about 227 x 205; at 0
        // degrees it stays as it is.
        const QRectF layout = QTransform().translate(c.x(), c.y()).rotate(angle).translate(-c.x(), -c.y())
                                  .mapRect(kTextRect);
        painter.setFont(TestFont());
        painter.setOpacity(0.75);
        painter.setPen(QPen(QBrush(QColor(10, 120, 30)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setCompositionMode(QPainter::CompositionMode(mode));
        // The three calls together turn the drawing about c: points are first moved so that c is
        // the origin, then turned, then moved back. The last call acts on the points first, so the
        // order matters.
        painter.translate(c);
        painter.rotate(angle);
        painter.translate(-c);
        painter.drawText(layout, kText, QTextOption(Qt::AlignCenter));
        break;
    }
    }
}

// A straight word premultiplied as the painter's byte product of t = c a for
// each channel c, (t + t / 256 + 128) / 256.
quint32 Premultiplied(quint32 word)
{
    const quint32 a = word >> 24;
    quint32 result = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
    {
        // With c = 200 and a = 128, t is 25600 and (25600 + 100 + 128) / 256 gives 100. With a =
        // 255 each channel comes back unchanged, so opaque words stay the same.
        const quint32 t = ((word >> shift) & 0xFFu) * a;
        result |= ((t + t / 256 + 128) / 256) << shift;
    }
    return result;
}

// The image's words premultiplied, kept as plain words.
QImage PremultipliedImage(const QImage& image)
{
    // The copy keeps the format of the straight image on purpose: QImage::pixel would divide the
    // colours by alpha again if the format were a premultiplied one.
    QImage result = image.copy();
    for (int y = 0; y < result.height(); ++y)
    {
        quint32* line = reinterpret_cast<quint32*>(result.scanLine(y));
        std::transform(line, line + result.width(), line, Premultiplied);
    }
    return result;
}

// A premultiplied word divided back by its alpha, each channel to the nearest.
quint32 Straight(quint32 word)
{
    // No channel may exceed the alpha, or its quotient would pass 255 and spill into the next
    // channel. Alpha 0 returns early because there is nothing to divide by.
    const quint32 a = word >> 24;
    if (a == 0)
        return 0u;
    quint32 result = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        result |= ((((word >> shift) & 0xFFu) * 255 + a / 2) / a) << shift;
    return result;
}

// What every tile must show of the drawing on one straight ARGB32 image: the
// painter works on the premultiplied pixels, and each pixel it changes is
// divided back exactly, the same on every processor; the others keep their
// straight words.
void PaintReference(QImage& image, Painting painting, int mode)
{
    QImage premultiplied(image.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
    {
        const quint32* straight = reinterpret_cast<const quint32*>(image.constScanLine(y));
        quint32* line = reinterpret_cast<quint32*>(premultiplied.scanLine(y));
        std::transform(straight, straight + image.width(), line, Premultiplied);
    }
    PaintOn(premultiplied, painting, mode);
    for (int y = 0; y < image.height(); ++y)
    {
        quint32* straight = reinterpret_cast<quint32*>(image.scanLine(y));
        const quint32* line = reinterpret_cast<const quint32*>(premultiplied.constScanLine(y));
        // The straight image still holds its old words here, so premultiplying them again shows
        // which pixels the painter changed. The others must not go through Straight, because the
        // way there and back loses precision: 200 at alpha 128 premultiplies to 100 and returns as
        // 199.
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != Premultiplied(straight[x]))
                straight[x] = Straight(line[x]);
    }
}

void PaintTiles(RGBAImage& image, Painting painting, int mode)
{
    switch (painting)
    {
    case Painting::Path: DrawPath(image, mode, TestPath(), QPen(QColor(200, 30, 90, 180), 7.5)); break;
    case Painting::Fill: FillPath(image, mode, TestPath(), QBrush(QColor(20, 160, 240, 150))); break;
    case Painting::TextureFill: FillPath(image, mode, TestPath(), TextureBrush()); break;
    case Painting::Text:
    case Painting::TurnedText:
        // The helper gets the plain rectangle and the angle, whereas PaintOn has to work out the
        // turned layout box and the painter transform itself.
        DrawTextW(image, mode, 0.75, kTextRect, kText, QBrush(QColor(10, 120, 30)), TestFont(),
                  painting == Painting::Text ? 0.0 : 35.0, QTextOption(Qt::AlignCenter));
        break;
    }
}

// The grid's words as one QImage of the grid's size.
QImage GridImage(const RGBAImage& image, const QVector<quint32>& grid)
{
    // One copy fills the whole image because ARGB32 lines take four bytes per pixel and have no
    // padding between them. The grid must hold exactly columns times rows words, as the copy
    // checks nothing.
    QImage result(TileGrid::Columns(image), TileGrid::Rows(image), QImage::Format_ARGB32);
    std::copy(grid.cbegin(), grid.cend(), reinterpret_cast<quint32*>(result.bits()));
    return result;
}

// The largest difference of one channel between two images of one size.
int WorstDifference(const QImage& a, const QImage& b)
{
    if (a == b)
        return 0;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        for (int x = 0; x < a.width(); ++x)
        {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// The bounding box of the pixels of image whose alpha is not 0.
QRect Drawn(const RGBAImage& image)
{
    // A grid index is split into column and row by the grid's width, not the image's: with 384
    // columns, index 385 is pixel (1, 1). Hidden pixels count as well, and the box stays null if
    // nothing was drawn.
    const QVector<quint32> grid = TileGrid::Read(image);
    QRect box;
    for (int i = 0; i < grid.size(); ++i)
        if (grid[i] >> 24)
            box |= QRect(i % TileGrid::Columns(image), i / TileGrid::Columns(image), 1, 1);
    return box;
}

// Returns 0 for a fully transparent image; 255 means that at least one pixel was covered
// completely.
int MaxAlpha(const RGBAImage& image)
{
    int alpha = 0;
    for (quint32 word : TileGrid::Read(image))
        alpha = std::max(alpha, int(word >> 24));
    return alpha;
}

RGBAImage PatternImage(int width, int height)
{
    RGBAImage image(static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Tests later call Pattern again to get the state before a helper ran, so the pattern must not
    // depend on the pixels the image holds at that moment.
    TileGrid::Write(image, TileGrid::Pattern(image));
    return image;
}

// Compares the addresses of the tile buffers, not their pixels: two separate tiles with equal
// contents are not shared. The images are const and read through constData so that looking does
// not detach them.
bool SharesTile(const RGBAImage& a, const RGBAImage& b, quint32 column, quint32 row)
{
    return a.GetTile(column, row)->constData() == b.GetTile(column, row)->constData();
}

using Helper = std::function<void(RGBAImage&)>;
using MaskBuilder = void (*)(RGBAImage&, const RGBAImage&);
} // namespace

// Needed so that these types can be stored in the columns of a test table. The macro has to stand
// outside any namespace, hence its place after the unnamed one.
Q_DECLARE_METATYPE(Painting)
Q_DECLARE_METATYPE(Helper)
Q_DECLARE_METATYPE(MaskBuilder)

class TestDrawHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these four by name: initTestCase and cleanupTestCase run once around the whole
    // class, init and cleanup around every test function and every data row of it.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void paintingMatchesOneImage_data();
    void paintingMatchesOneImage();
    void textLandsInItsRectangle_data();
    void textLandsInItsRectangle();
    void textOpacity();
    void everyAlphaDividesBackExactly();
    void everyTileIsDetached_data();
    void everyTileIsDetached();

    void drawImageIsBlendOn_data();
    void drawImageIsBlendOn();
    void drawImageAtPosition_data();
    void drawImageAtPosition();

    void invertImage_data();
    void invertImage();
    void masksFromSource_data();
    void masksFromSource();
    void filledMasks_data();
    void filledMasks();
    void masksOfEmptySource();
};

void TestDrawHelpers::initTestCase()
{
    // A negative id means the font could not be loaded. Qt would then quietly substitute another
    // family and the measured text positions would shift, so the run stops here.
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
            >= 0);
}

void TestDrawHelpers::init()
{
    // The images a test makes are local to it, so they are destroyed before cleanup releases this
    // instance.
    KLTileManager::InitInstance(true);
}

void TestDrawHelpers::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestDrawHelpers::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

void TestDrawHelpers::paintingMatchesOneImage_data()
{
    QTest::addColumn<Painting>("painting");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("size");
    const struct
    {
        const char* name;
        Painting painting;
    } paintings[] = {{"path", Painting::Path},
                     {"fill", Painting::Fill},
                     {"texture fill", Painting::TextureFill},
                     {"text", Painting::Text},
                     {"turned text", Painting::TurnedText}};
    const struct
    {
        const char* name;
        int mode;
    } modes[] = {{"source over", QPainter::CompositionMode_SourceOver},
                 {"source", QPainter::CompositionMode_Source},
                 {"multiply", QPainter::CompositionMode_Multiply}};
    // Combines five drawings with three modes into 15 rows on 300 x 200 pixels, a grid of 3 x 2
    // tiles with hidden pixels on two sides.
    for (const auto& painting : paintings)
    {
        for (const auto& mode : modes)
        {
            QTest::addRow("%s, %s, 300x200", painting.name, mode.name)
                << painting.painting << mode.mode << QSize(300, 200);
        }
    }
    // Exactly two tiles with no hidden pixels, the opposite of the rows above.
    QTest::newRow("fill, whole tiles 256x128") << Painting::Fill << int(QPainter::CompositionMode_SourceOver)
                                               << QSize(256, 128);
    // The image is one pixel but its grid is a whole tile. The text rectangle starts at (90, 70),
    // so everything painted lands in hidden pixels, and they must match the reference too.
    QTest::newRow("text, one pixel") << Painting::Text << int(QPainter::CompositionMode_SourceOver) << QSize(1, 1);
}

void TestDrawHelpers::paintingMatchesOneImage()
{
    QFETCH(Painting, painting);
    QFETCH(int, mode);
    QFETCH(QSize, size);

    RGBAImage image = PatternImage(size.width(), size.height());
    QImage expected = GridImage(image, TileGrid::Pattern(image));
    PaintReference(expected, painting, mode);

    PaintTiles(image, painting, mode);

    const QImage actual = GridImage(image, TileGrid::Read(image));
    // Guards against an empty pass: a drawing that changed nothing in either image would otherwise
    // compare equal.
    QVERIFY(actual != GridImage(image, TileGrid::Pattern(image)));
    // Qt samples a turned texture along each span from the span's start, so
    // spans that start at a tile border may round a premultiplied channel the
    // other way (which the division by alpha then widens): those compare
    // premultiplied, where each straight word gives back the painted value.
    const bool texture = painting == Painting::TextureFill;
    // Dividing by a small alpha magnifies a rounding step: at alpha 10, premultiplied 5 and 6
    // become 128 and 153. Comparing premultiplied words keeps such a step at 1, the limit allowed
    // below.
    const int worst = texture ? WorstDifference(PremultipliedImage(actual), PremultipliedImage(expected))
                              : WorstDifference(actual, expected);
    QVERIFY2(worst <= (texture ? 1 : 0), qPrintable(QStringLiteral("a channel differs by %1").arg(worst)));
}

void TestDrawHelpers::textLandsInItsRectangle_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("alignment");
    QTest::newRow("level, top left") << 0.0 << int(Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("level, bottom right") << 0.0 << int(Qt::AlignRight | Qt::AlignBottom);
    QTest::newRow("upright") << 90.0 << int(Qt::AlignCenter);
    QTest::newRow("upside down") << 180.0 << int(Qt::AlignCenter);
}

void TestDrawHelpers::textLandsInItsRectangle()
{
    QFETCH(double, angle);
    QFETCH(int, alignment);

    // A rectangle across the border of the first two tile columns and rows.
    const QRectF rect(100, 96, 150, 60);
    // Relies on a new image having alpha 0 everywhere, since Drawn and MaxAlpha recognise the text
    // by its alpha alone.
    RGBAImage image(300, 300);
    DrawTextW(image, QPainter::CompositionMode_SourceOver, 1.0, rect, QStringLiteral("Tile"), QBrush(Qt::black),
              TestFont(), angle, QTextOption(Qt::Alignment(alignment)));

    const QRect drawn = Drawn(image);
    QVERIFY(!drawn.isEmpty());
    QCOMPARE(MaxAlpha(image), 255);
    const QPointF centre = rect.center();
    if (angle == 0.0)
    {
        // The margin of one pixel leaves room for antialiased edges.
        QVERIFY(rect.adjusted(-1, -1, 1, 1).contains(QRectF(drawn)));
        // QRect::bottom is the last row inside the box, so this asks for ink both above row 128
        // and in or below it, that is, in two rows of tiles.
        QVERIFY(drawn.top() < 128 && drawn.bottom() >= 128);
        // This flag decides the vertical check as well, because the level rows pair left with top
        // and right with bottom. A row with another pairing would need its own check.
        const bool left = alignment & Qt::AlignLeft;
        QVERIFY(left ? drawn.left() < rect.left() + 10 : drawn.right() > rect.right() - 10);
        QVERIFY(left ? drawn.top() < rect.top() + 15 : drawn.bottom() > rect.bottom() - 15);
    }
    else
    {
        // Turned about the rectangle's centre: "Tile" is wider than tall, so
        // upright it is taller than wide; both stay centred.
        QCOMPARE(drawn.height() > drawn.width(), angle == 90.0);
        // The ink of a word is not centred exactly within its line, as ascent and descent differ,
        // so a few pixels of offset from (175, 126) are accepted.
        QVERIFY(qAbs(QRectF(drawn).center().x() - centre.x()) < 6);
        QVERIFY(qAbs(QRectF(drawn).center().y() - centre.y()) < 6);
    }
}

void TestDrawHelpers::textOpacity()
{
    RGBAImage image(200, 100);
    DrawTextW(image, QPainter::CompositionMode_SourceOver, 0.5, QRectF(10, 10, 180, 80), QStringLiteral("Half"),
              QBrush(Qt::black), TestFont(), 0.0, QTextOption());
    // Half of 255 is 127.5, so 127, 128 and 129 are all accepted.
    QVERIFY(qAbs(MaxAlpha(image) - 128) <= 1);
}

// Colour painted into black of every alpha: each channel is the exact
// quotient, which Qt's own store on processors with SSE4.1 only estimates
// (differently from one processor model to another).
void TestDrawHelpers::everyAlphaDividesBackExactly()
{
    RGBAImage image(256, 2);
    for (int a = 0; a < 256; ++a)
    {
        image.SetColor(a, 0, KLRGBA32i(quint32(a) << 24));
        // The second row holds white instead of black. SourceIn takes only the alpha from the
        // destination, so both rows must end up with the same words.
        image.SetColor(a, 1, KLRGBA32i(quint32(a) << 24 | 0x00FFFFFFu));
    }
    QPainterPath everything;
    everything.addRect(0, 0, 256, 2);
    const QRgb colour = qRgb(229, 152, 7);
    const RGBAImage before = image;
    FillPath(image, QPainter::CompositionMode_SourceIn, everything, QBrush(QColor(colour)));
    for (int y = 0; y < 2; ++y)
    {
        // Where alpha is 0 the painting changes nothing, and the pixel stays.
        QCOMPARE(image.GetColor(0, y).argb, before.GetColor(0, y).argb);
        for (int a = 1; a < 256; ++a)
        {
            // At alpha 1 the colour (229, 152, 7) premultiplies to (1, 1, 0) and divides back to
            // (255, 255, 0), so the expected word is 0x01FFFF00 and not the colour that was
            // painted.
            const quint32 expected = Straight(Premultiplied(quint32(a) << 24 | (colour & 0x00FFFFFFu)));
            QCOMPARE(image.GetColor(a, y).argb, expected);
        }
    }
}

void TestDrawHelpers::everyTileIsDetached_data()
{
    QTest::addColumn<Helper>("helper");
    QPainterPath corner;
    // The shape lies well inside the first tile, so the helpers have nothing to paint in the
    // others and must detach those all the same.
    corner.addRect(2, 2, 10, 10);
    QTest::newRow("DrawPath") << Helper([corner](RGBAImage& image) {
        DrawPath(image, QPainter::CompositionMode_SourceOver, corner, QPen(Qt::red));
    });
    QTest::newRow("FillPath") << Helper([corner](RGBAImage& image) {
        FillPath(image, QPainter::CompositionMode_SourceOver, corner, QBrush(Qt::red));
    });
    QTest::newRow("DrawTextW") << Helper([](RGBAImage& image) {
        DrawTextW(image, QPainter::CompositionMode_SourceOver, 1.0, QRectF(0, 0, 50, 50), QStringLiteral("x"),
                  QBrush(Qt::red), TestFont(), 0.0, QTextOption());
    });
    QTest::newRow("InvertImage, no channel") << Helper([](RGBAImage& image) { InvertImage(image, 0); });
}

void TestDrawHelpers::everyTileIsDetached()
{
    QFETCH(Helper, helper);

    RGBAImage image = PatternImage(300, 200);
    // Made before the helper runs, so any tile the helper leaves shared shows up as an equal
    // buffer address below. The words of the copy must also stay as they were.
    const RGBAImage copy = image;
    const QVector<quint32> before = TileGrid::Read(copy);

    helper(image);

    for (quint32 row = 0; row < image.GetTilesDown(); ++row)
        for (quint32 column = 0; column < image.GetTilesAcross(); ++column)
            QVERIFY(!SharesTile(image, copy, column, row));
    QCOMPARE(TileGrid::Read(copy), before);
}

void TestDrawHelpers::drawImageIsBlendOn_data()
{
    QTest::addColumn<bool>("qimageSource");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("preserveAlpha");
    for (bool qimageSource : {false, true})
    {
        const char* kind = qimageSource ? "QImage" : "tiled";
        // The named modes have the values of QPainter::CompositionMode, where Multiply is 13 and
        // Overlay 15; 200 is outside that enum. The positions cover a source that fits, one that
        // runs past the right and bottom edges, and one that starts above and left.
        QTest::addRow("%s, source over, inside", kind) << qimageSource << 0 << QPoint(20, 30) << 1.0 << false;
        QTest::addRow("%s, multiply, half, keep alpha", kind) << qimageSource << 13 << QPoint(150, 100) << 0.5 << true;
        QTest::addRow("%s, overlay, above left", kind) << qimageSource << 15 << QPoint(-70, -40) << 0.8 << false;
        QTest::addRow("%s, no rule", kind) << qimageSource << 200 << QPoint(129, 1) << 1.0 << true;
    }
}

void TestDrawHelpers::drawImageIsBlendOn()
{
    QFETCH(bool, qimageSource);
    QFETCH(int, mode);
    QFETCH(QPoint, position);
    QFETCH(double, opacity);
    QFETCH(bool, preserveAlpha);

    const RGBAImage source = PatternImage(170, 150);
    const QImage sourceImage = TileGrid::ToQImage(source, TileGrid::Read(source));
    RGBAImage destination = PatternImage(300, 200);
    // Cloned before the drawing starts, so that BlendOn works from the same pixels as DrawImage.
    RGBAImage expected = destination.Clone();
    // The landing rectangle has the size of the destination, 300 x 200, not that of the 170 x 150
    // source.
    const QRect landing(position, destination.GetSize());
    if (qimageSource)
    {
        DrawImage(destination, mode, position, sourceImage, opacity, preserveAlpha);
        BlendOn(sourceImage, sourceImage.rect(), unsigned(mode), expected, landing, opacity, preserveAlpha);
    }
    else
    {
        DrawImage(destination, mode, position, source, opacity, preserveAlpha);
        BlendOn(source, source.GetRect(), unsigned(mode), expected, landing, opacity, preserveAlpha);
    }
    QCOMPARE(TileGrid::Read(destination), TileGrid::Read(expected));
}

void TestDrawHelpers::drawImageAtPosition_data()
{
    QTest::addColumn<bool>("qimageSource");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("destinationSize");
    for (bool qimageSource : {false, true})
    {
        const char* kind = qimageSource ? "QImage" : "tiled";
        // Only 70 x 70 source pixels fit here. In the next row 70 x 40 remain, beginning at source
        // pixel (30, 60), and in the last one none, as x = 300 is the first column past the edge.
        QTest::addRow("%s, 100x100 at (50, 50) onto 120x120", kind)
            << qimageSource << QPoint(50, 50) << QSize(120, 120);
        QTest::addRow("%s, above left, across tiles", kind) << qimageSource << QPoint(-30, -60) << QSize(300, 200);
        QTest::addRow("%s, beyond the destination", kind) << qimageSource << QPoint(300, 0) << QSize(300, 200);
    }
}

void TestDrawHelpers::drawImageAtPosition()
{
    QFETCH(bool, qimageSource);
    QFETCH(QPoint, position);
    QFETCH(QSize, destinationSize);

    RGBAImage source(100, 100);
    TileGrid::Write(source, TileGrid::Pattern(source));
    const QVector<quint32> sourceGrid = TileGrid::Read(source);
    RGBAImage destination(unsigned(destinationSize.width()), unsigned(destinationSize.height()));
    // A half-transparent fill that differs from plain black or white, so a pixel blended with it
    // instead of replaced would stand out.
    destination.Fill(0x80405060u);
    const QVector<quint32> before = TileGrid::Read(destination);

    // Source mode at full opacity copies the source pixels.
    if (qimageSource)
        DrawImage(destination, 3, position, TileGrid::ToQImage(source, sourceGrid), 1.0, false);
    else
        DrawImage(destination, 3, position, source, 1.0, false);

    const QVector<quint32> after = TileGrid::Read(destination);
    const QRect landed = QRect(position, QSize(100, 100)) & destination.GetRect();
    // Visits visible pixels only, but the index uses the grid's width because hidden columns lie
    // between the rows.
    for (int y = 0; y < destination.GetHeight(); ++y)
    {
        for (int x = 0; x < destination.GetWidth(); ++x)
        {
            const int index = y * TileGrid::Columns(destination) + x;
            // For the 120 x 120 destination, pixel (119, 119) takes source pixel (69, 69), which
            // is index 69 * 128 + 69 = 8901 in the source grid.
            const quint32 want = landed.contains(x, y)
                                     ? sourceGrid[(y - position.y()) * TileGrid::Columns(source) + x - position.x()]
                                     : before[index];
            // QFAIL ends the test at the first wrong pixel and prints both words as eight hex
            // digits, where QCOMPARE would give no position.
            if (after[index] != want)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(after[index], 8, 16, QLatin1Char('0'))
                                     .arg(want, 8, 16, QLatin1Char('0'))));
        }
    }
}

void TestDrawHelpers::invertImage_data()
{
    QTest::addColumn<unsigned>("channels");
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<quint32>("inverted");
    // Bit 1 selects red, 2 green, 4 blue and 8 alpha, and a selected channel c becomes 255 - c:
    // 0x10 turns into 0xEF. Higher bits have no effect, as the last row expects.
    QTest::newRow("colours") << 7u << 0xFF102030u << 0xFFEFDFCFu;
    QTest::newRow("alpha") << 8u << 0xFF102030u << 0x00102030u;
    QTest::newRow("red") << 1u << 0xFF102030u << 0xFFEF2030u;
    QTest::newRow("green") << 2u << 0xFF102030u << 0xFF10DF30u;
    QTest::newRow("blue") << 4u << 0xFF102030u << 0xFF1020CFu;
    QTest::newRow("all") << 15u << 0x00FF7F01u << 0xFF0080FEu;
    QTest::newRow("none") << 0u << 0x12345678u << 0x12345678u;
    QTest::newRow("other bits") << 0xFFFFFFF0u << 0x12345678u << 0x12345678u;
}

void TestDrawHelpers::invertImage()
{
    QFETCH(unsigned, channels);
    QFETCH(quint32, pixel);
    QFETCH(quint32, inverted);

    RGBAImage image(300, 200);
    image.FillTiles(pixel);
    InvertImage(image, channels);
    // Every pixel of the grid, the hidden ones too.
    for (quint32 word : TileGrid::Read(image))
        QCOMPARE(word, inverted);

    // Over differing pixels: the bits each channel chooses, nothing else.
    const quint32 flipped = inverted ^ pixel;
    RGBAImage pattern = PatternImage(300, 200);
    InvertImage(pattern, channels);
    const QVector<quint32> before = TileGrid::Pattern(pattern);
    const QVector<quint32> after = TileGrid::Read(pattern);
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(after[i], before[i] ^ flipped);
}

void TestDrawHelpers::masksFromSource_data()
{
    QTest::addColumn<MaskBuilder>("builder");
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<quint32>("hidden");
    // The << of a data row takes its type from the operand, so the functions are turned into
    // MaskBuilder pointers first to fit the column.
    const MaskBuilder luminance = CreateFromSourceMask;
    const MaskBuilder transparency = CreateFromTransparancyMask;
    QTest::newRow("luminance, grey") << luminance << 0xFF808080u << 0x80000000u << 0xFF000000u;
    QTest::newRow("luminance, white") << luminance << 0xFFFFFFFFu << 0xFF000000u << 0xFF000000u;
    // Alpha plays no part in the luminance mask: transparent white gives the same 0xFF as opaque
    // white.
    QTest::newRow("luminance, transparent white") << luminance << 0x00FFFFFFu << 0xFF000000u << 0xFF000000u;
    // Red, green and blue give 87, 127 and 39, which add up to 253 while white gives 255. Adding
    // whole numbers per channel would therefore fail the white row.
    QTest::newRow("luminance, red") << luminance << 0xFFFF0000u << 0x57000000u << 0xFF000000u;
    QTest::newRow("luminance, green") << luminance << 0x0000FF00u << 0x7F000000u << 0xFF000000u;
    QTest::newRow("luminance, blue") << luminance << 0x000000FFu << 0x27000000u << 0xFF000000u;
    QTest::newRow("transparency") << transparency << 0x40123456u << 0x40000000u << 0u;
    QTest::newRow("transparency, opaque") << transparency << 0xFFFFFFFFu << 0xFF000000u << 0u;
}

void TestDrawHelpers::masksFromSource()
{
    QFETCH(MaskBuilder, builder);
    QFETCH(quint32, pixel);
    QFETCH(quint32, mask);
    QFETCH(quint32, hidden);

    // Hidden pixels of the source carry the same value: the mask must not take
    // them over.
    RGBAImage source(300, 200);
    source.FillTiles(pixel);
    // Starts at another size than the source, so the builder has to resize it.
    RGBAImage result(5, 5);
    builder(result, source);
    QCOMPARE(result.GetSize(), source.GetSize());
    const QVector<quint32> grid = TileGrid::Read(result);
    for (int i = 0; i < grid.size(); ++i)
        QCOMPARE(grid[i], TileGrid::Inside(result, i) ? mask : hidden);
}

void TestDrawHelpers::filledMasks_data()
{
    QTest::addColumn<MaskBuilder>("builder");
    QTest::addColumn<quint32>("fill");
    QTest::addColumn<QSize>("size");
    QTest::newRow("reveal all") << MaskBuilder(CreateRevealAllMask) << 0xFF000000u << QSize(300, 200);
    QTest::newRow("hide all") << MaskBuilder(CreateHideAllMask) << 0u << QSize(300, 200);
    QTest::newRow("reveal all, one tile") << MaskBuilder(CreateRevealAllMask) << 0xFF000000u << QSize(128, 128);
}

void TestDrawHelpers::filledMasks()
{
    QFETCH(MaskBuilder, builder);
    QFETCH(quint32, fill);
    QFETCH(QSize, size);

    // Only the source's size counts: its pixels differ from the fill.
    const RGBAImage source = PatternImage(size.width(), size.height());
    // Narrower and taller than the sources, so its old size and pixels must both be replaced.
    RGBAImage mask = PatternImage(20, 500);
    builder(mask, source);
    QCOMPARE(mask.GetSize(), size);
    // Unlike the masks made from pixels, these expect the hidden pixels to hold the fill too.
    for (quint32 word : TileGrid::Read(mask))
        QCOMPARE(word, fill);
}

void TestDrawHelpers::masksOfEmptySource()
{
    const RGBAImage source;
    for (MaskBuilder builder :
         {MaskBuilder(CreateHideAllMask), MaskBuilder(CreateRevealAllMask), MaskBuilder(CreateFromSourceMask),
          MaskBuilder(CreateFromTransparancyMask)})
    {
        // Not empty at first, so the builder has to clear it and cannot pass by returning early.
        RGBAImage mask(10, 10);
        builder(mask, source);
        QVERIFY(mask.IsEmpty());
        // The product is 0 as soon as either count is 0, so the test does not demand that both
        // are.
        QCOMPARE(mask.GetTilesAcross() * mask.GetTilesDown(), 0u);
    }
}

VARNEX_TEST_MAIN(TestDrawHelpers)
#include "tst_drawhelpers.moc"
