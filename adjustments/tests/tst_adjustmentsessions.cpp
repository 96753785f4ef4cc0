// Sessions of an adjustment: the stored bytes of a new session, values and
// blocks with their signals and triggers in order, damaged blocks refused
// whole, widgets following stored values silently, and sessions made, set
// and released from pool threads while the interface edits the base session.
#include "AdjustmentsTestSupport.h"
#include "KLAdjustmentConstants.h"
#include "KLBrightnessContrast.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QSlider>

using namespace AdjustmentsTest;

namespace
{
// Written out by hand instead of being read from a session, so that a change of the stored format
// or of the default values shows up as a difference.
QByteArray SessionsDefaultBlock()
{
    return Block({{0, QVariant(1)}, {1, QVariant(Record(0, 0))}});
}

// A session with recording triggers on all three lists.
struct SessionsProbe
{
    // The adjustment is given the addresses of the three triggers, and both lambdas hold this, so
    // a probe must stay where it was built. The tests release the session while their probe is
    // still in scope.
    SessionsProbe(KLBrightnessContrast& adjustment, const QString& id)
        : about(journal, QStringLiteral("about"))
        , change(journal, QStringLiteral("change"))
        , release(journal, QStringLiteral("release"))
    {
        adjustment.AddAboutChangeTrigger(id, &about);
        adjustment.AddChangeTrigger(id, &change);
        adjustment.AddReleaseTrigger(id, &release);
        // Direct delivery writes the entry during the emit itself, so signals and triggers land in
        // the journal in the order they really happen. The lambda leaves the session id aside, so
        // a change of another session would be recorded too, as "signal" and its role.
        QObject::connect(&adjustment, &KLImageAdjustment::SessionDataChanged, &adjustment,
                         [this](QString, int role) { journal.Add(QStringLiteral("signal %1").arg(role)); },
                         Qt::DirectConnection);
        QObject::connect(&adjustment, &KLImageAdjustment::SessionAboutRelease, &adjustment,
                         [this](QString) { journal.Add(QStringLiteral("about release")); }, Qt::DirectConnection);
    }
    // Must be declared before the triggers: members are built in declaration order, and each
    // trigger is handed the journal in its constructor.
    Journal journal;
    RecordingTrigger about;
    RecordingTrigger change;
    RecordingTrigger release;
};
} // namespace

class tst_AdjustmentSessions : public QObject
{
    Q_OBJECT
private slots:
    void identity()
    {
        Fixture fixture;
        KLBrightnessContrast adjustment;
        QCOMPARE(adjustment.GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000012}"));
        // 38 characters is a UUID in braces: 32 hex digits, 4 hyphens and 2 braces. Ids of new
        // sessions have the same length.
        QCOMPARE(adjustment.GetAdjustmentUID().size(), 38);
        QCOMPARE(adjustment.GetName(), QStringLiteral("Brightness Contrast"));
        QCOMPARE(adjustment.GetAdjustmentName(), QStringLiteral("Brightness Contrast"));
        QCOMPARE(adjustment.GetFlags(), 7);
        QCOMPARE(adjustment.GetVersion(), 1);
        QVERIFY(adjustment.GetIcon().isNull());
        // The cast gives both arguments of QCOMPARE the same pointer type, which the macro's
        // template needs.
        QCOMPARE(VNAdjustmentManager::GetInstance()->GetAdjustment(adjustment.GetUID()),
                 static_cast<VNAdjustment*>(&adjustment));
    }

    void unregistersOnlyItself()
    {
        Fixture fixture;
        // Made on the heap so that it can be deleted while the fixture is alive and the registry
        // can still be asked about it.
        auto* first = new KLBrightnessContrast;
        // A second object with the same id is refused by the registry; going,
        // it leaves the first one registered.
        delete new KLBrightnessContrast;
        QCOMPARE(VNAdjustmentManager::GetInstance()->GetAdjustment(first->GetUID()),
                 static_cast<VNAdjustment*>(first));
        delete first;
        QVERIFY(!VNAdjustmentManager::GetInstance()->GetAdjustment(QStringLiteral("{00000000-0000-0000-0000-000000000012}")));
    }

    // The 66 bytes are a 4-byte count, then key 0 with its integer (4 + 4 type + 1 null flag + 4
    // value = 13), then key 1 with its byte array (4 + 4 + 1 + 4 length = 13, and 36 bytes of
    // record). The record therefore starts at 4 + 13 + 13 = 30.
    void newSessionBytes()
    {
        Fixture fixture;
        KLBrightnessContrast adjustment;
        const QString id = adjustment.CreateSession();
        QVERIFY(id != Adjustment::BaseSessionID);
        QCOMPARE(id.size(), 38);
        const QByteArray block = adjustment.GetSessionData(id);
        QCOMPARE(block.size(), 66);
        QCOMPARE(block, SessionsDefaultBlock());
        QCOMPARE(block.mid(30, 36), Record(0, 0));
        // The record ends in two big-endian 32-bit integers, brightness first: -127 is ffffff81
        // and 127 is 0000007f.
        QCOMPARE(Record(-127, 127).right(8), QByteArray::fromHex("ffffff810000007f"));
        QVERIFY(adjustment.ReleaseSession(id));
        // An unknown session gives the empty block.
        QCOMPARE(adjustment.GetSessionData(id), QByteArray::fromHex("00000000"));
    }

    void valuesInOrder_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<bool>("answer");
        // Storing a value equal to the present one must stay silent: no trigger, no signal, and
        // still a true answer.
        QTest::newRow("equal values") << SessionsDefaultBlock() << QStringList() << true;
        // Key 0 keeps its 1 and is passed over, so just key 1 reports. The number after "signal"
        // is the key of the changed value.
        QTest::newRow("one record changed") << Block({{0, QVariant(1)}, {1, QVariant(Record(20, -10))}})
                                            << QStringList({"about", "signal 1", "change"}) << true;
        // Each changed value runs its own full round of about, signal and change before the next
        // one starts. Key 2 is not in a new session, and adding it counts as a change.
        QTest::newRow("two of three changed")
            << Block({{0, QVariant(1)}, {1, QVariant(Record(5, 5))}, {2, QVariant(2.5)}})
            << QStringList({"about", "signal 1", "change", "about", "signal 2", "change"}) << true;
        // A count of zero is a valid block. It leaves the stored values alone and does not clear
        // them.
        QTest::newRow("empty block") << Block({}) << QStringList() << true;
        // 40 of 66 bytes ends inside the record, which starts at byte 30. The intact key 0 in
        // front of it must not lead to any notice.
        QTest::newRow("cut") << SessionsDefaultBlock().left(40) << QStringList() << false;
    }

    void valuesInOrder()
    {
        QFETCH(QByteArray, block);
        QFETCH(QStringList, order);
        QFETCH(bool, answer);
        Fixture fixture;
        KLBrightnessContrast adjustment;
        const QString id = adjustment.CreateSession();
        SessionsProbe probe(adjustment, id);
        QCOMPARE(adjustment.SetSessionData(id, block), answer);
        QCOMPARE(probe.journal.Entries(), order);
        // Cleared so that the next comparison sees the release alone: first the release trigger,
        // then the signal.
        probe.journal.Clear();
        QVERIFY(adjustment.ReleaseSession(id));
        QCOMPARE(probe.journal.Entries(), QStringList({"release", "about release"}));
    }

    void triggersOnceAndRemoved()
    {
        Fixture fixture;
        KLBrightnessContrast adjustment;
        const QString id = adjustment.CreateSession();
        Journal journal;
        RecordingTrigger trigger(journal, QStringLiteral("change"));
        adjustment.AddChangeTrigger(id, &trigger);
        // Adding the same trigger twice keeps it once: one changed value gives one entry, and the
        // single removal below is enough to silence it.
        adjustment.AddChangeTrigger(id, &trigger);
        QVERIFY(adjustment.SetSessionData(id, Block({{1, QVariant(Record(1, 2))}})));
        QCOMPARE(journal.Entries(), QStringList({"change"}));
        adjustment.RemoveChangeTrigger(id, &trigger);
        // The values differ from the stored 1 and 2, so this is a real change, and an unchanged
        // journal proves that the trigger is gone.
        QVERIFY(adjustment.SetSessionData(id, Block({{1, QVariant(Record(3, 4))}})));
        QCOMPARE(journal.Entries(), QStringList({"change"}));
        // Unknown sessions: triggers are not kept, blocks are taken as read.
        adjustment.AddChangeTrigger(QStringLiteral("{unknown}"), &trigger);
        QVERIFY(adjustment.SetSessionData(QStringLiteral("{unknown}"), SessionsDefaultBlock()));
        QVERIFY(!adjustment.GetSessionWidget(QStringLiteral("{unknown}")));
        adjustment.ReleaseSession(id);
    }

    void releaseUnknown()
    {
        Fixture fixture;
        KLBrightnessContrast adjustment;
        QSignalSpy about(&adjustment, &KLImageAdjustment::SessionAboutRelease);
        // The answer is false for an id that has no session, yet SessionAboutRelease is still
        // emitted with that id. Receivers must therefore cope with ids they do not know.
        QVERIFY(!adjustment.ReleaseSession(QStringLiteral("{nothing}")));
        QCOMPARE(about.count(), 1);
        QCOMPARE(about.at(0).at(0).toString(), QStringLiteral("{nothing}"));
    }

    void damagedBlocks_data()
    {
        QTest::addColumn<QByteArray>("block");
        // Key 0 is 7 here and not the default 1, so a block taken in part would show both in the
        // journal and in the stored bytes.
        const QByteArray good = Block({{0, QVariant(7)}, {1, QVariant(Record(9, 9))}});
        // One row for each length from 0 to 65. Length 0 has not even a count and is refused,
        // unlike the four zero bytes of an empty block.
        for (int cut = 0; cut < good.size(); ++cut)
            QTest::addRow("cut at %d", cut) << good.left(cut);
        // Read as a signed 32-bit number, this count is -1.
        QTest::newRow("negative count") << QByteArray::fromHex("ffffffff");
        // Claims 2147483647 entries while just 62 bytes follow, so the count cannot be relied on
        // for sizing or looping without checking the data.
        QTest::newRow("huge count") << QByteArray::fromHex("7fffffff") + good.mid(4);
        QByteArray longer = good;
        // The record's length field, 36, made larger than what follows.
        longer[30 - 4 + 3] = char(0x7f);
        QTest::newRow("length beyond the data") << longer;
        // The bytes of this row and the next are well formed. It is the type of the value that
        // gets them refused.
        QTest::newRow("a string value") << Block({{1, QVariant(QStringLiteral("text"))}});
        QTest::newRow("a list value") << Block({{1, QVariant(QVariantList{1, 2})}});
        // The first entry is acceptable and differs from the default, the second is of a refused
        // type. All values must be read and checked before the first one is stored.
        QTest::newRow("good then a point") << Block({{0, QVariant(7)}, {2, QVariant(QPoint(1, 2))}});
    }

    void damagedBlocks()
    {
        QFETCH(QByteArray, block);
        Fixture fixture;
        KLBrightnessContrast adjustment;
        const QString id = adjustment.CreateSession();
        SessionsProbe probe(adjustment, id);
        // A refusal has three parts: a false answer, no trigger or signal, and a session that
        // still holds its default bytes.
        QVERIFY(!adjustment.SetSessionData(id, block));
        QVERIFY(probe.journal.Entries().isEmpty());
        QCOMPARE(adjustment.GetSessionData(id), SessionsDefaultBlock());
        adjustment.ReleaseSession(id);
    }

    void widgetFollowsQuietly()
    {
        Fixture fixture;
        KLBrightnessContrast adjustment;
        const QString id = adjustment.CreateSession();
        auto* widget = qobject_cast<KLBrightnessContrastWidget*>(adjustment.CreateSessionWidget(id));
        QVERIFY(widget);
        QCOMPARE(static_cast<VNAdjustmentWidget*>(widget), adjustment.GetSessionWidget(id));
        // Watches the widget's own signal, the one for edits. Had stored values raised it too,
        // each SetSessionData could come back as though the user had made the change.
        QSignalSpy valueChanged(widget, &KLBrightnessContrastWidget::ValueChanged);
        QVERIFY(adjustment.SetSessionData(id, Block({{1, QVariant(Record(20, -10))}})));
        QCOMPARE(widget->GetValue().brightness, 20);
        QCOMPARE(widget->GetValue().contrast, -10);
        QCOMPARE(valueChanged.count(), 0);

        // A user change is stored and not pushed back into the widget.
        QSignalSpy changed(&adjustment, &KLImageAdjustment::SessionDataChanged);
        // Moving the slider stands in for the user. One changed key gives one signal, and the
        // record keeps the contrast of -10 that was set through the session, so the widget sends
        // both values together.
        widget->findChild<QSlider*>(QStringLiteral("m_pBrightnessSlider"))->setValue(33);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(adjustment.GetSessionData(id), Block({{0, QVariant(1)}, {1, QVariant(Record(33, -10))}}));
        QCOMPARE(widget->GetValue().brightness, 33);

        // Released, the session takes its widget with it.
        QPointer<QWidget> guard(widget);
        // Released on the interface's thread, the widget is gone by the time the call returns,
        // with no event loop run in between.
        QVERIFY(adjustment.ReleaseSession(id));
        QVERIFY(guard.isNull());
    }

    void widgetReleasedFromPoolThread()
    {
        Fixture fixture;
        KLBrightnessContrast adjustment;
        const QString id = adjustment.CreateSession();
        QPointer<QWidget> widget(adjustment.CreateSessionWidget(id));
        QVERIFY(widget);
        auto* holder = new QWidget;
        // Given a parent so that the test can also see the widget leave its parent's children when
        // it is freed.
        widget->setParent(holder);
        // Released on a pool thread, the widget is freed on the interface's thread.
        QVERIFY(QtConcurrent::run([&adjustment, id] { return adjustment.ReleaseSession(id); }).result());
        // The wait for the result above blocks the interface's thread, so ReleaseSession must not
        // itself wait for that thread. The deletion happens once events run again, which the
        // polling here provides.
        QTRY_VERIFY(widget.isNull());
        QVERIFY(holder->children().isEmpty());
        delete holder;

        // A widget replaced by another one goes.
        const QString other = adjustment.CreateSession();
        QPointer<QWidget> first(adjustment.CreateSessionWidget(other));
        QPointer<QWidget> second(adjustment.CreateSessionWidget(other));
        // The first widget is deleted during the second CreateSessionWidget call, so a pointer
        // kept from an earlier call must not be used afterwards.
        QVERIFY(first.isNull());
        QVERIFY(second);
        QCOMPARE(static_cast<QWidget*>(adjustment.GetSessionWidget(other)), second.data());
        adjustment.ReleaseSession(other);
        QVERIFY(second.isNull());
    }

    void baseSession()
    {
        Fixture fixture;
        KLBrightnessContrast adjustment;
        QCOMPARE(adjustment.CreateBaseSession(), Adjustment::BaseSessionID);
        QVERIFY(adjustment.GetDialog());
        KLDialog* dialog = adjustment.GetDialog();
        // A second call makes nothing: it returns an empty string in place of the id, and the
        // dialog stays the same object.
        QCOMPARE(adjustment.CreateBaseSession(), QString());
        QCOMPARE(adjustment.GetDialog(), dialog);
        auto* widget = qobject_cast<KLAdjustmentWidget*>(adjustment.GetSessionWidget(Adjustment::BaseSessionID));
        QVERIFY(widget);
        QCOMPARE(widget->window()->windowTitle(), QStringLiteral("Brightness Contrast"));
        QVERIFY(widget->findChild<QWidget*>(QStringLiteral("m_pContent")));
        QCOMPARE(adjustment.GetSessionData(Adjustment::BaseSessionID), SessionsDefaultBlock());
        // The dialog and its widget go with the adjustment, once.
    }

    // Eight workers go through 60 sessions each, 480 in all, sharing one trigger, while this
    // thread keeps changing the base session through its slider. It exercises the adjustment's
    // session storage under simultaneous creation, reading, writing and release.
    void poolThreadsWhileEditing()
    {
        Fixture fixture;
        KLBrightnessContrast adjustment;
        adjustment.CreateBaseSession();
        auto* widget = qobject_cast<KLBrightnessContrastWidget*>(adjustment.GetSessionWidget(Adjustment::BaseSessionID));
        QSlider* slider = widget->findChild<QSlider*>(QStringLiteral("m_pBrightnessSlider"));
        Journal journal;
        RecordingTrigger trigger(journal, QStringLiteral("t"));
        // The workers count their failures, and the comparison is left to the test's own thread
        // after they have finished.
        QAtomicInt failures;
        QList<QFuture<void>> workers;
        for (int w = 0; w < 8; ++w)
        {
            workers << QtConcurrent::run([&adjustment, &trigger, &failures, w] {
                for (int i = 0; i < 60; ++i)
                {
                    const QString id = adjustment.CreateSession();
                    adjustment.AddChangeTrigger(id, &trigger);
                    adjustment.AddReleaseTrigger(id, &trigger);
                    // Worker and round number make up the record, so a block mixed up with another
                    // session's would differ in the comparison that follows.
                    const QByteArray block = Block({{0, QVariant(1)}, {1, QVariant(Record(w, i))}});
                    if (!adjustment.SetSessionData(id, block) || adjustment.GetSessionData(id) != block)
                        failures.ref();
                    // The result is dropped on purpose, as the slider may be changing it at this
                    // moment. What matters is reading the base session while it is being written.
                    adjustment.GetSessionData(Adjustment::BaseSessionID);
                    if (!adjustment.ReleaseSession(id))
                        failures.ref();
                }
            });
        }
        int value = -100;
        // Asks without blocking, so that this thread can go on editing and handling events. The
        // workers hold references to locals of this function, so the loop must outlast every one
        // of them.
        auto running = [&workers] {
            for (const QFuture<void>& worker : workers)
            {
                if (!worker.isFinished())
                    return true;
            }
            return false;
        };
        while (running())
        {
            slider->setValue(value);
            // Runs -100, -93 and so on up to 96 and 103, then starts again at -100, so successive
            // values differ and each step asks for a new position.
            value = value >= 100 ? -100 : value + 7;
            QCoreApplication::processEvents();
        }
        QCOMPARE(failures.loadRelaxed(), 0);
        // 42 is not among the values of the loop, which pass from 40 to 47, so this is a real
        // change. With the workers gone, the stored block must follow it exactly, and the contrast
        // is still 0.
        slider->setValue(42);
        QCOMPARE(adjustment.GetSessionData(Adjustment::BaseSessionID), Block({{0, QVariant(1)}, {1, QVariant(Record(42, 0))}}));
        QCoreApplication::processEvents();
    }
};

VARNEX_TEST_MAIN(tst_AdjustmentSessions)
#include "tst_adjustmentsessions.moc"
