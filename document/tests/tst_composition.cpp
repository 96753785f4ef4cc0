// Composition of the layers by the blending thread, against references made
// with the compositing primitives layer by layer.

#include "CompositeProbe.h"
#include "DocumentFixture.h"
#include "HeldCompositions.h"
#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLStyleProxy.h"
#include "TestAdjustment.h"

namespace
{
using Image = KLDocumentInterface::Image;
using CompositeProbe::Composite;
using CompositeProbe::Same;

// Several tests spell out rectangles that fit this size, such as the 10 by 10 corner left at (140,
// 120) and the focus ending at 150 and 130. A new size means working those numbers out again.
const QSize CanvasSize(150, 130);

// An opaque picture with a different colour in each quarter.
Image Quarters(const QSize& size)
{
    // The fill alone colours the left half; the loop then recolours the right half, with one
    // colour above the middle row and another below it. The pixels are opaque, so blending this
    // picture normally onto an empty canvas gives the picture itself.
    Image image = DocumentFixture::Filled(size, 0xFF204060u);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.SetColor(x, y, KLRGBA32i(y < size.height() / 2 ? 0xFFC08020u : 0xFF10E0A0u));
    return image;
}

// A half-transparent picture with a lighter stripe.
Image Stripe(const QSize& size)
{
    // Both alphas are below 255, so what lies underneath shows through and a wrong order, mode or
    // opacity changes the result. The stripe takes the first 7 columns, or fewer if the picture is
    // narrower.
    Image image = DocumentFixture::Filled(size, 0x80FF4020u);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < std::min(size.width(), 7); ++x)
            image.SetColor(x, y, KLRGBA32i(0xC020F0F0u));
    return image;
}

// A mask whose value grows from left to right.
Image Ramp(const QSize& size)
{
    // The value goes into the top byte, the alpha, and the colour stays 0. It grows by 5 per
    // column, so column 10 holds 50, and it stays at 255 from column 51 on. Without the cap the
    // shift would push larger values out of the 32 bits.
    Image image(unsigned(size.width()), unsigned(size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetColor(x, y, KLRGBA32i(quint32(std::min(255, x * 5)) << 24));
    return image;
}

// Adds one layer to a reference, so calling it from the bottom layer upwards builds the expected
// picture. DrawAt supplies the matching rectangles in the layer and the target; the blend index
// goes through KLBlendModeFromLayerCode to get the mode for the primitive.
void Blend(const Image& layer, const QPoint& offset, uint blendIndex, double opacity, Image& target)
{
    CompositeProbe::DrawAt(layer, offset, target, [&](const QRect& source, const QRect& destination) {
        BlendOn(layer, source, KLBlendModeFromLayerCode(int(blendIndex)), target, destination, opacity, false);
    });
}

// A document of the canvas size with the bottom layer and above it the top
// layer at offset with the blend mode and opacity.
KLDocumentInterface* BottomAndTop(DocumentFixture& fixture, const Image& bottom, const Image& top, const QPoint& offset,
                                  uint blendIndex, double opacity)
{
    // Index 1 is the uppermost layer. Inserting the top layer at 1 moves the bottom one to 2, so
    // the tests reach the top layer through index 1.
    KLDocumentInterface* document = fixture.Create();
    document->SetSize(CanvasSize);
    document->AddLayer(QStringLiteral("Bottom"), bottom);
    document->AddLayer(QStringLiteral("Top"), top, offset, blendIndex, opacity, 1);
    return document;
}

// Looks for a report of exactly this rectangle; one that merely covers or overlaps it doesn't
// count. A null rectangle can be looked for as well, and an empty spy gives false.
bool Contains(const QSignalSpy& spy, const QRect& rect)
{
    for (const QList<QVariant>& arguments : spy)
        if (arguments.at(0).toRect() == rect)
            return true;
    return false;
}
} // namespace

// Most tests change a document, wait until the blending thread has caught up, and compare the
// composite with a picture built by hand. QTRY_VERIFY and Settle do the waiting, because the
// result appears some time after the call. Where the timing itself matters, the hook onApply of a
// TestAdjustment, directly or through HeldCompositions, holds up a composition while the test
// acts.
class TestComposition : public QObject
{
    Q_OBJECT

private slots:
    void layersComposeAsTheyBlendByHand_data()
    {
        QTest::addColumn<uint>("blendIndex");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QPoint>("maskShift");
        // The test below compares with these codes as bare numbers: 2 creates the mask as hiding,
        // 3 switches it off, 1 is the revealing case. A change here has to be made there too.
        const int none = 0;
        const int reveal = 1;
        const int hide = 2;
        const int disabled = 3;
        QTest::newRow("normal") << 0u << 1.0 << QPoint(0, 0) << true << none << QPoint();
        QTest::newRow("multiply, half") << 1u << 0.5 << QPoint(10, 5) << true << none << QPoint();
        // The top picture is 90 by 70, so here it covers columns -20 to 69 and rows -30 to 39 and
        // is cut at two edges. At (100, 100) in the next row, 50 by 30 pixels of it remain inside
        // the canvas.
        QTest::newRow("overlay, above and left") << 3u << 0.75 << QPoint(-20, -30) << true << none << QPoint();
        QTest::newRow("exclusion past the edges") << 5u << 0.3 << QPoint(100, 100) << true << none << QPoint();
        QTest::newRow("index 32 cuts out") << 32u << 1.0 << QPoint(5, 5) << true << none << QPoint();
        QTest::newRow("unknown index") << 77u << 1.0 << QPoint(3, 3) << true << none << QPoint();
        QTest::newRow("hidden") << 2u << 1.0 << QPoint(0, 0) << false << none << QPoint();
        QTest::newRow("revealing mask") << 0u << 1.0 << QPoint(10, 10) << true << reveal << QPoint();
        // The mask is 60 by 50 and lands at (23, 3), seven rows above the layer's top edge. Part
        // of the mask covers no layer, and part of the layer has no mask.
        QTest::newRow("hiding mask, moved") << 1u << 0.8 << QPoint(10, 10) << true << hide << QPoint(13, -7);
        // The mask starts at (61, 44) while the layer ends at column 80 and row 73, so only 20 by
        // 30 pixels of the two meet.
        QTest::newRow("revealing mask off the layer") << 0u << 1.0 << QPoint(-9, 4) << true << reveal
                                                      << QPoint(70, 40);
        QTest::newRow("disabled mask") << 0u << 1.0 << QPoint(10, 10) << true << disabled << QPoint();
    }

    void layersComposeAsTheyBlendByHand()
    {
        QFETCH(uint, blendIndex);
        QFETCH(double, opacity);
        QFETCH(QPoint, offset);
        QFETCH(bool, visible);
        QFETCH(int, mask);
        QFETCH(QPoint, maskShift);
        DocumentFixture fixture;
        const Image bottom = Quarters(CanvasSize);
        const Image top = Stripe(QSize(90, 70));
        const Image maskImage = Ramp(QSize(60, 50));
        KLDocumentInterface* document = BottomAndTop(fixture, bottom, top, offset, blendIndex, opacity);
        document->SetVisible(1, visible);
        if (mask != 0)
        {
            // Code 3 creates a revealing mask as well and switches it off further down, so that
            // row shows that a disabled mask has no effect.
            QVERIFY(document->CreateMask(1, maskImage, mask != 2));
            document->TranslateMask(1, maskShift);
            // A new mask starts at the layer's offset and TranslateMask moves it from there, so
            // its place on the canvas is the sum of the two.
            QCOMPARE(document->GetMaskOffset(1u), QRect(offset + maskShift, maskImage.GetSize()));
            if (mask == 3)
                QVERIFY(document->SetMaskEnabled(1, false));
        }

        // The reference starts transparent and takes the layers from the bottom up. A hidden top
        // layer is left out, and a disabled mask is treated like none.
        Image reference(unsigned(CanvasSize.width()), unsigned(CanvasSize.height()));
        Blend(bottom, QPoint(), 0, 1.0, reference);
        if (visible && (mask == 0 || mask == 3))
            Blend(top, offset, blendIndex, opacity, reference);
        else if (visible)
            CompositeProbe::DrawAt(top, offset, reference, [&](const QRect& source, const QRect& destination) {
                // The mask has its own coordinates, so the destination is shifted back by the
                // mask's place on the canvas. With the mask at (23, 3), a destination starting at
                // (10, 10) becomes (-13, 7): the first 13 columns of the layer lie left of the
                // mask.
                BlendMaskOn(top, source, KLBlendModeFromLayerCode(int(blendIndex)), reference, destination, opacity,
                            maskImage, destination.translated(-(offset + maskShift)), mask == 1, false);
            });
        // The thread composes later, so this check repeats until the picture matches. ComposeImage
        // is compared just once, as it returns its picture directly.
        QTRY_VERIFY(Same(Composite(document), reference));
        QVERIFY(Same(document->ComposeImage(), reference));
        // The style pass without effects copies the composite.
        QTRY_VERIFY(Same(document->GetComposition(), reference));
    }

    void adjustmentLayersWorkOnWhatLiesBelow_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<uint>("blendIndex");
        QTest::addColumn<double>("opacity");
        QTest::newRow("visible") << true << 0u << 1.0;
        QTest::newRow("screen, faint") << true << 2u << 0.4;
        QTest::newRow("hidden") << false << 0u << 1.0;
    }

    void adjustmentLayersWorkOnWhatLiesBelow()
    {
        QFETCH(bool, visible);
        QFETCH(uint, blendIndex);
        QFETCH(double, opacity);
        // The document gets a pointer to the adjustment and may still use it while being torn
        // down. Locals are destroyed in reverse order, so the adjustment has to be declared before
        // the fixture.
        TestAdjustment adjustment;
        adjustment.invert = true;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(CanvasSize);
        const Image bottom = Quarters(CanvasSize);
        const Image top = Stripe(QSize(40, 40));
        document->AddLayer(QStringLiteral("Bottom"), bottom);
        document->CreateAdjustmentLayer(QStringLiteral("Invert"), 1, &adjustment);
        // The adjustment layer has index 1 only until the top layer is inserted there. From then
        // on it is layer 2, which is why visibility and opacity are set on 2.
        document->SetBlendingMode(1, blendIndex);
        document->AddLayer(QStringLiteral("Top"), top, QPoint(60, 60), 0, 1.0, 1);
        document->SetVisible(2, visible);
        document->SetOpacity(2, opacity);
        QTRY_COMPARE(document->GetOpacity(2), opacity);

        // Keeps the picture under the adjustment layer apart from the reference, because it is
        // needed twice: as the input of the inversion and as the expected content of the
        // adjustment plane.
        Image below(unsigned(CanvasSize.width()), unsigned(CanvasSize.height()));
        Blend(bottom, QPoint(), 0, 1.0, below);
        Image reference = below;
        if (visible)
        {
            Image inverted = below;
            InvertImage(inverted, 7);
            // The adjusted picture is laid over the unadjusted one with the layer's mode and
            // opacity. At 0.4, the result is therefore a mixture of both, not the plain inversion.
            BlendOn(inverted, inverted.GetRect(), KLBlendModeFromLayerCode(int(blendIndex)), reference,
                    reference.GetRect(), opacity, true);
        }
        // The top layer comes after the adjustment in the reference, so its own colours are not
        // inverted.
        Blend(top, QPoint(60, 60), 0, 1.0, reference);
        QTRY_VERIFY(Same(Composite(document), reference));
        const auto plane = [document] { return DocumentFixture::AdjustmentPlane(document, 2); };
        // The plane holds the input of the adjustment, not its result, and the "hidden" row
        // expects it to be filled even when the layer doesn't show.
        QTRY_VERIFY(Same(plane(), below));
    }

    void tallPicturesComposeInBandsAsInOnePiece_data()
    {
        QTest::addColumn<QRect>("request");
        QTest::addColumn<bool>("tool");
        // A null rectangle asks for the whole document. The last row's rectangle starts left of
        // the canvas, so it also has to be clipped.
        QTest::newRow("whole document") << QRect() << false;
        QTest::newRow("rectangle across bands") << QRect(13, 61, 120, 470) << false;
        QTest::newRow("whole document, tool merged anew") << QRect() << true;
        QTest::newRow("rectangle, tool source") << QRect(-5, 200, 90, 129) << true;
    }

    // A picture of many rows is composed in bands of rows on the pool. A twin
    // document that also holds a hidden adjustment layer, which needs the
    // whole picture below it, is composed in one piece: both give the same
    // pixels, for the whole document and for a rectangle.
    void tallPicturesComposeInBandsAsInOnePiece()
    {
        QFETCH(QRect, request);
        QFETCH(bool, tool);
        const QSize size(150, 600);
        TestAdjustment adjustment;
        DocumentFixture fixture;
        // Reports failure with a null pointer, because QVERIFY returns without a value and can't
        // be used in a function that has to return one. The caller checks both pointers.
        const auto build = [&](bool onePiece) -> KLDocumentInterface* {
            KLDocumentInterface* document = fixture.Create();
            document->SetSize(size);
            document->AddLayer(QStringLiteral("Bottom"), Quarters(size));
            // The twin's adjustment layer lies right above the bottom layer,
            // so that the other layers keep their indices.
            if (onePiece && (!document->CreateAdjustmentLayer(QStringLiteral("Hidden"), 1, &adjustment) ||
                             !document->SetVisible(1, false)))
                return nullptr;
            document->AddLayer(QStringLiteral("Middle"), Stripe(QSize(90, 400)), QPoint(20, 77), 1, 0.6, 1);
            // The middle layer has index 1 at this point. Its mask has to be created and moved
            // before the top layer is inserted, since index 1 then means the top layer.
            if (!document->CreateMask(1, Ramp(QSize(60, 300)), true))
                return nullptr;
            document->TranslateMask(1, QPoint(9, 31));
            document->AddLayer(QStringLiteral("Top"), Stripe(QSize(120, 500)), QPoint(-10, 50), 3, 0.8, 1);
            if (tool)
            {
                if (!document->CreateAdditionalLayer(1, true) || !document->SetAdditionalLayerOpacity(1, 0.5))
                    return nullptr;
                // The additional layer is written only between lock and unlock, because the
                // blending thread may want to read it.
                document->LockAdditionalLayerForWrite(1);
                const Image paint = DocumentFixture::Filled(QSize(100, 380), 0xFF10E020u);
                BlendOn(paint, paint.GetRect(), KLBlendMode::Source, *document->GetAdditionalLayer(1),
                        QRect(10, 100, 100, 380), 1.0, false);
                document->UnlockAdditionalLayer(1);
                document->ClearLayerRect(1, QRect(QPoint(), size));
            }
            document->Recompose(QRect());
            // Hands out the document only after its compositions are done, so the picture taken as
            // "before" isn't still changing.
            return CompositeProbe::Settle(document) ? document : nullptr;
        };
        KLDocumentInterface* banded = build(false);
        KLDocumentInterface* onePiece = build(true);
        QVERIFY(banded && onePiece);
        const Image before = Composite(banded);
        QVERIFY(Same(before, Composite(onePiece)));

        // With the tool the middle layer is changed, otherwise the top one. Both lie above the
        // twin's extra adjustment layer, so the same index means the same layer in both documents.
        const uint changed = tool ? 2 : 1;
        for (KLDocumentInterface* document : {banded, onePiece})
        {
            {
                KLDocumentLayerLockerForWrite locker(document, changed);
                // The whole layer turns black, not just the requested part. Pixels composed
                // outside the request would therefore give themselves away. The inner block
                // releases the write lock before the recomposition, which has to read the layer.
                document->GetLayerImage(changed)->Fill(KLRGBA32i(0xFF000000u));
            }
            document->Recompose(request);
            QVERIFY(CompositeProbe::Settle(document));
        }
        const Image after = Composite(banded);
        // Clips the request as the composition is expected to: (-5, 200, 90, 129) becomes (0, 200,
        // 85, 129), and a null request stands for the whole picture.
        const QRect composed = request.isNull() ? QRect(QPoint(), size) : request & QRect(QPoint(), size);
        QVERIFY(Same(after, Composite(onePiece), composed));
        // Without this check, two documents that both ignored the request would pass as equal.
        QVERIFY(!Same(after, before, composed));
        if (!request.isNull())
            QVERIFY(Same(after, before, QRect(0, 0, size.width(), composed.top())));
    }

    void aRectangleIsClippedAndOnlyItChanges()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(CanvasSize);
        document->AddLayer(QStringLiteral("Bottom"), Quarters(CanvasSize));
        const Image before = Quarters(CanvasSize);
        QTRY_VERIFY(Same(Composite(document), before));
        // Settles before the spy is made, so the reports it collects come from the requests below
        // and not from building the document.
        QVERIFY(CompositeProbe::Settle(document));

        QSignalSpy changed(document, &KLDocumentInterface::CompositionChanged);
        {
            KLDocumentLayerLockerForWrite locker(document, 1);
            document->GetLayerImage(1)->Fill(KLRGBA32i(0xFF000000u));
        }
        document->Recompose(QRect(140, 120, 50, 50));
        QTRY_VERIFY(Contains(changed, QRect(140, 120, 10, 10)));
        const Image composite = Composite(document);
        QVERIFY(Same(composite, DocumentFixture::Filled(CanvasSize, 0xFF000000u), QRect(140, 120, 10, 10)));
        // The layer is black everywhere by now, but rows 0 to 119 were not requested and must
        // still show the old picture.
        QVERIFY(Same(composite, before, QRect(0, 0, 150, 120)));

        document->Recompose(QRect(400, 400, 5, 5));
        // The request lies wholly outside the canvas. The intersection is a null rectangle, and a
        // report with that rectangle is still expected.
        QTRY_VERIFY(Contains(changed, QRect(400, 400, 5, 5) & QRect(QPoint(), CanvasSize)));
    }

    void aFocusComposesItsPartAndTheRestWhenLifted_data()
    {
        QTest::addColumn<bool>("wholeRequest");
        QTest::newRow("layer moved (whole document)") << true;
        QTest::newRow("pixels changed (rectangle)") << false;
    }

    void aFocusComposesItsPartAndTheRestWhenLifted()
    {
        QFETCH(bool, wholeRequest);
        DocumentFixture fixture;
        const Image bottom = Quarters(CanvasSize);
        const Image top = Stripe(QSize(90, 70));
        KLDocumentInterface* document = BottomAndTop(fixture, bottom, top, QPoint(10, 10), 0, 1.0);
        QVERIFY(CompositeProbe::Settle(document));
        const Image before = Composite(document);

        const QRect focus(0, 0, 64, 50);
        document->SetCompositionFocus(focus);
        QCOMPARE(document->GetCompositionFocus(), focus);
        QSignalSpy changed(document, &KLDocumentInterface::CompositionChanged);
        // This is the picture the document should reach once the focus is lifted. Until then it
        // may match only inside the areas that had the focus.
        Image reference(unsigned(CanvasSize.width()), unsigned(CanvasSize.height()));
        Blend(bottom, QPoint(), 0, 1.0, reference);
        if (wholeRequest)
        {
            // No Recompose follows: moving the layer requests a composition by itself, whereas the
            // other branch writes pixels directly and has to ask for one.
            document->SetLayerOffset(1, QPoint(37, 23));
            Blend(top, QPoint(37, 23), 0, 1.0, reference);
        }
        else
        {
            {
                KLDocumentLayerLockerForWrite locker(document, 1);
                document->GetLayerImage(1)->Fill(KLRGBA32i(0xFF000000u));
            }
            document->Recompose(QRect(QPoint(10, 10), top.GetSize()));
            Blend(DocumentFixture::Filled(top.GetSize(), 0xFF000000u), QPoint(10, 10), 0, 1.0, reference);
        }
        QVERIFY(CompositeProbe::Settle(document));
        // Only the focus was composed; the rest shows the former picture.
        for (const QList<QVariant>& arguments : changed)
            QVERIFY(focus.contains(arguments.at(0).toRect()));
        QVERIFY(Same(Composite(document), reference, focus));
        // The moved layer reaches down to row 92, so in that case this area would look different
        // if it had been composed in spite of the focus.
        QVERIFY(Same(Composite(document), before, QRect(70, 80, 80, 50)));
        QVERIFY(!Same(Composite(document), reference));

        // A moved focus composes what it uncovers.
        const QRect moved(64, 50, 86, 80);
        document->SetCompositionFocus(moved);
        QVERIFY(CompositeProbe::Settle(document));
        QVERIFY(Same(Composite(document), reference, moved));

        // A null rectangle lifts the focus. The two corners that neither focus covered are still
        // old and get composed now, again without a Recompose.
        document->SetCompositionFocus(QRect());
        QCOMPARE(document->GetCompositionFocus(), QRect());
        QVERIFY(CompositeProbe::Settle(document));
        QVERIFY(Same(Composite(document), reference));
    }

    void requestsDuringACompositionBecomeOneFollowUp()
    {
        TestAdjustment adjustment;
        HeldCompositions held(adjustment);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(CanvasSize, {0xFF336699u});
        document->CreateAdjustmentLayer(QStringLiteral("Hold"), 1, &adjustment);
        held.Settle(document);
        // A composition runs and nothing waits: ten requests now. Every
        // composition applies the adjustment once.
        QTRY_VERIFY(document->IsInBlending());
        QSignalSpy blending(document, &KLDocumentInterface::InBlending);
        QSignalSpy changed(document, &KLDocumentInterface::CompositionChanged);
        QList<bool> blendingAtReports;
        connect(document, &KLDocumentInterface::CompositionChanged, this,
                [&] { blendingAtReports << document->IsInBlending(); });
        // Counts from here: each step below is checked by how often the adjustment has been
        // applied since.
        const int applied = adjustment.applied;
        QRect united;
        for (int i = 0; i < 10; ++i)
        {
            // The rectangles run from (0, 0, 5, 7) to (90, 27, 5, 7), so their union is (0, 0, 95,
            // 34). The check near the end expects one report with exactly this union.
            const QRect rect(10 * i, 3 * i, 5, 7);
            united |= rect;
            document->Recompose(rect);
        }
        held.Next();
        QCOMPARE(adjustment.applied.load(), applied + 1);
        // A request made now is the next composition: none other came between.
        document->Recompose(QRect(1, 1, 1, 1));
        held.Next();
        QCOMPARE(adjustment.applied.load(), applied + 2);
        held.Release();
        QVERIFY(CompositeProbe::Settle(document));
        QVERIFY(Contains(changed, QRect(1, 1, 1, 1)));
        QVERIFY(Contains(changed, united));
        // The document blended from the first request until the last was
        // drawn: the notice went off once, at the end, and no report came
        // while the document said it was idle.
        QCOMPARE(blending.count(), 1);
        QCOMPARE(blending.first().at(0).toBool(), false);
        QVERIFY(!blendingAtReports.isEmpty());
        QVERIFY(!blendingAtReports.contains(false));
        // Removes the hook, so a composition started while the document goes away isn't held up.
        adjustment.onApply = nullptr;
    }

    void aFailedCompositionIsReportedAndTheNextWorks()
    {
        TestAdjustment adjustment;
        std::atomic<bool> fail{false};
        adjustment.onApply = [&] {
            // The flag is set by the test and read on another thread, hence the atomic. exchange
            // reads and clears it in one step, so one composition fails and the next runs through.
            if (fail.exchange(false))
                throw std::bad_alloc();
        };
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(CanvasSize, {0xFF336699u});
        document->CreateAdjustmentLayer(QStringLiteral("Fails once"), 1, &adjustment);
        QTRY_VERIFY(Same(Composite(document), DocumentFixture::Filled(CanvasSize, 0xFF336699u)));

        QSignalSpy exception(document, &KLDocumentInterface::Exception);
        // Has to be announced before the failure happens. Qt Test also fails the test if the
        // expected message doesn't arrive.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("'BadAlloc exception in KLBlendingThread'"));
        fail = true;
        document->Recompose(QRect());
        QVERIFY(exception.wait(20000));
        QCOMPARE(exception.first().at(0).toString(), QStringLiteral("BadAlloc exception in KLBlendingThread"));

        {
            // The adjustment layer was inserted at index 1, so the coloured layer is now 2.
            KLDocumentLayerLockerForWrite locker(document, 2);
            document->GetLayerImage(2)->Fill(KLRGBA32i(0xFF000000u));
        }
        document->Recompose(QRect());
        QTRY_VERIFY(Same(Composite(document), DocumentFixture::Filled(CanvasSize, 0xFF000000u)));
        // The new thread reports its work as the first one did.
        QTRY_COMPARE(document->IsInBlending(), false);
    }

    // The thread is stopped just as a composition task ends, many times over:
    // the task must still find the thread running when it reports, or its
    // report would reach an event dispatcher that is being freed.
    void stoppingAsACompositionEndsLeavesNoTaskBehind()
    {
        TestAdjustment adjustment;
        std::atomic<bool> started{false};
        std::atomic<bool> stopping{false};
        std::atomic<int> running{0};
        std::atomic<int> endedAfterThread{0};
        std::atomic<QThread*> blending{nullptr};
        adjustment.onApply = [&] {
            ++running;
            started = true;
            // Keeps the composition inside the adjustment until the test is about to stop the
            // thread, so that the end of the task and the stop fall together.
            while (!stopping)
                QThread::yieldCurrentThread();
            // Counts tasks that are still at work after their thread has finished; the count must
            // be 0 after the last round.
            if (QThread* thread = blending.load(); thread && thread->isFinished())
                ++endedAfterThread;
            --running;
        };
        // How the two threads meet differs from run to run, so one round proves little. Each round
        // has a new document and thread, while the flags and the hook outlive them.
        for (int round = 0; round < 40; ++round)
        {
            DocumentFixture fixture;
            KLDocumentInterface* document = fixture.CreateWithLayers(CanvasSize, {0xFF336699u});
            const QList<QThread*> threads = document->findChildren<QThread*>();
            // The thread is found among the document's children by its class name, so renaming the
            // class makes this lookup fail.
            const auto thread = std::find_if(threads.begin(), threads.end(), [](QThread* t) {
                return qstrcmp(t->metaObject()->className(), "KLBlendingThread") == 0;
            });
            QVERIFY(thread != threads.end());
            blending = *thread;
            // Both flags are reset before the adjustment layer exists. With stopping still true
            // from the last round, the hook wouldn't wait at all.
            started = false;
            stopping = false;
            document->CreateAdjustmentLayer(QStringLiteral("Holds"), 1, &adjustment);
            document->Recompose(QRect());
            QTRY_VERIFY(started.load());
            stopping = true;
            document->StopBlending();
            // Stopped means idle: no task runs on, and none starts any more.
            QCOMPARE(running.load(), 0);
            // Requests after the stop must be ignored. Events are processed once to give a queued
            // request its chance before the count is compared.
            const int applied = adjustment.applied;
            document->Recompose(QRect());
            QCoreApplication::processEvents();
            QCOMPARE(adjustment.applied.load(), applied);
            // The thread is a child of the document, which goes away with the fixture at the end
            // of this round, so the pointer must not be kept.
            blending = nullptr;
        }
        QCOMPARE(endedAfterThread.load(), 0);
        adjustment.onApply = nullptr;
    }

    void modificationSilencesTheNotices()
    {
        TestAdjustment adjustment;
        HeldCompositions held(adjustment);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(CanvasSize, {0xFF336699u});
        document->CreateAdjustmentLayer(QStringLiteral("Listens"), 1, &adjustment);
        held.Settle(document);
        // The held composition began before the bracket; the next two begin
        // inside it and tell the adjustment nothing.
        document->BeginModification();
        // Begins twice but ends once below, and the document must then be out of modification: the
        // state is a switch, not a count of brackets.
        document->BeginModification();
        QVERIFY(document->IsInModification());
        document->Recompose(QRect(0, 0, 4, 4));
        held.Next();
        // Taken after the composition from before the bracket was let go, since that one may still
        // send a notice.
        const int before = adjustment.imageChanges;
        document->Recompose(QRect(0, 0, 5, 5));
        held.Next();
        document->EndModification();
        QVERIFY(!document->IsInModification());
        document->Recompose(QRect(0, 0, 6, 6));
        held.Next();
        // The third composition began after the bracket but is still held here, so the count must
        // not have moved. Releasing it must then bring a notice.
        QCOMPARE(adjustment.imageChanges.load(), before);
        held.Release();
        QTRY_VERIFY(adjustment.imageChanges > before);
        adjustment.onApply = nullptr;
    }

    void copiesRecomposeAndDoNotForwardStyleProgress()
    {
        DocumentFixture fixture;
        KLDocumentInterface* source = fixture.CreateWithLayers(CanvasSize, {0xFF112233u});
        QTRY_VERIFY(Same(Composite(source), DocumentFixture::Filled(CanvasSize, 0xFF112233u)));
        KLDocumentInterface* copy = KLDocumentFactory::Instance()->Copy(source);
        QSignalSpy range(copy, &KLDocumentInterface::StylizingProgressRangeChanged);
        QTRY_VERIFY(Same(Composite(copy), DocumentFixture::Filled(CanvasSize, 0xFF112233u)));
        // The copy's signal goes first and the source's second. Once the source has forwarded its
        // own, a count of 0 for the copy means it was not forwarded, rather than not yet.
        emit copy->GetStyleProxy()->JobRangeChanged(0, 10);
        QSignalSpy sourceRange(source, &KLDocumentInterface::StylizingProgressRangeChanged);
        emit source->GetStyleProxy()->JobRangeChanged(0, 10);
        QVERIFY(sourceRange.wait(20000));
        QCOMPARE(range.count(), 0);
    }

    void styleSwitchTravelsThroughTheThread()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(CanvasSize, {0xFF112233u});
        QSignalSpy state(document, &KLDocumentInterface::StyleStateChanged);
        document->EnableStyle(false);
        // The switch takes effect on the way through the thread, so the state is read only after
        // the signal has come.
        QVERIFY(state.wait(20000));
        QCOMPARE(state.first().at(0).toBool(), false);
        QVERIFY(!document->GetStyleState());
    }

    void blockedStylizationWaitsForTheUnblock()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(CanvasSize, {0xFF112233u});
        const Image before = DocumentFixture::Filled(CanvasSize, 0xFF112233u);
        QTRY_VERIFY(Same(document->GetComposition(), before));
        QVERIFY(CompositeProbe::Settle(document));
        QSignalSpy blocked(document, &KLDocumentInterface::StylizationBlocked);
        QSignalSpy styled(document, &KLDocumentInterface::StyledCompositionChanged);
        document->BlockStylization(true);
        QVERIFY(blocked.wait(20000));
        QCOMPARE(blocked.first().at(0).toBool(), true);

        // Nothing asked for while blocked: the unblock runs no pass.
        styled.clear();
        document->BlockStylization(false);
        QTRY_COMPARE(blocked.count(), 2);
        QTRY_VERIFY(Contains(styled, QRect()));

        document->BlockStylization(true);
        QTRY_COMPARE(blocked.count(), 3);
        const Image after = DocumentFixture::Filled(CanvasSize, 0xFF000000u);
        {
            KLDocumentLayerLockerForWrite locker(document, 1);
            document->GetLayerImage(1)->Fill(KLRGBA32i(0xFF000000u));
        }
        document->Recompose(QRect());
        QTRY_VERIFY(Same(Composite(document), after));
        // While blocked, the plain composite moves on and the styled one keeps the old picture.
        // The unblock then runs the pass that was waiting, without a new request.
        QVERIFY(Same(document->GetComposition(), before));
        document->BlockStylization(false);
        QTRY_VERIFY(Same(document->GetComposition(), after));
    }

    void upperAdjustmentLayersSeeTheLowerOnes()
    {
        TestAdjustment lower;
        lower.invert = true;
        TestAdjustment upper;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(CanvasSize, {0xFF102030u});
        document->CreateAdjustmentLayer(QStringLiteral("Lower"), 1, &lower);
        // Inserted at 1, the upper adjustment pushes the lower one to 2. It doesn't invert, so its
        // plane and the final composite should both show the colour inverted once.
        document->CreateAdjustmentLayer(QStringLiteral("Upper"), 1, &upper);
        Image inverted = DocumentFixture::Filled(CanvasSize, 0xFF102030u);
        InvertImage(inverted, 7);
        const auto upperPlane = [document] { return DocumentFixture::AdjustmentPlane(document, 1); };
        QTRY_VERIFY(Same(upperPlane(), inverted));
        QTRY_VERIFY(Same(Composite(document), inverted));
    }

    // The planes and the styled composite follow a new canvas size, so the
    // adjustment and the views never see a picture of the old size.
    void planesAndTheStyledCompositeFollowTheCanvas()
    {
        TestAdjustment adjustment;
        adjustment.invert = true;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(CanvasSize, {0xFF102030u});
        document->CreateAdjustmentLayer(QStringLiteral("Invert"), 1, &adjustment);
        QTRY_VERIFY(!document->IsInBlending());
        const QSize larger(CanvasSize.width() + 70, CanvasSize.height() + 5);
        QVERIFY(document->SetSize(larger));
        const auto plane = [document] { return DocumentFixture::AdjustmentPlane(document, 1); };
        // Compared once, without waiting: both pictures must have the new size, 220 by 135, as
        // soon as SetSize returns, though their content follows later.
        QCOMPARE(plane().GetSize(), larger);
        QCOMPARE(document->GetComposition().GetSize(), larger);
        QTRY_VERIFY(!document->IsInBlending());
        // What lies below is the layer of the old size on a transparent rest.
        Image below(unsigned(larger.width()), unsigned(larger.height()));
        const Image layer = DocumentFixture::Filled(CanvasSize, 0xFF102030u);
        BlendOn(layer, layer.GetRect(), KLBlendMode::Source, below, layer.GetRect(), 1.0, false);
        // The plane shows the picture before the inversion, so it is compared with the plain
        // colour and the transparent border.
        QTRY_VERIFY(Same(plane(), below));
        QTRY_VERIFY(document->GetComposition().GetSize() == larger);
    }
};

VARNEX_TEST_MAIN(TestComposition)
#include "tst_composition.moc"
