// The mask flag commands over a real stack: the mask type flipped for a list
// of layers (an empty list, a layer listed twice) under a wait cursor that
// always comes back, one mask enabled or disabled, and a list of masks
// toggled while its placeholder data cannot be written.

#include "HistoryFixture.h"
#include "LayerDuplicateCommandData.h"
#include "LayerMaskDisableEnableCommand.h"
#include "LayerMaskEnable.h"
#include "LayerMaskInvertCommand.h"
#include "LayerOpsFixture.h"
#include "RecordingWriter.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace
{
// Two masked layers: layer 1 of type false, layer 2 of type true.
KLDocumentInterface* MaskFlagDocument(HistoryFixture& fixture)
{
    KLDocumentInterface* document = fixture.CreateWithLayer(QSize(16, 16), 0xFF102030);
    document->AddLayer(QStringLiteral("Layer 2"), HistoryFixture::Filled(QSize(16, 16), 0xFF405060));
    // The two types start out different, so a command that set one fixed value for the whole list
    // could not pass for one that flips each. Both masks start enabled, which the toggle test
    // relies on for layer 1.
    document->CreateMask(1, HistoryFixture::Filled(QSize(16, 16), 0xFF000000), false);
    document->CreateMask(2, HistoryFixture::Filled(QSize(16, 16), 0x80000000), true);
    return document;
}

// Entry 0 of the list belongs to layer 1 and entry 1 to layer 2, because layer indexes start at 1
// here.
QList<bool> MaskFlagTypes(KLDocumentInterface* document)
{
    QList<bool> types;
    for (unsigned int index = 1; index < 3; ++index)
    {
        bool type = false;
        document->GetMaskType(index, type);
        types << type;
    }
    return types;
}
} // namespace

// The commands are pushed through a view that holds the stack. Flipping the type counts as a
// change of the document state, while enabling or disabling a mask does not.
class TestMaskFlag : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // The start is always {false, true}. Listing layer 1 twice ends at false again, as two flips
    // cancel out: false, true, false. So repeats in the list are not dropped.
    void invert_data()
    {
        QTest::addColumn<QList<unsigned int>>("layers");
        QTest::addColumn<QList<bool>>("inverted");
        QTest::newRow("empty list") << QList<unsigned int>{} << QList<bool>{false, true};
        QTest::newRow("one layer") << QList<unsigned int>{2} << QList<bool>{false, false};
        QTest::newRow("both") << QList<unsigned int>{1, 2} << QList<bool>{true, false};
        QTest::newRow("one layer twice") << QList<unsigned int>{1, 1} << QList<bool>{false, true};
    }

    void invert()
    {
        QFETCH(QList<unsigned int>, layers);
        QFETCH(QList<bool>, inverted);
        HistoryFixture fixture;
        KLDocumentInterface* document = MaskFlagDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        const int state = document->GetDocumentState();
        // The spy is set up before the push so that a signal sent during the push is not missed.
        QSignalSpy changed(document, &KLDocumentInterface::CompositionChanged);
        auto* command = new LayerMaskInvertCommand(document);
        for (unsigned int index : layers)
            command->addLayerId(index);
        view.stack.push(command);
        // No override cursor may be left once push returns. A command that set one without
        // restoring it would leave the whole application showing the wait cursor.
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(MaskFlagTypes(document), inverted);
        // The state goes up by one however many layers are listed, even for the empty list, which
        // still makes an undo step.
        QCOMPARE(document->GetDocumentState(), state + 1);
        // The whole document is recomposed, also for an empty list.
        QTRY_VERIFY(!changed.isEmpty());
        view.Undo();
        QVERIFY(!QGuiApplication::overrideCursor());
        // Undo must lead back to the types of MaskFlagDocument, whichever list was used.
        QCOMPARE(MaskFlagTypes(document), QList<bool>({false, true}));
        QCOMPARE(document->GetDocumentState(), state);
        view.Redo();
        QCOMPARE(MaskFlagTypes(document), inverted);
    }

    // The mask is brought to the first value by hand, and the command is then told the second. Two
    // of the rows ask for a value the mask already has.
    void enable_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("enable");
        QTest::newRow("enable an enabled mask") << true << true;
        QTest::newRow("enable a disabled mask") << false << true;
        QTest::newRow("disable an enabled mask") << true << false;
        QTest::newRow("disable a disabled mask") << false << false;
    }

    // Redo sets the given value; undo sets its opposite, whatever came before.
    void enable()
    {
        QFETCH(bool, before);
        QFETCH(bool, enable);
        HistoryFixture fixture;
        KLDocumentInterface* document = MaskFlagDocument(fixture);
        document->SetMaskEnabled(1, before);
        LayerOpsView view(document, m_dir.path());
        const int state = document->GetDocumentState();
        view.stack.push(new LayerMaskEnable(document, 1, enable));
        QCOMPARE(document->GetMaskEnabled(1), enable);
        // The state is the same after push and after undo, unlike with the type flip.
        QCOMPARE(document->GetDocumentState(), state);
        view.Undo();
        QCOMPARE(document->GetMaskEnabled(1), !enable);
        QCOMPARE(document->GetDocumentState(), state);
        view.Redo();
        QCOMPARE(document->GetMaskEnabled(1), enable);
    }

    void disableEnable()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = MaskFlagDocument(fixture);
        // With one mask enabled and one disabled, the command has to flip each by itself; setting
        // both to a common value would fail below.
        document->SetMaskEnabled(2, false);
        // Its placeholder data has no layer index and cannot be written.
        LayerDuplicateCommandData placeholder(nullptr);
        RecordingWriter writer;
        // Shows first that such a record refuses to be written. The rounds below then prove that
        // push, undo and redo do not depend on it.
        QVERIFY(!placeholder.Serialize(&writer));
        LayerOpsView view(document, m_dir.path());
        const int state = document->GetDocumentState();
        auto* command = new LayerMaskDisableEnableCommand(document);
        command->addLayerId(1);
        command->addLayerId(2);
        view.stack.push(command);
        QCOMPARE(document->GetMaskEnabled(1), false);
        QCOMPARE(document->GetMaskEnabled(2), true);
        // Two rounds, so that a second undo starts from a redo and not from the first push.
        for (int round = 0; round < 2; ++round)
        {
            view.Undo();
            QCOMPARE(document->GetMaskEnabled(1), true);
            QCOMPARE(document->GetMaskEnabled(2), false);
            view.Redo();
            QCOMPARE(document->GetMaskEnabled(1), false);
            QCOMPARE(document->GetMaskEnabled(2), true);
        }
        // Checked after the last redo, when the masks are toggled: the state still has its old
        // value.
        QCOMPARE(document->GetDocumentState(), state);
    }
};

VARNEX_TEST_MAIN(TestMaskFlag)
#include "tst_maskflag.moc"
