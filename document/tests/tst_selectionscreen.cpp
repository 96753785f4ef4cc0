// The selection picture drawn over the document: the traced outline in ants
// mode (closed, one pixel edge per boundary, inside meaning alpha of at least
// 128) with its moving stripes, the shield over the unselected area in shield
// mode, and scrolling.

#include "ViewportFixture.h"

using namespace ViewportFixture;

namespace
{
// The documents in these tests are filled with this same opaque red, so a pixel of another colour
// inside the document was drawn by the selection picture. Black and white stripes can't be
// mistaken for it.
const QRgb SelectionScreenRed = 0xFFFF0000u;

// The number of rows k by which the stripes of the outline stand moved down:
// picture pixel (x, y) of the outline is black when (x - (y - k)) mod 8 is at
// most 4, white otherwise. -1 when no single k fits.
int SelectionScreenPhase(const QImage& screen)
{
    // Stays -1 when no phase fits, and also when the picture holds no black or white pixel,
    // because any then remains false for every k.
    int found = -1;
    for (int k = 0; k < 8; ++k)
    {
        bool fits = true;
        bool any = false;
        for (int y = 0; y < screen.height() && fits; ++y)
        {
            for (int x = 0; x < screen.width() && fits; ++x)
            {
                // Red, transparent and blended pixels say nothing about the stripes and are passed
                // over; only opaque black and opaque white are judged.
                const QRgb p = screen.pixel(x, y);
                if (p != 0xFF000000u && p != 0xFFFFFFFFu)
                    continue;
                any = true;
                // The remainder of a negative number is negative in C++, so 8 is added before the
                // second remainder. For x = 0, y = 3, k = 0 the value is -3, then 5, which is
                // above 4 and so must be white. Five of the eight steps are black and three are
                // white.
                fits = (p == 0xFF000000u) == ((((x - (y - k)) % 8) + 8) % 8 <= 4);
            }
        }
        if (fits && any)
        {
            // A second fitting k means the pixels are too few to tell the phases apart. A lone
            // black pixel, for example, fits five of them.
            if (found >= 0)
                return -1;
            found = k;
        }
    }
    return found;
}

// A point off the picture counts as unpainted, and the bounds test keeps pixel() from being asked
// for it. Transparent pixels around the document are not red and so count as painted, which
// callers have to allow for.
bool SelectionScreenPainted(const QImage& screen, int x, int y)
{
    return QRect(QPoint(0, 0), screen.size()).contains(x, y) && screen.pixel(x, y) != SelectionScreenRed;
}
} // namespace

class TestSelectionScreen : public QObject
{
    Q_OBJECT

private slots:
    void closedOutline_data()
    {
        QTest::addColumn<QPoint>("square");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<int>("alpha");
        QTest::newRow("inside") << QPoint(20, 15) << QPoint(0, 0) << 255;
        QTest::newRow("scrolled") << QPoint(30, 25) << QPoint(12, 9) << 255;
        // With the picture starting at (-6, -6), the square's corner lands at (6, 6) and its left
        // and top sides run along the document's own border.
        QTest::newRow("document corner") << QPoint(0, 0) << QPoint(-6, -6) << 255;
        // The square ends exactly at the document's last column and row (50 + 10 = 60, 40 + 10 =
        // 50). In the picture it starts at (45, 37), so the right and bottom sides are still in
        // view.
        QTest::newRow("far corner") << QPoint(50, 40) << QPoint(5, 3) << 255;
        QTest::newRow("alpha 128 is inside") << QPoint(20, 15) << QPoint(0, 0) << 128;
    }
    void closedOutline()
    {
        QFETCH(QPoint, square);
        QFETCH(QPoint, position);
        QFETCH(int, alpha);
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DocumentFixture::Filled(QSize(60, 50), 0xFFFF0000u));
        QVERIFY(document);
        Select(document, SelectionOf(QSize(10, 10), quint8(alpha)), square);
        KLViewport viewport;
        viewport.EnableSelectionAnts(true);
        Show(viewport, document, QSize(60, 50), 1.0, position);
        const QImage screen = ScreenImage(viewport);
        // Picture position of the square's upper left pixel at scale 1: for the scrolled row, (30,
        // 25) - (12, 9) = (18, 16).
        const QPoint c = square - position;
        // Every boundary pixel edge has its segment, on all four sides.
        for (int k = 0; k < 10; ++k)
        {
            // A boundary lies between two pixels, and the segment may be drawn on either of them.
            // For the left side those are the columns c.x() - 1 and c.x(), for the right side
            // c.x() + 9 and c.x() + 10.
            QVERIFY2(SelectionScreenPainted(screen, c.x() - 1, c.y() + k) ||
                         SelectionScreenPainted(screen, c.x(), c.y() + k),
                     qPrintable(QStringLiteral("left, row %1").arg(k)));
            QVERIFY2(SelectionScreenPainted(screen, c.x() + 9, c.y() + k) ||
                         SelectionScreenPainted(screen, c.x() + 10, c.y() + k),
                     qPrintable(QStringLiteral("right, row %1").arg(k)));
            QVERIFY2(SelectionScreenPainted(screen, c.x() + k, c.y() - 1) ||
                         SelectionScreenPainted(screen, c.x() + k, c.y()),
                     qPrintable(QStringLiteral("top, column %1").arg(k)));
            QVERIFY2(SelectionScreenPainted(screen, c.x() + k, c.y() + 9) ||
                         SelectionScreenPainted(screen, c.x() + k, c.y() + 10),
                     qPrintable(QStringLiteral("bottom, column %1").arg(k)));
        }
        // Nothing inside the square or away from its boundary.
        const QRect band(c - QPoint(1, 1), QSize(12, 12));
        // Between band and inner lies a ring two pixels wide, the one place where the outline may
        // be. With c.x() = 20 the band spans columns 19 to 30 and inner 21 to 28, which leaves 19,
        // 20, 29 and 30.
        const QRect inner(c + QPoint(1, 1), QSize(8, 8));
        const QRect documentArea(-position, QSize(60, 50));
        for (int y = 0; y < screen.height(); ++y)
        {
            for (int x = 0; x < screen.width(); ++x)
            {
                // Outside the document the picture isn't red, so SelectionScreenPainted would
                // report pixels there that have nothing to do with the outline.
                if (!documentArea.contains(x, y))
                    continue;
                if ((!band.contains(x, y) || inner.contains(x, y)) && SelectionScreenPainted(screen, x, y))
                    QFAIL(qPrintable(QStringLiteral("(%1,%2) painted").arg(x).arg(y)));
            }
        }
    }

    void nothingInsideNoOutline_data()
    {
        QTest::addColumn<int>("alpha");
        // One below the limit that the last row of closedOutline_data tests from the other side.
        QTest::newRow("alpha 127 is outside") << 127;
        QTest::newRow("alpha 1") << 1;
    }
    void nothingInsideNoOutline()
    {
        QFETCH(int, alpha);
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DocumentFixture::Filled(QSize(60, 50), 0xFFFF0000u));
        QVERIFY(document);
        Select(document, SelectionOf(QSize(10, 10), quint8(alpha)), QPoint(20, 15));
        KLViewport viewport;
        viewport.EnableSelectionAnts(true);
        Show(viewport, document, QSize(60, 50), 1.0, QPoint(0, 0));
        QImage nothing(60, 50, QImage::Format_ARGB32);
        nothing.fill(0u);
        // An all-zero picture of the same size stands for no pixel differing from red, so a single
        // stray stripe pixel fails the comparison.
        QCOMPARE(Differing(ScreenImage(viewport), SelectionScreenRed), nothing);
    }

    void shield_data()
    {
        QTest::addColumn<bool>("withSelection");
        QTest::newRow("selection") << true;
        QTest::newRow("no selection") << false;
    }
    // Without a selection the whole document counts as unselected, so the points that were clear
    // or half covered in the first case are expected fully black.
    void shield()
    {
        QFETCH(bool, withSelection);
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DocumentFixture::Filled(QSize(40, 20), 0xFFFF0000u));
        QVERIFY(document);
        if (withSelection)
        {
            // Columns 0-9 selected, 10-19 half, 20-29 not at all, in rows 0-9.
            DocumentFixture::Image mask(30, 10);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 30; ++x)
                    mask.SetColor(x, y, KLRGBA32i(x < 10 ? 0xFF000000u : x < 20 ? 0x80000000u : 0u));
            Select(document, mask, QPoint(0, 0));
        }
        KLViewport viewport;
        viewport.SetSelectionMode(KLViewport::SelectionShieldMode);
        viewport.EnableSelectionAnts(true);
        // The document lies at (15, 15) of the picture.
        Show(viewport, document, QSize(70, 50), 1.0, QPoint(-15, -15));
        const QImage screen = ScreenImage(viewport);
        const QRgb black = 0xFF000000u;
        if (withSelection)
        {
            QCOMPARE(screen.pixel(15 + 5, 15 + 5), SelectionScreenRed);
            // Half selected means half shielded: black over red 255 at alpha 0x80 leaves about
            // 128. The tolerance of 1 absorbs rounding in the blend.
            QVERIFY(qAbs(qRed(screen.pixel(15 + 15, 15 + 5)) - 128) <= 1);
            QCOMPARE(qGreen(screen.pixel(15 + 15, 15 + 5)), 0);
            QCOMPARE(qAlpha(screen.pixel(15 + 15, 15 + 5)), 255);
        }
        else
        {
            QCOMPARE(screen.pixel(15 + 5, 15 + 5), black);
            QCOMPARE(screen.pixel(15 + 15, 15 + 5), black);
        }
        QCOMPARE(screen.pixel(15 + 25, 15 + 5), black);
        // Document pixel (35, 15) lies beyond the 30 by 10 mask in both directions and is shielded
        // like a mask pixel of alpha 0.
        QCOMPARE(screen.pixel(15 + 35, 15 + 15), black);
        // Outside the document nothing is shielded: far out the picture stays
        // transparent, the frame keeps its colour.
        QCOMPARE(screen.pixel(2, 2), 0u);
        QCOMPARE(screen.pixel(68, 48), 0u);

        // The same colour again queues nothing; another one redraws.
        QSignalSpy changed(&viewport, &KLViewport::ScreenChanged);
        // Black is already in force, as the pixels above show without a colour having been set, so
        // this call must emit no ScreenChanged.
        viewport.SetSelectionShieldColor(Qt::black);
        Settle();
        QCOMPARE(changed.count(), 0);
        viewport.SetSelectionShieldColor(Qt::blue);
        Settle();
        QCOMPARE(ScreenImage(viewport).pixel(15 + 25, 15 + 5), 0xFF0000FFu);
    }

    void antsStepThroughEightPhases()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DocumentFixture::Filled(QSize(40, 30), 0xFFFF0000u));
        QVERIFY(document);
        // The sides of 20 pixels are longer than the stripe period of 8, so each step of the
        // pattern occurs on them and a single phase can fit.
        Select(document, SelectionOf(QSize(20, 12), 255), QPoint(5, 5));
        KLViewport viewport;
        Show(viewport, document, QSize(40, 30), 1.0, QPoint(0, 0));
        // The ants start once the viewport has a document with a selection.
        QSignalSpy changed(&viewport, &KLViewport::ScreenChanged);
        // The spy is connected first, so the change that starts the ants can't slip by before the
        // wait.
        viewport.EnableSelectionAnts(true);
        QTRY_VERIFY(changed.count() > 0);
        Settle();
        // Each tick moves the stripes one row down: every picture shows the
        // pattern at one phase, and pictures of the same phase are equal.
        QList<QImage> pictures{ScreenImage(viewport)};
        QList<int> phases{SelectionScreenPhase(pictures.first())};
        while (pictures.size() < 12)
        {
            // The count is taken before waiting, so the loop goes on only after a further change.
            // More than one tick may pass until the picture is taken, so neighbouring entries need
            // not be one phase apart.
            const int seen = changed.count();
            QTRY_VERIFY(changed.count() > seen);
            Settle();
            pictures.append(ScreenImage(viewport));
            phases.append(SelectionScreenPhase(pictures.last()));
            QVERIFY2(phases.last() >= 0, "stripes of no phase");
        }
        QVERIFY(phases.first() >= 0);
        QSet<int> distinct;
        for (int i = 0; i < pictures.size(); ++i)
        {
            distinct.insert(phases.at(i));
            // Works in both directions: equal phases need equal pictures, and different phases
            // need different ones. Twelve pictures share eight phases, so some pairs of equal
            // phase are certain to occur.
            for (int j = 0; j < i; ++j)
                QCOMPARE(pictures.at(i) == pictures.at(j), phases.at(i) == phases.at(j));
        }
        // Fewer than eight are accepted because ticks can pass between two pictures.
        QVERIFY(distinct.size() >= 4);
        // Only the stripes move: the outline stays.
        QCOMPARE(Differing(pictures.at(3), SelectionScreenRed), Differing(pictures.at(0), SelectionScreenRed));
    }

    void scrollSeriesEndAsAFreshRender_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("scale");
        QTest::newRow("ants, scale 1") << 1 << 1.0;
        QTest::newRow("ants, scale 2.5") << 1 << 2.5;
        QTest::newRow("shield, scale 0.5") << 2 << 0.5;
        QTest::newRow("shield, scale 3") << 2 << 3.0;
    }
    void scrollSeriesEndAsAFreshRender()
    {
        QFETCH(int, mode);
        QFETCH(double, scale);
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DocumentFixture::Filled(QSize(50, 40), 0xFFFF0000u));
        QVERIFY(document);
        DocumentFixture::Image mask(20, 15);
        // The alphas jump back and forth across 128, which gives a ragged outline: in row 0, x = 7
        // yields 119 and is outside, x = 8 yields 136 and is inside.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 20; ++x)
                mask.SetColor(x, y, KLRGBA32i(quint32((x * 17 + y * 29) & 0xFF) << 24));
        Select(document, mask, QPoint(12, 9));
        // Both viewports go through the same setup, so the way they reached the last position is
        // the one difference between them.
        auto open = [&](KLViewport& viewport, const QPoint& position)
        {
            viewport.SetSelectionMode(KLViewport::SelectionMode(mode));
            viewport.EnableSelectionAnts(true);
            Show(viewport, document, QSize(35, 30), scale, position);
        };
        KLViewport scrolled;
        open(scrolled, QPoint(-10, -10));
        // The series mixes long jumps, some beyond the document's edges, with a step of just two
        // pixels each way from (20, 21) to (22, 19).
        const QList<QPoint> positions{QPoint(3, 4),   QPoint(-20, 30), QPoint(100, 2), QPoint(20, 21),
                                      QPoint(22, 19), QPoint(-5, -29), QPoint(8, 8)};
        for (int i = 0; i < positions.size(); ++i)
        {
            scrolled.ScrollContents(positions.at(i));
            // Settling after even steps alone leaves steps 1, 3 and 5 pending when the next scroll
            // arrives, so scrolls that pile up are covered as well as single ones.
            if (i % 2 == 0)
                Settle();
        }
        Settle();
        KLViewport fresh;
        open(fresh, positions.last());
        // The stripes of the two viewports may stand at different phases.
        if (mode == 1)
            QCOMPARE(Differing(ScreenImage(scrolled), SelectionScreenRed),
                     Differing(ScreenImage(fresh), SelectionScreenRed));
        else
            QCOMPARE(ScreenImage(scrolled), ScreenImage(fresh));
    }
};

VARNEX_TEST_MAIN(TestSelectionScreen)
#include "tst_selectionscreen.moc"
