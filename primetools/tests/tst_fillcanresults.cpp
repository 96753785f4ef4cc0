// Fills pressed on a shown document and recorded on its view's undo stack:
// each row checks the filled pixels against values worked out here or
// against the compositing called directly, then undoes and redoes the step
// and finds the layer (or mask) byte for byte as before and after.
#include "DocumentFixture.h"
#include "FillCanTestSupport.h"

namespace FillCanResultsTest
{
using FillCanTest::FillCanBench;
using FillCanTest::FromRows;
using FillCanTest::Image;
using FillCanTest::PixelAt;
using FillCanTest::Plain;
using FillCanTest::ReadTarget;
using FillCanTest::TargetState;

// Colours are packed as 0xAARRGGBB, so shifting a value right by 24 leaves its alpha. The
// constants here are opaque.
constexpr quint32 kResRed = 0xFFFF0000u;
constexpr quint32 kResGreen = 0xFF00FF00u;
constexpr quint32 kResWhite = 0xFFFFFFFFu;
constexpr quint32 kResBlack = 0xFF000000u;
constexpr quint32 kResLayerColour = 0xFF4080C0u;
constexpr quint32 kResPatternColour = 0xFF30A0F0u;

// The compositing mode of each blend list entry.
const unsigned kResultsBlendModes[13] = {0, 13, 14, 15, 22, 23, 17, 16, 21, 20, 18, 19, 12};

// What the compositing makes of one source pixel over one destination pixel.
quint32 ResComposed(quint32 source, unsigned mode, quint32 destination)
{
    // Both images are 1 x 1, so the one call composites exactly one pixel, and the result is read
    // back from the bottom image, which BlendOn writes into. Expected values therefore carry the
    // same rounding as the real compositing.
    Image top = Plain(QSize(1, 1), source);
    Image bottom = Plain(QSize(1, 1), destination);
    BlendOn(top, top.GetRect(), mode, bottom, bottom.GetRect(), 1.0, false);
    return bottom.GetColor(0, 0).argb;
}

// A document of the size with no layer, then one layer of image at offset.
KLDocumentInterface* ResPlaceLayer(KLDocumentInterface* document, const Image& image, const QPoint& offset)
{
    // A failed add gives a null pointer, which the caller's QVERIFY turns into a failed row.
    if (!document->AddLayer(QStringLiteral("Placed"), image))
        return nullptr;
    // The added layer is taken to have the highest index. Index 0 holds the composite, so in a
    // document that had no layers this one lands at index 1, the index the rows pick and read.
    const uint index = uint(document->GetLayersCount() - 1);
    document->SetLayerOffset(index, offset);
    return document;
}

// Zero-padded to eight lower-case digits, so a failed QCOMPARE prints colours that can be read: 0
// gives "00000000" and 0x7B000000 gives "7b000000".
QString ResHex(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}
} // namespace FillCanResultsTest

using FillCanResultsTest::kResRed;
using FillCanResultsTest::kResGreen;
using FillCanResultsTest::kResWhite;
using FillCanResultsTest::kResBlack;
using FillCanResultsTest::kResLayerColour;
using FillCanResultsTest::kResPatternColour;
using FillCanResultsTest::kResultsBlendModes;
using FillCanResultsTest::ResComposed;
using FillCanResultsTest::ResPlaceLayer;
using FillCanResultsTest::ResHex;
using FillCanResultsTest::FillCanBench;

// Qt Test pairs results_data() with results() by name and runs the latter once per row. The kind
// string is the sole link between the two, so a row's text must match the comparisons in results()
// exactly.
class tst_FillCanResults : public QObject
{
    Q_OBJECT
private slots:
    void results_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("blendIndex");

        // blendIndex is read in the "blend" rows alone; the other rows pass 0 as a filler.
        QTest::newRow("outside a small layer it grows") << QStringLiteral("grow") << 0;
        QTest::newRow("all layers") << QStringLiteral("all layers") << 0;
        QTest::newRow("own layer only") << QStringLiteral("own layer") << 0;
        QTest::newRow("selection of alpha 128") << QStringLiteral("half selection") << 0;
        QTest::newRow("selection missing the region") << QStringLiteral("selection elsewhere") << 0;
        QTest::newRow("antialiasing") << QStringLiteral("antialiasing") << 0;
        QTest::newRow("checker from the region's corner") << QStringLiteral("checker corner") << 0;
        QTest::newRow("checker from the origin") << QStringLiteral("checker origin") << 0;
        // One row per entry of kResultsBlendModes, so this bound and the table's length must
        // change together.
        for (int i = 0; i < 13; ++i)
            QTest::addRow("blend index %d", i) << QStringLiteral("blend") << i;
        QTest::newRow("mask, white pattern") << QStringLiteral("mask white") << 0;
        QTest::newRow("mask, black pattern") << QStringLiteral("mask black") << 0;
        QTest::newRow("mask of the set type grows") << QStringLiteral("mask type set") << 0;
        QTest::newRow("mask of the unset type grows") << QStringLiteral("mask type unset") << 0;
    }

    // A row sets up the document and the tool's settings, picks the target, takes a snapshot,
    // presses, takes a second snapshot and then runs undo and redo against both. A failing QVERIFY
    // or QCOMPARE returns at once, so the later steps of that row are not run.
    void results()
    {
        QFETCH(QString, kind);
        QFETCH(int, blendIndex);

        // Declared before the bench, so the directory with the pattern files is removed after the
        // bench is destroyed.
        QTemporaryDir patterns;
        QVERIFY(patterns.isValid());
        // These kinds use a 10 x 8 document whose one layer is a 4 x 4 red square at (2, 2),
        // covering 2 to 5 on both axes. The press at pixel (0, 0) thus falls outside the layer.
        const bool small = kind == QLatin1String("grow") || kind == QLatin1String("checker origin") ||
                           kind.startsWith(QLatin1String("mask type"));
        // One entry per layer, the topmost first: index 0 of the list becomes layer 1. An empty
        // list leaves the document without layers, for ResPlaceLayer to add one.
        QList<quint32> colours{kResRed};
        if (small)
            colours.clear();
        else if (kind == QLatin1String("all layers") || kind == QLatin1String("own layer"))
            colours = {0x00000000u, kResRed};
        else if (kind == QLatin1String("blend"))
            colours = {kResLayerColour};
        FillCanBench bench(small ? QSize(10, 8) : QSize(8, 6), colours);
        KLDocumentInterface* document = bench.Document();
        if (small)
            QVERIFY(ResPlaceLayer(document, FillCanTest::Plain(QSize(4, 4), kResRed), QPoint(2, 2)));
        QVERIFY(bench.Activate());
        const bool mask = kind.startsWith(QLatin1String("mask"));
        // The centre of pixel (0, 0), half a pixel from its edges.
        QPointF press(0.5, 0.5);

        if (kind == QLatin1String("all layers") || kind == QLatin1String("own layer"))
        {
            // The lower layer: red on the left, green from x = 4 on.
            FillCanTest::Image lower = FillCanTest::Plain(QSize(8, 6), kResRed);
            for (int y = 0; y < 6; ++y)
                for (int x = 4; x < 8; ++x)
                    lower.SetColor(x, y, KLRGBA32i(kResGreen));
            {
                // The inner block ends the write lock before the document is told of the change
                // below.
                KLDocumentLayerLockerForWrite locker(document, 2);
                *document->GetLayerImage(2) = lower;
            }
            // The pixels were written straight into the layer's image, so the document has to be
            // notified and the composite rebuilt before a fill can sample it.
            document->LayerDataChangedExternal(2);
            document->Recompose(QRect());
            bench.Setting<QCheckBox>("m_pAllLayersChb")->setChecked(kind == QLatin1String("all layers"));
            bench.Setting<QSpinBox>("m_pToleranceSpn")->setValue(0);
            // Polls until the composite has caught up. In a document 8 pixels wide, value 7 is
            // pixel (7, 0), which is green once the new lower layer shows through the transparent
            // one. Pressing earlier could sample the old, all-red composite.
            QTRY_COMPARE(FillCanTest::PixelsOf(*document->GetLayerImage(0)).value(7), kResGreen);
        }
        // The selection covers x 1 to 4 and y 1 to 2 at alpha 0x80, while the region itself is the
        // whole red layer.
        if (kind == QLatin1String("half selection"))
            FillCanTest::Select(document, FillCanTest::Plain(QSize(4, 2), 0x80000000u), QPoint(1, 1));
        if (kind == QLatin1String("selection elsewhere") || kind == QLatin1String("antialiasing") ||
            kind == QLatin1String("checker corner"))
        {
            // A green block of 3 x 3 (4 x 4 for the antialiasing) at (1, 1).
            const int side = kind == QLatin1String("antialiasing") ? 4 : 3;
            {
                KLDocumentLayerLockerForWrite locker(document, 1);
                for (int y = 1; y < 1 + side; ++y)
                    for (int x = 1; x < 1 + side; ++x)
                        document->GetLayerImage(1)->SetColor(x, y, KLRGBA32i(kResGreen));
            }
            document->LayerDataChangedExternal(1);
            // Contiguous with tolerance 0 confines the region to the green block around the press
            // at pixel (2, 2); the surrounding red differs and is left out.
            bench.Setting<QCheckBox>("m_pContiguousChb")->setChecked(true);
            bench.Setting<QSpinBox>("m_pToleranceSpn")->setValue(0);
            bench.Setting<QCheckBox>("m_pAntialiasingChb")->setChecked(kind == QLatin1String("antialiasing"));
            press = QPointF(2.5, 2.5);
            // The selection covers x 5 to 6 and y 3 to 4, the block x 1 to 3, so they share no
            // pixel.
            if (kind == QLatin1String("selection elsewhere"))
                FillCanTest::Select(document, FillCanTest::Plain(QSize(2, 2), kResBlack), QPoint(5, 3));
        }
        if (kind.startsWith(QLatin1String("checker")))
            bench.UsePattern(FillCanTest::WritePattern(patterns, QStringLiteral("checker"), 2, {kResBlack, kResWhite, kResWhite,
                                                                                               kResBlack}));
        if (kind == QLatin1String("blend"))
        {
            bench.UsePattern(FillCanTest::WritePattern(patterns, QStringLiteral("plain"), 1, {kResPatternColour}));
            bench.Setting<QComboBox>("m_pBlendCombo")->setCurrentIndex(blendIndex);
        }
        if (mask)
        {
            const bool grows = kind.startsWith(QLatin1String("mask type"));
            // The mask starts at the opposite of what the fill should leave: alpha 0 before a
            // white fill, alpha 255 before a black one. A fill that did nothing would therefore
            // fail.
            const quint32 value = kind == QLatin1String("mask white") ? 0x00000000u : kResBlack;
            QVERIFY(document->CreateMask(1, FillCanTest::Plain(grows ? QSize(4, 4) : QSize(8, 6), value),
                                         kind == QLatin1String("mask type set")));
            bench.UsePattern(FillCanTest::WritePattern(patterns, QStringLiteral("mask"), 1,
                                                       {kind == QLatin1String("mask white") ? kResWhite : kResBlack}));
            bench.Setting<QSpinBox>("m_pToleranceSpn")->setValue(0);
        }
        // Picking comes after CreateMask because the mask has to exist before it can be the
        // target.
        bench.Pick(1, mask);
        // Taken after all setup, so a difference from the later snapshot comes from the fill.
        const FillCanTest::TargetState before = FillCanTest::ReadTarget(document, 1, mask);

        QVERIFY(bench.PressAndWait(press));
        // One press gives one step, even where the selection misses the region and no pixel
        // changes. The undo and redo calls at the end rely on this count.
        QCOMPARE(bench.Stack()->count(), 1);
        QCOMPARE(bench.Stack()->undoText(), mask ? QStringLiteral("Fill with mask") : QStringLiteral("Fill"));
        const FillCanTest::TargetState after = FillCanTest::ReadTarget(document, 1, mask);

        auto at = [&after](int x, int y) { return ResHex(FillCanTest::PixelAt(after, QPoint(x, y))); };
        auto alphaAt = [&after](int x, int y) { return int(FillCanTest::PixelAt(after, QPoint(x, y)) >> 24); };
        if (kind == QLatin1String("grow"))
        {
            QCOMPARE(after.rect, QRect(0, 0, 10, 8));
            QCOMPARE(at(0, 0), ResHex(kResBlack));
            QCOMPARE(at(9, 7), ResHex(kResBlack));
            // (2, 2) and (5, 5) are opposite corners of the old red square, and (6, 5) is the
            // first pixel to its right, so these three pin down the edge of the filled region.
            QCOMPARE(at(2, 2), ResHex(kResRed));
            QCOMPARE(at(5, 5), ResHex(kResRed));
            QCOMPARE(at(6, 5), ResHex(kResBlack));
        }
        else if (kind == QLatin1String("all layers") || kind == QLatin1String("own layer"))
        {
            // Sampled from the composite, the region is the red half; from
            // the transparent layer itself, everything.
            const bool all = kind == QLatin1String("all layers");
            QCOMPARE(at(3, 5), ResHex(kResBlack));
            // Column 4 is the first green one below. The picked layer is transparent there in both
            // rows, so the differing result shows which pixels were sampled.
            QCOMPARE(at(4, 0), ResHex(all ? 0u : kResBlack));
            QCOMPARE(at(7, 5), ResHex(all ? 0u : kResBlack));
        }
        else if (kind == QLatin1String("half selection"))
        {
            const quint32 half = ResComposed(0x80000000u, 0, kResRed);
            // Guards the expectation itself: were the composite equal to either input, the loop
            // below could not tell a half-strength fill from none or from a full one.
            QVERIFY(half != kResRed && half != kResBlack);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x)
                    QCOMPARE(at(x, y), ResHex(QRect(1, 1, 4, 2).contains(x, y) ? half : kResRed));
        }
        else if (kind == QLatin1String("selection elsewhere"))
        {
            QVERIFY(after == before);
        }
        else if (kind == QLatin1String("antialiasing"))
        {
            // 29 / 60 of the kernel reaches a corner of the 4 x 4 region, 51 /
            // 60 the pixel inside it, the whole kernel none.
            QCOMPARE(at(1, 1), ResHex(ResComposed(0x7B000000u, 0, kResGreen)));
            QCOMPARE(at(2, 2), ResHex(ResComposed(0xD8000000u, 0, kResGreen)));
            QCOMPARE(at(4, 4), ResHex(ResComposed(0x7B000000u, 0, kResGreen)));
            // Smoothing weakens the fill inside the region but does not spread it: (0, 0) and (5,
            // 2) border the block and stay pure red.
            QCOMPARE(at(0, 0), ResHex(kResRed));
            QCOMPARE(at(5, 2), ResHex(kResRed));
        }
        else if (kind == QLatin1String("checker corner"))
        {
            // The pattern starts at the region's corner (1, 1).
            QCOMPARE(at(1, 1), ResHex(kResBlack));
            QCOMPARE(at(2, 1), ResHex(kResWhite));
            QCOMPARE(at(1, 2), ResHex(kResWhite));
            QCOMPARE(at(3, 3), ResHex(kResBlack));
            QCOMPARE(at(0, 0), ResHex(kResRed));
        }
        else if (kind == QLatin1String("checker origin"))
        {
            QCOMPARE(after.rect, QRect(0, 0, 10, 8));
            QCOMPARE(at(0, 0), ResHex(kResBlack));
            QCOMPARE(at(1, 0), ResHex(kResWhite));
            QCOMPARE(at(0, 1), ResHex(kResWhite));
            // Counted from (0, 0), a pixel is black where x + y is even: 7 + 2 = 9 gives white, 6
            // + 2 = 8 gives black. (3, 3) lies in the old red square, outside the region.
            QCOMPARE(at(7, 2), ResHex(kResWhite));
            QCOMPARE(at(6, 2), ResHex(kResBlack));
            QCOMPARE(at(3, 3), ResHex(kResRed));
        }
        else if (kind == QLatin1String("blend"))
        {
            const quint32 expected = ResComposed(kResPatternColour, kResultsBlendModes[blendIndex], kResLayerColour);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x)
                    QCOMPARE(at(x, y), ResHex(expected));
        }
        else if (kind == QLatin1String("mask white") || kind == QLatin1String("mask black"))
        {
            const int expected = kind == QLatin1String("mask white") ? 255 : 0;
            // The mask already covers the whole 8 x 6 document, so it has nowhere to grow.
            QCOMPARE(after.rect, before.rect);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x)
                    QCOMPARE(alphaAt(x, y), expected);
        }
        else
        {
            // A mask of the set type is opaque outside its rectangle, so the
            // whole document is one region; otherwise only the outside is.
            const bool set = kind == QLatin1String("mask type set");
            QCOMPARE(after.rect, QRect(0, 0, 10, 8));
            QCOMPARE(alphaAt(0, 0), 0);
            QCOMPARE(alphaAt(9, 7), 0);
            // With the set type the press starts from 255 and the mask's own 255 matches at
            // tolerance 0, so (3, 3) is cleared too. With the unset type it differs from the
            // outside and keeps 255.
            QCOMPARE(alphaAt(3, 3), set ? 0 : 255);
        }

        bench.Stack()->undo();
        QVERIFY(FillCanTest::ReadTarget(document, 1, mask) == before);
        bench.Stack()->redo();
        QVERIFY(FillCanTest::ReadTarget(document, 1, mask) == after);
        // The second undo shows that the redone step can still be taken back to the first state.
        bench.Stack()->undo();
        QVERIFY(FillCanTest::ReadTarget(document, 1, mask) == before);
    }
};

VARNEX_TEST_MAIN(tst_FillCanResults)
#include "tst_fillcanresults.moc"
