// The drop shadow and inner shadow filters on a three-layer document in a
// real view, one table over both: the new layer's index, name and mask when
// the dialog opens; after a preview the layer holds the processing's run on
// the same data, placed by the current record with the light's displacement,
// in its blend mode and opacity; Ok is one step that undo deletes and redo
// restores byte for byte; Cancel leaves the document as it was. Ok while a
// run is held records that run's result, a failing run leaves nothing; a
// text layer stays text; a push that throws leaves the layer without a step;
// a damaged stored record reaches the widget as the defaults. Then the
// displacement of the light's angle and distance.
#include "CompositeProbe.h"
#include "FilterDialogStage.h"
#include "KLDropShadow.h"
#include "KLInnerShadow.h"
#include "KLOperationDataStream.h"
#include "KLOperationProgressDlg.h"
#include "KeloUndoStack.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QSpinBox>

#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtTest/QSignalSpy>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace FilterTest;

namespace
{
struct ShadowDialogKind
{
    QString name;
    std::function<std::unique_ptr<KLShadowFilterBase>()> make;
    bool inner;
    QString suffix;
};

const std::vector<ShadowDialogKind>& ShadowDialogKinds()
{
    static const std::vector<ShadowDialogKind> kinds{
        {QStringLiteral("Drop shadow"), [] { return std::unique_ptr<KLShadowFilterBase>(DialogFilter<KLDropShadow>()); },
         false, QStringLiteral(": Drop Shadow")},
        {QStringLiteral("Inner shadow"),
         [] { return std::unique_ptr<KLShadowFilterBase>(DialogFilter<KLInnerShadow>()); }, true,
         QStringLiteral(": Inner Shadow")},
    };
    return kinds;
}

// What the processing makes of a source layer with the widget's values: the
// image, the inner mask (inner shadow) and the offset.
struct ShadowDialogExpected
{
    Image image;
    Image innerMask;
    QPoint offset;
};

template <class Processing, class Widget, class Data>
ShadowDialogExpected ShadowDialogRun(const Image& source, KLShadowWidgetBase* base, const Image& mask,
                                     const QPoint& maskOffset, const bool* maskType)
{
    auto* widget = static_cast<Widget*>(base);
    QReadWriteLock guard;
    bool stop = false;
    Data data;
    static_cast<decltype(widget->GetValue())&>(data) = widget->GetValue();
    data.source = source;
    data.maskType = maskType ? *maskType : widget->GetMaskType();
    data.mask = mask;
    data.maskOffset = maskOffset;
    const auto result = Processing(guard, stop).run(data);
    ShadowDialogExpected expected;
    expected.image = result.image;
    expected.offset = result.offset;
    if constexpr (std::is_same<Widget, KLInnerShadowWidget>::value)
        expected.innerMask = result.innerMask;
    return expected;
}

ShadowDialogExpected ShadowDialogExpect(bool inner, const Image& source, KLShadowWidgetBase* widget,
                                        const Image& mask = Image(), const QPoint& maskOffset = QPoint(),
                                        const bool* maskType = nullptr)
{
    if (inner)
        return ShadowDialogRun<KLInnerShadowProcessing, KLInnerShadowWidget, KLInnerShadowProcessing::InnerShadowData>(
            source, widget, mask, maskOffset, maskType);
    return ShadowDialogRun<KLDropShadowProcessing, KLDropShadowWidget, KLDropShadowProcessing::DropShadowData>(
        source, widget, mask, maskOffset, maskType);
}

Image ShadowDialogMask(KLDocumentInterface* document, uint layer)
{
    KLDocumentLayerLockerForRead locker(document, layer);
    const Image* mask = document->GetMaskImage(layer);
    return mask ? *mask : Image();
}

bool ShadowDialogIsOpen(KLFilter& filter)
{
    return filter.GetDialog() && filter.GetDialog()->isVisible();
}

// The gate of a shadow widget's computation: closed, the computation waits;
// opened, it fills the source with the marker and reports the offset (3, 4),
// or throws when failing is set; told to stop, it returns at once.
struct ShadowGateState
{
    virtual ~ShadowGateState() = default;
    QSemaphore gate;
    quint32 marker = 0xFF0000FFu;
    bool failing = false;
};

template <class Base>
class ShadowGateWidget : public Base, public ShadowGateState
{
public:
    ~ShadowGateWidget() override
    {
        gate.release(1000);
        this->EndComputation();
    }

protected:
    void StartWatching(QFutureWatcher<Image>* watcher) override
    {
        Image source = this->SourceImage();
        const quint32 value = marker;
        const bool fail = failing;
        watcher->setFuture(QtConcurrent::run([this, source, value, fail]() mutable {
            while (!gate.tryAcquire(1, 5))
            {
                QReadLocker locker(&this->GetDataGuard());
                if (this->GetNewData())
                    return source;
            }
            if (fail)
                throw std::runtime_error("shadow run failed");
            this->SetOffset(QPoint(3, 4));
            source.Fill(KLRGBA32i(value));
            return source;
        }));
    }
};

// A shadow filter with the gated widget in its dialog.
template <class Shadow, class Widget>
class ShadowGateFilter : public Shadow
{
protected:
    VNAdjustmentWidget* NewWidget(bool) override { return new ShadowGateWidget<Widget>(); }
};

std::unique_ptr<KLShadowFilterBase> ShadowGated(bool inner)
{
    if (inner)
        return DialogFilter<ShadowGateFilter<KLInnerShadow, KLInnerShadowWidget>>();
    return DialogFilter<ShadowGateFilter<KLDropShadow, KLDropShadowWidget>>();
}

ShadowGateState* ShadowGateOf(KLShadowFilterBase& filter)
{
    return dynamic_cast<ShadowGateState*>(filter.GetSessionWidget(Filter::BaseSessionID));
}

// The arrangement of the dialog tests: the shadow filter of a row's kind
// (gated or not), and unless layers is 0 a document of that many layers of
// the size, in a view of the dialog stage, its top layer the source.
struct ShadowDialogScene
{
    ShadowDialogScene(int row, int layers, const QSize& size = QSize(120, 90), bool gated = false)
        : kind(ShadowDialogKinds()[size_t(row)])
        , filter(gated ? ShadowGated(kind.inner) : kind.make())
        , document(layers > 0 ? stage.Open(documents, size, layers) : nullptr)
    {
    }

    KLShadowWidgetBase* Widget() const
    {
        return static_cast<KLShadowWidgetBase*>(filter->GetSessionWidget(Filter::BaseSessionID));
    }

    // Opens the dialog from the menu action; its widget, or null when it did
    // not open.
    KLShadowWidgetBase* Open()
    {
        filter->GetAction()->trigger();
        return ShadowDialogIsOpen(*filter) ? Widget() : nullptr;
    }

    // The index of the shadow layer of the top layer.
    uint Shadow() const { return kind.inner ? 1 : 2; }

    // Opens the dialog and waits for the first preview of the top layer in
    // the shadow layer; the widget, or null when either failed. first
    // receives what the processing makes of the top layer.
    KLShadowWidgetBase* OpenPreviewed(ShadowDialogExpected& first)
    {
        const Image source = DialogStage::LayerPixels(document, 1);
        KLShadowWidgetBase* widget = Open();
        if (!widget)
            return nullptr;
        first = ShadowDialogExpect(kind.inner, source, widget);
        const QVector<quint32> expected = Pixels(first.image);
        const bool previewed =
            QTest::qWaitFor([&] { return Pixels(DialogStage::LayerPixels(document, Shadow())) == expected; }, VARNEX_TRY_TIMEOUT_MS);
        return previewed ? widget : nullptr;
    }

    KeloUndoStack* History() const { return stage.ViewOf(document)->GetHistory(); }

    const ShadowDialogKind& kind;
    DocumentFixture documents;
    DialogStage stage;
    std::unique_ptr<KLShadowFilterBase> filter;
    KLDocumentInterface* document;
};

// Rows of both shadows, each without and with the flag of the column.
void ShadowKindRows(const char* column, const QString& without, const QString& with)
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>(column);
    for (int i = 0; i < int(ShadowDialogKinds().size()); ++i)
    {
        const QString name = ShadowDialogKinds()[size_t(i)].name;
        QTest::newRow(qPrintable(name + QStringLiteral(", ") + without)) << i << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", ") + with)) << i << true;
    }
}

// The log line of a push that failed with a std::exception or with anything
// else, from the shadow's source path.
QRegularExpression ShadowPushLogLine(bool inner, bool unknown)
{
    const QString file = QStringLiteral("file=\"%1\"")
                             .arg(inner ? QStringLiteral("src/KLInnerShadow") : QStringLiteral("src/KLDropShadow"));
    if (unknown)
        return QRegularExpression(QStringLiteral("Unexpected unknown exception: line=\\d+, ") +
                                  QRegularExpression::escape(file) + QStringLiteral("$"));
    return QRegularExpression(QStringLiteral("Unexpected exception: line=\\d+, ") +
                              QRegularExpression::escape(file + QStringLiteral(". Exception content:\"no room\"")) +
                              QStringLiteral("$"));
}

// The widget's record as its stream bytes, and a record other than the
// defaults (the light from 60 degrees).
QByteArray ShadowRecordOf(bool inner, KLShadowWidgetBase* widget)
{
    if (inner)
        return KLOperationDataStream::WriteRecord(static_cast<KLInnerShadowWidget*>(widget)->GetValue());
    return KLOperationDataStream::WriteRecord(static_cast<KLDropShadowWidget*>(widget)->GetValue());
}

template <class Params>
QByteArray ShadowRecordFrom60()
{
    Params params;
    params.angle = 60;
    return KLOperationDataStream::WriteRecord(params);
}

// Releases the gate as soon as the modal progress dialog of the wait shows.
class ShadowGateOpener : public QObject
{
public:
    explicit ShadowGateOpener(QSemaphore* gate)
    {
        connect(&m_timer, &QTimer::timeout, this, [this, gate] {
            if (!qobject_cast<KLOperationProgressDlg*>(QApplication::activeModalWidget()) || opened)
                return;
            opened = true;
            gate->release();
        });
        m_timer.start(10);
    }
    bool opened = false;

private:
    QTimer m_timer;
};
} // namespace

class tst_ShadowFilters : public QObject
{
    Q_OBJECT
private slots:
    void init() { KLOperationWidgetTiming::SetProgressTimeout(100); }
    void cleanup() { KLOperationWidgetTiming::SetProgressTimeout(-1); }

    void previewOkUndo_data()
    {
        QTest::addColumn<int>("kind");
        for (int i = 0; i < int(ShadowDialogKinds().size()); ++i)
            QTest::newRow(qPrintable(ShadowDialogKinds()[size_t(i)].name)) << i;
    }

    void previewOkUndo()
    {
        QFETCH(int, kind);
        ShadowDialogScene scene(kind, 3);
        const ShadowDialogKind& s = scene.kind;
        KLDocumentInterface* document = scene.document;
        // The middle layer is the source.
        scene.stage.SelectRows(document, {1});
        const QString sourceName = document->GetLayerName(2);
        const Image original = DialogStage::LayerPixels(document, 2);
        const QPoint sourcePos = document->GetLayerOffset(2).topLeft();
        const uint count = document->GetLayersCount();
        QVERIFY(scene.filter->GetAction()->isEnabled());
        KLShadowWidgetBase* widget = scene.Open();
        QVERIFY(widget);

        // The new layer: below the source, or above it with its mask.
        const uint n = s.inner ? 2 : 3;
        const uint source = s.inner ? 3 : 2;
        QCOMPARE(document->GetLayersCount(), count + 1);
        QCOMPARE(scene.filter->GetShadowLayerIndex(), int(n));
        QCOMPARE(document->GetLayerName(n), sourceName + s.suffix);
        QCOMPARE(document->GetLayerName(source), sourceName);
        QCOMPARE(document->HasMask(n), s.inner);

        // The preview: the processing's run placed with the light's
        // displacement (135 degrees, 25 pixels), 75 % in blend mode 0.
        const ShadowDialogExpected expected = ShadowDialogExpect(s.inner, original, widget);
        QTRY_COMPARE(Pixels(DialogStage::LayerPixels(document, n)), Pixels(expected.image));
        const QPoint placed = sourcePos + expected.offset + QPoint(18, 18);
        if (s.inner)
        {
            QCOMPARE(Pixels(ShadowDialogMask(document, n)), Pixels(expected.innerMask));
            QCOMPARE(document->GetMaskOffset(n).topLeft(), placed);
            QCOMPARE(document->GetLayerOffset(n).topLeft(), sourcePos);
        }
        else
        {
            QCOMPARE(document->GetLayerOffset(n).topLeft(), placed);
        }
        QCOMPARE(document->GetBlendingMode(n), 0u);
        QTRY_COMPARE(document->GetOpacity(n), 0.75);

        // Ok: one step named after the filter.
        KeloUndoStack* history = scene.History();
        const QVector<quint32> shadow = Pixels(DialogStage::LayerPixels(document, n));
        emit widget->Ok();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), s.name);
        QCOMPARE(scene.filter->GetShadowLayerIndex(), -1);
        QCOMPARE(document->GetLayersCount(), count + 1);
        history->undo();
        QCOMPARE(document->GetLayersCount(), count);
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 2)), Pixels(original));
        history->redo();
        QCOMPARE(document->GetLayersCount(), count + 1);
        QCOMPARE(document->GetLayerName(n), sourceName + s.suffix);
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, n)), shadow);
        if (s.inner)
            QCOMPARE(Pixels(ShadowDialogMask(document, n)), Pixels(expected.innerMask));
    }

    void cancel_data() { previewOkUndo_data(); }

    // Cancel after a preview: the layer goes, nothing is recorded.
    void cancel()
    {
        QFETCH(int, kind);
        ShadowDialogScene scene(kind, 3);
        KLDocumentInterface* document = scene.document;
        const uint count = document->GetLayersCount();
        QVector<QVector<quint32>> before;
        for (uint i = 1; i <= 3; ++i)
            before << Pixels(DialogStage::LayerPixels(document, i));
        KLShadowWidgetBase* widget = scene.Open();
        QVERIFY(widget);
        const uint n = scene.Shadow();
        QTRY_VERIFY(!DialogStage::LayerPixels(document, n).IsEmpty());
        emit widget->Cancel();
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(document->GetLayersCount(), count);
        for (uint i = 1; i <= 3; ++i)
            QCOMPARE(Pixels(DialogStage::LayerPixels(document, i)), before[int(i) - 1]);
        QCOMPARE(scene.History()->count(), 0);
        QCOMPARE(scene.filter->GetShadowLayerIndex(), -1);
    }

    void okRightAfterEdit_data() { previewOkUndo_data(); }

    // Ok right after an edit, while its run is still to come: the layer that
    // is recorded is that run's result, not the older preview.
    void okRightAfterEdit()
    {
        QFETCH(int, kind);
        ShadowDialogScene scene(kind, 3);
        const ShadowDialogKind& s = scene.kind;
        KLDocumentInterface* document = scene.document;
        const Image original = DialogStage::LayerPixels(document, 1);
        ShadowDialogExpected first;
        KLShadowWidgetBase* widget = scene.OpenPreviewed(first);
        QVERIFY(widget);
        const uint n = scene.Shadow();

        widget->findChild<QSpinBox*>(QStringLiteral("m_pSizeSpn"))->setValue(3);
        widget->findChild<QSpinBox*>(QStringLiteral("m_pOpacitySpn"))->setValue(40);
        const ShadowDialogExpected edited = ShadowDialogExpect(s.inner, original, widget);
        QVERIFY(Pixels(edited.image) != Pixels(first.image) || Pixels(edited.innerMask) != Pixels(first.innerMask));
        emit widget->Ok();
        KeloUndoStack* history = scene.History();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, n)), Pixels(edited.image));
        if (s.inner)
            QCOMPARE(Pixels(ShadowDialogMask(document, n)), Pixels(edited.innerMask));
        QTRY_COMPARE(document->GetOpacity(n), 0.4);
        // Redo makes the layer again with the accepted opacity.
        history->undo();
        history->redo();
        QTRY_COMPARE(document->GetOpacity(n), 0.4);
    }

    void okWhileHeld_data() { ShadowKindRows("failing", QStringLiteral("run ends"), QStringLiteral("run fails")); }

    // Ok while the first run is held: the wait ends with the run, whose
    // result becomes the recorded layer, placed by the run's offset. A run
    // that fails leaves no result: Ok then acts as Cancel.
    void okWhileHeld()
    {
        QFETCH(int, kind);
        QFETCH(bool, failing);
        ShadowDialogScene scene(kind, 2, QSize(120, 90), true);
        const ShadowDialogKind& s = scene.kind;
        ShadowGateState* gated = ShadowGateOf(*scene.filter);
        QVERIFY(gated);
        gated->failing = failing;
        KLDocumentInterface* document = scene.document;
        const uint count = document->GetLayersCount();
        const QVector<quint32> source = Pixels(DialogStage::LayerPixels(document, 1));
        const QPoint sourcePos = document->GetLayerOffset(1).topLeft();
        KLShadowWidgetBase* widget = scene.Open();
        QVERIFY(widget);
        QSignalSpy finished(widget, &KLOperationWidget::Finished);
        ShadowGateOpener opener(&gated->gate);
        emit widget->Ok();
        QVERIFY(document->GetLockState());
        QVERIFY(finished.wait(10000));
        QVERIFY(opener.opened);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(scene.filter->GetShadowLayerIndex(), -1);
        KeloUndoStack* history = scene.History();
        if (failing)
        {
            QCOMPARE(history->count(), 0);
            QCOMPARE(document->GetLayersCount(), count);
            QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), source);
            // The wait's end done, the filter may open again on the same layer.
            QVERIFY(scene.filter->CanActivate());
            return;
        }
        QCOMPARE(history->count(), 1);
        QCOMPARE(document->GetLayersCount(), count + 1);
        const uint n = scene.Shadow();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, s.inner ? 2 : 1)), source);
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, n)), QVector<quint32>(source.size(), gated->marker));
        const QPoint placed = sourcePos + QPoint(3, 4) + QPoint(18, 18);
        QCOMPARE(s.inner ? document->GetMaskOffset(n).topLeft() : document->GetLayerOffset(n).topLeft(), placed);
    }

    void textSource_data() { previewOkUndo_data(); }

    // A text layer's image is the source: the shadow layer is a raster layer
    // and the source stays a text layer with its text.
    void textSource()
    {
        QFETCH(int, kind);
        ShadowDialogScene scene(kind, 1);
        const ShadowDialogKind& s = scene.kind;
        KLDocumentInterface* document = scene.document;
        QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 1));
        document->SetLayerText(1, QStringLiteral("Shade"));
        // The text as it was rendered into the layer's image.
        document->SetLayerImage(1, Pattern(60, 20));
        document->SetLayerOffset(1, QPoint(30, 40));
        scene.stage.SelectRows(document, {0});
        QTRY_VERIFY(scene.filter->CanActivate());
        ShadowDialogExpected expected;
        KLShadowWidgetBase* widget = scene.OpenPreviewed(expected);
        QVERIFY(widget);
        const uint n = scene.Shadow();
        const uint source = s.inner ? 2 : 1;
        emit widget->Ok();
        KeloUndoStack* history = scene.History();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(document->GetLayerType(source), KLDocumentInterface::TextLayer);
        QCOMPARE(document->GetLayerText(source), QStringLiteral("Shade"));
        QCOMPARE(document->GetLayerType(n), KLDocumentInterface::RasterLayer);
        QCOMPARE(document->GetLayerName(n), QStringLiteral("Text") + s.suffix);
    }

    void pushThrows_data() { ShadowKindRows("unknown", QStringLiteral("std::runtime_error"), QStringLiteral("int")); }

    // The step cannot be pushed: the shadow layer stays without an undo
    // entry and the index is reset. A std::exception is logged and ends
    // there; anything else is logged and passed on.
    void pushThrows()
    {
        QFETCH(int, kind);
        QFETCH(bool, unknown);
        ShadowDialogScene scene(kind, 2);
        const ShadowDialogKind& s = scene.kind;
        KLDocumentInterface* document = scene.document;
        const uint count = document->GetLayersCount();
        const QString sourceName = document->GetLayerName(1);
        ShadowDialogExpected expected;
        KLShadowWidgetBase* widget = scene.OpenPreviewed(expected);
        QVERIFY(widget);
        const uint n = scene.Shadow();

        KeloUndoStack* history = scene.History();
        std::unique_ptr<QObject> failing = FailingPushes(history, unknown);
        QTest::ignoreMessage(QtDebugMsg, ShadowPushLogLine(s.inner, unknown));
        if (unknown)
            QVERIFY_EXCEPTION_THROWN(emit widget->Ok(), int);
        else
            emit widget->Ok();
        failing.reset();
        QCOMPARE(history->count(), 0);
        QCOMPARE(scene.filter->GetShadowLayerIndex(), -1);
        QCOMPARE(document->GetLayersCount(), count + 1);
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, n)), Pixels(expected.image));
        QCOMPARE(document->GetLayerName(n), sourceName + s.suffix);
        QTRY_VERIFY(!document->GetLockState());
    }

    void damagedRecord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("logged");
        for (int i = 0; i < int(ShadowDialogKinds().size()); ++i)
        {
            const ShadowDialogKind& s = ShadowDialogKinds()[size_t(i)];
            const QByteArray good = s.inner ? ShadowRecordFrom60<KLInnerShadowProcessing::Params>()
                                            : ShadowRecordFrom60<KLDropShadowProcessing::Params>();
            const QString logged =
                s.inner ? QStringLiteral("Read inner shadow data error.") : QStringLiteral("Read drop shadow data error.");
            QTest::newRow(qPrintable(s.name + QStringLiteral(", cut"))) << i << good.left(good.size() - 3) << logged;
            // Another filter's record, long enough for the shadow's fields.
            QTest::newRow(qPrintable(s.name + QStringLiteral(", foreign")))
                << i << GaussianRecord(2.0).append(QByteArray(60, '\1')) << logged;
        }
    }

    // A damaged record stored from outside reaches the dialog's widget as the
    // defaults, with its log line.
    void damagedRecord()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, logged);
        ShadowDialogScene scene(kind, 0);
        const ShadowDialogKind& s = scene.kind;
        KLShadowWidgetBase* widget = scene.Widget();
        QVERIFY(widget);
        const QByteArray defaults = ShadowRecordOf(s.inner, widget);
        const QByteArray from60 = s.inner ? ShadowRecordFrom60<KLInnerShadowProcessing::Params>()
                                          : ShadowRecordFrom60<KLDropShadowProcessing::Params>();
        QVERIFY(scene.filter->SetSessionData(Filter::BaseSessionID, Block({{0, QVariant(from60)}})));
        QCOMPARE(ShadowRecordOf(s.inner, widget), from60);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(logged) + QStringLiteral("$")));
        QVERIFY(scene.filter->SetSessionData(Filter::BaseSessionID, Block({{0, QVariant(bytes)}})));
        QCOMPARE(ShadowRecordOf(s.inner, widget), defaults);
    }

    void canActivate_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("enabled");
        const QList<QPair<QString, bool>> changes{{QString(), true},          {QStringLiteral("text"), true},
                                                  {QStringLiteral("adjustment"), false},
                                                  {QStringLiteral("mask selected"), false},
                                                  {QStringLiteral("lock 2"), false},
                                                  {QStringLiteral("rows 2"), false},
                                                  {QStringLiteral("locked"), false}};
        for (int i = 0; i < int(ShadowDialogKinds().size()); ++i)
            for (const auto& change : changes)
                QTest::newRow(qPrintable(ShadowDialogKinds()[size_t(i)].name + QStringLiteral(", ") +
                                         (change.first.isEmpty() ? QStringLiteral("raster") : change.first)))
                    << i << change.first << change.second;
    }

    // The base's conditions: one unlocked raster or text layer of an
    // unlocked document; the entry follows them.
    void canActivate()
    {
        QFETCH(int, kind);
        QFETCH(QString, change);
        QFETCH(bool, enabled);
        ShadowDialogScene scene(kind, 2, QSize(64, 48));
        const ShadowDialogKind& s = scene.kind;
        KLDocumentInterface* document = scene.document;
        QVERIFY(document);
        auto dropAdjustmentLayer = qScopeGuard([&] {
            if (change == QLatin1String("adjustment"))
                document->DeleteLayer(1);
        });
        QVERIFY(ImageOperationTest::ChangeFirstLayer(scene.stage, document, change, scene.filter.get()));
        QCOMPARE(scene.filter->CanActivate(), enabled);
        QCOMPARE(scene.filter->GetAction()->isEnabled(), enabled);
        QCOMPARE(scene.filter->GetAction()->text(), s.name);
        if (change == QLatin1String("locked"))
            document->Unlock();
    }

    void sourceMask_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("enabled");
        for (int i = 0; i < int(ShadowDialogKinds().size()); ++i)
        {
            QTest::newRow(qPrintable(ShadowDialogKinds()[size_t(i)].name + QStringLiteral(", mask enabled"))) << i
                                                                                                            << true;
            QTest::newRow(qPrintable(ShadowDialogKinds()[size_t(i)].name + QStringLiteral(", mask disabled"))) << i
                                                                                                             << false;
        }
    }

    // An enabled mask of the source shapes the shadow; a disabled one is
    // not handed over.
    void sourceMask()
    {
        QFETCH(int, kind);
        QFETCH(bool, enabled);
        ShadowDialogScene scene(kind, 2);
        const ShadowDialogKind& s = scene.kind;
        KLDocumentInterface* document = scene.document;
        Image mask{60u, 90u};
        mask.Fill(KLRGBA32i(0xFF000000u));
        QVERIFY(document->CreateMask(1, mask, false));
        if (!enabled)
            QVERIFY(document->SetMaskEnabled(1, false));
        QCOMPARE(document->GetMaskEnabled(1), enabled);
        const Image original = DialogStage::LayerPixels(document, 1);
        bool maskType = false;
        document->GetMaskType(1, maskType);
        const QPoint maskOffset = document->GetMaskOffset(1).topLeft() - document->GetLayerOffset(1).topLeft();
        KLShadowWidgetBase* widget = scene.Open();
        QVERIFY(widget);
        const ShadowDialogExpected expected =
            enabled ? ShadowDialogExpect(s.inner, original, widget, mask, maskOffset, &maskType)
                    : ShadowDialogExpect(s.inner, original, widget);
        // The mask changes the shadow, so the two cases tell apart.
        const ShadowDialogExpected unmasked = ShadowDialogExpect(s.inner, original, widget);
        QCOMPARE(Pixels(expected.image) == Pixels(unmasked.image) && Pixels(expected.innerMask) == Pixels(unmasked.innerMask),
                 !enabled);
        const uint n = scene.Shadow();
        QTRY_COMPARE(Pixels(DialogStage::LayerPixels(document, n)), Pixels(expected.image));
        if (s.inner)
            QCOMPARE(Pixels(ShadowDialogMask(document, n)), Pixels(expected.innerMask));
        emit widget->Cancel();
        QTRY_VERIFY(!document->GetLockState());
    }

    void oneComposition_data() { previewOkUndo_data(); }

    // Whatever an edit changes (the place, the image, the opacity, the blend
    // mode), its preview asks for one whole composition, which shows all of
    // it.
    void oneComposition()
    {
        QFETCH(int, kind);
        ShadowDialogScene scene(kind, 3);
        KLDocumentInterface* document = scene.document;
        ShadowDialogExpected first;
        KLShadowWidgetBase* widget = scene.OpenPreviewed(first);
        QVERIFY(widget);
        const struct
        {
            const char* control;
            const char* property;
            int value;
        } edits[] = {{"m_pDistanceSpn", "value", 9},
                     {"m_pSizeSpn", "value", 3},
                     {"m_pOpacitySpn", "value", 40},
                     {"m_pBlendCombo", "currentIndex", 2}};
        QVERIFY(CompositeProbe::Settle(document));
        for (const auto& edit : edits)
        {
            QSignalSpy composed(document, &KLDocumentInterface::CompositionChanged);
            QSignalSpy ready(widget, &KLOperationWidget::ImageReady);
            QWidget* edited = widget->findChild<QWidget*>(QLatin1String(edit.control));
            QVERIFY2(edited, edit.control);
            edited->setProperty(edit.property, edit.value);
            QVERIFY2(ready.wait(10000), edit.control);
            QVERIFY(CompositeProbe::Settle(document));
            QVERIFY2(composed.count() == 1, qPrintable(QStringLiteral("%1: %2 compositions")
                                                           .arg(QLatin1String(edit.control))
                                                           .arg(composed.count())));
            QCOMPARE(composed.first().first().toRect(), QRect(QPoint(0, 0), document->GetSize()));
            QCOMPARE(Pixels(CompositeProbe::Composite(document)), Pixels(document->ComposeImage()));
        }
        emit widget->Cancel();
        QTRY_VERIFY(!document->GetLockState());
    }

    void displacement_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("distance");
        QTest::addColumn<QPoint>("shift");
        QTest::newRow("135, 25") << 135 << 25 << QPoint(18, 18);
        QTest::newRow("0, 25") << 0 << 25 << QPoint(-25, 0);
        QTest::newRow("90, 25") << 90 << 25 << QPoint(0, 25);
        QTest::newRow("distance 0") << 135 << 0 << QPoint(0, 0);
    }

    // The shadow falls away from the light.
    void displacement()
    {
        QFETCH(int, angle);
        QFETCH(int, distance);
        QFETCH(QPoint, shift);
        QCOMPARE(KLShadowFilterBase::ShadowDisplacement(angle, distance), shift);
    }
};

VARNEX_TEST_MAIN(tst_ShadowFilters)
#include "tst_shadowfilters.moc"
