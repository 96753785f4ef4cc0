// Brightness and contrast as an adjustment layer: a new adjustment layer made
// by its command composes as the transformation applied by hand over the
// layer below, and a change of its parameters by command recomposes, with
// undo and redo.
#include "AdjustmentChangeCommand.h"
#include "AdjustmentChangeCommandData.h"
#include "AdjustmentsDialogStage.h"
#include "CompositeProbe.h"
#include "KLAdjustmentConstants.h"
#include "KLBrightnessContrast.h"
#include "KeloUndoStack.h"
#include "NewLayerCommand.h"
#include "NewLayerData.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>

using namespace AdjustmentsTest;

namespace
{
// Key 0 holds 1 and key 1 the packed record, the same two entries a new brightness and contrast
// session stores, so the result can be compared byte for byte with GetSessionData.
QByteArray LayerTestBlock(int brightness, int contrast)
{
    return Block({{0, QVariant(1)}, {1, QVariant(Record(brightness, contrast))}});
}

bool LayerTestComposedAs(KLDocumentInterface* document, const QVector<quint32>& expected)
{
    // The composite is fetched anew at each call, so QTRY_VERIFY can repeat this comparison until
    // recomposing has caught up.
    return Pixels(CompositeProbe::Composite(document)) == expected;
}

// The words are copied first, so the caller's pixels of the layer below stay unadjusted and serve
// as the starting point for each parameter pair.
QVector<quint32> LayerTestByHand(const QVector<quint32>& words, int brightness, int contrast)
{
    QVector<quint32> result = words;
    for (quint32& word : result)
        word = ByHand(word, brightness, contrast);
    return result;
}
} // namespace

class tst_AdjustmentLayer : public QObject
{
    Q_OBJECT
private slots:
    void newLayerAndChange()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = std::make_unique<KLBrightnessContrast>();
        KLDocumentInterface* document = stage.Open(documents, QSize(200, 140));
        QVERIFY(document);
        // Runs when the test function is left, on a failed check too, and before stage and
        // documents are destroyed because it is declared after them. If the push never added a
        // layer, the count is not above 2 and the picture's own layer 1 is kept.
        auto dropLayer = qScopeGuard([document] {
            if (document->GetLayersCount() > 2)
                document->DeleteLayer(1);
        });
        // Has to be read before the push: index 1 is still the picture layer here, while
        // afterwards the adjustment layer stands at that index.
        const QVector<quint32> below = Pixels(stage.LayerPixels(document, 1));
        VNDocumentView* view = stage.ViewOf(document);
        KeloUndoStack* history = view->GetHistory();

        auto* data = new NewAdjustmentLayerData;
        data->SetName(QStringLiteral("Brightness Contrast 1"));
        data->SetLayerID(1);
        data->SetOpacity(1.0);
        data->SetBlendMode(0);
        data->SetAdjustmentID(Adjustment::BrightnessContrastID);
        data->SetParams(LayerTestBlock(40, 30));
        QCOMPARE(data->GetDataType(), 27u);
        auto* command = new NewLayerCommand(view->GetModel(), view->GetLayerSelection(), true);
        QVERIFY(command->SetCommandData(data));
        // Pushing also carries the command out, as nothing else runs it before the layer count is
        // checked.
        history->push(command);
        QCOMPARE(document->GetLayersCount(), 3u);
        QCOMPARE(document->GetLayerType(1), KLDocumentInterface::AdjustmentLayer);
        QString session;
        // The string filled in here is used as a session id: it is the key under which the
        // adjustment holds this layer's parameters.
        QVERIFY(document->GetAdjustmentUID(1, session));
        QCOMPARE(adjustment->GetSessionData(session), LayerTestBlock(40, 30));
        // Polled with the event loop running, since the composite need not be up to date as soon
        // as push returns. The session's bytes are compared at once.
        QTRY_VERIFY(LayerTestComposedAs(document, LayerTestByHand(below, 40, 30)));

        // A parameter change as the layer's settings make it: the session
        // takes the new values, the command records both.
        auto* change = new AdjustmentChangeCommandData;
        change->SetLayerID(1);
        // The old block must be taken before SetSessionData overwrites it. Read later, it would
        // equal the new one and undo would have 40 and 30 nowhere to restore from.
        change->SetPrevParams(adjustment->GetSessionData(session));
        QVERIFY(adjustment->SetSessionData(session, LayerTestBlock(20, -10)));
        change->SetNewParams(LayerTestBlock(20, -10));
        auto* changeCommand = new AdjustmentChangeCommand(document);
        QVERIFY(changeCommand->SetCommandData(change));
        history->push(changeCommand);
        QCOMPARE(adjustment->GetSessionData(session), LayerTestBlock(20, -10));
        QTRY_VERIFY(LayerTestComposedAs(document, LayerTestByHand(below, 20, -10)));
        // Undo has to put the previous block back into the session as well as into the picture, so
        // both are checked.
        history->undo();
        QCOMPARE(adjustment->GetSessionData(session), LayerTestBlock(40, 30));
        QTRY_VERIFY(LayerTestComposedAs(document, LayerTestByHand(below, 40, 30)));
        history->redo();
        QTRY_VERIFY(LayerTestComposedAs(document, LayerTestByHand(below, 20, -10)));

        // The adjustment layer's menu action stays off.
        stage.SelectRows(document, {0});
        QVERIFY(!adjustment->CanActivate());
    }
};

VARNEX_TEST_MAIN(tst_AdjustmentLayer)
#include "tst_adjustmentlayer.moc"
