// The batch conflict question: the clicked button's id returned by Exec,
// closing and Escape giving 0 like a retry, a dialog without buttons, a
// repeated id replacing its button, ids placing buttons in their columns,
// the tick box read after Exec, and the picture kept at 32 by 32.
#include "BatchDialogTestSupport.h"
#include "KLBatchConflictQuestionDialog.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace
{
// Compares the whole visible text and gives the first match, or null when no button carries it.
// The callers use the result at once, so the text must be exactly the one passed to AddButton.
QPushButton* QuestionButton(KLBatchConflictQuestionDialog* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The first four values double as indexes into the labels list in answers(), so their order must
// match it: ClickSkip is 2 and labels.at(2) is "Skip". The two answers without a button stay
// behind them and are handled before the index is used.
enum QuestionAnswer
{
    ClickRetry,
    ClickOverwrite,
    ClickSkip,
    ClickStop,
    CloseIt,
    PressEscape
};
} // namespace

class tst_BatchConflictQuestion : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("result");
        QTest::newRow("retry") << int(ClickRetry) << false << 0;
        QTest::newRow("overwrite ticked") << int(ClickOverwrite) << true << 1;
        QTest::newRow("skip") << int(ClickSkip) << false << 2;
        QTest::newRow("stop ticked") << int(ClickStop) << true << 3;
        QTest::newRow("closed") << int(CloseIt) << false << 0;
        QTest::newRow("escape") << int(PressEscape) << true << 0;
    }

    void answers()
    {
        QFETCH(int, answer);
        QFETCH(bool, tick);
        QFETCH(int, result);
        KLBatchConflictQuestionDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Naming conflict"));
        dialog.SetText(QStringLiteral("The file exists."));
        // Added in the order 3, 0, 2, 1, so that a result taken from the order of insertion
        // instead of the id would fail.
        dialog.AddButton(QStringLiteral("Stop"), 3);
        dialog.AddButton(QStringLiteral("Retry"), 0);
        dialog.AddButton(QStringLiteral("Skip"), 2);
        dialog.AddButton(QStringLiteral("Overwrite"), 1);
        const QStringList labels = {"Retry", "Overwrite", "Skip", "Stop"};
        // Must exist before Exec, which blocks until the dialog is answered; the lambda runs while
        // the dialog is up.
        BatchDialogTest::ModalAnswer<KLBatchConflictQuestionDialog> respond(
            [answer, tick, labels](KLBatchConflictQuestionDialog* shown) {
                // Ticked before the answer is given, whichever way the dialog ends. The "escape"
                // row therefore expects 0 from Exec and still a ticked box afterwards.
                shown->findChild<QCheckBox*>(QStringLiteral("m_pApplyToAll"))->setChecked(tick);
                if (answer == CloseIt)
                    shown->close();
                else if (answer == PressEscape)
                    QTest::keyClick(shown, Qt::Key_Escape);
                else
                    QuestionButton(shown, labels.at(answer))->click();
            });
        QCOMPARE(dialog.Exec(), result);
        QCOMPARE(respond.Answered(), 1);
        QCOMPARE(dialog.IsApplyToAll(), tick);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_pText"))->text(), QStringLiteral("The file exists."));
    }

    void withoutButtons()
    {
        KLBatchConflictQuestionDialog dialog;
        // Holds when the dialog has no push button at all, or when column 1 is empty. Column 1 is
        // the place of id 0, since a button goes to column id + 1.
        QVERIFY(dialog.findChildren<QPushButton*>().isEmpty() ||
                !dialog.findChild<QGridLayout*>(QStringLiteral("m_pButtonsLayout"))->itemAtPosition(0, 1));
        BatchDialogTest::ModalAnswer<KLBatchConflictQuestionDialog> respond(
            [](KLBatchConflictQuestionDialog* shown) { shown->close(); });
        QCOMPARE(dialog.Exec(), 0);
        QVERIFY(!dialog.IsApplyToAll());
    }

    void repeatedIdReplaces()
    {
        KLBatchConflictQuestionDialog dialog;
        dialog.AddButton(QStringLiteral("Skip"), 2);
        // The guarded pointer turns null when the button is destroyed, so the check below proves
        // that the second AddButton deletes the old button at once and doesn't merely hide it.
        QPointer<QPushButton> first = QuestionButton(&dialog, QStringLiteral("Skip"));
        dialog.AddButton(QStringLiteral("Skip file"), 2);
        QVERIFY(first.isNull());
        auto* grid = dialog.findChild<QGridLayout*>(QStringLiteral("m_pButtonsLayout"));
        QCOMPARE(grid->itemAtPosition(0, 3)->widget(), QuestionButton(&dialog, QStringLiteral("Skip file")));
        BatchDialogTest::ModalAnswer<KLBatchConflictQuestionDialog> respond(
            [](KLBatchConflictQuestionDialog* shown) { QuestionButton(shown, QStringLiteral("Skip file"))->click(); });
        QCOMPARE(dialog.Exec(), 2);
    }

    void columnsFollowIds()
    {
        KLBatchConflictQuestionDialog dialog;
        dialog.AddButton(QStringLiteral("Stop"), 3);
        dialog.AddButton(QStringLiteral("Skip"), 2);
        auto* grid = dialog.findChild<QGridLayout*>(QStringLiteral("m_pButtonsLayout"));
        // Ids 0 and 1 were not added, and their columns stay empty: the others don't move up. Id 2
        // sits in column 3 and id 3 in column 4, although 3 was added first.
        QVERIFY(!grid->itemAtPosition(0, 1));
        QVERIFY(!grid->itemAtPosition(0, 2));
        QCOMPARE(grid->itemAtPosition(0, 3)->widget(), QuestionButton(&dialog, QStringLiteral("Skip")));
        QCOMPARE(grid->itemAtPosition(0, 4)->widget(), QuestionButton(&dialog, QStringLiteral("Stop")));
        // Column 0 belongs to a spacer, which is why the buttons start at column 1.
        QVERIFY(grid->itemAtPosition(0, 0)->spacerItem());
        QCOMPARE(QuestionButton(&dialog, QStringLiteral("Stop"))->minimumSize(), QSize(124, 32));
    }

    void pictureScaled()
    {
        KLBatchConflictQuestionDialog dialog;
        QPixmap wide(64, 16);
        wide.fill(Qt::red);
        dialog.SetPixmap(wide);
        const QPixmap* shown = dialog.findChild<QLabel*>(QStringLiteral("m_pPicture"))->pixmap();
        // The label gives a null pointer when no picture was set, so this comes before the size is
        // read.
        QVERIFY(shown);
        // The proportions are kept: 64 by 16 is halved to fit a width of 32, which leaves a height
        // of 8. The label itself stays 32 by 32.
        QCOMPARE(shown->size(), QSize(32, 8));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_pPicture"))->size(), QSize(32, 32));
    }
};

VARNEX_TEST_MAIN(tst_BatchConflictQuestion)
#include "tst_batchconflictquestion.moc"
