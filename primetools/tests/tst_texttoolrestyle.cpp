// Restyling the selected text layer outside an edit: a run of changes to one
// layer is one "Change text layer" step, another command or another layer
// starts a new one; an accepted warp is one step whose undo gives the layer
// before the dialog, a rejected warp gives it back without a step; the bar
// follows the selected text layer without making a step.
#include "KLColorDlg.h"
#include "KeloCommand.h"
#include "TextToolTestSupport.h"

#include <QtWidgets/QDoubleSpinBox>

namespace
{
// A step that changes nothing, standing for any other command.
class RestyleOtherCommand : public KeloCommand
{
protected:
    // With both directions empty, undoing or redoing this step leaves every layer as it was, so
    // differences seen around it come from the restyling steps alone.
    void UndoExecute(KeloCommandData*) override {}
    void RedoExecute(KeloCommandData*) override {}
};

// Picks pure blue, the colour the caller then looks for in the layer's brush, and accepts. A modal
// widget of another kind is left as it is.
void RestyleRedAnswer(QWidget* modal)
{
    if (auto* colour = dynamic_cast<KLColorDlg*>(modal))
    {
        colour->SetCurrentColor(QColor(0, 0, 255));
        colour->Accept();
    }
}

// Compares values, rectangle and rendered pixels, so an undo that restores the font but not the
// picture is noticed. A failing QCOMPARE returns from this helper only; the calling case runs on
// and is still marked as failed.
void RestyleCompare(const TextToolTest::TextLayerState& actual, const TextToolTest::TextLayerState& expected)
{
    QCOMPARE(actual.values, expected.values);
    QCOMPARE(actual.rect, expected.rect);
    QCOMPARE(actual.pixels, expected.pixels);
}
} // namespace

// The cases drive the bar's own widgets or the tool's slots, then compare the layer's state and
// the stack. A run of changes waits in the stack as a delayed step, so a case calls commit()
// before it counts steps.
class tst_TextToolRestyle : public QObject
{
    Q_OBJECT
private slots:
    // Bold, size and colour in a row: one step undoing all three.
    void runIsOneStep()
    {
        TextToolTest::TextBench bench;
        KLDocumentInterface* document = bench.Document();
        bench.MakeTextLayer(QStringLiteral("Hi"));
        // Counted after the layer is made, so the step that made it is not part of the later sums.
        const int steps = bench.Stack()->count();
        const TextToolTest::TextLayerState before = TextToolTest::ReadTextLayer(document, 1);

        bench.Bar<QToolButton>("m_pBold")->setChecked(true);
        bench.Bar<QComboBox>("m_pFontSize")->setEditText(QStringLiteral("36"));
        {
            // The block limits the answerer to the colour dialog; it is set up before
            // OnTextColor(), which does not return until the dialog is answered.
            TextToolTest::ModalAnswerer answerer(RestyleRedAnswer);
            bench.tool->OnTextColor();
            QCOMPARE(answerer.titles, QStringList{"Selecte a text color"});
        }
        QVERIFY(document->GetLayerFont(1).bold());
        QCOMPARE(document->GetLayerFont(1).pointSize(), 36);
        QCOMPARE(document->GetLayerBrush(1).color(), QColor(0, 0, 255));
        const TextToolTest::TextLayerState after = TextToolTest::ReadTextLayer(document, 1);
        // The restyle has to show in the picture too, otherwise the comparisons after undo and
        // redo would prove little.
        QVERIFY(after.pixels != before.pixels);

        // Closes the waiting run. Three changes then count as one: with 1 step before, the stack
        // holds 2, and the new one is at index 1.
        bench.Stack()->commit();
        QCOMPARE(bench.Stack()->count(), steps + 1);
        QCOMPARE(bench.Stack()->text(steps), QStringLiteral("Change text layer"));
        bench.Stack()->undo();
        RestyleCompare(TextToolTest::ReadTextLayer(document, 1), before);
        bench.Stack()->redo();
        RestyleCompare(TextToolTest::ReadTextLayer(document, 1), after);
    }

    // A size typed in part that is no size, or an emptied field, applies
    // nothing.
    void partialSizesApplyNothing()
    {
        TextToolTest::TextBench bench;
        KLDocumentInterface* document = bench.Document();
        bench.MakeTextLayer(QStringLiteral("Hi"));
        const int size = document->GetLayerFont(1).pointSize();
        const int steps = bench.Stack()->count();
        // An empty field and "0" are states a user passes through while typing, so they must
        // neither reach the font nor start a run.
        bench.Bar<QComboBox>("m_pFontSize")->setEditText(QString());
        bench.Bar<QComboBox>("m_pFontSize")->setEditText(QStringLiteral("0"));
        QCOMPARE(document->GetLayerFont(1).pointSize(), size);
        // An unchanged font size alone would not show a run opened without effect; the stack must
        // have nothing waiting either.
        QVERIFY(!bench.Stack()->hasDelayed());
        // The field still works after the refused texts, and only this size becomes a step.
        bench.Bar<QComboBox>("m_pFontSize")->setEditText(QStringLiteral("300"));
        QCOMPARE(document->GetLayerFont(1).pointSize(), 300);
        bench.Stack()->commit();
        QCOMPARE(bench.Stack()->count(), steps + 1);
    }

    // "between" names what happens after the bold change: another command pushed on the stack, or
    // another layer picked.
    void runsAreSplit_data()
    {
        QTest::addColumn<QString>("between");
        QTest::newRow("another command") << "command";
        QTest::newRow("another layer") << "layer";
    }
    void runsAreSplit()
    {
        QFETCH(QString, between);
        TextToolTest::TextBench bench;
        KLDocumentInterface* document = bench.Document();
        bench.MakeTextLayer(QStringLiteral("One"), QPointF(10, 10));
        bench.MakeTextLayer(QStringLiteral("Two"), QPointF(10, 50));
        const int steps = bench.Stack()->count();
        const TextToolTest::TextLayerState one = TextToolTest::ReadTextLayer(document, 1);
        const TextToolTest::TextLayerState two = TextToolTest::ReadTextLayer(document, 2);

        bench.Pick(1);
        bench.Bar<QToolButton>("m_pBold")->setChecked(true);
        // "expected" is the index of the italic step. With a layer picked in between, bold is at
        // steps and italic at steps + 1, so the count ends at steps + 2. With a command in
        // between, that command takes steps + 1, italic moves to steps + 2 and the count ends at
        // steps + 3.
        int expected = steps + 1;
        if (between == QLatin1String("command"))
        {
            auto* other = new RestyleOtherCommand;
            other->setText(QStringLiteral("Other"));
            // Bold is still waiting when this is pushed, yet it has to come out below the new
            // command: the check of the text at index "steps" relies on that order.
            bench.Stack()->push(other);
            ++expected;
        }
        else
        {
            bench.Pick(2);
        }
        bench.Bar<QToolButton>("m_pItalic")->setChecked(true);
        bench.Stack()->commit();
        QCOMPARE(bench.Stack()->count(), expected + 1);
        QCOMPARE(bench.Stack()->text(expected), QStringLiteral("Change text layer"));
        QCOMPARE(bench.Stack()->text(steps), QStringLiteral("Change text layer"));

        // One undo takes back italic alone. For another layer, layer 2 is then as it was made
        // while layer 1 stays bold; for another command, layer 1 is bold but no longer italic.
        bench.Stack()->undo();
        if (between == QLatin1String("layer"))
        {
            RestyleCompare(TextToolTest::ReadTextLayer(document, 2), two);
            QVERIFY(document->GetLayerFont(1).bold());
        }
        else
        {
            QVERIFY(document->GetLayerFont(1).bold());
            QVERIFY(!document->GetLayerFont(1).italic());
        }
        // Undoes what is left down to the starting index: one step in the layer row, two in the
        // command row, where the empty command lies in between.
        while (bench.Stack()->index() > steps)
            bench.Stack()->undo();
        RestyleCompare(TextToolTest::ReadTextLayer(document, 1), one);
    }

    void warp_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("rejected") << false;
    }
    void warp()
    {
        QFETCH(bool, accept);
        TextToolTest::TextBench bench;
        KLDocumentInterface* document = bench.Document();
        bench.MakeTextLayer(QStringLiteral("Flag"));
        QVERIFY(bench.Bar<QToolButton>("m_pWarp")->isEnabled());
        const int steps = bench.Stack()->count();
        const TextToolTest::TextLayerState before = TextToolTest::ReadTextLayer(document, 1);
        // Stays 0 if the dialog never appears or the layer does not follow it, so the check for 50
        // after the block catches both.
        double liveBend = 0;
        {
            // Runs while the click on the warp button below is still waiting for the dialog, which
            // is why it may use the locals by reference and read the document in mid-dialog.
            TextToolTest::ModalAnswerer answerer([&](QWidget* modal) {
                auto* dialog = qobject_cast<KLWarpTextDialog*>(modal);
                if (!dialog)
                    return;
                dialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_pBend"))->setValue(50.0);
                // The layer follows the dialog live.
                liveBend = document->GetTextLayerBend(1);
                dialog->findChild<QPushButton*>(accept ? QStringLiteral("m_pOk") : QStringLiteral("m_pCancel"))
                    ->click();
            });
            bench.Bar<QToolButton>("m_pWarp")->click();
            QCOMPARE(answerer.titles, QStringList{"Warp text"});
        }
        QCOMPARE(liveBend, 50.0);
        // Committed in both rows on purpose: a step left waiting by a rejected dialog would now
        // turn up in the count.
        bench.Stack()->commit();
        if (!accept)
        {
            RestyleCompare(TextToolTest::ReadTextLayer(document, 1), before);
            QCOMPARE(bench.Stack()->count(), steps);
            return;
        }
        QCOMPARE(document->GetTextLayerBend(1), 50.0);
        const TextToolTest::TextLayerState after = TextToolTest::ReadTextLayer(document, 1);
        QVERIFY(after.pixels != before.pixels);
        QCOMPARE(bench.Stack()->count(), steps + 1);
        // The layer had already changed live before the dialog was accepted, so this undo has to
        // reach back to the state before the dialog, not to the last preview.
        bench.Stack()->undo();
        RestyleCompare(TextToolTest::ReadTextLayer(document, 1), before);
        bench.Stack()->redo();
        RestyleCompare(TextToolTest::ReadTextLayer(document, 1), after);
    }

    // Warp without a single selected text layer does nothing.
    void warpWithoutTextLayer()
    {
        TextToolTest::TextBench bench;
        // In a fresh bench layer 1 is no text layer, so this is a selection the warp cannot work
        // on.
        bench.Pick(1);
        QVERIFY(!bench.Bar<QToolButton>("m_pWarp")->isEnabled());
        // Should a dialog open after all, it is closed so that the case does not hang, and its
        // title stays on record for the check below.
        TextToolTest::ModalAnswerer answerer([](QWidget* modal) { modal->close(); });
        // Called directly because a click on a disabled button does nothing and would not reach
        // the slot.
        bench.tool->OnWarp();
        QVERIFY(answerer.titles.isEmpty());
    }

    // Selecting a text layer sets the bar from it (not the anti-aliasing) and
    // changes neither the layer nor the stack.
    void barFollowsSelection()
    {
        TextToolTest::TextBench bench;
        KLDocumentInterface* document = bench.Document();
        // The style is set before the layer is made, so the new layer is made with it.
        bench.tool->SetFontFamily(QStringLiteral("DejaVu Serif"));
        bench.tool->SetFontSize(36);
        bench.Bar<QToolButton>("m_pBold")->setChecked(true);
        bench.Bar<QToolButton>("m_pItalic")->setChecked(true);
        bench.tool->SetTextColor(QColor(0, 128, 0));
        bench.MakeTextLayer(QStringLiteral("Green"));
        // The text layer went in at index 1, so index 2 is now a layer without text. With that one
        // selected, the bar can be changed without restyling the text layer.
        bench.Pick(2);
        bench.tool->SetFontFamily(QStringLiteral("DejaVu Sans"));
        bench.tool->SetFontSize(100);
        bench.tool->SetTextColor(Qt::black);
        bench.Bar<QToolButton>("m_pBold")->setChecked(false);
        bench.Bar<QToolButton>("m_pItalic")->setChecked(false);
        // Switched off last and still expected off after the pick: unlike font, size, bold and
        // italic, this box is not taken over from the layer.
        bench.Bar<QCheckBox>("m_pAliasing")->setChecked(false);
        const int steps = bench.Stack()->count();
        const TextToolTest::TextLayerState layer = TextToolTest::ReadTextLayer(document, 1);

        bench.Pick(1);
        QCOMPARE(bench.Bar<QComboBox>("m_pFontFamily")->currentData().toString(),
                 document->GetLayerFont(1).family());
        QCOMPARE(bench.Bar<QComboBox>("m_pFontSize")->currentText(), QStringLiteral("36"));
        QVERIFY(bench.Bar<QToolButton>("m_pBold")->isChecked());
        QVERIFY(bench.Bar<QToolButton>("m_pItalic")->isChecked());
        QVERIFY(!bench.Bar<QToolButton>("m_pUnderline")->isChecked());
        QVERIFY(!bench.Bar<QCheckBox>("m_pAliasing")->isChecked());
        QVERIFY(bench.Bar<QToolButton>("m_pWarp")->isEnabled());
        RestyleCompare(TextToolTest::ReadTextLayer(document, 1), layer);
        QCOMPARE(bench.Stack()->count(), steps);
        // Filling the bar changes the same widgets a user would, and those changes must not be
        // taken for a restyle, not even as a delayed step.
        QVERIFY(!bench.Stack()->hasDelayed());

        bench.Pick(2);
        QVERIFY(!bench.Bar<QToolButton>("m_pWarp")->isEnabled());
    }
};

VARNEX_TEST_MAIN(tst_TextToolRestyle)
#include "tst_texttoolrestyle.moc"
