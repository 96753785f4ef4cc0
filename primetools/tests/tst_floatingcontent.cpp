// The move tool's copy and cut objects on a real document behind a document
// view: the pixels after Finish, undo and redo, and the exact former pixels
// after Rollback; on a layer of many tiles, every pixel of the cut, the
// finish, undo and redo against one compositing pass of each step; the paste
// worked out after a drag against the one the finish does itself.

#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KeloUndoStack.h"
#include "PushFailureTestSupport.h"
#include "VNApplication.h"
#include "ViewToolTestSupport.h"
#include "WorkerTestSupport.h"
#include "movetoolprivate/CopyPasteObject.h"
#include "movetoolprivate/CutPasteObject.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>

#include <algorithm>
#include <vector>

namespace
{
using FloatImage = KLDocumentInterface::Image;

const QSize FloatCanvas(64, 48);
const QPoint FloatSelectionAt(8, 6);
const QSize FloatSelectionSize(10, 8);

// An image of the given size whose pixel (x, y) is pixel(x, y), written a
// row at a time.
template <class Pixel>
FloatImage ImageOf(const QSize& size, Pixel pixel)
{
    FloatImage image(unsigned(size.width()), unsigned(size.height()));
    std::vector<quint32> row(size_t(size.width()));
    for (int y = 0; y < size.height(); ++y)
    {
        for (int x = 0; x < size.width(); ++x)
            row[size_t(x)] = pixel(x, y);
        image.SetRow(unsigned(y), row.data(), unsigned(size.width() * 4));
    }
    return image;
}

// Every pixel different: red x, green y, blue 0x55.
quint32 FloatPattern(int x, int y)
{
    return 0xFF000000u | (quint32(x) << 16) | (quint32(y) << 8) | 0x55u;
}

FloatImage FloatPatternImage(const QSize& size)
{
    return ImageOf(size, FloatPattern);
}

// A mask whose alpha (the mask value) is a pattern of its own.
FloatImage FloatMaskImage(const QSize& size)
{
    return ImageOf(size, [](int x, int y) { return quint32((x * 3 + y * 2) % 256) << 24; });
}

// Fully selected, or with a ring of half selection around a full core.
FloatImage FloatSelection(bool feathered)
{
    return ImageOf(FloatSelectionSize, [feathered](int x, int y) {
        const bool edge =
            x == 0 || y == 0 || x == FloatSelectionSize.width() - 1 || y == FloatSelectionSize.height() - 1;
        return feathered && edge ? 0x80000000u : 0xFF000000u;
    });
}

// The size, then every pixel row by row.
QVector<quint32> FloatValues(const FloatImage& image)
{
    QVector<quint32> values;
    values << quint32(image.GetWidth()) << quint32(image.GetHeight());
    QVector<quint32> row(image.GetWidth());
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        image.GetRow(unsigned(y), row.data(), unsigned(row.size() * 4));
        values << row;
    }
    return values;
}

QVector<quint32> FloatBytes(KLDocumentInterface* document, uint index, bool mask)
{
    const KLDocumentInterface* constDocument = document;
    const FloatImage* image = mask ? constDocument->GetMaskImage(index) : constDocument->GetLayerImage(index);
    return image ? FloatValues(*image) : QVector<quint32>();
}

quint32 FloatAt(KLDocumentInterface* document, bool mask, const QPoint& point)
{
    const KLDocumentInterface* constDocument = document;
    const FloatImage* image = mask ? constDocument->GetMaskImage(1) : constDocument->GetLayerImage(1);
    return image->GetColor(point).argb;
}

// Ends a drag at the point on the worker, then, as the move tool does once
// the end is announced, flushes and asks for the work ahead of a finish, and
// waits until the worker has done it.
bool FloatEndDrag(CopyPasteThread& thread, const QPoint& point)
{
    QSignalSpy ended(&thread, &CopyPasteThread::DragEnded);
    thread.PostEndDrag(point);
    if (!ended.wait(VARNEX_TRY_TIMEOUT_MS))
        return false;
    thread.Flush();
    thread.PostPrepareFinish();
    return WorkerTest::WaitForWorker(&thread);
}

// Posts a move and waits until the selection has followed it.
bool FloatMoveTo(CopyPasteThread& thread, KLDocumentInterface* document, const QPoint& point)
{
    thread.PostMove(point);
    return QTest::qWaitFor([&] { return document->GetSelectionMaskOffset() == point; }, VARNEX_TRY_TIMEOUT_MS);
}

CopyPasteBase* FloatMake(bool mask, bool cut)
{
    if (mask)
        return cut ? static_cast<CopyPasteBase*>(new MaskCutPasteObject) : new MaskCopyPasteObject;
    return cut ? static_cast<CopyPasteBase*>(new LayerCutPasteObject) : new LayerCopyPasteObject;
}

// A document of one patterned layer (with a patterned mask when asked) and a
// selection, shown by a document widget.
struct FloatDocument
{
    explicit FloatDocument(bool mask, bool feathered, bool maskType = false)
        : document(fixture.Create())
    {
        document->SetSize(FloatCanvas);
        document->AddLayer(QStringLiteral("Layer"), FloatPatternImage(FloatCanvas));
        if (mask)
            document->CreateMask(1, FloatMaskImage(FloatCanvas), maskType);
        document->SetSelectionMask(FloatSelection(feathered), FloatSelectionAt);
        // Ending an edit counts the selected pixels.
        document->BeginEditSelection();
        document->EndEditSelection();
        widget.GetView()->SetDocument(document);
    }
    ~FloatDocument() { widget.GetView()->SetDocument(nullptr); }
    FloatDocument(const FloatDocument&) = delete;
    FloatDocument& operator=(const FloatDocument&) = delete;

    VNDocumentView* View() { return widget.GetView(); }
    KeloUndoStack* Stack() { return widget.GetView()->GetHistory(); }

    DocumentFixture fixture;
    ViewToolTest::Managers managers;
    KLDocumentInterface* document;
    VNDocumentWidget widget;
};

// Layers of many tiles: a canvas of 5 x 4 tiles and more, a selection whose
// edges lie inside tiles, with coverage that varies, and pixels whose alpha
// varies, so that every compositing step shows.
const QSize LargeCanvas(700, 530);
const QPoint LargeSelectionAt(61, 77);
const QSize LargeSelectionSize(450, 300);

// Colours and alpha that change from pixel to pixel, shifted by seed.
FloatImage VaryingImage(const QSize& size, quint32 seed)
{
    return ImageOf(size, [seed](int x, int y) {
        const quint32 alpha = 40u + quint32(x * 3 + y * 5 + int(seed)) % 216u;
        return (alpha << 24) | (quint32(x * 7 + int(seed)) % 256u << 16) | (quint32(y * 11) % 256u << 8) |
               quint32(x + y) % 256u;
    });
}

// Fully selected inside, coverage falling off over the outer 40 pixels and
// a few unselected holes.
FloatImage LargeSelection()
{
    return ImageOf(LargeSelectionSize, [](int x, int y) {
        const int edge = std::min({x, y, LargeSelectionSize.width() - 1 - x, LargeSelectionSize.height() - 1 - y});
        quint32 coverage = edge >= 40 ? 255u : quint32(edge * 6 + 10);
        if (x % 97 == 5 && y % 89 == 7)
            coverage = 0;
        return coverage << 24;
    });
}

// The move and finish of one floating object computed as single compositing
// passes: the floating pixels, the content after the cut and after the
// finish (with where it lies then).
struct LargeReference
{
    LargeReference(const FloatImage& content, const QRect& contentRect, bool mask, bool cut, const QPoint& delta)
        : cutContent(content)
        , finalRect(contentRect)
    {
        const FloatImage selection = LargeSelection();
        const QRect selectionRect(LargeSelectionAt, LargeSelectionSize);
        const QRect covered = contentRect & selectionRect;
        const QRect inContent = covered.translated(-contentRect.topLeft());
        floating = FloatImage(unsigned(covered.width()), unsigned(covered.height()));
        BlendMaskOn(content, inContent, mask ? KLBlendMode::AlphaToGrey : KLBlendMode::Source, floating,
                    floating.GetRect(), 1.0, selection, covered.translated(-selectionRect.topLeft()), false, false);
        const QRect inSelection = covered.translated(-selectionRect.topLeft());
        if (cut && mask)
        {
            FloatImage fill(unsigned(selection.GetWidth()), unsigned(selection.GetHeight()));
            fill.Fill(KLRGBA32i(VNApplication::GetMaskBackground().rgba()));
            BlendOn(selection, selection.GetRect(), KLBlendMode::DestinationIn, fill, fill.GetRect(), 1.0, false);
            BlendOn(fill, inSelection, KLBlendMode::LuminanceToAlpha, cutContent, inContent, 1.0, false);
        }
        else if (cut)
        {
            BlendOn(selection, inSelection, KLBlendMode::DestinationOut, cutContent, inContent, 1.0, false);
        }
        // The content lands at its new place, cut to the canvas; a place
        // beyond the content grows it.
        const unsigned mode = mask ? KLBlendMode::LuminanceToAlpha : KLBlendMode::SourceOver;
        const QRect toolRect = covered.translated(delta);
        const QRect target = toolRect & QRect(QPoint(), LargeCanvas);
        finalRect = contentRect | target;
        finalContent = FloatImage(unsigned(finalRect.width()), unsigned(finalRect.height()));
        BlendOn(cutContent, cutContent.GetRect(), KLBlendMode::Source, finalContent,
                contentRect.translated(-finalRect.topLeft()), 1.0, false);
        FloatImage pasted(unsigned(target.width()), unsigned(target.height()));
        BlendOn(finalContent, target.translated(-finalRect.topLeft()), KLBlendMode::Source, pasted, pasted.GetRect(),
                1.0, false);
        BlendOn(floating, target.translated(-toolRect.topLeft()), mode, pasted, pasted.GetRect(), 1.0, false);
        BlendOn(pasted, pasted.GetRect(), KLBlendMode::Source, finalContent, target.translated(-finalRect.topLeft()),
                1.0, false);
    }

    FloatImage floating;
    FloatImage cutContent;
    FloatImage finalContent;
    QRect finalRect;
};
}

class tst_FloatingContent : public QObject
{
    Q_OBJECT
private slots:
    void finishUndoRedoRollback_data();
    void finishUndoRedoRollback();
    void largeContentMatchesReference_data();
    void largeContentMatchesReference();
    void workedAheadPasteMatchesDirectOne_data();
    void workedAheadPasteMatchesDirectOne();
    void threadDeletionRemovesToolLayer_data();
    void threadDeletionRemovesToolLayer();
    void failingPush_data();
    void failingPush();
    void refusedBegins();
    void unboundObjectDoesNothing();
};

void tst_FloatingContent::finishUndoRedoRollback_data()
{
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("feathered");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<bool>("withStack");
    const QList<QPair<const char*, QPoint>> moves{
        {"still", QPoint(0, 0)}, {"moved", QPoint(5, 3)}, {"partly off", QPoint(50, 37)}};
    for (bool mask : {false, true})
        for (bool cut : {false, true})
            for (bool feathered : {false, true})
                for (const auto& move : moves)
                    for (bool withStack : {true, false})
                        QTest::addRow("%s %s %s %s %s", mask ? "mask" : "layer", cut ? "cut" : "copy",
                                      feathered ? "feathered" : "hard", move.first,
                                      withStack ? "stack" : "no stack")
                            << mask << cut << feathered << move.second << withStack;
}

void tst_FloatingContent::finishUndoRedoRollback()
{
    QFETCH(bool, mask);
    QFETCH(bool, cut);
    QFETCH(bool, feathered);
    QFETCH(QPoint, delta);
    QFETCH(bool, withStack);

    FloatDocument fixture(mask, feathered);
    KLDocumentInterface* document = fixture.document;
    const QVector<quint32> before = FloatBytes(document, 1, mask);
    const QVector<quint32> layerBefore = FloatBytes(document, 1, false);
    const int count = fixture.Stack()->count();

    // Rollback after the same moves gives back the exact former pixels.
    {
        CopyPasteThread thread(FloatMake(mask, cut), nullptr);
        QVERIFY(thread.Begin(fixture.View(), 1));
        if (delta != QPoint())
        {
            thread.PostMove(FloatSelectionAt + delta);
            QTRY_COMPARE(document->GetSelectionMaskOffset(), FloatSelectionAt + delta);
            thread.Flush();
        }
        QVERIFY(thread.Rollback());
        QCOMPARE(document->GetSelectionMaskOffset(), FloatSelectionAt);
        QCOMPARE(FloatBytes(document, 1, mask), before);
        QVERIFY(document->GetAdditionalLayerRect(1).isEmpty());
        QVERIFY(document->GetAdditionalMaskRect(1).isEmpty());
    }

    CopyPasteThread thread(FloatMake(mask, cut), nullptr);
    QVERIFY(thread.Begin(fixture.View(), 1));
    // The lift has run once the worker is flushed.
    thread.Flush();
    if (cut)
    {
        // The hole is there.
        const quint32 inside = FloatAt(document, mask, FloatSelectionAt + QPoint(3, 3));
        QVERIFY(inside != before.at(2 + (FloatSelectionAt.y() + 3) * FloatCanvas.width() + FloatSelectionAt.x() + 3));
    }
    if (delta != QPoint())
    {
        thread.PostMove(FloatSelectionAt + delta);
        QTRY_COMPARE(document->GetSelectionMaskOffset(), FloatSelectionAt + delta);
        thread.Flush();
    }
    QVERIFY(thread.Finish(withStack ? fixture.Stack() : nullptr));
    QVERIFY(document->GetAdditionalLayerRect(1).isEmpty());
    QVERIFY(document->GetAdditionalMaskRect(1).isEmpty());
    QCOMPARE(document->GetSelectionMaskOffset(), FloatSelectionAt + delta);
    const QVector<quint32> after = FloatBytes(document, 1, mask);
    if (mask)
        QCOMPARE(FloatBytes(document, 1, false), layerBefore);

    if (!mask)
    {
        // Interior pixels of the selection: exactly the source pixels at the
        // target (inside the canvas); a cut leaves a hole where the target
        // does not cover the source.
        const QRect core = QRect(FloatSelectionAt, FloatSelectionSize).adjusted(1, 1, -1, -1);
        for (int y = core.top(); y <= core.bottom(); ++y)
            for (int x = core.left(); x <= core.right(); ++x)
            {
                const QPoint target = QPoint(x, y) + delta;
                if (QRect(QPoint(), FloatCanvas).contains(target))
                    QCOMPARE(FloatAt(document, false, target), FloatPattern(x, y));
                const bool covered =
                    QRect(FloatSelectionAt, FloatSelectionSize).translated(delta).contains(QPoint(x, y));
                if (!covered)
                {
                    if (cut)
                        QCOMPARE(FloatAt(document, false, QPoint(x, y)) >> 24, 0u);
                    else
                        QCOMPARE(FloatAt(document, false, QPoint(x, y)), FloatPattern(x, y));
                }
            }
        if (cut && feathered && delta != QPoint())
        {
            // The soft edge leaves partly transparent pixels behind.
            const quint32 alpha = FloatAt(document, false, FloatSelectionAt) >> 24;
            QVERIFY2(alpha > 0 && alpha < 255, qPrintable(QString::number(alpha)));
        }
        QCOMPARE(after.at(0), quint32(FloatCanvas.width()));
        QCOMPARE(after.at(1), quint32(FloatCanvas.height()));
    }
    else if (!cut && delta == QPoint() && !feathered)
    {
        // A still copy of fully selected values changes no value.
        QCOMPARE(after, before);
    }

    if (!withStack)
    {
        QCOMPARE(fixture.Stack()->count(), count);
        return;
    }
    QCOMPARE(fixture.Stack()->count(), count + 1);
    const QString text = fixture.Stack()->undoText();
    QCOMPARE(text, (!mask && !cut) ? QStringLiteral("Copy") : QStringLiteral("Cut"));
    fixture.Stack()->undo();
    QCOMPARE(FloatBytes(document, 1, mask), before);
    QCOMPARE(document->GetSelectionMaskOffset(), FloatSelectionAt);
    fixture.Stack()->redo();
    QCOMPARE(FloatBytes(document, 1, mask), after);
    QCOMPARE(document->GetSelectionMaskOffset(), FloatSelectionAt + delta);
}

void tst_FloatingContent::largeContentMatchesReference_data()
{
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QPoint>("layerAt");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<bool>("released");
    const QPoint whole(0, 0);
    for (bool cut : {true, false})
    {
        const char* kind = cut ? "cut" : "copy";
        QTest::addRow("layer %s still", kind) << false << cut << whole << QPoint(0, 0) << false;
        QTest::addRow("layer %s across tiles", kind) << false << cut << whole << QPoint(140, 61) << false;
        QTest::addRow("layer %s up and left", kind) << false << cut << whole << QPoint(-45, -70) << false;
        QTest::addRow("layer %s partly off the canvas", kind) << false << cut << whole << QPoint(390, 300) << false;
        QTest::addRow("layer %s beyond a smaller layer", kind)
            << false << cut << QPoint(30, 50) << QPoint(-60, 170) << false;
        QTest::addRow("mask %s across tiles", kind) << true << cut << whole << QPoint(140, 61) << false;
        // The finish takes the paste the worker worked out after the drag.
        QTest::addRow("layer %s across tiles, released", kind) << false << cut << whole << QPoint(140, 61) << true;
        QTest::addRow("layer %s still, released", kind) << false << cut << whole << QPoint(0, 0) << true;
        QTest::addRow("mask %s across tiles, released", kind) << true << cut << whole << QPoint(140, 61) << true;
    }
}

void tst_FloatingContent::largeContentMatchesReference()
{
    QFETCH(bool, mask);
    QFETCH(bool, cut);
    QFETCH(QPoint, layerAt);
    QFETCH(QPoint, delta);
    QFETCH(bool, released);

    DocumentFixture documents;
    ViewToolTest::Managers managers;
    KLDocumentInterface* document = documents.Create();
    VNDocumentWidget widget;
    const auto unbind = qScopeGuard([&widget] { widget.GetView()->SetDocument(nullptr); });
    document->SetSize(LargeCanvas);
    const QRect contentRect(layerAt, LargeCanvas - QSize(layerAt.x(), layerAt.y()) - QSize(20, 10));
    const FloatImage layer = VaryingImage(contentRect.size(), 3);
    document->AddLayer(QStringLiteral("Layer"), layer);
    document->SetLayerOffset(1, layerAt);
    const FloatImage maskValues = VaryingImage(contentRect.size(), 17);
    if (mask)
        document->CreateMask(1, maskValues, false);
    document->SetSelectionMask(LargeSelection(), LargeSelectionAt);
    document->BeginEditSelection();
    document->EndEditSelection();
    widget.GetView()->SetDocument(document);
    KeloUndoStack* stack = widget.GetView()->GetHistory();
    QCOMPARE(mask ? document->GetMaskOffset(1) : document->GetLayerOffset(1), contentRect);

    const FloatImage& content = mask ? maskValues : layer;
    const LargeReference reference(content, contentRect, mask, cut, delta);
    const QVector<quint32> before = FloatValues(content);

    CopyPasteThread thread(FloatMake(mask, cut), nullptr);
    QVERIFY(thread.Begin(widget.GetView(), 1));
    thread.Flush();
    const FloatImage* tool = mask ? document->GetAdditionalMask(1) : document->GetAdditionalLayer(1);
    QVERIFY(tool);
    QCOMPARE(FloatValues(*tool), FloatValues(reference.floating));
    QCOMPARE(FloatBytes(document, 1, mask), FloatValues(reference.cutContent));

    if (delta != QPoint())
    {
        thread.PostMove(LargeSelectionAt + delta);
        QTRY_COMPARE(document->GetSelectionMaskOffset(), LargeSelectionAt + delta);
        thread.Flush();
    }
    if (released)
        QVERIFY(FloatEndDrag(thread, LargeSelectionAt + delta));
    QVERIFY(thread.Finish(stack));
    const QVector<quint32> finished = FloatValues(reference.finalContent);
    QCOMPARE(FloatBytes(document, 1, mask), finished);
    QCOMPARE(mask ? document->GetMaskOffset(1) : document->GetLayerOffset(1), reference.finalRect);

    stack->undo();
    QCOMPARE(FloatBytes(document, 1, mask), before);
    QCOMPARE(mask ? document->GetMaskOffset(1) : document->GetLayerOffset(1), contentRect);
    QCOMPARE(document->GetSelectionMaskOffset(), LargeSelectionAt);
    stack->redo();
    QCOMPARE(FloatBytes(document, 1, mask), finished);
    QCOMPARE(document->GetSelectionMaskOffset(), LargeSelectionAt + delta);
}

void tst_FloatingContent::workedAheadPasteMatchesDirectOne_data()
{
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("movedAgain");
    for (bool mask : {false, true})
    {
        const char* content = mask ? "mask" : "layer";
        QTest::addRow("%s", content) << mask << false << false;
        QTest::addRow("%s written after the drag", content) << mask << true << false;
        QTest::addRow("%s moved again", content) << mask << false << true;
    }
}

// The paste the worker works out after a drag ends gives the pixels of the
// finish that pastes itself, also when the content under the paste has been
// written since (a soft edge pixel, whose result depends on what lies below)
// or the content has moved again; undo and redo alike.
void tst_FloatingContent::workedAheadPasteMatchesDirectOne()
{
    QFETCH(bool, mask);
    QFETCH(bool, written);
    QFETCH(bool, movedAgain);
    const QPoint to = FloatSelectionAt + QPoint(5, 3);
    const QPoint last = movedAgain ? to + QPoint(2, 1) : to;
    const auto write = [&](KLDocumentInterface* document) {
        if (!written)
            return;
        KLDocumentLayerLockerForWrite locker(document, 1);
        FloatImage* image = mask ? document->GetMaskImage(1) : document->GetLayerImage(1);
        image->SetColor(to.x(), to.y(), KLRGBA32i(0xC000FF00u));
    };
    // Each pass: the pixels after the finish, after undo and after redo.
    const auto pass = [&](bool ahead) {
        FloatDocument fixture(mask, true);
        CopyPasteThread thread(FloatMake(mask, true), nullptr);
        if (!thread.Begin(fixture.View(), 1))
            return QVector<QVector<quint32>>();
        QVector<QVector<quint32>> states;
        if (!FloatMoveTo(thread, fixture.document, ahead ? to : last))
            return states;
        if (ahead && !FloatEndDrag(thread, to))
            return states;
        if (ahead && movedAgain && !FloatMoveTo(thread, fixture.document, last))
            return states;
        thread.Flush();
        write(fixture.document);
        if (!thread.Finish(fixture.Stack()))
            return states;
        states << FloatBytes(fixture.document, 1, mask);
        fixture.Stack()->undo();
        states << FloatBytes(fixture.document, 1, mask);
        fixture.Stack()->redo();
        states << FloatBytes(fixture.document, 1, mask);
        return states;
    };
    const QVector<QVector<quint32>> direct = pass(false);
    QCOMPARE(direct.size(), 3);
    QCOMPARE(pass(true), direct);
}

void tst_FloatingContent::threadDeletionRemovesToolLayer_data()
{
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("cut");
    QTest::newRow("layer copy") << false << false;
    QTest::newRow("mask copy") << true << false;
    QTest::newRow("layer cut") << false << true;
    QTest::newRow("mask cut") << true << true;
}

void tst_FloatingContent::threadDeletionRemovesToolLayer()
{
    QFETCH(bool, mask);
    QFETCH(bool, cut);
    FloatDocument fixture(mask, false);
    auto* thread = new CopyPasteThread(FloatMake(mask, cut), nullptr);
    QVERIFY(thread->Begin(fixture.View(), 1));
    // The floating pixels are in place once the lift has run.
    thread->Flush();
    QVERIFY(!(mask ? fixture.document->GetAdditionalMaskRect(1) : fixture.document->GetAdditionalLayerRect(1))
                 .isEmpty());
    // A second Begin on a bound object is refused.
    QVERIFY(!thread->Begin(fixture.View(), 1));
    thread->PostMove(FloatSelectionAt + QPoint(2, 2));
    delete thread;
    QVERIFY(fixture.document->GetAdditionalLayerRect(1).isEmpty());
    QVERIFY(fixture.document->GetAdditionalMaskRect(1).isEmpty());
}

void tst_FloatingContent::failingPush_data()
{
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("cut");
    QTest::newRow("layer copy") << false << false;
    QTest::newRow("layer cut") << false << true;
    QTest::newRow("mask cut") << true << true;
}

// A push that throws fails the finish, which puts the former pixels back;
// the commands the stack never took are deleted, and the finish's macro is
// closed: the next finish is a step of its own that undo takes back.
void tst_FloatingContent::failingPush()
{
    QFETCH(bool, mask);
    QFETCH(bool, cut);
    FloatDocument fixture(mask, false);
    KLDocumentInterface* document = fixture.document;
    const QVector<quint32> before = FloatBytes(document, 1, mask);
    CopyPasteThread thread(FloatMake(mask, cut), nullptr);
    QVERIFY(thread.Begin(fixture.View(), 1));
    thread.PostMove(FloatSelectionAt + QPoint(5, 3));
    QTRY_COMPARE(document->GetSelectionMaskOffset(), FloatSelectionAt + QPoint(5, 3));
    thread.Flush();
    const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(fixture.Stack(), true);
    QVERIFY(!thread.Finish(fixture.Stack()));
    QObject::disconnect(throwing);
    QCOMPARE(FloatBytes(document, 1, mask), before);
    QVERIFY(document->GetAdditionalLayerRect(1).isEmpty());
    QVERIFY(document->GetAdditionalMaskRect(1).isEmpty());

    CopyPasteThread again(FloatMake(mask, cut), nullptr);
    QVERIFY(again.Begin(fixture.View(), 1));
    again.PostMove(FloatSelectionAt + QPoint(5, 3));
    QTRY_COMPARE(document->GetSelectionMaskOffset(), FloatSelectionAt + QPoint(5, 3));
    again.Flush();
    QVERIFY(again.Finish(fixture.Stack()));
    QVERIFY(FloatBytes(document, 1, mask) != before);
    QVERIFY(fixture.Stack()->canUndo());
    fixture.Stack()->undo();
    QCOMPARE(FloatBytes(document, 1, mask), before);
}

void tst_FloatingContent::refusedBegins()
{
    FloatDocument fixture(false, false);
    for (bool cut : {false, true})
    {
        CopyPasteThread thread(FloatMake(false, cut), nullptr);
        QVERIFY(!thread.Begin(nullptr, 1));
        QVERIFY(!thread.Begin(fixture.View(), 0));
        QVERIFY(!thread.Begin(fixture.View(), 5));
        QVERIFY(!thread.Finish(fixture.Stack()));
        QVERIFY(thread.Rollback());
    }
    // A selection that misses the layer.
    fixture.document->SetSelectionMask(FloatSelection(false), QPoint(200, 200));
    const QVector<quint32> before = FloatBytes(fixture.document, 1, false);
    CopyPasteThread thread(FloatMake(false, true), nullptr);
    QVERIFY(!thread.Begin(fixture.View(), 1));
    QVERIFY(fixture.document->GetAdditionalLayerRect(1).isEmpty());
    QCOMPARE(FloatBytes(fixture.document, 1, false), before);
}

void tst_FloatingContent::unboundObjectDoesNothing()
{
    FloatDocument fixture(false, false);
    CopyPasteThread thread(FloatMake(false, true), nullptr);
    QVERIFY(thread.MoveNow(QPoint(30, 30)));
    QCOMPARE(fixture.document->GetSelectionMaskOffset(), FloatSelectionAt);
}

VARNEX_TEST_MAIN(tst_FloatingContent)
#include "tst_floatingcontent.moc"
