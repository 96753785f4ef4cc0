// Adjustment layers hear their sessions through triggers; the adjustment
// registry the triggers look adjustments up in.

#include "DocumentFixture.h"
#include "HeldCompositions.h"
#include "TestAdjustment.h"
#include "VNAdjustmentManager.h"

#include <QtCore/QPointer>

namespace
{
// An adjustment whose id is chosen by the test.
class NamedAdjustment : public TestAdjustment
{
public:
    // The chosen id goes into the public member, and GetAdjustmentUID hands it out as the registry
    // key, so two objects built with "{b}" compete for one entry.
    explicit NamedAdjustment(const QString& id) : id(id) {}
    QString GetAdjustmentUID() override { return id; }
    QString id;
};

// The registry for one test.
struct Registry
{
    // The singleton lives exactly as long as this object. The tests declare it as their first
    // local, so it is destroyed last, after the adjustments and the document fixture that were
    // declared below it.
    Registry() { VNAdjustmentManager::InitInstance(); }
    ~Registry() { VNAdjustmentManager::ReleaseInstance(); }
    VNAdjustmentManager* operator->() const { return VNAdjustmentManager::GetInstance(); }
};
} // namespace

class TestAdjustmentTriggers : public QObject
{
    Q_OBJECT

private slots:
    void registryKeepsOneObjectPerId()
    {
        Registry registry;
        NamedAdjustment first(QStringLiteral("{b}"));
        NamedAdjustment second(QStringLiteral("{b}"));
        NamedAdjustment early(QStringLiteral("{a}"));
        QStringList registered;
        QList<VNAdjustment*> unregistered;
        connect(VNAdjustmentManager::GetInstance(), &VNAdjustmentManager::Registred, this,
                [&](QString id) { registered << id; });
        connect(VNAdjustmentManager::GetInstance(), &VNAdjustmentManager::Unregistred, this,
                [&](QString, VNAdjustment* adjustment) { unregistered << adjustment; });
        // A null adjustment is accepted without an entry or a signal, and registering the same
        // object again also succeeds quietly. That is why the three successful calls leave a
        // signal count of 1 further down.
        QVERIFY(registry->Register(nullptr));
        QVERIFY(registry->Register(&first));
        QVERIFY(registry->Register(&first));
        // The expected message has to be announced before the call that logs it. If the message
        // did not come, the test would fail as well.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression("id:\\{b\\} already registered\\.Tool is not registered\\.$"));
        QVERIFY(!registry->Register(&second));
        // The refused object does not replace the holder of the id.
        QCOMPARE(registry->GetAdjustment(QStringLiteral("{b}")), static_cast<VNAdjustment*>(&first));
        QCOMPARE(registered.count(), 1);
        QVERIFY(registry->Register(&early));
        // The order is that of registration and not alphabetical: "{b}" came first although "{a}"
        // sorts before it.
        QCOMPARE(registry->GetRegistered(), QStringList({"{b}", "{a}"}));
        QCOMPARE(registry->GetID(&early), QStringLiteral("{a}"));
        // GetID looks for the object, not for its id. The refused object carries "{b}" too, but it
        // is not the registered one and gets an empty string.
        QVERIFY(registry->GetID(&second).isEmpty());
        QVERIFY(registry->GetID(nullptr).isEmpty());
        // Ids are compared with regard to case.
        QVERIFY(registry->GetAdjustment(QStringLiteral("{B}")) == nullptr);
        QVERIFY(!registry->Unregister(QStringLiteral("{c}")));
        QVERIFY(registry->Unregister(QStringLiteral("{b}")));
        // The signal carries the removed object itself, and the failed attempt with "{c}"
        // announced nothing.
        QCOMPARE(unregistered, QList<VNAdjustment*>({&first}));
        QVERIFY(registry->GetAdjustment(QStringLiteral("{b}")) == nullptr);
        // Unregistering frees the id for use again. The returning entry goes to the end of the
        // list, behind "{a}".
        QVERIFY(registry->Register(&first));
        QCOMPARE(registry->GetRegistered(), QStringList({"{a}", "{b}"}));
    }

    void aSlotOfRegistredFindsTheNewEntry()
    {
        Registry registry;
        NamedAdjustment adjustment(QStringLiteral("{x}"));
        VNAdjustment* found = nullptr;
        // The lookup runs inside the signal, so the entry must be stored before Registred is
        // emitted. With the reverse order, found would stay null.
        connect(VNAdjustmentManager::GetInstance(), &VNAdjustmentManager::Registred, this,
                [&](QString id) { found = VNAdjustmentManager::GetInstance()->GetAdjustment(id); });
        registry->Register(&adjustment);
        QCOMPARE(found, static_cast<VNAdjustment*>(&adjustment));
    }

    void newParametersRecomposeVisibleLayers()
    {
        Registry registry;
        TestAdjustment adjustment;
        registry->Register(&adjustment);
        // Declared before the fixture, so that the adjustment and the hold on its compositions
        // both outlive the document that uses them.
        HeldCompositions held(adjustment);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(32, 32), {0xFF102030u});
        document->CreateAdjustmentLayer(QStringLiteral("Tone"), 1, &adjustment);
        const QString layerUID = document->GetLayerUID(1);
        QString session;
        document->GetAdjustmentUID(1, session);
        // Creating the layer puts one trigger of either kind on its session. A second change
        // trigger would announce every edit twice.
        QCOMPARE(adjustment.sessions.value(session).change.size(), 1);
        QCOMPARE(adjustment.sessions.value(session).release.size(), 1);
        held.Settle(document);

        QSignalSpy changed(document, &KLDocumentInterface::AdjustmentChanged);
        // Counted after the document has settled, so that the comparison below sees just the work
        // caused by the edit.
        const int applied = adjustment.applied;
        adjustment.SetSessionData(session, "stronger");
        // The count is read without running the event loop, so the change must reach the document
        // within SetSessionData.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toString(), layerUID);
        // The change asks for a composition of its own.
        held.Next();
        QCOMPARE(adjustment.applied.load(), applied + 1);
        held.Release();

        // The hook is removed before hiding the layer makes the document compose again. Waiting
        // for the end of blending keeps the adjustment, a local of this test, alive while it may
        // still be applied.
        adjustment.onApply = nullptr;
        document->SetVisible(1, false);
        QTRY_COMPARE(document->IsInBlending(), false);
    }

    void releasingTheSessionFreesItsTriggers()
    {
        Registry registry;
        TestAdjustment adjustment;
        registry->Register(&adjustment);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(16, 16), {1});
        document->CreateAdjustmentLayer(QStringLiteral("Tone"), 1, &adjustment);
        QString session;
        document->GetAdjustmentUID(1, session);
        // QPointer turns null when its object is destroyed, so the fate of the triggers can be
        // checked after the session is gone.
        QPointer<VNTrigger> change(adjustment.sessions.value(session).change.first());
        QPointer<VNTrigger> release(adjustment.sessions.value(session).release.first());
        QVERIFY(document->DeleteLayer(1));
        // The change trigger is gone as soon as DeleteLayer returns, so no later edit can reach
        // the deleted layer. The release trigger may go later, while the event loop runs, and is
        // therefore polled.
        QVERIFY(change.isNull());
        QTRY_VERIFY(release.isNull());
        QVERIFY(!adjustment.sessions.contains(session));
    }

    void aTriggerTakesItselfOffItsSession()
    {
        Registry registry;
        TestAdjustment adjustment;
        registry->Register(&adjustment);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(16, 16), {1});
        document->CreateAdjustmentLayer(QStringLiteral("Tone"), 1, &adjustment);
        QString session;
        document->GetAdjustmentUID(1, session);
        // The trigger is deleted from outside, without the session being told. Its destruction
        // must take it off the list, or the edit below would call a dangling pointer.
        delete adjustment.sessions.value(session).change.first();
        QVERIFY(adjustment.sessions.value(session).change.isEmpty());
        QSignalSpy changed(document, &KLDocumentInterface::AdjustmentChanged);
        adjustment.SetSessionData(session, "after");
        QCOMPARE(changed.count(), 0);
    }

    // Duplicates and copied documents hold sessions of their own; editing
    // them must recompose the document that holds them.
    void copiedAdjustmentLayersHearTheirSessions()
    {
        Registry registry;
        TestAdjustment adjustment;
        registry->Register(&adjustment);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(16, 16), {1});
        QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("Tone"), 1, &adjustment));
        // The duplicate lands at index 2, so the copied document has adjustment layers at 1 and 2.
        QVERIFY(document->DuplicateLayer(1, QStringLiteral("Tone copy")));
        KLDocumentInterface* copy = KLDocumentFactory::Instance()->Copy(document);
        QVERIFY(copy);
        // Both documents come to rest first. A composition left over from the setup could
        // otherwise pass for the answer to an edit.
        QTRY_VERIFY(!document->IsInBlending() && !copy->IsInBlending());

        // Edits the session of one layer and expects its holder to announce that layer once and
        // then compose. A failing check returns from the lambda only, but the test is still marked
        // as failed.
        const auto expectChange = [&](KLDocumentInterface* holder, uint index) {
            QString session;
            QVERIFY(holder->GetAdjustmentUID(index, session));
            QCOMPARE(adjustment.sessions.value(session).change.size(), 1);
            QCOMPARE(adjustment.sessions.value(session).release.size(), 1);
            QSignalSpy changed(holder, &KLDocumentInterface::AdjustmentChanged);
            QSignalSpy composed(holder, &KLDocumentInterface::CompositionChanged);
            adjustment.SetSessionData(session, "edited");
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.first().at(0).toString(), holder->GetLayerUID(index));
            QVERIFY(composed.wait());
            QTRY_VERIFY(!holder->IsInBlending());
        };
        expectChange(document, 1);
        expectChange(copy, 1);
        expectChange(copy, 2);
    }
};

VARNEX_TEST_MAIN(TestAdjustmentTriggers)
#include "tst_adjustmenttriggers.moc"
