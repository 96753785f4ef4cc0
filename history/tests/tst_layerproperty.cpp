// The one-property layer commands over a real stack: a delayed opacity drag
// (also while the parameter thread is held past the commit), a delayed blend
// mode, a delayed adjustment change, a rename; the refusals and their log
// lines.

#include "AdjustmentChangeCommand.h"
#include "AdjustmentChangeCommandData.h"
#include "ChangeBlendCommand.h"
#include "ChangeBlendModeCommandData.h"
#include "ChangeOpacityCommand.h"
#include "ChangeOpacityCommandData.h"
#include "HistoryFixture.h"
#include "LayerNameChangeCommand.h"
#include "LayerNameChangeCommandData.h"
#include "LayerOpsFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace
{
// Builds a command for pushDelayed. Old and new opacity start out equal because the final value is
// not known yet; the commit has to fill in the new one from the document. The opacity test depends
// on this: its redo must give 0.3 although the data was created with 0.8 twice.
KeloCommand* PropertyOpacityCommand(KLDocumentInterface* document, unsigned int layer, double old)
{
    auto* data = new ChangeOpacityCommandData;
    data->SetLayerNuber(layer);
    data->SetOldOpacity(old);
    data->SetNewOpacity(old);
    auto* command = new ChangeOpacityCommand(document);
    command->SetCommandData(data);
    command->setText(QStringLiteral("Change opacity"));
    return command;
}
} // namespace

// The delayed tests share one course: push a command that knows only the old value, change the
// document directly, commit, then undo and redo. The state must rise once for the whole course, at
// the push. The rename is pushed with both values known, and the refusals bypass the stack.
class TestLayerProperty : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void opacityDrag_data()
    {
        // With hold set, the new opacity is requested but not yet applied when the commit runs.
        // Without it, the test waits until the value is applied.
        QTest::addColumn<bool>("hold");
        QTest::newRow("applied before the commit") << false;
        QTest::newRow("parameter thread held past the commit") << true;
    }

    void opacityDrag()
    {
        QFETCH(bool, hold);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(16, 16), 0xFF102030);
        document->SetOpacity(1, 0.8);
        // Opacity is applied on another thread, so the test waits here. Otherwise the old value of
        // 0.8 might not be in place when the command and the state are taken.
        QTRY_COMPARE(document->GetOpacity(1), 0.8);
        LayerOpsView view(document, m_dir.path());
        const int state = document->GetDocumentState();
        view.stack.pushDelayed(PropertyOpacityCommand(document, 1, 0.8));
        // The delayed push already raises the state. The same value is expected after the commit,
        // so the commit must not count a second time.
        QCOMPARE(document->GetDocumentState(), state + 1);
        // The hold is created for both rows and released at once in the row that does not need it.
        // While it lasts, requested opacities stay unapplied.
        LayerOpsParameterHold held(document);
        if (!hold)
            held.Release();
        QCOMPARE(held.Holding(), hold);
        // Two steps stand for a drag. Only the last may end up in the command, and undo must go
        // back to 0.8, not to the intermediate 0.5.
        document->SetOpacity(1, 0.5);
        document->SetOpacity(1, 0.3);
        if (!hold)
            QTRY_COMPARE(document->GetOpacity(1), 0.3);
        view.stack.commit();
        QCOMPARE(document->GetDocumentState(), state + 1);
        // The applied opacity is still 0.8 here while 0.3 has been requested. A command that took
        // its new value from the applied opacity would store 0.8, and the redo check at the end
        // would fail.
        if (hold)
            QCOMPARE(document->GetOpacity(1), 0.8);
        // In the row without a hold this is the second Release on the same object, so Release has
        // to accept being called again.
        held.Release();
        QTRY_COMPARE(document->GetOpacity(1), 0.3);
        QCOMPARE(document->GetRequestedOpacity(1), 0.3);
        view.Undo();
        // Undo and redo of the opacity also go through the parameter thread, so the value is
        // polled, while the document state is compared at once.
        QTRY_COMPARE(document->GetOpacity(1), 0.8);
        QCOMPARE(document->GetDocumentState(), state);
        view.Redo();
        QTRY_COMPARE(document->GetOpacity(1), 0.3);
        QCOMPARE(document->GetDocumentState(), state + 1);
    }

    void blendModeDelayed()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(16, 16), 0xFF102030);
        document->SetBlendingMode(1, 2);
        LayerOpsView view(document, m_dir.path());
        const int state = document->GetDocumentState();
        auto* data = new ChangeBlendModeCommandData;
        data->SetLayerNuber(1);
        // Both modes are 2, the value before the change. The commit must pick up 9 from the
        // document, or the redo below could not restore it.
        data->SetOldMode(2);
        data->SetNewMode(2);
        auto* command = new ChangeBlendCommand(document);
        command->SetCommandData(data);
        view.stack.pushDelayed(command);
        document->SetBlendingMode(1, 9);
        // The spy is created after the mode was set to 9, so it counts only signals sent during
        // the commit and not the one from the change itself.
        QSignalSpy modes(document, &KLDocumentInterface::BlendModeChanged);
        view.stack.commit();
        QCOMPARE(document->GetBlendingMode(1), 9u);
        QCOMPARE(document->GetDocumentState(), state + 1);
        // The commit's redo sets the mode the layer has: nothing changes.
        QCOMPARE(modes.count(), 0);
        view.Undo();
        QCOMPARE(document->GetBlendingMode(1), 2u);
        QCOMPARE(document->GetDocumentState(), state);
        view.Redo();
        QCOMPARE(document->GetBlendingMode(1), 9u);
    }

    void adjustmentDelayed()
    {
        // Declared before the fixture, so it is destroyed after it: locals go in reverse order,
        // and the document is given a pointer to this adjustment.
        LayerOpsAdjustments adjustments;
        TestAdjustment& adjustment = adjustments.adjustment;
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(16, 16), 0xFF102030);
        QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("Levels"), 2, &adjustment));
        // The adjustment keeps its parameters per layer under this id, so the test needs it to
        // write and read the session data of layer 2.
        QString uid;
        QVERIFY(document->GetAdjustmentUID(2, uid));
        adjustment.SetSessionData(uid, "old");
        {
            // The inner block destroys the view, and with it the stack and its command, before
            // layer 2 is deleted below.
            LayerOpsView view(document, m_dir.path());
            const int state = document->GetDocumentState();
            auto* data = new AdjustmentChangeCommandData;
            data->SetLayerID(2);
            // Only the previous parameters are set. The new ones must be read from the adjustment
            // at commit, since the redo below has to bring back "new".
            data->SetPrevParams("old");
            auto* command = new AdjustmentChangeCommand(document);
            command->SetCommandData(data);
            view.stack.pushDelayed(command);
            adjustment.SetSessionData(uid, "new");
            view.stack.commit();
            QCOMPARE(adjustment.GetSessionData(uid), QByteArray("new"));
            QCOMPARE(document->GetDocumentState(), state + 1);
            view.Undo();
            QCOMPARE(adjustment.GetSessionData(uid), QByteArray("old"));
            QCOMPARE(document->GetDocumentState(), state);
            view.Redo();
            QCOMPARE(adjustment.GetSessionData(uid), QByteArray("new"));
        }
        document->DeleteLayer(2);
    }

    void rename()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(16, 16), 0xFF102030);
        LayerOpsView view(document, m_dir.path());
        const int state = document->GetDocumentState();
        auto* data = new LayerNameChangeCommandData;
        data->SetLayerID(1);
        // Both names are known in advance, so a plain push is enough and no commit follows. Undo
        // takes the name it writes back from here.
        data->SetOldName(QStringLiteral("Layer 1"));
        data->SetNewName(QStringLiteral("Sky"));
        auto* command = new LayerNameChangeCommand(document);
        command->SetCommandData(data);
        view.stack.push(command);
        QCOMPARE(document->GetLayerName(1), QStringLiteral("Sky"));
        QCOMPARE(document->GetDocumentState(), state + 1);
        view.Undo();
        QCOMPARE(document->GetLayerName(1), QStringLiteral("Layer 1"));
        QCOMPARE(document->GetDocumentState(), state);
        view.Redo();
        QCOMPARE(document->GetLayerName(1), QStringLiteral("Sky"));
    }

    void refusals_data()
    {
        // The number selects the branch of the switch in refusals: 0 opacity, 1 blend mode, 2
        // adjustment, and 3 the name command through the default branch.
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<QString>("message");
        // These texts are matched character by character against the log, spelling included, so
        // they can change only together with the messages in the commands. The opacity command has
        // its own wording.
        const QString opacity = QStringLiteral("Command error. No Docuemnt or No CommandData.");
        const QString others = QStringLiteral("Error command. No Document or No CommandData.");
        QTest::newRow("opacity, foreign data") << 0 << true << opacity;
        QTest::newRow("opacity, no document") << 0 << false << opacity;
        QTest::newRow("blend, foreign data") << 1 << true << others;
        QTest::newRow("blend, no document") << 1 << false << others;
        QTest::newRow("adjustment, foreign data") << 2 << true << others;
        QTest::newRow("name, foreign data") << 3 << true << others;
        QTest::newRow("name, no document") << 3 << false << others;
    }

    // Redo and undo with data of another class (or no document) only log.
    void refusals()
    {
        QFETCH(int, command);
        QFETCH(bool, withDocument);
        QFETCH(QString, message);
        HistoryFixture fixture;
        // The document is created even when the command gets none, so the closing checks always
        // have a document to look at.
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(16, 16), 0xFF102030);
        KLDocumentInterface* target = withDocument ? document : nullptr;
        std::unique_ptr<KeloCommand> made;
        KeloCommandData* data = nullptr;
        // Data of the next class in the list: right for none of them but the
        // name command without a document.
        switch (command)
        {
        case 0:
            made.reset(new ChangeOpacityCommand(target));
            data = new ChangeBlendModeCommandData;
            break;
        case 1:
            made.reset(new ChangeBlendCommand(target));
            // With a document the data is of a foreign class. Without one it is the command's own
            // class, so the missing document is the only reason left to refuse. The cast gives
            // both branches of the conditional a common pointer type.
            data = withDocument ? static_cast<KeloCommandData*>(new ChangeOpacityCommandData)
                                : new ChangeBlendModeCommandData;
            break;
        case 2:
            made.reset(new AdjustmentChangeCommand(target));
            // This command has a foreign data row only, so the choice of data does not depend on
            // withDocument.
            data = new LayerNameChangeCommandData;
            break;
        default:
            made.reset(new LayerNameChangeCommand(target));
            data = withDocument ? static_cast<KeloCommandData*>(new AdjustmentChangeCommandData)
                                : new LayerNameChangeCommandData;
            break;
        }
        made->SetCommandData(data);
        const QString name = document->GetLayerName(1);
        const int state = document->GetDocumentState();
        // Escaping keeps the full stops in the message from matching any character. The "$" fixes
        // the end of the line but leaves room for a prefix in front of the message.
        const QRegularExpression line(QRegularExpression::escape(message) + QStringLiteral("$"));
        QTest::ignoreMessage(QtDebugMsg, line);
        made->redoExec(data);
        QTest::ignoreMessage(QtDebugMsg, line);
        made->undoExec(data);
        QCOMPARE(document->GetDocumentState(), state);
        QCOMPARE(document->GetLayerName(1), name);
    }
};

VARNEX_TEST_MAIN(TestLayerProperty)
#include "tst_layerproperty.moc"
