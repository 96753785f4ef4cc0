// The frame of an edit: the document lock, the suspended shortcuts, the view
// blocks and the apply and cancel buttons are held while an edit is open and
// given back by every way out; "Return back" keeps them. A press under
// another holder's lock makes nothing; a change of view applies the open
// edit on its own document; the cursors; the close slot of an inactive tool.
#include "KLViewTool.h"
#include "KeloAppKeyHook.h"
#include "TextToolTestSupport.h"

#include <QtTest/QSignalSpy>

namespace
{
// The switch belongs to one hook object for the whole process, not to a bench, so an edit that
// kept it off would carry over into the next case.
bool FrameShortcutsOn()
{
    return KeloAppKeyHook::instance()->IsAllShortcutsEnabled();
}
} // namespace

// Each case builds its own TextBench and so starts with a fresh document, tool and undo stack. The
// shortcut switch of the key hook is the one state that outlives a case.
class tst_TextToolFrame : public QObject
{
    Q_OBJECT
private slots:
    // "way" is a key, "switch", "close" or the object name of a bar button. "answer" is the label
    // to press in the question box, empty where no box is expected. "stays" tells whether the edit
    // is still open afterwards, "kept" whether the text ended up in the document as a step; the
    // "return back" rows leave the case before "kept" is read.
    void waysOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<bool>("kept");

        QTest::newRow("Enter") << "Enter" << "" << false << true;
        QTest::newRow("apply button") << "m_pCommitBtn" << "" << false << true;
        QTest::newRow("Escape") << "Escape" << "" << false << false;
        QTest::newRow("cancel button") << "m_pCancelBtn" << "" << false << false;
        QTest::newRow("switch, apply") << "switch" << "Apply changes" << false << true;
        QTest::newRow("switch, leave") << "switch" << "Leave without changes" << false << false;
        QTest::newRow("switch, return back") << "switch" << "Return back" << true << false;
        QTest::newRow("close, apply") << "close" << "Apply changes" << false << true;
        QTest::newRow("close, do not apply") << "close" << "Do not apply changes" << false << false;
        QTest::newRow("close, return back") << "close" << "Return back" << true << false;
    }
    void waysOut()
    {
        QFETCH(QString, way);
        QFETCH(QString, answer);
        QFETCH(bool, stays);
        QFETCH(bool, kept);
        TextToolTest::TextBench bench;
        // The adaptor becomes the owner of this tool, so the case has no delete for it.
        auto* other = new ViewToolTest::RecordingTool(QStringLiteral("other"));
        KLViewTool otherAdaptor(other);
        KLDocumentInterface* document = bench.Document();
        // The spies have to exist before the click, because opening the edit is what announces the
        // blocks.
        QSignalSpy layerBlocks(bench.View(), &VNDocumentView::BlockLayerOrder);
        QSignalSpy pathBlocks(bench.View(), &VNDocumentView::BlockPathOrder);
        const int steps = bench.Stack()->count();

        // Checked first, so that a later "off" can be put down to the edit opened here.
        QVERIFY(FrameShortcutsOn());
        bench.Click(QPointF(20, 20));
        bench.Type(QStringLiteral("Hi"));
        QVERIFY(document->GetLockState());
        QVERIFY(!FrameShortcutsOn());
        // Still one announcement after the click and two typed letters: opening the edit blocks
        // the layer order, typing does not announce it again.
        QCOMPARE(layerBlocks.count(), 1);
        QCOMPARE(layerBlocks.last().at(0).toBool(), true);
        QCOMPARE(pathBlocks.last().at(0).toBool(), true);
        QVERIFY(!bench.Bar<QToolButton>("m_pCommitBtn")->isHidden());
        QVERIFY(!bench.Bar<QToolButton>("m_pCancelBtn")->isHidden());

        QStringList texts;
        QStringList buttons;
        // The question box runs inside the call that leaves the edit, so the answerer has to be in
        // place before that call is made.
        TextToolTest::ModalAnswerer answerer(TextToolTest::PressBoxButton(answer, &texts, &buttons));
        // Activate() reports whether the other tool got its turn: with "Return back" it answers
        // false, with the two other answers true. A way that matches none of the names is taken as
        // the object name of the button to click.
        if (way == QLatin1String("Enter"))
            bench.Key(Qt::Key_Return);
        else if (way == QLatin1String("Escape"))
            bench.Key(Qt::Key_Escape);
        else if (way == QLatin1String("switch"))
            QCOMPARE(VNToolGroupManager::Activate(otherAdaptor.GetActivateAction()), !stays);
        else if (way == QLatin1String("close"))
            document->NotifyAboutWantToClose();
        else
            bench.Bar<QToolButton>(qPrintable(way))->click();

        if (!answer.isEmpty())
        {
            QCOMPARE(answerer.titles, QStringList{"Varnex"});
            QCOMPARE(texts, QStringList{"You are about to leave text editing without applying it.\n"
                                        "How do you want to proceed?"});
            // The middle label depends on the way out: a switch of tools offers to leave, a close
            // of the document offers not to apply. The outer two labels are the same for both.
            const QString leave = way == QLatin1String("switch") ? QStringLiteral("Leave without changes")
                                                                 : QStringLiteral("Do not apply changes");
            QCOMPARE(buttons, (QStringList{"Apply changes", leave, "Return back"}));
        }
        // From here every held thing is derived from "stays": lock, shortcuts, both buttons and
        // both view blocks have to agree with the edit, none may be given back alone.
        QCOMPARE(bench.tool->IsEditing(), stays);
        QCOMPARE(document->GetLockState(), stays);
        QCOMPARE(FrameShortcutsOn(), !stays);
        QCOMPARE(bench.Bar<QToolButton>("m_pCommitBtn")->isHidden(), !stays);
        QCOMPARE(bench.Bar<QToolButton>("m_pCancelBtn")->isHidden(), !stays);
        // The latest announcement counts here, not the number of them: true while the edit is
        // open, false once it has ended.
        QCOMPARE(layerBlocks.last().at(0).toBool(), stays);
        QCOMPARE(pathBlocks.last().at(0).toBool(), stays);
        // After "Return back" the text and the caret are untouched: the caret at 2 stands behind
        // both letters of "Hi". Escape then ends the edit, so that the lock and the shortcuts are
        // given back before the bench goes.
        if (stays)
        {
            QVERIFY(bench.tool->IsActivated());
            QCOMPARE(document->GetLayerText(1), QStringLiteral("Hi"));
            QCOMPARE(bench.tool->GetCaret(), 2);
            bench.Key(Qt::Key_Escape);
            QVERIFY(!document->GetLockState());
            QVERIFY(FrameShortcutsOn());
            return;
        }
        // Click and typing together make a single step. The bench starts with two layers, so an
        // applied edit leaves three and a dropped one two, with the stack back at its old count.
        QCOMPARE(bench.Stack()->count(), kept ? steps + 1 : steps);
        QCOMPARE(int(document->GetLayersCount()), kept ? 3 : 2);
        // Only the switch takes the activation away; a tool whose edit was ended by a key, a
        // button or the close question stays active.
        QCOMPARE(bench.tool->IsActivated(), way != QLatin1String("switch"));
    }

    // A press while another holder has the document lock makes no layer and
    // opens no edit.
    void pressUnderForeignLock()
    {
        TextToolTest::TextBench bench;
        KLDocumentInterface* document = bench.Document();
        // The case itself plays the other holder, by taking the lock directly on the document.
        QVERIFY(document->Lock());
        // The press is still reported as handled although it opens nothing, whereas the key
        // further down is not, since there is no edit to receive it.
        QVERIFY(bench.Click(QPointF(20, 20)));
        QVERIFY(!bench.tool->IsEditing());
        QCOMPARE(int(document->GetLayersCount()), 2);
        QVERIFY(FrameShortcutsOn());
        QVERIFY(!bench.Key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        // The refused press must not release a lock the tool never took; the holder can still
        // unlock it himself. The same press then opens an edit, which shows that the lock was all
        // that stood in its way.
        QVERIFY(document->GetLockState());
        QVERIFY(document->Unlock());
        QVERIFY(bench.Click(QPointF(20, 20)));
        QVERIFY(bench.tool->IsEditing());
        bench.Key(Qt::Key_Escape);
        QVERIFY(!document->GetLockState());
    }

    // An edit open when the view changes is applied on its own document;
    // keys then reach no document.
    void viewChangeAppliesEdit()
    {
        TextToolTest::TextBench bench;
        // A second view with its own document from the same fixture, so that a change landing in
        // the wrong document can be told.
        ViewToolMouse::ShownView second(bench.fixture, QSize(40, 30));
        KLDocumentInterface* first = bench.Document();
        const int steps = bench.Stack()->count();
        bench.Click(QPointF(20, 20));
        bench.Type(QStringLiteral("Hi"));

        // No answerer is set up here: unlike a switch of tools, a change of view applies the edit
        // without asking.
        bench.Retarget(second.widget.get());
        QVERIFY(!bench.tool->IsEditing());
        QVERIFY(!first->GetLockState());
        QVERIFY(FrameShortcutsOn());
        QCOMPARE(bench.Stack()->count(), steps + 1);
        // Step texts are counted from 0, so the step added after "steps" earlier ones is found at
        // index "steps".
        QCOMPARE(bench.Stack()->text(steps), QStringLiteral("New text layer"));
        QCOMPARE(first->GetLayerText(1), QStringLiteral("Hi"));
        QVERIFY(bench.tool->IsActivated());

        // The tool is still active, but with no edit open it leaves the key unhandled, and neither
        // the old document nor the new one may change.
        QVERIFY(!TextToolTest::TextBench::SendKey(second.Scene(), QEvent::KeyPress, Qt::Key_B, Qt::NoModifier,
                                                  QStringLiteral("b")));
        QCOMPARE(first->GetLayerText(1), QStringLiteral("Hi"));
        QCOMPARE(int(second.document->GetLayersCount()), 2);

        // The new view is followed: a text layer made there syncs the bar.
        bench.tool->SetFontSize(50);
        // The press goes to the second scene and has to make layer 1 of the second document.
        // Escape removes that layer again, which brings the count back to 2.
        ViewToolTest::SendSceneMouse(second.Scene(), QEvent::GraphicsSceneMousePress, QPointF(5, 5));
        QVERIFY(bench.tool->IsEditing());
        QCOMPARE(second.document->GetLayerType(1), KLDocumentInterface::TextLayer);
        QVERIFY(TextToolTest::TextBench::SendKey(second.Scene(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier,
                                                 QString()));
        QCOMPARE(int(second.document->GetLayersCount()), 2);
        // Taking the view away altogether is the last change, made with no edit open; the tool has
        // to cope with having no view.
        bench.Retarget(nullptr);
        QVERIFY(!bench.tool->IsEditing());
    }

    // The cursors are told apart by their hot spot: (12, 12) over the text, (7, 12) beside it
    // during an edit, (0, 0) where the tool has no text under the pointer and no edit open.
    void cursors()
    {
        TextToolTest::TextBench bench;
        KLDocumentInterface* document = bench.Document();
        QCOMPARE(bench.handle.GetCursor().hotSpot(), QPoint(0, 0));
        bench.Click(QPointF(20, 20));
        bench.Type(QStringLiteral("Hello"));
        // An edit opens with hover on.
        QCOMPARE(bench.handle.GetCursor().hotSpot(), QPoint(12, 12));
        bench.Move(QPointF(150, 75));
        QCOMPARE(bench.handle.GetCursor().hotSpot(), QPoint(7, 12));
        // The point is worked out from the layer's present rectangle, since its size depends on
        // the text and the font.
        bench.Move(QRectF(document->GetLayerOffset(1)).center());
        QCOMPARE(bench.handle.GetCursor().hotSpot(), QPoint(12, 12));
        bench.Key(Qt::Key_Return);
        // Ending the edit resets the cursor at once, although the pointer was last moved to the
        // middle of the text.
        QCOMPARE(bench.handle.GetCursor().hotSpot(), QPoint(0, 0));
        // Over the selected text layer outside an edit.
        bench.Move(QRectF(document->GetLayerOffset(1)).center());
        QCOMPARE(bench.handle.GetCursor().hotSpot(), QPoint(12, 12));
        bench.Move(QPointF(150, 75));
        QCOMPARE(bench.handle.GetCursor().hotSpot(), QPoint(0, 0));
    }

    // The close slot of a tool that is not active only logs.
    void closeSlotOfInactiveTool()
    {
        TextToolTest::TextBench bench;
        auto* other = new ViewToolTest::RecordingTool(QStringLiteral("other"));
        KLViewTool otherAdaptor(other);
        QVERIFY(VNToolGroupManager::Activate(otherAdaptor.GetActivateAction()));
        QVERIFY(!bench.tool->IsActivated());
        // Has to be set before the call. Qt Test fails the case if the announced message does not
        // arrive, so this line is itself the check that the slot logs.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("file=\"src.texttoolprivate.TextTool_p\"\\. "
                                                               "Error to call slot\\.$")));
        bench.tool->OnWantToClose(bench.Document());
        QVERIFY(!bench.Document()->GetLockState());
    }
};

// The test class is declared in a source file, so the moc output for its Q_OBJECT has to be
// included right here, below the class.
VARNEX_TEST_MAIN(tst_TextToolFrame)
#include "tst_texttoolframe.moc"
