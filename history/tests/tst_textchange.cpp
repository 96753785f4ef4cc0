// The text layer change command over a real stack: a colour-only edit
// committed, undone and redone (every property set in order, the layer
// rendered once per step), and the refusals: no document, foreign data, an
// unset layer id, a layer that is not a text layer.

#include "HistoryFixture.h"
#include "KLImageHelper.h"
#include "LayerOpsFixture.h"
#include "TextLayerChangeCommand.h"
#include "TextLayerChangeCommandData.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace
{
// Draws the layer the way the tests need it before a snapshot. The layer's own render mode is
// handed to the helper before drawing, so a mode changed on the layer shows in the pixels only
// after this call.
void TextChangeRender(KLDocumentInterface* document, unsigned int index)
{
    KLImageHelper helper;
    helper.InitHelper(document, index);
    helper.SetRenderMode(document->GetTextLayerRenderMode(index));
    QTransform used;
    helper.drawImage(document, index, QTransform(), used, false, false);
}

// A raster layer 1 and a rendered text layer 2.
KLDocumentInterface* TextChangeDocument(HistoryFixture& fixture)
{
    // The text layer goes in at index 2, above the raster layer, and its render mode is left at
    // the default, which the tests expect to be 0.
    KLDocumentInterface* document = fixture.CreateWithLayer(QSize(120, 60), 0xFFFFFFFF);
    document->CreateTextLayer(QStringLiteral("Text"), 2);
    document->SetLayerText(2, QStringLiteral("Hello"));
    document->SetLayerFont(2, QFont(QStringLiteral("Sans"), 24));
    document->SetLayerBrush(2, QBrush(Qt::blue));
    document->SetTextLayerOffset(2, QPoint(5, 10));
    // Without this rendering the first snapshot would hold a text layer whose pixels do not yet
    // show the text set above.
    TextChangeRender(document, 2);
    return document;
}

// The data as the text tool fills it when editing starts.
TextLayerChangeCommandData* TextChangeUndoValues(KLDocumentInterface* document, unsigned int index)
{
    // Fills the undo half only and must be called before the edit starts. The new values are not
    // set by the tests; the command has to gather them at the commit. The caller passes the
    // returned object on to SetCommandData.
    auto* data = new TextLayerChangeCommandData;
    data->SetLayerID(index);
    data->SetUndoText(document->GetLayerText(index));
    data->SetUndoFont(document->GetLayerFont(index));
    data->SetUndoBrush(document->GetLayerBrush(index));
    data->SetUndoPosition(document->GetTextLayerOffset(index));
    data->SetUndoStyle(document->GetTextLayerStyle(index));
    data->SetUndoRenderMode(document->GetTextLayerRenderMode(index));
    data->SetUndoBend(document->GetTextLayerBend(index));
    data->SetUndoHDistortion(document->GetTextLayerHDistortion(index));
    data->SetUndoVDistortion(document->GetTextLayerVDistortion(index));
    data->SetUndoTransformation(document->GetTextLayerTransformation(index));
    data->SetUndoOrientation(document->GetTextLayerOrientation(index));
    return data;
}

// Every property set in order, then the layer rendered: the render mode's
// setter reports the layer's data changed too, before the rendering does.
const QStringList kTextChangeSteps{"text", "font", "brush", "rendered", "rendered"};

// The document's text signals and renderings of layer 2, in order.
class TextChangeRecorder : public QObject
{
public:
    // The lambdas drop the signal arguments, so a change to any layer is recorded. Passing this as
    // the context ends the connections together with the recorder. The class has no signals or
    // slots of its own and so does without Q_OBJECT.
    explicit TextChangeRecorder(KLDocumentInterface* document)
    {
        connect(document, &KLDocumentInterface::LayerTextChanged, this, [this] { events << "text"; });
        connect(document, &KLDocumentInterface::LayerFontChanged, this, [this] { events << "font"; });
        connect(document, &KLDocumentInterface::LayerBrushChanged, this, [this] { events << "brush"; });
        connect(document, &KLDocumentInterface::LayerDataChanged, this, [this] { events << "rendered"; });
    }
    // Grows with each signal, so a test clears it before the next step it wants to look at.
    QStringList events;
};
} // namespace

class TestTextChange : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // The edit goes from blue to red between the delayed push and the commit. The state rises
    // once, at the push, and the commit leaves it there.
    void colourOnlyEdit()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = TextChangeDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        auto* command = new TextLayerChangeCommand(document);
        command->SetCommandData(TextChangeUndoValues(document, 2));
        view.stack.pushDelayed(command);
        QCOMPARE(document->GetDocumentState(), before.pixels.state + 1);
        document->SetLayerBrush(2, QBrush(Qt::red));
        TextChangeRender(document, 2);
        // Created after the edit and its rendering, so the list holds only what the commit itself
        // causes.
        TextChangeRecorder recorder(document);
        view.stack.commit();
        const LayerOpsSnapshot after = LayerOpsSnapshot::Take(document);
        QCOMPARE(after.pixels.state, before.pixels.state + 1);
        QVERIFY(!(after == before));
        // Although only the brush was edited, the commit writes text and font as well. Undo and
        // redo are held to the same sequence.
        QCOMPARE(recorder.events, kTextChangeSteps);
        recorder.events.clear();
        view.Undo();
        QCOMPARE(recorder.events, kTextChangeSteps);
        QCOMPARE(document->GetLayerBrush(2).color(), QColor(Qt::blue));
        // Snapshot equality covers the document state as well as the layers, so this also proves
        // that the undo took the state back by one.
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
        view.Redo();
        QCOMPARE(document->GetLayerBrush(2).color(), QColor(Qt::red));
        QVERIFY(LayerOpsSnapshot::Take(document) == after);
    }

    // The rendering uses the render mode just set on the layer.
    void renderModeOfTheLayer()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = TextChangeDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        auto* command = new TextLayerChangeCommand(document);
        command->SetCommandData(TextChangeUndoValues(document, 2));
        view.stack.pushDelayed(command);
        // The mode is changed and the layer rendered before the commit, so the snapshot taken
        // after it is the picture a redo has to reproduce. A redo that drew with the old mode
        // would set the property correctly and still fail the last comparison.
        document->SetTextLayerRenderMode(2, 1);
        TextChangeRender(document, 2);
        view.stack.commit();
        const LayerOpsSnapshot moded = LayerOpsSnapshot::Take(document);
        view.Undo();
        QCOMPARE(document->GetTextLayerRenderMode(2), 0);
        view.Redo();
        QCOMPARE(document->GetTextLayerRenderMode(2), 1);
        QVERIFY(LayerOpsSnapshot::Take(document) == moded);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<bool>("foreign");
        // Each row breaks one condition and keeps the others valid. A layer of -1 means that the
        // id is never set, and 7 lies beyond the three layers of the test document.
        QTest::newRow("no document") << 2 << false << false;
        QTest::newRow("foreign data") << 2 << true << true;
        QTest::newRow("unset layer id") << -1 << true << false;
        QTest::newRow("raster layer") << 1 << true << false;
        QTest::newRow("past the layers") << 7 << true << false;
    }

    void refusals()
    {
        QFETCH(int, layer);
        QFETCH(bool, withDocument);
        QFETCH(bool, foreign);
        HistoryFixture fixture;
        KLDocumentInterface* document = TextChangeDocument(fixture);
        TextLayerChangeCommand command(withDocument ? document : nullptr);
        // The same pointer is given to the command and passed to redoExec and undoExec, so the
        // object has to outlive both calls.
        KeloCommandData* data = nullptr;
        if (foreign)
            data = new EmptyCommandData;
        else
        {
            auto* text = new TextLayerChangeCommandData;
            text->SetText(QStringLiteral("changed"));
            // The cast to unsigned would turn -1 into a huge index, which is a different case from
            // an id that was never set.
            if (layer >= 0)
                text->SetLayerID(unsigned(layer));
            data = text;
        }
        command.SetCommandData(data);
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        const QRegularExpression line(QStringLiteral("Error command\\. No Document or No CommandData\\.$"));
        // All five causes share one log line, expected once for the redo and once for the undo.
        QTest::ignoreMessage(QtDebugMsg, line);
        command.redoExec(data);
        QTest::ignoreMessage(QtDebugMsg, line);
        command.undoExec(data);
        // The snapshot is taken from the fixture's document even when the command was built
        // without one. Equality shows that a refusal leaves the state alone too, unlike some of
        // the style commands.
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
    }
};

VARNEX_TEST_MAIN(TestTextChange)
#include "tst_textchange.moc"
