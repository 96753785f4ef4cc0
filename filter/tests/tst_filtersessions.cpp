// The sessions of a filter: the stored block of a new session byte for byte,
// values stored and announced with their triggers in order (or not at all when
// equal), blocks copied between sessions, unknown sessions, damaged blocks
// refused whole, a damaged record read as the defaults, the dialog widget's
// edits stored without coming back, jobs kept and released, and many threads
// using sessions while the interface edits the dialog's.
#include "FilterTestSupport.h"
#include "KLApplyLastFilter.h"
#include "KLFilterConstants.h"
#include "KLGaussianBlurFilter.h"
#include "KLGaussianBlurWidget.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QSpinBox>

#include <memory>

using namespace FilterTest;

namespace
{
// Records the triggers of a session and the filter's change signal in one journal.
class SessionsWatch
{
public:
    // The session's id must already exist, as triggers on an unknown session are ignored. The two
    // signals belong to the whole filter, so their entries carry the id, while the triggers write
    // their bare names. One stored value then reads "about", "signal <id> <role>", "change".
    SessionsWatch(KLFilter& filter, const QString& session)
        : m_about(journal, QStringLiteral("about")), m_change(journal, QStringLiteral("change")),
          m_release(journal, QStringLiteral("release"))
    {
        filter.AddAboutChangeTrigger(session, &m_about);
        filter.AddChangeTrigger(session, &m_change);
        filter.AddReleaseTrigger(session, &m_release);
        // A trigger given twice is kept once.
        filter.AddChangeTrigger(session, &m_change);
        // The receiver serves as the connection's context object, so the lambda, which uses this,
        // is disconnected once the watch is gone.
        QObject::connect(&filter, &KLFilter::SessionDataChanged, &m_receiver,
                         [this](QString id, int role) { journal.Add(QStringLiteral("signal %1 %2").arg(id).arg(role)); });
        QObject::connect(&filter, &KLFilter::SessionAboutRelease, &m_receiver,
                         [this](QString id) { journal.Add(QStringLiteral("about release %1").arg(id)); });
    }
    // Declared ahead of the triggers because members are built in the order of their declaration,
    // and the constructor hands the journal to all three of them.
    Journal journal;

private:
    RecordingTrigger m_about;
    RecordingTrigger m_change;
    RecordingTrigger m_release;
    // As the last member it is destroyed first, which cuts both connections while the journal they
    // write to still exists.
    QObject m_receiver;
};

// Reads the session's values again when it fires, as the handlers of styles
// do, while other threads may wait to change the sessions.
class SessionsReadingTrigger : public VNTrigger
{
public:
    SessionsReadingTrigger(KLFilter& filter, const QString& session)
        : m_filter(filter)
        , m_session(session)
    {
    }
    // The read goes back into the filter from inside the SetSessionData call that fires the
    // trigger, so it can only return if the filter allows such a nested read. Even an unknown
    // session answers with a four-byte count, so an empty answer is not expected here.
    void Fire() override { reads += m_filter.GetSessionData(m_session).isEmpty() ? 0 : 1; }
    int reads = 0;

private:
    KLFilter& m_filter;
    QString m_session;
};

// Returns the record of the first entry only; count and role are read just to move the stream on
// to the value. A block without entries leaves the variant invalid and gives an empty array.
QByteArray SessionsRecordOf(KLFilter& filter, const QString& session)
{
    QDataStream stream(filter.GetSessionData(session));
    // The layout of a QVariant depends on the stream version, so this must stay in step with the
    // version the filter writes its blocks in.
    stream.setVersion(QDataStream::Qt_5_5);
    qint32 count = 0;
    qint32 role = 0;
    QVariant value;
    stream >> count >> role >> value;
    return value.toByteArray();
}
} // namespace

// Each test builds its own Fixture and then its filter, so the filter is destroyed before the
// fixture. Slots ending in _data supply the rows for the test of the same name, which then runs
// once per row.
class tst_FilterSessions : public QObject
{
    Q_OBJECT
private slots:
    void defaultBlock()
    {
        Fixture fixture;
        KLGaussianBlurFilter filter;
        const QString session = filter.CreateSession();
        QVERIFY(!session.isEmpty());
        const QByteArray block = filter.GetSessionData(session);
        // The 47 bytes are count 4, role 4, variant type 4, null flag 1, array length 4 and the
        // record's 30. The record is a tag of 22 characters without a terminator, then the radius
        // 5.0 as a big-endian double of 8 bytes.
        QCOMPARE(block.size(), 47);
        // Count 1, role 0, a byte array variant holding the 30-byte record.
        QCOMPARE(block.toHex(), QByteArray("00000001"
                                           "00000000"
                                           "0000000c00"
                                           "0000001e")
                                    .append(QByteArray("VNGaussianBlur 1.00000").toHex())
                                    .append("4014000000000000"));
        // Ties the Block and GaussianRecord helpers to the literal bytes above, so the other tests
        // can build their blocks with them instead of spelling out hex.
        QCOMPARE(block, Block({{0, QVariant(GaussianRecord(5.0))}}));
        // A new session has no widget; an unknown one has nothing at all.
        QVERIFY(!filter.GetSessionWidget(session));
        // An unknown session still gives a well-formed block, a count of zero in four bytes, and
        // not an empty array. SetSessionData refuses an empty array, so the two must not be mixed
        // up.
        QCOMPARE(filter.GetSessionData(QStringLiteral("nobody")), QByteArray::fromHex("00000000"));
        QVERIFY(!filter.GetSessionWidget(QStringLiteral("nobody")));
        QVERIFY(!filter.ReleaseSession(QStringLiteral("nobody")));
        // Releasing answers true once; after that the id is as unknown as one that was never
        // created.
        QVERIFY(filter.ReleaseSession(session));
        QVERIFY(!filter.ReleaseSession(session));
    }

    void identity()
    {
        Fixture fixture;
        KLGaussianBlurFilter filter;
        QCOMPARE(filter.GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000021}"));
        QCOMPARE(filter.GetAdjustmentUID(), filter.GetUID());
        QCOMPARE(filter.GetName(), QStringLiteral("Gaussian blur"));
        QCOMPARE(filter.GetAdjustmentName(), QStringLiteral("Gaussian blur"));
        QCOMPARE(filter.GetFlags(), 0xd);
        QCOMPARE(filter.GetVersion(), 1);
        QVERIFY(filter.GetIcon().isNull());
        // Nothing here registers the filter, so this holds only because constructing it enters it
        // in the manager under its UID.
        QCOMPARE(VNAdjustmentManager::GetInstance()->GetAdjustment(filter.GetUID()), &filter);
        QCOMPARE(filter.GetProcessingRectangle(QString(), QRect(1, 2, 3, 4)), QRect(1, 2, 3, 4));
        Filter::KLApplyLast last;
        QCOMPARE(last.GetUID(), QStringLiteral("KLApplyLastFilter"));
        QCOMPARE(last.GetFlags(), 0);
        QVERIFY(!last.CanActivate());
    }

    void destructorUnregistersOnlyItself()
    {
        Fixture fixture;
        auto first = std::make_unique<KLGaussianBlurFilter>();
        // The second one is refused by the registry, which keeps the first.
        auto second = std::make_unique<KLGaussianBlurFilter>();
        // The refused filter goes first on purpose. Both share one UID, so a destructor that
        // removed the entry by UID alone would take the first filter out of the registry, and the
        // next check would find nothing.
        second.reset();
        QCOMPARE(VNAdjustmentManager::GetInstance()->GetAdjustment(Filter::GaussianBlurID), first.get());
        first.reset();
        QVERIFY(!VNAdjustmentManager::GetInstance()->GetAdjustment(Filter::GaussianBlurID));
    }

    void changes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("journal");
        // Session ids are known only at run time, so the rows hold a placeholder that changes()
        // fills in.
        const QString id = QStringLiteral("%1");
        QTest::newRow("new value") << "set 8" << true
                                   << QStringList{"about", id + " 0", "change"};
        // 5 is the radius of a new session, so the stored bytes would not change and nothing may
        // be announced, yet the call still answers true.
        QTest::newRow("equal value") << "set 5" << true << QStringList{};
        QTest::newRow("another role") << "role 3" << true << QStringList{"about", id + " 3", "change"};
        // Entries are stored and announced one by one: role 0 goes through about, signal and
        // change before role 1 begins, instead of one announcement for the whole block.
        QTest::newRow("two entries") << "two" << true
                                     << QStringList{"about", id + " 0", "change", "about", id + " 1", "change"};
        QTest::newRow("copied from another session") << "copy" << true
                                                     << QStringList{"about", id + " 0", "change"};
        // Values for an unknown session are dropped, but the answer is still true, unlike
        // ReleaseSession, which answers false for such an id. A caller cannot tell from the result
        // that nothing was stored.
        QTest::newRow("unknown session") << "unknown" << true << QStringList{};
        QTest::newRow("empty block") << "empty" << false << QStringList{};
        QTest::newRow("release") << "release" << true << QStringList{"release", "about release " + id};
    }

    void changes()
    {
        QFETCH(QString, operation);
        QFETCH(bool, result);
        QFETCH(QStringList, journal);
        Fixture fixture;
        KLGaussianBlurFilter filter;
        const QString session = filter.CreateSession();
        const QString other = filter.CreateSession();
        QVERIFY(filter.SetSessionData(other, Block({{0, QVariant(GaussianRecord(12.5))}})));
        // Created only after the other session got its 12.5, because the filter's signal reports
        // all sessions and that store would otherwise stand in the journal as well.
        auto watch = std::make_unique<SessionsWatch>(filter, session);
        // The signal of the session's id, or the announcement of its release.
        for (QString& entry : journal)
        {
            // Turns "%1 0" into "signal <id> 0" and "about release %1" into "about release <id>".
            // Plain trigger names such as "about" hold no placeholder and stay as they are.
            if (entry.contains(QLatin1String("%1")))
                entry = (entry.startsWith(QLatin1String("about release")) ? entry : QStringLiteral("signal ") + entry)
                            .arg(session);
        }
        bool answer = true;
        if (operation.startsWith(QLatin1String("set ")))
            answer = filter.SetSessionData(session, Block({{0, QVariant(GaussianRecord(operation.mid(4).toDouble()))}}));
        else if (operation == QLatin1String("role 3"))
            answer = filter.SetSessionData(session, Block({{3, QVariant(7)}}));
        else if (operation == QLatin1String("two"))
            answer = filter.SetSessionData(session, Block({{0, QVariant(GaussianRecord(2))}, {1, QVariant(1.5)}}));
        else if (operation == QLatin1String("copy"))
            answer = filter.SetSessionData(session, filter.GetSessionData(other));
        else if (operation == QLatin1String("unknown"))
            answer = filter.SetSessionData(QStringLiteral("nobody"), Block({{0, QVariant(GaussianRecord(9))}}));
        else if (operation == QLatin1String("empty"))
            answer = filter.SetSessionData(session, QByteArray());
        else if (operation == QLatin1String("release"))
            answer = filter.ReleaseSession(session);
        QCOMPARE(answer, result);
        QCOMPARE(watch->journal.Entries(), journal);
        if (operation == QLatin1String("copy"))
            QCOMPARE(filter.GetSessionData(session), filter.GetSessionData(other));
        if (operation == QLatin1String("two"))
            QCOMPARE(filter.GetSessionData(session),
                     Block({{0, QVariant(GaussianRecord(2))}, {1, QVariant(1.5)}}));
    }

    void removedTriggersStaySilent()
    {
        Fixture fixture;
        KLGaussianBlurFilter filter;
        const QString session = filter.CreateSession();
        Journal journal;
        RecordingTrigger about(journal, QStringLiteral("about"));
        RecordingTrigger change(journal, QStringLiteral("change"));
        RecordingTrigger release(journal, QStringLiteral("release"));
        filter.AddAboutChangeTrigger(session, &about);
        filter.AddChangeTrigger(session, &change);
        filter.AddReleaseTrigger(session, &release);
        // Only the change trigger is taken off at first, so the next store must still fire the
        // about trigger, which shows that removing one kind leaves the others in place.
        filter.RemoveChangeTrigger(session, &change);
        QVERIFY(filter.SetSessionData(session, Block({{0, QVariant(GaussianRecord(3))}})));
        QCOMPARE(journal.Entries(), QStringList{QStringLiteral("about")});
        filter.RemoveAboutChangeTrigger(session, &about);
        filter.RemoveReleaseTrigger(session, &release);
        // The radius goes from 3 to 4, a real change. Storing 3 again would be silent anyway and
        // would prove nothing about the removed triggers.
        QVERIFY(filter.SetSessionData(session, Block({{0, QVariant(GaussianRecord(4))}})));
        QVERIFY(filter.ReleaseSession(session));
        QCOMPARE(journal.Entries(), QStringList{QStringLiteral("about")});
        // Triggers on unknown sessions are ignored.
        filter.AddChangeTrigger(QStringLiteral("nobody"), &change);
        filter.RemoveChangeTrigger(QStringLiteral("nobody"), &change);
    }

    void badBlocks_data()
    {
        QTest::addColumn<QByteArray>("block");
        // The first entry ends at byte 47 and the second adds 13 (role 4, type 4, null flag 1, int
        // 4), so the block has 60 bytes. Cutting 2 damages the second value; cutting at 47 leaves
        // a count of 2 with one whole entry.
        const QByteArray good = Block({{0, QVariant(GaussianRecord(8))}, {1, QVariant(2)}});
        QTest::newRow("cut in the count") << QByteArray::fromHex("0000");
        QTest::newRow("cut in the last value") << good.left(good.size() - 2);
        QTest::newRow("cut after the first entry") << good.left(47);
        QTest::newRow("negative count") << QByteArray::fromHex("ffffffff");
        // One sound entry under a count of 2147483647: the count has to be checked against the
        // bytes that are there and cannot be used as it stands.
        QTest::newRow("count beyond the bytes") << Block({{0, QVariant(GaussianRecord(8))}}).replace(0, 4,
                                                                                                      QByteArray::fromHex("7fffffff"));
        // The block is well formed, but its value is a string. The int and the double that
        // changes() stores are accepted, under roles other than 0.
        QTest::newRow("foreign value type") << Block({{0, QVariant(QStringLiteral("text"))}});
        // Count 1, role 0, a byte array whose length field says 0xffffff00, with just three bytes
        // behind it.
        QTest::newRow("length beyond the data") << QByteArray::fromHex("00000001000000000000000c00ffffff00414243");
    }

    void badBlocks()
    {
        QFETCH(QByteArray, block);
        Fixture fixture;
        KLGaussianBlurFilter filter;
        const QString session = filter.CreateSession();
        const QByteArray before = filter.GetSessionData(session);
        SessionsWatch watch(filter, session);
        // Some rows begin with a sound entry of radius 8. It must be neither stored nor announced,
        // so a block has to be read to its end before its first value is applied.
        QVERIFY(!filter.SetSessionData(session, block));
        QCOMPARE(filter.GetSessionData(session), before);
        QVERIFY(watch.journal.Entries().isEmpty());
    }

    void damagedRecordGivesTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("record");
        // The 22 characters of the tag survive, but only 3 of the 8 bytes of the radius.
        QTest::newRow("cut") << GaussianRecord(9).left(25);
        QTest::newRow("foreign tag") << QByteArray("VNBoxBlur 1.00000").append(QByteArray(8, '\0'));
        QTest::newRow("empty") << QByteArray();
    }

    void damagedRecordGivesTheDefaults()
    {
        QFETCH(QByteArray, record);
        Fixture fixture;
        KLGaussianBlurFilter filter;
        const QString session = filter.CreateSession();
        // The block around the record is sound, so storing it succeeds. SetSessionData does not
        // look inside the record; the damage shows only when the record is read.
        QVERIFY(filter.SetSessionData(session, Block({{0, QVariant(record)}})));
        // Each read of the damaged record is logged: for the widget and for the job.
        const QRegularExpression logged(
            QStringLiteral("file=\"src/KLFilterProcessing\"\\. Read gaussian blur data error\\.$"));
        // One call covers one message, and QtTest fails the test if an announced message never
        // comes. Both therefore stand before the widget and the job that cause them.
        QTest::ignoreMessage(QtDebugMsg, logged);
        QTest::ignoreMessage(QtDebugMsg, logged);
        std::unique_ptr<VNAdjustmentWidget> made(filter.CreateSessionWidget(session));
        auto* widget = qobject_cast<KLGaussianBlurWidget*>(made.get());
        QVERIFY(widget);
        QCOMPARE(filter.GetSessionWidget(session), made.get());
        QCOMPARE(widget->GetValue().radius, 5.0);
        // A job of the session uses the defaults too, and the image survives.
        Image image = Pattern(20, 20);
        QVERIFY(filter.Apply(session, &image, QRect(), QSize()));
        // The widget is the session's: released with it (not by the test).
        made.release();
        QVERIFY(filter.ReleaseSession(session));
    }

    void widgetFollowsStoredValuesButNotItsOwn()
    {
        Fixture fixture;
        KLGaussianBlurFilter filter;
        const QString session = filter.CreateSession();
        auto* widget = qobject_cast<KLGaussianBlurWidget*>(filter.CreateSessionWidget(session));
        QVERIFY(widget);
        auto* spin = widget->findChild<QSpinBox*>();
        // Stored from outside: the widget shows it.
        QVERIFY(filter.SetSessionData(session, Block({{0, QVariant(GaussianRecord(7.9))}})));
        // The spin box holds whole numbers and shows 7.9 as 7. The widget must still report 7.9,
        // so showing a stored value must not count as an edit that would put 7 in its place.
        QCOMPARE(spin->value(), 7);
        QCOMPARE(widget->GetValue().radius, 7.9);
        // Edited in the widget: stored, announced, not written back.
        QSignalSpy changed(&filter, &KLFilter::SessionDataChanged);
        spin->setValue(30);
        // The spy was made after the first store, so it counts the edit alone. A value that came
        // back to the widget and was stored again as something else would raise the count.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(SessionsRecordOf(filter, session), GaussianRecord(30));
        QCOMPARE(widget->GetValue().radius, 30.0);
        QVERIFY(filter.ReleaseSession(session));
    }

    void jobs()
    {
        Fixture fixture;
        KLGaussianBlurFilter filter;
        const QString session = filter.CreateSession();
        Image image = Pattern(30, 20);
        QImage picture(30, 20, QImage::Format_ARGB32);
        VNAdjustmentJob* tiled = filter.CreateJob(session, &image, QRect(), QSize());
        VNAdjustmentJob* flat = filter.CreateJob(session, &picture, QRect(), QSize());
        QVERIFY(tiled && flat);
        // The cast picks the overload for tiled images, since a bare nullptr would not say which
        // kind is meant. Without an image no job is made.
        QVERIFY(!filter.CreateJob(session, static_cast<Image*>(nullptr), QRect(), QSize()));
        QVERIFY(filter.ReleaseJob(tiled));
        // The filter keeps track of its jobs: one that was already released is unknown to it, and
        // so is a null pointer.
        QVERIFY(!filter.ReleaseJob(tiled));
        QVERIFY(filter.ReleaseJob(flat));
        QVERIFY(!filter.ReleaseJob(nullptr));
        // A filter without jobs applies nothing and answers true.
        Filter::KLApplyLast last;
        const QVector<quint32> before = Pixels(image);
        QVERIFY(last.Apply(last.CreateSession(), &image, QRect(), QSize()));
        QCOMPARE(Pixels(image), before);
        QVERIFY(!last.CreateJob(QString(), &image, QRect(), QSize()));
        // Kinds the filters do not take.
        QVERIFY(!filter.Apply(session, static_cast<KLImage<KLCMYKA, 128, 64>*>(nullptr), QRect(), QSize()));
        QVERIFY(!filter.ProcessImage(session, &image, QRect()));
        QVERIFY(!filter.CheckSession(session, QByteArray()));
        QVERIFY(filter.GetSessionText(session, &image).isEmpty());
    }

    // Eight pool threads each create, change, read, copy and release 40 sessions, while this
    // thread keeps editing the base session through both its widget and SetSessionData.
    void threads()
    {
        Fixture fixture;
        KLGaussianBlurFilter filter;
        QCOMPARE(filter.CreateBaseSession(), Filter::BaseSessionID);
        // A second base session is refused.
        QVERIFY(filter.CreateBaseSession().isEmpty());
        // The base session has a widget without a call of CreateSessionWidget, unlike the sessions
        // below.
        auto* widget = qobject_cast<KLGaussianBlurWidget*>(filter.GetSessionWidget(Filter::BaseSessionID));
        QVERIFY(widget);
        auto* spin = widget->findChild<QSpinBox*>();

        // Sessions whose widgets the interface made, released on pool threads.
        QStringList withWidgets;
        // Sixteen sessions give each of the eight workers two. The widgets have to be made here,
        // as Qt allows widgets on the interface thread only.
        for (int i = 0; i < 16; ++i)
        {
            withWidgets << filter.CreateSession();
            QVERIFY(filter.CreateSessionWidget(withWidgets.last()));
        }
        // A QPointer turns null when its widget is deleted, so the end of the test can see the
        // deletion without touching a dead object.
        QList<QPointer<VNAdjustmentWidget>> widgets;
        for (const QString& session : withWidgets)
            widgets << filter.GetSessionWidget(session);

        // Workers count their failures because QVERIFY would merely return from the lambda, and
        // QtTest's checks belong to the thread that runs the test.
        QAtomicInt failures;
        QList<QFuture<void>> workers;
        for (int t = 0; t < 8; ++t)
        {
            // Worker 3, for example, gets the sessions 6 and 7. No two workers share one, so each
            // release below has to answer true.
            const QStringList mine = withWidgets.mid(2 * t, 2);
            workers << QtConcurrent::run([&filter, &failures, t, mine] {
                for (int i = 0; i < 40; ++i)
                {
                    const QString session = filter.CreateSession();
                    SessionsReadingTrigger change(filter, session);
                    filter.AddChangeTrigger(session, &change);
                    filter.AddAboutChangeTrigger(session, &change);
                    // Never the default of a new session: the change fires the triggers.
                    const QByteArray block = Block({{0, QVariant(GaussianRecord(t * 100 + i + 1000.5))}});
                    if (!filter.SetSessionData(session, block) || filter.GetSessionData(session) != block)
                        failures.fetchAndAddOrdered(1);
                    // The copied value is not compared with anything, since this thread cannot
                    // know which edit of the base session it caught.
                    filter.SetSessionData(session, filter.GetSessionData(Filter::BaseSessionID));
                    // The trigger lives on this round's stack, so it has to be taken off the
                    // session before the round ends.
                    filter.RemoveChangeTrigger(session, &change);
                    filter.RemoveAboutChangeTrigger(session, &change);
                    // The first store alone must give two reads, as the same trigger is registered
                    // both for before and for after the change.
                    if (change.reads < 2)
                        failures.fetchAndAddOrdered(1);
                    if (!filter.ReleaseSession(session))
                        failures.fetchAndAddOrdered(1);
                    // Halfway through the rounds, so that the widgets' sessions are released while
                    // other sessions are still in heavy use.
                    if (i == 20)
                    {
                        for (const QString& withWidget : mine)
                        {
                            if (!filter.ReleaseSession(withWidget))
                                failures.fetchAndAddOrdered(1);
                        }
                    }
                }
            });
        }
        QElapsedTimer clock;
        clock.start();
        int value = 1;
        auto running = [&workers] {
            for (const QFuture<void>& worker : workers)
                if (!worker.isFinished())
                    return true;
            return false;
        };
        while (running())
        {
            // The spin box stores whole radii and the next line stores halves: 2 and then 1.5 in
            // the first pass. The two never match, so neither store is skipped as equal.
            spin->setValue(value % 100 + 1);
            QVERIFY(filter.SetSessionData(Filter::BaseSessionID, Block({{0, QVariant(GaussianRecord(value % 50 + 0.5))}})));
            ++value;
            // Lets events posted to this thread run during the race too, not only after it.
            QCoreApplication::processEvents();
            QVERIFY2(clock.elapsed() < 60000, "the threads did not end in time");
        }
        for (QFuture<void>& worker : workers)
            worker.waitForFinished();
        // Read after all workers have finished, so no failure can be added later.
        QCOMPARE(failures.loadAcquire(), 0);
        // Widgets released on pool threads are deleted here, on their own thread.
        for (const QPointer<VNAdjustmentWidget>& widget : widgets)
            QTRY_VERIFY(widget.isNull());
        // The loop ran at least once, so the interface really did edit while workers were busy.
        // Had they all ended before it began, the test would have shown nothing about the two
        // together.
        QVERIFY(value > 1);
    }
};

VARNEX_TEST_MAIN(tst_FilterSessions)
#include "tst_filtersessions.moc"
