// The dialogs of box blur, diffuse glow, high pass, sharpen, smoothen,
// vignette and add noise on a document in a real view, one table: the layer
// holds the filter's processing of the widget's values, an edit recomputes
// it, Ok is one undoable step named after the filter with byte-exact undo and
// redo. Then "Last filter" on the vignette: it repeats the accepted values,
// while a normal opening starts from the image's defaults.
#include "FilterDialogStage.h"
#include "KLAddNoiseFilter.h"
#include "KLApplyLastFilter.h"
#include "KLBoxBlurFilter.h"
#include "KLDiffuseGlowFilter.h"
#include "KLHighPassFilter.h"
#include "KLSharpenFilter.h"
#include "KLSmoothenFilter.h"
#include "KLVignetteFilter.h"
#include "KeloUndoStack.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QSpinBox>

#include <functional>

using namespace FilterTest;

namespace
{
// One row of the table behind previewOkUndo. processing runs the filter by hand with whatever the
// widget holds at the time of the call, so the same function gives the expected pixels before and
// after an edit.
struct RecordDialogKind
{
    QString name;
    std::function<std::unique_ptr<KLRecordFilterBase>()> make;
    // The filter's processing of source with the widget's values.
    std::function<Image(const Image&, QWidget*)> processing;
    // A spin box of the widget and a value for it.
    QString spin;
    // Must differ from the value the dialog opens with: setting an equal value emits no change,
    // and the comparison after the edit would pass on the old preview.
    int edited;
};

// The input of a whole layer: its source alone.
KLFilterInput RecordDialogInput(const Image& source)
{
    KLFilterInput input;
    input.source = source;
    return input;
}

// Naming the three types in a table row turns this into a plain function that fits
// RecordDialogKind::processing. The widget type has to be the one the row's filter creates.
template <class Processing, class Widget, class Data>
Image RecordDialogRun(const Image& source, QWidget* widget)
{
    return FilterTest::RunWithWidgetValues<Processing, Widget, Data>(RecordDialogInput(source), widget);
}

Image RecordDialogHighPass(const Image& source, QWidget* widget)
{
    return FilterTest::RunHighPassWithWidgetValues(RecordDialogInput(source), widget);
}

// Add noise has its own version because its processing also takes a cache lock and two noise
// images by reference. They are local, so no noise carries over from one call to the next; equal
// results rest on the fixed random start set in init.
Image RecordDialogNoise(const Image& source, QWidget* widget)
{
    QReadWriteLock guard;
    QReadWriteLock cacheLock;
    bool stop = false;
    Image uniform;
    Image gaussian;
    KLAddNoiseProcessing::AddNoiseData data;
    // Assigns only the Params part of the data, leaving the source to the next line. The widget
    // must be a KLAddNoiseWidget, since a failed cast gives null and is dereferenced here.
    static_cast<KLAddNoiseProcessing::Params&>(data) = qobject_cast<KLAddNoiseWidget*>(widget)->GetValue();
    data.source = source;
    return KLAddNoiseProcessing(guard, stop, cacheLock, uniform, gaussian).run(data);
}

// The filter is created when a test calls the function, not when the static table is built, so
// each row of the test gets a fresh one.
template <class T>
std::function<std::unique_ptr<KLRecordFilterBase>()> RecordDialogMake()
{
    return [] { return std::unique_ptr<KLRecordFilterBase>(DialogFilter<T>()); };
}

// Built on the first call and kept until the program ends, so references to its elements stay
// valid. The name serves twice: as the test row's name and as the expected undo text.
const std::vector<RecordDialogKind>& RecordDialogKinds()
{
    static const std::vector<RecordDialogKind> kinds{
        {QStringLiteral("Box blur"), RecordDialogMake<KLBoxBlurFilter>(),
         RecordDialogRun<KLBoxBlurProcessing, KLBoxBlurWidget, KLBoxBlurProcessing::BlurData>,
         QStringLiteral("m_pRadiusSpn"), 3},
        {QStringLiteral("Diffuse glow"), RecordDialogMake<KLDiffuseGlowFilter>(),
         RecordDialogRun<KLDiffuseGlowProcessing, KLDiffuseGlowWidget, KLDiffuseGlowProcessing::DiffuseGlowData>,
         QStringLiteral("m_pLevel"), 90},
        {QStringLiteral("High pass"), RecordDialogMake<KLHighPassFilter>(), RecordDialogHighPass,
         QStringLiteral("m_pOpacitySpn"), 60},
        {QStringLiteral("Sharpen"), RecordDialogMake<KLSharpenFilter>(),
         RecordDialogRun<KLSharpenProcessing, KLSharpenWidget, KLSharpenProcessing::SharpenData>,
         QStringLiteral("m_pSpin"), 70},
        {QStringLiteral("Smoothen"), RecordDialogMake<KLSmoothenFilter>(),
         RecordDialogRun<KLSmoothenProcessing, KLSmoothenWidget, KLSmoothenProcessing::SmoothenData>,
         QStringLiteral("m_pSpin"), 80},
        {QStringLiteral("Vignette"), RecordDialogMake<KLVignetteFilter>(),
         RecordDialogRun<KLVignetteProcessing, KLVignetteWidget, KLVignetteProcessing::VignetteData>,
         QStringLiteral("m_pRadius"), 40},
        {QStringLiteral("Add noise"), RecordDialogMake<KLAddNoiseFilter>(), RecordDialogNoise,
         QStringLiteral("m_pAmount"), 20},
    };
    return kinds;
}

bool RecordDialogIsOpen(KLFilter& filter)
{
    return filter.GetDialog() && filter.GetDialog()->isVisible();
}
} // namespace

class tst_RecordFiltersDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each data row too, not once per class, and cleanup follows even
    // when a check has failed, so the static settings do not leak into the next row.
    void init()
    {
        KLOperationWidgetTiming::SetProgressTimeout(100);
        // The same noise for the dialog and for the processing by hand.
        KLAddNoiseProcessing::SetTestRandomStart(7);
    }
    void cleanup()
    {
        KLAddNoiseProcessing::SetTestRandomStart(-1);
        KLOperationWidgetTiming::SetProgressTimeout(-1);
    }

    // Passes the index into the table instead of the struct, because a test column needs a type
    // known to Qt's meta-type system.
    void previewOkUndo_data()
    {
        QTest::addColumn<int>("kind");
        for (int i = 0; i < int(RecordDialogKinds().size()); ++i)
            QTest::newRow(qPrintable(RecordDialogKinds()[size_t(i)].name)) << i;
    }

    void previewOkUndo()
    {
        QFETCH(int, kind);
        const RecordDialogKind& s = RecordDialogKinds()[size_t(kind)];
        DocumentFixture documents;
        DialogStage stage;
        // Declared after the documents and the stage, so it is destroyed before them.
        std::unique_ptr<KLRecordFilterBase> filter = s.make();
        KLDocumentInterface* document = stage.Open(documents, QSize(300, 200));
        // Taken before the dialog opens, because the preview writes its result into this same
        // layer.
        const Image original = DialogStage::LayerPixels(document, 1);
        QVERIFY(filter->GetAction()->isEnabled());
        filter->GetAction()->trigger();
        QVERIFY(RecordDialogIsOpen(*filter));
        QWidget* widget = filter->GetSessionWidget(Filter::BaseSessionID);
        QVERIFY(widget);
        // The preview arrives later, so this polls until the layer matches.
        QTRY_COMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(s.processing(original, widget)));

        widget->findChild<QSpinBox*>(s.spin)->setValue(s.edited);
        // Computed from the original, not from the first preview, so an edit that stacked on the
        // earlier result would fail. Kept in a variable because it is compared again after Ok and
        // after redo.
        const QVector<quint32> edited = Pixels(s.processing(original, widget));
        QTRY_COMPARE(Pixels(DialogStage::LayerPixels(document, 1)), edited);

        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        // Neither the first preview nor the edit may have left an undo step.
        QCOMPARE(history->count(), 0);
        emit qobject_cast<KLOperationWidget*>(widget)->Ok();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QVERIFY(!RecordDialogIsOpen(*filter));
        QCOMPARE(history->undoText(), s.name);
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), edited);
        history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(original));
        history->redo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), edited);
    }

    // "Last filter" repeats the vignette's accepted values; a normal opening
    // starts from the image's defaults.
    void vignetteLastFilter()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<KLVignetteFilter>();
        auto applyLast = std::make_unique<Filter::KLApplyLast>();
        // The action has to exist before the checks further down ask for it and trigger it.
        applyLast->CreateMenuAction();
        KLDocumentInterface* document = stage.Open(documents, QSize(300, 200));
        const Image original = DialogStage::LayerPixels(document, 1);
        auto* widget = qobject_cast<KLVignetteWidget*>(filter->GetSessionWidget(Filter::BaseSessionID));

        filter->OnActivateFilter();
        QCOMPARE(widget->GetValue().radius, 25);
        widget->findChild<QSpinBox*>(QStringLiteral("m_pRadius"))->setValue(60);
        widget->findChild<QSpinBox*>(QStringLiteral("m_pAmount"))->setValue(70);
        // Copied now, because the later opening resets the widget and the accepted values could no
        // longer be read from it.
        const KLVignetteProcessing::Params accepted = widget->GetValue();
        const Image once = RecordDialogRun<KLVignetteProcessing, KLVignetteWidget, KLVignetteProcessing::VignetteData>(
            original, widget);
        QTRY_COMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(once));
        emit widget->Ok();
        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());

        // A normal opening: the image's defaults; rejected.
        filter->OnActivateFilter();
        // Radius 60 and amount 70 were accepted, so reading 25 and 100 shows that this opening did
        // not take them over.
        QCOMPARE(widget->GetValue().radius, 25);
        QCOMPARE(widget->GetValue().amount, 100);
        emit widget->Cancel();
        QTRY_VERIFY(!document->GetLockState());
        // Cancel returns to the once filtered layer, not to the original.
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(once));

        // Last filter: the accepted values once more, on the filtered layer.
        QVERIFY(applyLast->GetAction()->isEnabled());
        // Comes after the cancelled opening on purpose: the repeat must use 60 and 70, not the 25
        // and 100 last shown.
        applyLast->GetAction()->trigger();
        QTRY_COMPARE(history->count(), 2);
        QTRY_VERIFY(!document->GetLockState());
        QReadWriteLock guard;
        bool stop = false;
        KLVignetteProcessing::VignetteData data;
        // RecordDialogRun would read the widget, which no longer holds the accepted values, so the
        // data is filled by hand. The source is the once filtered image, as the vignette is now
        // applied a second time.
        static_cast<KLVignetteProcessing::Params&>(data) = accepted;
        data.source = once;
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(KLVignetteProcessing(guard, stop).run(data)));
        QCOMPARE(history->undoText(), QStringLiteral("Vignette"));
        // The widget is back to following the image.
        QVERIFY(widget->IsResetFlag());
    }
};

VARNEX_TEST_MAIN(tst_RecordFiltersDialog)
#include "tst_recordfiltersdialog.moc"
