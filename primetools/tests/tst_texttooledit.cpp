// Text typed in place: a new layer kept as one "New text layer" step or
// dropped without a step, an existing layer restored by Escape, changed as
// one "Change text layer" step or removed as one "Remove text layer" step,
// and the keys and presses of an open edit.
#include "KLColorDlg.h"
#include "TextToolTestSupport.h"

#include <QtWidgets/QDoubleSpinBox>

namespace
{
// Answers the colour dialog with red and the warp dialog with a bend of 50.
void TextEditAnswerDialogs(QWidget* modal)
{
    // Dialogs of any other type are left unanswered.
    if (auto* colour = dynamic_cast<KLColorDlg*>(modal))
    {
        colour->SetCurrentColor(QColor(255, 0, 0));
        colour->Accept();
    }
    else if (auto* warp = qobject_cast<KLWarpTextDialog*>(modal))
    {
        // The spin box is found by its object name, so this string has to match the one the dialog
        // uses.
        warp->findChild<QDoubleSpinBox*>(QStringLiteral("m_pBend"))->setValue(50.0);
        warp->Accept();
    }
}

// Alpha is the top byte of each pixel, so any pixel that is not fully transparent counts, whatever
// its colour: 0xFF000000, opaque black, is ink. A state without pixels has none.
bool TextEditHasInk(const TextToolTest::TextLayerState& state)
{
    return std::any_of(state.pixels.cbegin(), state.pixels.cend(), [](quint32 argb) { return (argb >> 24) != 0; });
}

// The centre of the layer's rectangle, used as a press point that hits the layer. Going through
// QRectF keeps the halves that QRect's integer centre would round away.
QPointF TextEditCentre(KLDocumentInterface* document, int index)
{
    return QRectF(document->GetLayerOffset(uint(index))).center();
}
} // namespace

// Most tests here look at index 1, because a new text layer goes there and pushes the layer that
// held that index down to 2. A second text layer therefore moves the first one to index 2, which
// emptiedLayerIsRemoved relies on.
class tst_TextToolEdit : public QObject
{
    Q_OBJECT
private slots:
    // The key rows share one bench and each leaves it as it found it; no
    // other bench may live beside it (both hold the application's managers).
    void init()
    {
        // Runs before each data row. The first keys row builds the bench and the later ones find
        // it again, while any other test drops it before building its own.
        if (QByteArray(QTest::currentTestFunction()) != "keys")
            m_bench.reset();
        else if (!m_bench)
            m_bench.reset(new TextToolTest::TextBench);
    }
    // Runs after each row, also after one that failed and returned in mid-edit. Escape then drops
    // the open layer, so the next row again starts from two layers. For tests with a local bench
    // m_bench is null and nothing happens.
    void cleanup()
    {
        if (m_bench && m_bench->tool->IsEditing())
            m_bench->Key(Qt::Key_Escape);
    }
    void cleanupTestCase() { m_bench.reset(); }

    // An empty name marks the rows where no layer is kept; three blanks count as nothing typed. A
    // longer text is cut for the name: "Hello world!" has 12 characters and gives its first 7,
    // "Hello w", plus three dots, while "Hello" is used whole.
    void newLayer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("nothing") << "" << "";
        QTest::newRow("blanks") << "   " << "";
        QTest::newRow("short") << "Hello" << "Hello";
        QTest::newRow("long") << "Hello world!" << "Hello w...";
    }
    void newLayer()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        TextToolTest::TextBench bench;
        KLDocumentInterface* document = bench.Document();
        // Fixes the selection before the press, so that a dropped layer can be checked to give the
        // same selection back.
        bench.Pick(1);
        // Taken after the set-up, so only steps of the edit itself count. Step indices start at 0,
        // so this number is also the index of the next step pushed.
        const int steps = bench.Stack()->count();

        QVERIFY(bench.Click(QPointF(30, 30)));
        QVERIFY(bench.tool->IsEditing());
        // The layer exists from the press on, before anything is typed, under a provisional name
        // that is replaced when the edit is applied.
        QCOMPARE(int(document->GetLayersCount()), 3);
        QCOMPARE(document->GetLayerType(1), KLDocumentInterface::TextLayer);
        QCOMPARE(document->GetLayerName(1), QStringLiteral("Text Layer"));
        QCOMPARE(bench.Selected(), QList<int>{1});
        QCOMPARE(document->GetTextLayerOffset(1), QPoint(30, 30));
        QVERIFY(bench.Bar<QToolButton>("m_pWarp")->isEnabled());
        bench.Type(typed);
        // Typing reaches the document at once and does not wait for Return.
        QCOMPARE(document->GetLayerText(1), typed);
        QVERIFY(bench.Key(Qt::Key_Return));
        QVERIFY(!bench.tool->IsEditing());

        // Nothing worth keeping was typed: the layer is gone again, index 1 is the raster layer
        // from before, still selected, and the undo stack has not grown.
        if (name.isEmpty())
        {
            QCOMPARE(int(document->GetLayersCount()), 2);
            QCOMPARE(document->GetLayerType(1), KLDocumentInterface::RasterLayer);
            QCOMPARE(bench.Selected(), QList<int>{1});
            QCOMPARE(bench.Stack()->count(), steps);
            return;
        }
        QCOMPARE(bench.Stack()->count(), steps + 1);
        QCOMPARE(bench.Stack()->text(steps), QStringLiteral("New text layer"));
        QCOMPARE(document->GetLayerName(1), name);
        QCOMPARE(document->GetLayerText(1), typed);
        const TextToolTest::TextLayerState made = TextToolTest::ReadTextLayer(document, 1);
        // Without this check two equally empty images would pass the pixel comparison after the
        // redo.
        QVERIFY(TextEditHasInk(made));

        // One undo takes away the layer with all its typing, since the whole edit is a single
        // step. The redo has to bring back the same values, rectangle and pixels as read before
        // the undo.
        bench.Stack()->undo();
        QCOMPARE(int(document->GetLayersCount()), 2);
        bench.Stack()->redo();
        QCOMPARE(int(document->GetLayersCount()), 3);
        const TextToolTest::TextLayerState again = TextToolTest::ReadTextLayer(document, 1);
        QCOMPARE(again.values, made.values);
        QCOMPARE(again.rect, made.rect);
        QCOMPARE(again.pixels, made.pixels);
    }

    // Escape after typing, bold, a colour and a warp gives the layer back
    // exactly, without a step.
    void escapeRestoresExistingLayer()
    {
        TextToolTest::TextBench bench;
        KLDocumentInterface* document = bench.Document();
        bench.MakeTextLayer(QStringLiteral("Hello"));
        // Counted after the layer is made, so that whatever making it pushed is left out.
        const int steps = bench.Stack()->count();
        // Has to be read before the press, which opens the edit that Escape is to take back.
        const TextToolTest::TextLayerState before = TextToolTest::ReadTextLayer(document, 1);

        QVERIFY(bench.Click(TextEditCentre(document, 1)));
        QVERIFY(bench.tool->IsEditing());
        // Still three layers: the press opened the text under it instead of adding a fourth layer.
        QCOMPARE(int(document->GetLayersCount()), 3);
        bench.Type(QStringLiteral("abc"));
        bench.Bar<QToolButton>("m_pBold")->setChecked(true);
        {
            // Has to exist before the two calls, which open modal dialogs that need an answer
            // before the test can go on. Two recorded titles show that both dialogs really came
            // up.
            TextToolTest::ModalAnswerer answerer(TextEditAnswerDialogs);
            bench.tool->OnTextColor();
            bench.tool->OnWarp();
            QCOMPARE(answerer.titles.size(), 2);
        }
        // These four checks show that the changes had reached the document during the edit.
        // Otherwise the comparison after Escape would pass with nothing to restore.
        QCOMPARE(document->GetTextLayerBend(1), 50.0);
        QCOMPARE(document->GetLayerBrush(1).color(), QColor(255, 0, 0));
        QVERIFY(document->GetLayerFont(1).bold());
        // Only contains() is asked for, because the caret stands wherever the press at the centre
        // put it and "abc" may land inside "Hello".
        QVERIFY(document->GetLayerText(1).contains(QStringLiteral("abc")));

        QVERIFY(bench.Key(Qt::Key_Escape));
        QVERIFY(!bench.tool->IsEditing());
        const TextToolTest::TextLayerState after = TextToolTest::ReadTextLayer(document, 1);
        QCOMPARE(after.values, before.values);
        QCOMPARE(after.rect, before.rect);
        QCOMPARE(after.pixels, before.pixels);
        QCOMPARE(bench.Stack()->count(), steps);
        // A step that is held back would not show in the count, so the stack is asked for that
        // too.
        QVERIFY(!bench.Stack()->hasDelayed());
    }

    void applyChangesExistingLayer()
    {
        TextToolTest::TextBench bench;
        KLDocumentInterface* document = bench.Document();
        bench.MakeTextLayer(QStringLiteral("Hello"));
        const int steps = bench.Stack()->count();
        const TextToolTest::TextLayerState before = TextToolTest::ReadTextLayer(document, 1);

        bench.Click(TextEditCentre(document, 1));
        // The press may put the caret inside the word. End moves it behind the last character, so
        // the result is "Hello you" whatever the font's widths.
        bench.Key(Qt::Key_End);
        bench.Type(QStringLiteral(" you"));
        // The Enter of the number pad is a key code of its own, different from Return, and has to
        // apply the edit as well.
        bench.Key(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!bench.tool->IsEditing());
        QCOMPARE(bench.Stack()->count(), steps + 1);
        QCOMPARE(bench.Stack()->text(steps), QStringLiteral("Change text layer"));
        // Kept as the state the redo has to reproduce; the one read before the edit serves for the
        // undo.
        const TextToolTest::TextLayerState after = TextToolTest::ReadTextLayer(document, 1);
        QCOMPARE(document->GetLayerText(1), QStringLiteral("Hello you"));

        bench.Stack()->undo();
        const TextToolTest::TextLayerState undone = TextToolTest::ReadTextLayer(document, 1);
        QCOMPARE(undone.values, before.values);
        QCOMPARE(undone.rect, before.rect);
        QCOMPARE(undone.pixels, before.pixels);
        bench.Stack()->redo();
        const TextToolTest::TextLayerState redone = TextToolTest::ReadTextLayer(document, 1);
        QCOMPARE(redone.values, after.values);
        QCOMPARE(redone.rect, after.rect);
        QCOMPARE(redone.pixels, after.pixels);
    }

    // Emptying a layer and applying removes it as one step; the row that
    // followed it is selected (the new last row when it was the last); the
    // undo brings back the text and pixels it had before the edit.
    void emptiedLayerIsRemoved_data()
    {
        // In both cases row 2 is removed. With a row behind it, that row moves up into index 2 and
        // is selected there; with none, index 2 no longer exists and the selection goes to row 1.
        QTest::addColumn<QList<quint32>>("rasters");
        QTest::addColumn<int>("selected");
        QTest::newRow("middle row") << QList<quint32>{0xFFFFFFFFu} << 2;
        QTest::newRow("last row") << QList<quint32>{} << 1;
    }
    void emptiedLayerIsRemoved()
    {
        QFETCH(QList<quint32>, rasters);
        QFETCH(int, selected);
        TextToolTest::TextBench bench(rasters);
        KLDocumentInterface* document = bench.Document();
        bench.MakeTextLayer(QStringLiteral("One"), QPointF(10, 10));
        bench.MakeTextLayer(QStringLiteral("Two"), QPointF(10, 50));
        // "One" was made first at index 1 and moved to 2 when "Two" was put in above it.
        QCOMPARE(document->GetLayerText(2), QStringLiteral("One"));
        const int layers = int(document->GetLayersCount());
        const int steps = bench.Stack()->count();
        // Read while the text is still "One". By the time Return is pressed the document holds an
        // empty text, which is not what the undo may bring back.
        const TextToolTest::TextLayerState before = TextToolTest::ReadTextLayer(document, 2);

        bench.Pick(2);
        bench.Click(TextEditCentre(document, 2));
        QVERIFY(bench.tool->IsEditing());
        bench.Key(Qt::Key_End);
        // Three presses for the three letters of "One", starting from the end.
        for (int i = 0; i < 3; ++i)
            bench.Key(Qt::Key_Backspace);
        // The emptied layer still stands while the edit is open; only Return removes it.
        QCOMPARE(document->GetLayerText(2), QString());
        bench.Key(Qt::Key_Return);

        QCOMPARE(int(document->GetLayersCount()), layers - 1);
        QCOMPARE(bench.Stack()->count(), steps + 1);
        QCOMPARE(bench.Stack()->text(steps), QStringLiteral("Remove text layer"));
        QCOMPARE(bench.Selected(), QList<int>{selected});
        // The finished edit may not leave the document locked.
        QVERIFY(!document->GetLockState());

        bench.Stack()->undo();
        QCOMPARE(int(document->GetLayersCount()), layers);
        const TextToolTest::TextLayerState undone = TextToolTest::ReadTextLayer(document, 2);
        QCOMPARE(document->GetLayerText(2), QStringLiteral("One"));
        QCOMPARE(undone.rect, before.rect);
        QCOMPARE(undone.pixels, before.pixels);
    }

    // Each row types a text, presses the keys in "first" to place the caret, optionally sends a
    // shortcut override, and then presses the key under test with the text its event carries. The
    // caret is counted in QString units, not in visible characters.
    void keys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<bool>("override");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");

        // One character that a QString stores as two units, a surrogate pair, so "a" + pair has
        // size 3.
        const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
        const int none = Qt::NoModifier;
        const QList<int> home{Qt::Key_Home};
        // At either end of the text the caret stays put: Left at 0 remains 0, and Right behind
        // "ab" remains 2.
        QTest::newRow("Left at 0") << "ab" << home << int(Qt::Key_Left) << none << "" << false << "ab" << 0;
        QTest::newRow("Left") << "ab" << QList<int>{} << int(Qt::Key_Left) << none << "" << false << "ab" << 1;
        QTest::newRow("Right at end") << "ab" << QList<int>{} << int(Qt::Key_Right) << none << "" << false << "ab"
                                      << 2;
        QTest::newRow("Home") << "abc" << QList<int>{} << int(Qt::Key_Home) << none << "" << false << "abc" << 0;
        QTest::newRow("End") << "abc" << home << int(Qt::Key_End) << none << "" << false << "abc" << 3;
        QTest::newRow("T types") << "ab" << QList<int>{} << int(Qt::Key_T) << none << "t" << false << "abt" << 3;
        QTest::newRow("Shift+A types") << "ab" << home << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << false
                                       << "Aab" << 1;
        // With Ctrl held, the event for A carries a control character as its text. It may not be
        // inserted, so text and caret stay as they were.
        QTest::newRow("Ctrl+A") << "ab" << QList<int>{} << int(Qt::Key_A) << int(Qt::ControlModifier) << "\x01"
                                << false << "ab" << 2;
        QTest::newRow("Ctrl+Shift+A") << "ab" << QList<int>{} << int(Qt::Key_A)
                                      << int(Qt::ControlModifier | Qt::ShiftModifier) << "\x01" << false << "ab" << 2;
        QTest::newRow("unlisted F5") << "ab" << QList<int>{} << int(Qt::Key_F5) << none << "" << false << "ab" << 2;
        QTest::newRow("empty Backspace") << "" << QList<int>{} << int(Qt::Key_Backspace) << none << "" << false << ""
                                         << 0;
        QTest::newRow("empty Delete") << "" << QList<int>{} << int(Qt::Key_Delete) << none << "" << false << "" << 0;
        // The caret starts at 3. Backspace has to take both halves of the pair, leaving "a" and
        // caret 1; taking a single unit would leave half a character behind.
        QTest::newRow("pair then Backspace") << "a" + pair << QList<int>{} << int(Qt::Key_Backspace) << none << ""
                                             << false << "a" << 1;
        // Left jumps from 3 to 1, since 2 would be between the halves of the pair.
        QTest::newRow("Left over a pair") << "a" + pair << QList<int>{} << int(Qt::Key_Left) << none << "" << false
                                          << "a" + pair << 1;
        // Home and Right put the caret at 1, in front of the pair. Delete then removes two units
        // and the caret stays at 1, before the "b".
        QTest::newRow("Delete of a pair") << "a" + pair + "b" << QList<int>{Qt::Key_Home, Qt::Key_Right}
                                          << int(Qt::Key_Delete) << none << "" << false << "ab" << 1;
        QTest::newRow("Delete") << "abc" << home << int(Qt::Key_Delete) << none << "" << false << "bc" << 0;
        // Qt sends the override ahead of the key press to ask whether the widget wants the key. It
        // may only be claimed, not acted on: if it deleted as well, "abc" would end as "c" instead
        // of "bc".
        QTest::newRow("override then Delete") << "abc" << home << int(Qt::Key_Delete) << none << "" << true << "bc"
                                              << 0;
    }
    void keys()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, first);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, keyText);
        QFETCH(bool, override);
        QFETCH(QString, text);
        QFETCH(int, caret);
        TextToolTest::TextBench& bench = *m_bench;
        KLDocumentInterface* document = bench.Document();
        // Shows that the row before left the shared bench clean.
        QCOMPARE(int(document->GetLayersCount()), 2);
        bench.Click(QPointF(20, 20));
        bench.Type(typed);
        // Typing leaves the caret at the end, which is where the expected positions of rows with
        // no keys in "first" start from.
        QCOMPARE(bench.tool->GetCaret(), typed.size());
        for (int press : first)
            QVERIFY(bench.Key(press));
        if (override)
            QVERIFY(bench.Override(key));
        // The key has to be reported as handled in each row, even where it changes nothing, such
        // as F5 or Left at 0.
        QVERIFY(bench.Key(key, Qt::KeyboardModifiers(modifiers), keyText));
        QCOMPARE(document->GetLayerText(1), text);
        QCOMPARE(bench.tool->GetCaret(), caret);
        // None of the keys in the table ends the edit or deactivates the tool.
        QVERIFY(bench.tool->IsEditing());
        QVERIFY(bench.tool->IsActivated());
        // Outside an edit keys pass on.
        bench.Key(Qt::Key_Escape);
        // Once the edit is closed the same kinds of event have to be declined.
        QVERIFY(!bench.Key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        QVERIFY(!bench.Override(Qt::Key_Delete));
    }

    // Other buttons do nothing but are kept; a left press outside the layer
    // during an edit leaves the caret where it is.
    void presses()
    {
        TextToolTest::TextBench bench;
        KLDocumentInterface* document = bench.Document();
        QVERIFY(bench.Click(QPointF(20, 20), Qt::RightButton));
        QCOMPARE(int(document->GetLayersCount()), 2);
        QVERIFY(!bench.tool->IsEditing());

        bench.Click(QPointF(20, 20));
        bench.Type(QStringLiteral("abcd"));
        // Moves the caret from 4 to 3, away from both ends, so that a press that wrongly moved it
        // would show.
        bench.Key(Qt::Key_Left);
        QVERIFY(bench.Click(TextEditCentre(document, 1), Qt::RightButton));
        QCOMPARE(bench.tool->GetCaret(), 3);
        // This point is outside the text layer. The press is still handled, but it neither moves
        // the caret nor starts a second text layer, so the count stays at 3.
        QVERIFY(bench.Click(QPointF(150, 75)));
        QCOMPARE(bench.tool->GetCaret(), 3);
        QCOMPARE(int(document->GetLayersCount()), 3);
        // A press on the text places the caret at a character boundary.
        const QRect rect = document->GetLayerOffset(1);
        // One pixel inside the left edge is nearest to the boundary before the "a", so the caret
        // goes to 0.
        QVERIFY(bench.Click(QPointF(rect.left() + 1, rect.center().y())));
        QCOMPARE(bench.tool->GetCaret(), 0);
        // QRect::right() is the last column that still belongs to the rectangle, so this press
        // hits the layer and gives 4, the boundary behind the "d".
        QVERIFY(bench.Click(QPointF(rect.right(), rect.center().y())));
        QCOMPARE(bench.tool->GetCaret(), 4);
        bench.Key(Qt::Key_Escape);
        // The layer was new in this edit, so Escape removes it altogether.
        QCOMPARE(int(document->GetLayersCount()), 2);
    }

private:
    // Set only while the keys rows run; the other tests keep a bench of their own on the stack.
    std::unique_ptr<TextToolTest::TextBench> m_bench;
};

VARNEX_TEST_MAIN(tst_TextToolEdit)
#include "tst_texttooledit.moc"
