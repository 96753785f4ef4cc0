// The document picture of the viewport: the scaled composite follows the
// document-to-picture mapping at every scale and scroll position, updates draw
// only their (united) rectangle, scrolls shift the picture and draw only the
// uncovered strips, the checks under transparent areas, and documents or
// viewports that give nothing to show.

#include "KLChannelModel.h"
#include "KLRGBA32ColorProfileTransform.h"
#include "KLRGBChannelFilter.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"
#include "ViewportFixture.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

using namespace ViewportFixture;

namespace
{
// Tests write this colour into the composite after a first picture has been drawn, so a picture
// pixel that shows it was read from the composite later than that change.
const quint32 DocumentScreenNew = 0xFF3366CCu;

// The colour a picture pixel shows, as an opaque ARGB value.
QRgb DocumentScreenPixel(const QImage& screen, int x, int y)
{
    return screen.pixel(x, y);
}
} // namespace

// Rendering runs as a job beside the calls, so a test that changes something calls Settle before
// it reads the picture; leaving that out would compare a picture from before the change. Each test
// declares its DocumentFixture before its viewport, so a viewport on the stack is destroyed first,
// while the fixture still exists. Slots ending in _data supply the rows that the slot of the same
// name fetches.
class TestDocumentScreen : public QObject
{
    Q_OBJECT

private slots:
    // The position is the picture pixel shown in the view's top left corner; a negative one puts
    // the document inside the view with a margin. For "1 centred" the margins are (160 - 100) / 2
    // = 30 and (120 - 80) / 2 = 20, hence (-30, -20).
    void mapping_data()
    {
        QTest::addColumn<QSize>("documentSize");
        QTest::addColumn<QSize>("viewSize");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("0.05 centred") << QSize(700, 500) << QSize(120, 90) << 0.05 << QPoint(-40, -20);
        QTest::newRow("0.05 scrolled") << QSize(1300, 900) << QSize(40, 30) << 0.05 << QPoint(13, 7);
        QTest::newRow("1 centred") << QSize(100, 80) << QSize(160, 120) << 1.0 << QPoint(-30, -20);
        QTest::newRow("1 scrolled") << QSize(300, 200) << QSize(160, 120) << 1.0 << QPoint(50, 33);
        QTest::newRow("3 centred") << QSize(31, 17) << QSize(160, 120) << 3.0 << QPoint(-33, -35);
        QTest::newRow("3 scrolled") << QSize(200, 150) << QSize(160, 120) << 3.0 << QPoint(301, 177);
        QTest::newRow("40 centred") << QSize(3, 2) << QSize(200, 150) << 40.0 << QPoint(-40, -2);
        // The view starts inside a document pixel: 1013 = 25 * 40 + 13, so the first column shown
        // is document column 25 with 13 of its 40 picture columns already cut off.
        QTest::newRow("40 scrolled") << QSize(60, 50) << QSize(150, 110) << 40.0 << QPoint(1013, 777);
        QTest::newRow("0.37 uneven") << QSize(333, 211) << QSize(150, 110) << 0.37 << QPoint(-7, 3);
    }
    void mapping()
    {
        QFETCH(QSize, documentSize);
        QFETCH(QSize, viewSize);
        QFETCH(double, scale);
        QFETCH(QPoint, position);
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        KLViewport viewport;
        Show(viewport, document, viewSize, scale, position);
        const QImage screen = ScreenImage(viewport);
        QCOMPARE(screen.size(), viewSize);
        QString message;
        // QVERIFY2 evaluates the condition before the description, so the message can be filled by
        // the call and printed in the same statement.
        QVERIFY2(FollowsMapping(screen, position, documentSize, scale, &message), qPrintable(message));
    }

    void styledCompositeShownWhileTheStyleIsOn()
    {
        DocumentFixture fixture;
        const QSize documentSize(90, 60);
        // The last argument asks for a document whose style is on; the check of GetStyleState
        // makes sure of it, since otherwise the test would look at the plain composite.
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize), true);
        QVERIFY(document);
        QVERIFY(document->GetStyleState());
        KLViewport viewport;
        Show(viewport, document, QSize(70, 50), 1.5, QPoint(-4, 9));
        QString message;
        QVERIFY2(FollowsMapping(ScreenImage(viewport), QPoint(-4, 9), documentSize, 1.5, &message),
                 qPrintable(message));
        // The plain composite changes unseen: its updates are ignored while
        // the styled composite is shown, and the styled one is unchanged.
        FillComposite(document, QRect(QPoint(0, 0), documentSize), DocumentScreenNew);
        // A null rectangle stands for the whole document, so a viewport that followed this signal
        // would turn wholly to the new colour.
        emit document->CompositionChanged(QRect());
        // This update does concern the shown composite and may be drawn, but it has to be read
        // from the styled one. Reading the plain one here would put the new colour into the
        // picture.
        emit document->StyledCompositionChanged(QRect(10, 10, 5, 5));
        Settle();
        QVERIFY2(FollowsMapping(ScreenImage(viewport), QPoint(-4, 9), documentSize, 1.5, &message),
                 qPrintable(message));
    }

    void farEdgeOfALargeDocument()
    {
        // 10000 pixels wide at scale 40: the picture is 400000 pixels wide and
        // its mapping needs 64-bit products.
        DocumentFixture fixture;
        const QSize documentSize(10000, 40);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        KLViewport viewport;
        // Of the 200 view columns, 150 still lie on the picture and 50 lie beyond its right edge.
        // The height is 40 * 40 = 1600 rows, so rows 1000 to 1099 are inside. A product such as
        // 400000 * 10000 = 4000000000 no longer fits a signed 32-bit integer.
        const QPoint position(400000 - 150, 1000);
        Show(viewport, document, QSize(200, 100), 40.0, position);
        const QImage screen = ScreenImage(viewport);
        QString message;
        QVERIFY2(FollowsMapping(screen, position, documentSize, 40.0, &message), qPrintable(message));
        // The last document column fills the last 40 picture columns.
        QCOMPARE(screen.pixel(149, 10), DistinctColour(9999, 25));
        // View column 110 is picture column 399960, and 399960 / 40 = 9999 exactly, the first of
        // the last document column; 399959 still belongs to column 9998. Row 10 is picture row
        // 1010, and 1010 / 40 gives document row 25.
        QCOMPARE(screen.pixel(110, 10), DistinctColour(9999, 25));
        QCOMPARE(screen.pixel(109, 10), DistinctColour(9998, 25));
    }

    void reducedLevelsShowTheSamePixels_data()
    {
        // Sizes at which every sampled row and column is a multiple of a
        // power of two, so that the picture can be read from a reduced level,
        // and sizes at which it cannot; every pixel of the document differs,
        // so any other pixel picked shows. The bound is no difference at all.
        QTest::addColumn<QSize>("documentSize");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("0.5") << QSize(640, 480) << 0.5 << QPoint(37, 21);
        QTest::newRow("0.25") << QSize(1024, 768) << 0.25 << QPoint(-11, 5);
        QTest::newRow("0.1") << QSize(1000, 800) << 0.1 << QPoint(-30, -20);
        // 2560 * 0.05 = 128 picture columns, so the samples lie 20 document pixels apart, at
        // multiples of 4 that the level of every fourth pixel contains. With the 2561 columns of
        // the last row the step is no longer a whole 20.
        QTest::newRow("0.05") << QSize(2560, 1280) << 0.05 << QPoint(-20, -40);
        QTest::newRow("1/8, level 3") << QSize(1024, 768) << 0.125 << QPoint(-20, 4);
        QTest::newRow("1/16, level 4") << QSize(2048, 1024) << 0.0625 << QPoint(-10, -30);
        QTest::newRow("0.27 uneven, full resolution") << QSize(1111, 777) << 0.27 << QPoint(7, -3);
        QTest::newRow("0.05 odd size, full resolution") << QSize(2561, 1279) << 0.05 << QPoint(3, 2);
    }
    void reducedLevelsShowTheSamePixels()
    {
        QFETCH(QSize, documentSize);
        QFETCH(double, scale);
        QFETCH(QPoint, position);
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        KLViewport viewport;
        Show(viewport, document, QSize(180, 120), scale, position);
        QString message;
        QVERIFY2(FollowsMapping(ScreenImage(viewport), position, documentSize, scale, &message), qPrintable(message));
        // Strips after a scroll, an update, and a whole redraw from levels
        // already built.
        const QPoint scrolled = position + QPoint(9, -7);
        // The position moves by (9, -7), so the old picture shifts left and down, and 9 columns at
        // the right and 7 rows at the top are uncovered. Those strips must pick the same document
        // pixels as a whole redraw would.
        viewport.ScrollContents(scrolled);
        Settle();
        QVERIFY2(FollowsMapping(ScreenImage(viewport), scrolled, documentSize, scale, &message), qPrintable(message));
        // The composite has not changed, so the update must leave the same pixels even though the
        // reduced tiles it touches have to be built again.
        emit document->CompositionChanged(QRect(100, 60, 300, 200));
        Settle();
        // Scaling to the scale already in use, at the first position, forces a whole redraw and
        // not just strips.
        viewport.Scale(scale, position);
        Settle();
        QVERIFY2(FollowsMapping(ScreenImage(viewport), position, documentSize, scale, &message), qPrintable(message));
    }

    void editDropsTheReducedTilesItTouches()
    {
        // At scale 0.25 the picture comes from the level of every fourth
        // pixel, whose tiles hold 512 x 512 document pixels. The composite is
        // written behind the viewport's back in three places; only the first
        // is announced.
        DocumentFixture fixture;
        const QSize documentSize(2048, 1024);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        KLViewport viewport;
        Show(viewport, document, QSize(512, 256), 0.25, QPoint(0, 0));
        // At 512 pixels a tile, (100, 100) and (448, 448) both fall in tile (0, 0), while (1500,
        // 700) falls in tile (2, 1). Divided by 4 they appear at picture pixels (25, 25), (112,
        // 112) and (375, 175).
        const QRect announced(100, 100, 8, 8);
        const QRect sameTile(448, 448, 8, 8);
        const QRect otherTile(1500, 700, 8, 8);
        for (const QRect& rect : {announced, sameTile, otherTile})
            FillComposite(document, rect, DocumentScreenNew);
        emit document->CompositionChanged(announced);
        Settle();
        // The next frame shows the edit.
        QCOMPARE(ScreenImage(viewport).pixel(25, 25), DocumentScreenNew);
        // The third change was not announced, so the picture keeps the old colour there although
        // the composite already holds the new one.
        QCOMPARE(ScreenImage(viewport).pixel(375, 175), DistinctColour(1500, 700));
        // A whole redraw reads the levels: the announced tile was built again
        // from the composite, the other kept what it had.
        viewport.Scale(0.25, QPoint(0, 0));
        Settle();
        const QImage screen = ScreenImage(viewport);
        QCOMPARE(screen.pixel(25, 25), DocumentScreenNew);
        // This change was not announced either; it shows because a dropped tile is built again as
        // a whole, from the composite as it is now.
        QCOMPARE(screen.pixel(112, 112), DocumentScreenNew);
        QCOMPARE(screen.pixel(375, 175), DistinctColour(1500, 700));
        // Picture pixel 24 samples document pixel 96, which lies just outside the announced
        // rectangle that starts at 100, so it must keep its colour after the tile is rebuilt.
        QCOMPARE(screen.pixel(24, 24), DistinctColour(96, 96));
        // Announcing the other change shows it too.
        emit document->CompositionChanged(otherTile);
        Settle();
        QCOMPARE(ScreenImage(viewport).pixel(375, 175), DocumentScreenNew);
    }

    void updatesDrawTheirUnion_data()
    {
        QTest::addColumn<QList<QRect>>("updates");
        QTest::addColumn<QRect>("drawn");
        // At scale 1 an update grows by one document pixel and one picture
        // pixel on each side, cut to the document.
        QTest::newRow("two rectangles") << QList<QRect>{QRect(0, 0, 10, 10), QRect(20, 20, 10, 10)}
                                        << QRect(0, 0, 32, 32);
        // One document pixel and one picture pixel are 2 pixels on each side at scale 1: the start
        // moves from (40, 30) to (38, 28) and the size grows from 5 to 9.
        QTest::newRow("one inside") << QList<QRect>{QRect(40, 30, 5, 5)} << QRect(38, 28, 9, 9);
        // A null rectangle means the whole document, and it must not get lost when it is united
        // with a smaller one: the batch draws all 100 x 80 pixels.
        QTest::newRow("null rectangle") << QList<QRect>{QRect(5, 5, 2, 2), QRect()} << QRect(0, 0, 100, 80);
        QTest::newRow("inverted rectangle")
            << QList<QRect>{QRect(QPoint(30, 30), QPoint(20, 20)), QRect(1, 1, 1, 1)} << QRect(0, 0, 100, 80);
    }
    // The rectangles are drawn as one bounding rectangle, not one by one. For the first row (0, 0,
    // 10, 10) and (20, 20, 10, 10) unite to 30 x 30, and growing by 2 at the right and bottom
    // gives 32 x 32, the other two sides being cut at the document's edge.
    void updatesDrawTheirUnion()
    {
        QFETCH(QList<QRect>, updates);
        QFETCH(QRect, drawn);
        DocumentFixture fixture;
        const QSize documentSize(100, 80);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        KLViewport viewport;
        // With scale 1, position (0, 0) and a view as large as the document, picture and document
        // coordinates are the same, so the expected rectangles can be compared without conversion.
        Show(viewport, document, documentSize, 1.0, QPoint(0, 0));
        // The whole composite changes without being announced, so the colour of a picture pixel
        // tells whether it was drawn again. This has to come before the first signal, or a job
        // could still read old pixels.
        FillComposite(document, QRect(QPoint(0, 0), documentSize), DocumentScreenNew);
        // The first update keeps the screen's job busy, so that the others
        // reach it as one batch.
        const QRect first(90, 70, 1, 1);
        emit document->CompositionChanged(first);
        for (const QRect& rect : updates)
            emit document->CompositionChanged(rect);
        Settle();
        const QImage screen = ScreenImage(viewport);
        // The first rectangle grown by 2 pixels on each side: 90 - 2 = 88, 70 - 2 = 68 and 1 + 4 =
        // 5. It is expected apart from the others; uniting it with them would draw a far larger
        // area and fail the test.
        const QRect firstDrawn(88, 68, 5, 5);
        for (int y = 0; y < documentSize.height(); ++y)
        {
            for (int x = 0; x < documentSize.width(); ++x)
            {
                // Pixels outside both rectangles must still have the old colour, so drawing too
                // much fails as surely as drawing too little.
                const bool isNew = drawn.contains(x, y) || firstDrawn.contains(x, y);
                const quint32 expected = isNew ? DocumentScreenNew : DistinctColour(x, y);
                if (DocumentScreenPixel(screen, x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("(%1,%2) is %3").arg(x).arg(y).arg(screen.pixel(x, y), 8, 16)));
            }
        }
    }

    void updatesEndAsAFreshRender_data()
    {
        QTest::addColumn<QSize>("documentSize");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("position");
        // The frame and the checks around and under a translucent document,
        // and a document that covers the whole view.
        QTest::newRow("scale 1, framed") << QSize(120, 90) << 1.0 << QPoint(-20, -15);
        // The picture is 128 x 96 in a view of 160 x 120, which leaves a frame of 16 columns and
        // 12 rows on each side.
        QTest::newRow("scale 0.5, reduced level") << QSize(256, 192) << 0.5 << QPoint(-16, -12);
        // The picture is 160 x 128 and starts at (4, 8), so there is a frame at the left and the
        // top while the picture runs past the right and bottom edges of the view.
        QTest::newRow("scale 0.25, reduced level") << QSize(640, 512) << 0.25 << QPoint(-4, -8);
        // The picture is 300 x 225 and the view shows columns 40 to 199 and rows 30 to 149 of it,
        // so no frame is left.
        QTest::newRow("scale 2.5, covering") << QSize(120, 90) << 2.5 << QPoint(40, 30);
    }
    // Drawing a translucent pixel over its own old result would blend it twice. The test therefore
    // compares a viewport that went through many partial updates with one that rendered the final
    // composite once.
    void updatesEndAsAFreshRender()
    {
        QFETCH(QSize, documentSize);
        QFETCH(double, scale);
        QFETCH(QPoint, position);
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        {
            // Every pixel of the composite differs, in colour and in coverage.
            KLDocumentLayerLockerForWrite locker(document, 0);
            // The locker lives until the end of this block, so it is gone before the first
            // viewport is shown.
            Image* composite = document->GetLayerImage(0);
            std::vector<quint32> row(size_t(documentSize.width()));
            for (int y = 0; y < documentSize.height(); ++y)
            {
                // The top byte, the alpha, becomes (x * 7 + y * 13) modulo 256 and the colour
                // below it stays. Pixel (10, 5) gets 70 + 65 = 135, pixel (40, 0) gets 280 - 256 =
                // 24.
                for (int x = 0; x < documentSize.width(); ++x)
                    row[size_t(x)] = (DistinctColour(x, y) & 0xFFFFFFu) | (quint32((x * 7 + y * 13) & 0xFF) << 24);
                composite->SetRow(unsigned(y), row.data(), unsigned(documentSize.width()) * 4);
            }
        }
        const QSize viewSize(160, 120);
        KLViewport updated;
        Show(updated, document, viewSize, scale, position);
        const QPixmap first = updated.Screen();
        // The image from toImage may share its pixels with the pixmap. The deep copy keeps the
        // values of this moment, so a later write into the shared pixels would show up as a
        // difference at the end.
        const QImage firstPixels = first.toImage().copy();
        // A fixed seed for each data row repeats the same series of updates in each run, so a
        // failure can be reproduced.
        QRandomGenerator random(quint32(documentSize.width()));
        for (int i = 0; i < 12; ++i)
        {
            // Some settled, some batched; translucent and clear colours.
            const QRect rect(random.bounded(-5, documentSize.width()), random.bounded(-5, documentSize.height()),
                             random.bounded(1, 40), random.bounded(1, 30));
            // For i = 0, 4 and 8 the mask clears the alpha byte, which must bring back the bare
            // checks; for the others the alpha is random. The rectangles may begin up to 5 pixels
            // before the document or run past its far edges.
            FillComposite(document, rect, random.generate() & (i % 4 == 0 ? 0x00FFFFFFu : 0xFFFFFFFFu));
            emit document->CompositionChanged(rect);
            // Updates 1 to 3 follow each other without a wait, as do 4 to 6 and 7 to 9; the last
            // two are settled after the loop.
            if (i % 3 == 0)
                Settle();
        }
        Settle();
        KLViewport fresh;
        Show(fresh, document, viewSize, scale, position);
        // This compares the whole view, so frame and checks count as well as the document's
        // pixels.
        QCOMPARE(updated.Screen().toImage(), fresh.Screen().toImage());
        // A picture once shown is never written again.
        QCOMPARE(first.toImage(), firstPixels);
    }

    void updatesOfTheHiddenCompositeAreIgnored()
    {
        DocumentFixture fixture;
        const QSize documentSize(60, 40);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        KLViewport viewport;
        Show(viewport, document, documentSize, 1.0, QPoint(0, 0));
        FillComposite(document, QRect(QPoint(0, 0), documentSize), DocumentScreenNew);
        // The style is off: its updates are not shown, the plain ones are.
        emit document->StyledCompositionChanged(QRect());
        Settle();
        QCOMPARE(ScreenImage(viewport).pixel(30, 20), DistinctColour(30, 20));
        emit document->CompositionChanged(QRect(30, 20, 1, 1));
        Settle();
        QCOMPARE(ScreenImage(viewport).pixel(30, 20), DocumentScreenNew);
        // The one-pixel update draws (28, 18) to (32, 22) at scale 1. The old colour at (10, 10)
        // shows that the ignored update was not merely put off and united with this one.
        QCOMPARE(ScreenImage(viewport).pixel(10, 10), DistinctColour(10, 10));
    }

    void changesOfTheHiddenCompositeDrawNoNewPicture_data()
    {
        QTest::addColumn<bool>("styled");
        QTest::newRow("style off, styled composite changed") << false;
        QTest::newRow("style on, plain composite changed") << true;
    }

    // A change of the composite that the screen does not show gives no new
    // picture to merge and draw again; a change of the shown one does.
    void changesOfTheHiddenCompositeDrawNoNewPicture()
    {
        QFETCH(bool, styled);
        DocumentFixture fixture;
        const QSize documentSize(60, 40);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize), styled);
        QVERIFY(document);
        QCOMPARE(document->GetStyleState(), styled);
        KLViewport viewport;
        Show(viewport, document, documentSize, 1.0, QPoint(0, 0));
        // The spy is created after Show has drawn the first picture, so signals of that first
        // rendering are not counted.
        QSignalSpy changed(&viewport, &KLViewport::ScreenChanged);
        const auto announce = [document](bool styledComposite) {
            if (styledComposite)
                emit document->StyledCompositionChanged(QRect());
            else
                emit document->CompositionChanged(QRect());
        };
        // With the style off this announces the styled composite, with the style on the plain one:
        // the one not shown in either case. The second call below proves that the spy would notice
        // a new picture.
        announce(!styled);
        Settle();
        QVERIFY(changed.isEmpty());
        announce(styled);
        Settle();
        QVERIFY(!changed.isEmpty());
    }

    void scrollByTheCanvasWidth_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("keptColumns");
        QTest::newRow("one less than the width") << 79 << 1;
        // At a shift of exactly the width no column of the old picture remains; an off-by-one
        // error in the overlap would show here or in the row before, where one column is left.
        QTest::newRow("the width") << 80 << 0;
        QTest::newRow("one less than the width, back") << -79 << 1;
        QTest::newRow("more than the width") << 200 << 0;
    }
    void scrollByTheCanvasWidth()
    {
        QFETCH(int, dx);
        QFETCH(int, keptColumns);
        DocumentFixture fixture;
        const QSize documentSize(400, 60);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        KLViewport viewport;
        // From column 100 the view stays inside the 400 columns in each data row: the furthest
        // steps lead to 100 - 79 = 21 and to 100 + 200 + 80 = 380. No frame colour can enter the
        // comparison.
        const QPoint start(100, 0);
        Show(viewport, document, QSize(80, 60), 1.0, start);
        // This change is not announced, so pixels moved along with the old picture keep their
        // distinct colours and pixels drawn after the scroll show the new one.
        FillComposite(document, QRect(QPoint(0, 0), documentSize), DocumentScreenNew);
        viewport.ScrollContents(start + QPoint(dx, 0));
        Settle();
        const QImage screen = ScreenImage(viewport);
        // The old picture moved by -dx: what stays was drawn before the change.
        for (int i = 0; i < 80; ++i)
        {
            // Scrolling right keeps the left end of the view, scrolling left keeps the right end.
            // For dx = 79 view column 0 shows document column 179; for dx = -79 view column 79
            // shows column 100 - 79 + 79 = 100.
            const bool kept = dx > 0 ? i < keptColumns : i >= 80 - keptColumns;
            const quint32 expected = kept ? DistinctColour(start.x() + dx + i, 30) : DocumentScreenNew;
            QCOMPARE(screen.pixel(i, 30), expected);
        }
    }

    void scrollSeriesEndAsAFreshRender_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<quint32>("variant");
        QTest::newRow("scale 1") << 1.0 << 1u;
        QTest::newRow("scale 0.3") << 0.3 << 2u;
        QTest::newRow("scale 0.5, reduced level") << 0.5 << 5u;
        QTest::newRow("scale 2.5") << 2.5 << 3u;
        QTest::newRow("scale 40") << 40.0 << 4u;
    }
    // Errors of single scrolls would add up over a series, since each strip is joined to a picture
    // that was itself shifted before. The end must equal a viewport that went straight to the last
    // position.
    void scrollSeriesEndAsAFreshRender()
    {
        QFETCH(double, scale);
        QFETCH(quint32, variant);
        DocumentFixture fixture;
        const QSize documentSize(150, 110);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        const QSize viewSize(90, 70);
        KLViewport scrolled;
        Show(scrolled, document, viewSize, scale, QPoint(-20, -10));
        QRandomGenerator random(variant);
        const int W = Scaled(documentSize.width(), scale);
        const int H = Scaled(documentSize.height(), scale);
        QPoint position;
        for (int i = 0; i < 25; ++i)
        {
            // Steps of every size, some settled, some batched.
            const int reach = i % 3 == 0 ? 120 : 30;
            // bounded needs a lower limit below the upper one, so twice the reach plus the picture
            // size must exceed the view size. At scale 0.3 the picture is 45 wide: with a reach of
            // 30 x lies from -30 to -16. A larger view or a smaller reach could empty this range.
            position = QPoint(random.bounded(-reach, W - viewSize.width() + reach),
                              random.bounded(-reach, H - viewSize.height() + reach));
            scrolled.ScrollContents(position);
            if (i % 4 == 0)
                Settle();
        }
        Settle();
        KLViewport fresh;
        Show(fresh, document, viewSize, scale, position);
        QCOMPARE(ScreenImage(scrolled), ScreenImage(fresh));
        QString message;
        QVERIFY2(FollowsMapping(ScreenImage(scrolled), position, documentSize, scale, &message), qPrintable(message));
    }

    // The check size is the side of one square in picture pixels and does not simply follow the
    // scale: it is 8 at both 0.5 and 1. A scaleBefore of 0 means that the view is shown directly
    // at the tested scale.
    void checks_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("check");
        QTest::addColumn<double>("scaleBefore");
        QTest::newRow("0.5") << 0.5 << 8 << 0.0;
        QTest::newRow("1") << 1.0 << 8 << 0.0;
        QTest::newRow("2") << 2.0 << 18 << 0.0;
        QTest::newRow("3") << 3.0 << 27 << 0.0;
        // The checks follow a new scale, and come back with the old one.
        QTest::newRow("3 after 1") << 3.0 << 27 << 1.0;
        QTest::newRow("1 after 3") << 1.0 << 8 << 3.0;
        QTest::newRow("0.5 after 1") << 0.5 << 8 << 1.0;
    }
    void checks()
    {
        QFETCH(double, scale);
        QFETCH(int, check);
        QFETCH(double, scaleBefore);
        DocumentFixture fixture;
        const QSize documentSize(64, 64);
        // A composite of zeros is fully transparent, so the checks show over the whole document.
        KLDocumentInterface* document = ComposedDocument(fixture, DocumentFixture::Filled(documentSize, 0));
        QVERIFY(document);
        KLViewport viewport;
        // The document starts 7 picture pixels right and down of the corner:
        // the checks are anchored at the document's corner.
        if (scaleBefore > 0)
        {
            Show(viewport, document, QSize(100, 100), scaleBefore, QPoint(-7, -7));
            // Only the scale changes on the same viewport, so checks prepared for the earlier
            // scale must not be used again.
            viewport.Scale(scale, QPoint(-7, -7));
            Settle();
        }
        else
        {
            Show(viewport, document, QSize(100, 100), scale, QPoint(-7, -7));
        }
        const QImage screen = ScreenImage(viewport);
        const int W = Scaled(documentSize.width(), scale);
        const QRgb gray = QColor(Qt::gray).rgb();
        const QRgb white = QColor(Qt::white).rgb();
        // The document is square, so W limits the rows too. At scale 0.5 the loops cover 7 to 38;
        // at scale 2 the document would reach 134 and the view's 100 pixels are the limit.
        for (int y = 7; y < std::min(100, 7 + W); ++y)
        {
            for (int x = 7; x < std::min(100, 7 + W); ++x)
            {
                // Squares with an even sum of column and row are gray. With a check of 8, pixel
                // (7, 7) is gray, (15, 7) gives 1 + 0 and is white, and (15, 15) gives 1 + 1 and
                // is gray again.
                const bool grey = ((x - 7) / check + (y - 7) / check) % 2 == 0;
                if (screen.pixel(x, y) != (grey ? gray : white))
                    QFAIL(qPrintable(QStringLiteral("(%1,%2)").arg(x).arg(y)));
            }
        }
    }

    void channelVisibilityRedrawsThroughTheFilter_data()
    {
        QTest::addColumn<QList<int>>("hiddenRows");
        QTest::newRow("first colour row") << QList<int>{1};
        QTest::newRow("second colour row") << QList<int>{2};
        QTest::newRow("two colour rows") << QList<int>{1, 3};
    }
    void channelVisibilityRedrawsThroughTheFilter()
    {
        QFETCH(QList<int>, hiddenRows);
        DocumentFixture fixture;
        const QSize documentSize(90, 70);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        KLViewport viewport;
        const QPoint position(-5, 7);
        Show(viewport, document, QSize(80, 60), 1.5, position);
        KLChannelModel* channels = document->GetChannelModel();
        QVERIFY(channels);
        QSignalSpy visibility(channels, &KLChannelModel::VisibilityChanged);
        for (int row : hiddenRows)
            QVERIFY(channels->SetVisible(channels->index(row, 0), false));
        // Each hidden row gives exactly one signal, so a redraw is not asked for more often than
        // needed.
        QCOMPARE(visibility.count(), hiddenRows.size());
        const KLRGBChannelFilter filter = channels->CurrentFilter();
        // With a filter that shows all channels, an unfiltered picture would pass the comparison
        // below and prove nothing.
        QVERIFY(filter.GetChannelFilter() != KLRGBChannelFilter::ShowAll);
        Settle();
        QString message;
        // The filter changes the pixel in place. FollowsMapping gets this function so that the
        // expected colours pass through the same filter as the picture.
        const auto through = [&filter](quint32 colour)
        {
            KLRGBA32i pixel(colour);
            filter(pixel);
            return quint32(pixel);
        };
        QVERIFY2(FollowsMapping(ScreenImage(viewport), position, documentSize, 1.5, &message, through),
                 qPrintable(message));
    }

    void workingProfileRedrawsThroughTheTransform()
    {
        DocumentFixture fixture;
        QTemporaryDir folder;
        for (const auto& file :
             {qMakePair(QStringLiteral("a.icc"), SrgbLikeProfile()), qMakePair(QStringLiteral("b.icc"), WideProfile())})
        {
            // The file object ends with each turn of the loop, which closes it, so both profiles
            // are completely written before the manager is given the folder.
            QFile out(folder.filePath(file.first));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file.second);
        }
        VNCMSManager::InitInstance(folder.path());
        VNCMSManager* manager = VNCMSManager::GetInstance();
        // Indices 0 and 1 are used below, so both profiles must have been accepted.
        QCOMPARE(manager->GetRGBProfileCount(), 2);
        const QSize documentSize(70, 50);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        document->SetICCProfile(manager->GetRGBProfile(0));
        {
            KLViewport viewport;
            const QPoint position(4, -3);
            Show(viewport, document, QSize(64, 48), 1.0, position);
            QString message;
            // No working profile yet: the pixels as they are.
            QVERIFY2(FollowsMapping(ScreenImage(viewport), position, documentSize, 1.0, &message), qPrintable(message));
            // No composite update is announced here: the change of the working profile alone must
            // make the viewport draw again.
            manager->SetWorkingRGBIndex(1);
            Settle();
            const KLRGBA32ColorProfileTransform transform(manager->GetRGBProfile(0), manager->GetRGBProfile(1));
            const auto through = [&transform](quint32 colour)
            {
                KLRGBA32i pixel(colour);
                transform(pixel);
                return quint32(pixel);
            };
            // The two profiles must really give different colours, or a picture left untransformed
            // would pass.
            QVERIFY(through(DistinctColour(40, 30)) != DistinctColour(40, 30));
            QVERIFY2(FollowsMapping(ScreenImage(viewport), position, documentSize, 1.0, &message, through),
                     qPrintable(message));
        }
        // The block above ends the viewport and the transform before the manager is released.
        VNCMSManager::ReleaseInstance();
    }

    void lastOfScaleAndScrollWins_data()
    {
        QTest::addColumn<bool>("scrollLast");
        QTest::newRow("scroll after the scale") << true;
        QTest::newRow("scale after the scroll") << false;
    }
    void lastOfScaleAndScrollWins()
    {
        QFETCH(bool, scrollLast);
        DocumentFixture fixture;
        const QSize documentSize(120, 90);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        KLViewport viewport;
        Show(viewport, document, QSize(70, 50), 1.0, QPoint(0, 0));
        // A running job makes the scale and the scroll one batch.
        emit document->CompositionChanged(QRect());
        const QPoint scalePosition(31, 17);
        const QPoint scrollPosition(-9, 44);
        if (scrollLast)
        {
            viewport.Scale(2.0, scalePosition);
            viewport.ScrollContents(scrollPosition);
        }
        else
        {
            viewport.ScrollContents(scrollPosition);
            viewport.Scale(2.0, scalePosition);
        }
        Settle();
        QString message;
        // A scroll replaces the position but not the scale, so the picture has scale 2.0 in both
        // orders and only the position depends on which call came last.
        QVERIFY2(FollowsMapping(ScreenImage(viewport), scrollLast ? scrollPosition : scalePosition, documentSize, 2.0,
                                &message),
                 qPrintable(message));
    }

    void scaleBeforeTheFirstResizeIsDropped()
    {
        DocumentFixture fixture;
        const QSize documentSize(50, 40);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        KLViewport viewport;
        QSignalSpy changed(&viewport, &KLViewport::ScreenChanged);
        viewport.SetDocument(document);
        viewport.Scale(3.0, QPoint(5, 5));
        Settle();
        QVERIFY(viewport.Screen().isNull());
        // The dropped call leaves no trace: the first picture has scale 1.0 and position (0, 0),
        // not 3.0 and (5, 5).
        viewport.Resize(60, 50);
        Settle();
        QString message;
        QVERIFY2(FollowsMapping(ScreenImage(viewport), QPoint(0, 0), documentSize, 1.0, &message), qPrintable(message));
    }

    void viewportOfSizeZeroKeepsItsScale()
    {
        DocumentFixture fixture;
        const QSize documentSize(50, 40);
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(documentSize));
        QVERIFY(document);
        KLViewport viewport;
        viewport.SetDocument(document);
        // A running job makes the resize and the scale one batch.
        emit document->CompositionChanged(QRect());
        // A resize to zero still counts as the first resize, unlike no resize at all, so the scale
        // that follows is kept although there is nothing to draw yet.
        viewport.Resize(0, 0);
        viewport.Scale(2.0, QPoint(-3, 11));
        Settle();
        QVERIFY(viewport.Screen().isNull());
        // This call carries neither scale nor position; both must come from what was set while the
        // viewport had no area.
        viewport.Resize(60, 50);
        Settle();
        QString message;
        QVERIFY2(FollowsMapping(ScreenImage(viewport), QPoint(-3, 11), documentSize, 2.0, &message),
                 qPrintable(message));
    }

    void nothingToShow_data()
    {
        QTest::addColumn<QSize>("documentSize");
        QTest::addColumn<QSize>("viewSize");
        QTest::addColumn<bool>("withDocument");
        QTest::newRow("no document") << QSize(20, 20) << QSize(50, 50) << false;
        QTest::newRow("viewport of size 0") << QSize(20, 20) << QSize(0, 0) << true;
        QTest::newRow("viewport of width 0") << QSize(20, 20) << QSize(0, 30) << true;
        QTest::newRow("empty document") << QSize(0, 0) << QSize(50, 50) << true;
    }
    void nothingToShow()
    {
        QFETCH(QSize, documentSize);
        QFETCH(QSize, viewSize);
        QFETCH(bool, withDocument);
        DocumentFixture fixture;
        // For the row with an empty size SetSize is not called, so the document stays as the
        // fixture created it.
        KLDocumentInterface* document = fixture.Create();
        if (!documentSize.isEmpty())
            document->SetSize(documentSize);
        QTRY_VERIFY(!document->IsInBlending());
        KLViewport viewport;
        Show(viewport, withDocument ? document : nullptr, viewSize, 1.0, QPoint(-3, -3));
        // The signal and the scroll must both be harmless here, also when the viewport was given
        // no document; the result is a null pixmap, not a blank picture.
        emit document->CompositionChanged(QRect());
        viewport.ScrollContents(QPoint(2, 2));
        Settle();
        QVERIFY(viewport.Screen().isNull());
    }

    void destroyedWhileRendering()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ComposedDocument(fixture, DistinctPicture(QSize(2000, 1500)));
        QVERIFY(document);
        {
            // The viewport lives on the heap so that it can be deleted at a chosen moment, right
            // after the scrolls and without Settle, while work may still be running or waiting.
            auto* viewport = new KLViewport;
            viewport->SetDocument(document);
            viewport->Resize(800, 600);
            viewport->Scale(0.7, QPoint(-10, -10));
            viewport->EnableSelectionAnts(true);
            for (int i = 0; i < 10; ++i)
                viewport->ScrollContents(QPoint(i * 37, i * 11));
            delete viewport;
        }
        {
            KLViewport viewport;
            viewport.SetDocument(document);
            viewport.Resize(800, 600);
            viewport.Scale(1.3, QPoint(0, 0));
            emit document->CompositionChanged(QRect());
            // The document goes while its pictures are rendered.
            KLDocumentFactory::Instance()->Release(document);
            Settle();
            // After the release the document pointer is not used again. Scrolling and resizing
            // must not bring back a picture of the document that is gone, so the screen stays
            // null.
            viewport.ScrollContents(QPoint(4, 4));
            viewport.Resize(100, 100);
            Settle();
            QVERIFY(viewport.Screen().isNull());
        }
    }
};

// Q_OBJECT stands in a class defined in a .cpp file, so the moc output has to be included below,
// after the class definition.
VARNEX_TEST_MAIN(TestDocumentScreen)
#include "tst_documentscreen.moc"
