// The filters that carry pixels beyond where they lie, on a layer smaller than
// the canvas (brush strokes on a transparent layer), through their dialogs in
// a real view, one table: while the dialog is open and after Ok the layer has
// grown by the filter's spread within the canvas (and within the selection's
// bounds) and holds the filter's processing of its pixels padded with
// transparency to that rectangle, which is everything the processing makes of
// them on the whole canvas; a filter that spreads nothing keeps the layer's
// rectangle. The canvas and the document's composition show the layer as it
// is. Undo gives back the rectangle and the pixels exactly, redo the grown
// layer. Cancel shrinks the grown preview back.
#include "CompositeProbe.h"
#include "FilterDialogStage.h"
#include "KLBoxBlurFilter.h"
#include "KLDiffuseGlowFilter.h"
#include "KLGaussianBlurWidget.h"
#include "KLHighPassFilter.h"
#include "KLSharpenFilter.h"
#include "KLSmoothenFilter.h"
#include "KeloUndoStack.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace FilterTest;

namespace
{
const QSize SpreadCanvas(240, 180);
const QSize SpreadStrokes(48, 36);

// Two strokes of a round brush from corner to corner of the rectangle: opaque
// along their middle, fading out over a few pixels, transparent (all zero)
// around them; bright enough to glow.
Image SpreadStrokeContent()
{
    const int w = SpreadStrokes.width();
    const int h = SpreadStrokes.height();
    Image image{unsigned(w), unsigned(h)};
    const double length = std::hypot(double(w - 1), double(h - 1));
    for (int y = 0; y < h; ++y)
    {
        QVector<quint32> row(w, 0u);
        for (int x = 0; x < w; ++x)
        {
            const double down = std::abs(double(x) * (h - 1) - double(y) * (w - 1)) / length;
            const double up = std::abs(double(x) * (h - 1) - double(h - 1 - y) * (w - 1)) / length;
            const double d = std::min(down, up);
            const int alpha = std::clamp(int(255.0 - (d - 2.0) * 60.0), 0, 255);
            if (alpha > 0)
                row[x] = quint32(alpha) << 24 | quint32(200 + x % 56) << 16 | quint32(120 + y * 3) << 8 | 40u;
        }
        image.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), unsigned(w) * 4);
    }
    return image;
}

// content (lying at at) on a transparent image of rect, written by hand.
Image SpreadPadded(const Image& content, const QPoint& at, const QRect& rect)
{
    Image padded{unsigned(rect.width()), unsigned(rect.height())};
    const QVector<quint32> words = Pixels(content);
    const QRect placed = QRect(at, content.GetSize()) & rect;
    for (int y = placed.top(); y <= placed.bottom(); ++y)
    {
        const quint32* from = words.constData() + (y - at.y()) * content.GetWidth() + (placed.left() - at.x());
        padded.SetRow(quint32(y - rect.top()), quint32(placed.left() - rect.left()),
                      reinterpret_cast<const KLRGBA32i*>(from), unsigned(placed.width()) * 4);
    }
    return padded;
}

void SpreadSpin(QWidget* widget, const char* name, int value)
{
    widget->findChild<QSpinBox*>(QLatin1String(name))->setValue(value);
}

struct SpreadKind
{
    std::function<std::unique_ptr<KLFilter>()> make;
    // The filter's processing of an input with the widget's values.
    std::function<Image(const KLFilterInput&, QWidget*)> processing;
    // Sets the widget's radius (or strength) as the user does.
    std::function<void(QWidget*, int)> edit;
};

template <class T>
std::function<std::unique_ptr<KLFilter>()> SpreadMake()
{
    return [] { return std::unique_ptr<KLFilter>(DialogFilter<T>()); };
}

const QMap<QString, SpreadKind>& SpreadKinds()
{
    static const QMap<QString, SpreadKind> kinds{
        {QStringLiteral("Gaussian blur"),
         {SpreadMake<KLGaussianBlurFilter>(),
          FilterTest::RunWithWidgetValues<KLGaussianBlurProcessing, KLGaussianBlurWidget, KLGaussianBlurProcessing::BlurData>,
          [](QWidget* w, int v) { SpreadSpin(w, "m_pRadiusSpin", v); }}},
        {QStringLiteral("Box blur"),
         {SpreadMake<KLBoxBlurFilter>(),
          FilterTest::RunWithWidgetValues<KLBoxBlurProcessing, KLBoxBlurWidget, KLBoxBlurProcessing::BlurData>,
          [](QWidget* w, int v) { SpreadSpin(w, "m_pRadiusSpn", v); }}},
        {QStringLiteral("Diffuse glow"),
         {SpreadMake<KLDiffuseGlowFilter>(),
          FilterTest::RunWithWidgetValues<KLDiffuseGlowProcessing, KLDiffuseGlowWidget, KLDiffuseGlowProcessing::DiffuseGlowData>,
          [](QWidget* w, int v) { SpreadSpin(w, "m_pRadius", v); }}},
        {QStringLiteral("Smoothen"),
         {SpreadMake<KLSmoothenFilter>(),
          FilterTest::RunWithWidgetValues<KLSmoothenProcessing, KLSmoothenWidget, KLSmoothenProcessing::SmoothenData>,
          [](QWidget* w, int v) { SpreadSpin(w, "m_pSpin", v); }}},
        {QStringLiteral("High pass"),
         {SpreadMake<KLHighPassFilter>(), FilterTest::RunHighPassWithWidgetValues,
          [](QWidget* w, int v) { w->findChild<QDoubleSpinBox*>(QStringLiteral("m_pRadiusSpn"))->setValue(v); }}},
        {QStringLiteral("Sharpen"),
         {SpreadMake<KLSharpenFilter>(),
          FilterTest::RunWithWidgetValues<KLSharpenProcessing, KLSharpenWidget, KLSharpenProcessing::SharpenData>,
          [](QWidget* w, int v) { SpreadSpin(w, "m_pSpin", v); }}},
    };
    return kinds;
}

// The layer's pixels and rectangle.
struct SpreadLayer
{
    QRect rect;
    QVector<quint32> words;
};

SpreadLayer SpreadLayerOf(KLDocumentInterface* document)
{
    return {document->GetLayerOffset(1u), Pixels(DialogStage::LayerPixels(document, 1))};
}

bool operator==(const SpreadLayer& a, const SpreadLayer& b)
{
    return a.rect == b.rect && a.words == b.words;
}

char* toString(const SpreadLayer& layer)
{
    const QRect& r = layer.rect;
    return QTest::toString(QStringLiteral("layer at %1,%2 of %3 x %4 (%5 pixels)")
                               .arg(r.x())
                               .arg(r.y())
                               .arg(r.width())
                               .arg(r.height())
                               .arg(layer.words.size()));
}

// The filter's processing (with the widget's values) of the strokes lying at
// at, padded with transparency to rect, with the document's selection.
Image SpreadReference(const SpreadKind& kind, QWidget* widget, KLDocumentInterface* document,
                      const Image& strokes, const QPoint& at, const QRect& rect)
{
    KLFilterInput input;
    input.source = SpreadPadded(strokes, at, rect);
    if (document->HasSelection())
    {
        const QRect geometry = document->GetSelectionGeometry();
        input.selection = document->GetSelectionMask();
        input.selectionOffset = geometry.topLeft() - rect.topLeft();
        input.selectionRect = document->GetSelectionBoundingRect().translated(-geometry.topLeft());
    }
    return kind.processing(input, widget);
}

// What the layer must be with the widget's values now: grown by the spread
// within the canvas and the selection's bounds, holding the reference of that
// rectangle; and no pixel of the reference over the whole canvas shows
// outside it.
SpreadLayer SpreadExpected(const SpreadKind& kind, QWidget* widget, KLDocumentInterface* document,
                           const Image& strokes, const QPoint& at, int spread)
{
    const QRect own(at, strokes.GetSize());
    QRect limit(QPoint(0, 0), SpreadCanvas);
    if (document->HasSelection())
        limit &= document->GetSelectionBoundingRect();
    const QRect grown = own | (own.adjusted(-spread, -spread, spread, spread) & limit);
    const QRect canvas(QPoint(0, 0), SpreadCanvas);
    const Plane whole = PlaneOf(SpreadReference(kind, widget, document, strokes, at, canvas));
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x)
            if (!grown.contains(x, y) && (whole.words[y * whole.width + x] >> 24) != 0)
            {
                qWarning("The filter shows a pixel at %d,%d, outside the grown layer.", x, y);
                return SpreadLayer();
            }
    return {grown, Pixels(SpreadReference(kind, widget, document, strokes, at, grown))};
}

// Once composed, the canvas and a new composition of the document both show
// the layer's pixels where the layer lies, and nothing elsewhere.
bool SpreadCanvasShowsTheLayer(KLDocumentInterface* document)
{
    if (!CompositeProbe::Settle(document))
        return false;
    const SpreadLayer layer = SpreadLayerOf(document);
    QVector<quint32> placed = Pixels(
        SpreadPadded(DialogStage::LayerPixels(document, 1), layer.rect.topLeft(), QRect(QPoint(0, 0), SpreadCanvas)));
    // A pixel of no alpha shows nothing, whatever its colour.
    for (quint32& word : placed)
        if ((word >> 24) == 0)
            word = 0;
    return Pixels(document->ComposeImage()) == placed && Pixels(CompositeProbe::Composite(document)) == placed;
}

bool SpreadDialogIsOpen(KLFilter& filter)
{
    return filter.GetDialog() && filter.GetDialog()->isVisible();
}
} // namespace

class tst_FilterSpread : public QObject
{
    Q_OBJECT
private slots:
    void init() { KLOperationWidgetTiming::SetProgressTimeout(100); }
    void cleanup() { KLOperationWidgetTiming::SetProgressTimeout(-1); }

    void layerGrowsByTheSpread_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRect>("selection");
        // The spread of the defaults, the value the user then sets and its spread.
        QTest::addColumn<int>("defaultSpread");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("spread");
        const QPoint middle(96, 72);
        QTest::newRow("gaussian blur 12") << "Gaussian blur" << middle << QRect() << 15 << 12 << 36;
        QTest::newRow("gaussian blur 30, by the canvas's corner")
            << "Gaussian blur" << QPoint(10, 8) << QRect() << 15 << 30 << 90;
        QTest::newRow("gaussian blur 12 in a selection")
            << "Gaussian blur" << middle << QRect(80, 40, 110, 60) << 15 << 12 << 36;
        QTest::newRow("box blur 9") << "Box blur" << middle << QRect() << 5 << 9 << 9;
        QTest::newRow("box blur 2, shrinking") << "Box blur" << QPoint(190, 140) << QRect() << 5 << 2 << 2;
        QTest::newRow("diffuse glow 4") << "Diffuse glow" << middle << QRect() << 30 << 4 << 24;
        QTest::newRow("smoothen 60") << "Smoothen" << middle << QRect() << 1 << 60 << 1;
        QTest::newRow("high pass 6") << "High pass" << middle << QRect() << 30 << 6 << 18;
        QTest::newRow("sharpen spreads nothing") << "Sharpen" << middle << QRect() << 0 << 60 << 0;
    }

    void layerGrowsByTheSpread()
    {
        QFETCH(QString, filter);
        QFETCH(QPoint, at);
        QFETCH(QRect, selection);
        QFETCH(int, defaultSpread);
        QFETCH(int, value);
        QFETCH(int, spread);
        const SpreadKind& kind = SpreadKinds()[filter];
        DocumentFixture documents;
        DialogStage stage;
        std::unique_ptr<KLFilter> made = kind.make();
        KLDocumentInterface* document = documents.Create();
        document->SetSize(SpreadCanvas);
        const Image strokes = SpreadStrokeContent();
        QVERIFY(document->AddLayer(QStringLiteral("Strokes"), strokes, at, 0, 1.0, 1));
        QVERIFY(stage.manager->AddDocument(document, QString(), QByteArray()));
        stage.SelectRows(document, {0});
        if (!selection.isNull())
        {
            document->SetSelectionMask(Filled(selection.width(), selection.height(), 0xFF000000u),
                                       selection.topLeft());
            document->BeginEditSelection();
            document->EndEditSelection();
        }
        const SpreadLayer original = SpreadLayerOf(document);
        QCOMPARE(original.rect, QRect(at, SpreadStrokes));

        // Filter > the filter: the preview grows the layer for the defaults,
        // then for the value the user sets.
        made->OnActivateFilter();
        QVERIFY(SpreadDialogIsOpen(*made));
        QWidget* widget = made->GetSessionWidget(Filter::BaseSessionID);
        QVERIFY(widget);
        const SpreadLayer first = SpreadExpected(kind, widget, document, strokes, at, defaultSpread);
        QVERIFY(!first.rect.isNull());
        QTRY_COMPARE(SpreadLayerOf(document), first);
        kind.edit(widget, value);
        const SpreadLayer filtered = SpreadExpected(kind, widget, document, strokes, at, spread);
        QVERIFY(!filtered.rect.isNull());
        QVERIFY(QRect(QPoint(0, 0), SpreadCanvas).contains(filtered.rect));
        QTRY_COMPARE(SpreadLayerOf(document), filtered);

        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        emit qobject_cast<KLOperationWidget*>(widget)->Ok();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), filter);
        QCOMPARE(SpreadLayerOf(document), filtered);
        QVERIFY(SpreadCanvasShowsTheLayer(document));
        history->undo();
        QCOMPARE(SpreadLayerOf(document), original);
        QVERIFY(SpreadCanvasShowsTheLayer(document));
        history->redo();
        QCOMPARE(SpreadLayerOf(document), filtered);
        QVERIFY(SpreadCanvasShowsTheLayer(document));
        history->undo();
        QCOMPARE(SpreadLayerOf(document), original);
    }

    // Cancel after a grown preview: the layer's rectangle and pixels as
    // they were, nothing recorded.
    void cancelShrinksBack()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<KLGaussianBlurFilter>();
        KLDocumentInterface* document = documents.Create();
        document->SetSize(SpreadCanvas);
        QVERIFY(document->AddLayer(QStringLiteral("Strokes"), SpreadStrokeContent(), QPoint(150, 20), 0, 1.0, 1));
        QVERIFY(stage.manager->AddDocument(document, QString(), QByteArray()));
        stage.SelectRows(document, {0});
        const SpreadLayer original = SpreadLayerOf(document);
        filter->OnActivateFilter();
        QVERIFY(SpreadDialogIsOpen(*filter));
        QTRY_VERIFY(document->GetLayerOffset(1u) != original.rect);
        QVERIFY(document->GetLayerOffset(1u).contains(original.rect));
        emit qobject_cast<KLOperationWidget*>(filter->GetSessionWidget(Filter::BaseSessionID))->Cancel();
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(SpreadLayerOf(document), original);
        QCOMPARE(stage.ViewOf(document)->GetHistory()->count(), 0);
    }
};

VARNEX_TEST_MAIN(tst_FilterSpread)
#include "tst_filterspread.moc"
