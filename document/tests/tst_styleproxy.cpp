// The style proxy's effect stack: insertion with clamped rows and refused
// uids, sessions opened with the effect's data, removal of clipped ranges,
// enabled flags with their signals, parameter changes, style name and uid,
// loading from and saving to a style, drag and drop of effects, and the
// attached picture handed to chosen effects.

#include "KLStyle.h"
#include "KLSharedImage.h"
#include "KLStyleProxy.h"
#include "TestAdjustment.h"
#include "VNAdjustmentManager.h"

#include <QtCore/QMimeData>
#include <QtCore/QReadWriteLock>
#include <QtCore/QRegularExpression>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <memory>
#include <thread>
#include <vector>

namespace
{
// The three uids differ in their last digit alone, which GetAdjustmentName cuts out to tell the
// effects apart.
const QString kProxyTone = QStringLiteral("{6a0e5f4c-6a43-4bd4-9c62-0ad5d0d4a001}");
const QString kProxyBlur = QStringLiteral("{6a0e5f4c-6a43-4bd4-9c62-0ad5d0d4a002}");
const QString kProxyPlain = QStringLiteral("{6a0e5f4c-6a43-4bd4-9c62-0ad5d0d4a003}");

// An adjustment under its own uid with the given flags (4: usable in
// styles, 8: a filter).
class ProxyEffect : public TestAdjustment
{
public:
    ProxyEffect(const QString& uid, int flags)
        : TestAdjustment(flags)
        , uid(uid)
    {
    }
    QString GetUID() override { return uid; }
    QString GetAdjustmentUID() override { return uid; }
    // A uid is 38 characters long with its braces, so positions 35 and 36 hold the last two
    // digits: the tone effect is called "Effect 01".
    QString GetAdjustmentName() override { return QStringLiteral("Effect ") + uid.mid(35, 2); }
    // Session ids of their own, as real adjustments hand out.
    QString CreateSession() override
    {
        // The counter belongs to one adjustment, so the first session of the tone effect ends in
        // "-1", the second in "-2". The attachments test depends on this numbering to match
        // sessions with rows.
        const QString id = QStringLiteral("%1-%2").arg(uid).arg(++lastSession);
        sessions.insert(id, Session());
        return id;
    }

    // The attachment calls, as "<call> <session>".
    void AttachImage(const QString& session, KLSharedImage<QImage>*) override { calls << "qimage " + session; }
    // The CMYK and QImage overloads just record the call and don't pass it to the base class,
    // unlike the RGBA overload and DetachImage.
    void AttachImage(const QString& session, KLImage<KLCMYKA, 128, 64>*, const Image*, const QPoint&, bool) override
    {
        calls << "cmyk " + session;
    }
    void AttachImage(const QString& session, Image* image, const Image* mask, const QPoint& offset,
                     bool reveal) override
    {
        // The word "odd" is added unless the picture comes with no mask, a null offset and reveal
        // set. An expected entry such as "rgba s1" therefore checks these three arguments too.
        calls << QStringLiteral("rgba %1%2").arg(session, reveal && !mask && offset.isNull() ? "" : " odd");
        TestAdjustment::AttachImage(session, image, mask, offset, reveal);
    }
    void DetachImage(const QString& session) override
    {
        calls << "detach " + session;
        TestAdjustment::DetachImage(session);
    }
    void AttachedImageChanged(const QString& session, const QRect& rect) override
    {
        // The width is enough to recognise the rectangle: the test announces one 7 pixels wide and
        // expects "changed s2 7".
        calls << QStringLiteral("changed %1 %2").arg(session).arg(rect.width());
    }

    QString uid;
    // Grows in call order and is not cleared here, so a test sees the full sequence since its
    // registry was made.
    QStringList calls;
};

// The registry with a tone adjustment, a filter and an adjustment that no
// style may hold, for one test.
struct ProxyRegistry
{
    // The manager is handed the addresses of the members below, which are already constructed when
    // this body runs. Tests declare the registry before their proxies, so the proxies go first and
    // can still release their sessions.
    ProxyRegistry()
    {
        VNAdjustmentManager::InitInstance();
        VNAdjustmentManager::GetInstance()->Register(&tone);
        VNAdjustmentManager::GetInstance()->Register(&blur);
        VNAdjustmentManager::GetInstance()->Register(&plain);
    }
    // The body runs before the members are destroyed, so the manager is released while the
    // registered adjustments still exist. It also leaves no instance behind for noManager, which
    // needs there to be none.
    ~ProxyRegistry() { VNAdjustmentManager::ReleaseInstance(); }

    // The flags are sums of bits: 7 contains 4, so styles may hold the tone effect; 15 contains 4
    // and 8, a filter for styles; 3 lacks 4, so the proxy has to refuse the plain one.
    ProxyEffect tone{kProxyTone, 7};
    ProxyEffect blur{kProxyBlur, 15};
    ProxyEffect plain{kProxyPlain, 3};
};

// Reads the data of the running sessions, so a row whose session was released shows up as an empty
// string.
QStringList ProxyRows(const KLStyleProxy& proxy)
{
    QStringList rows;
    for (int row = 0; row < proxy.rowCount(); ++row)
        rows << QString::fromLatin1(proxy.GetSessionData(proxy.index(row, 0)));
    return rows;
}

// The item model tester's findings while it lives.
struct ProxyTesterFindings
{
    // A Qt message handler is a plain function, so the lambda can't capture this and reaches the
    // object through the static pointer. That pointer is set before the handler is installed, and
    // two such objects must not live at once.
    ProxyTesterFindings()
    {
        current = this;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // Warnings of the model tester are collected, while everything else goes on to the
            // earlier handler so that QtTest still sees its own messages.
            if (type == QtWarningMsg && QByteArray(context.category) == "qt.modeltest")
                current->seen << text;
            else
                current->previous(type, context, text);
        });
    }
    // Must run before the object is gone, since the installed handler writes into seen.
    ~ProxyTesterFindings() { qInstallMessageHandler(previous); }

    static ProxyTesterFindings* current;
    QtMessageHandler previous = nullptr;
    QStringList seen;
};

ProxyTesterFindings* ProxyTesterFindings::current = nullptr;

// One drag record as the proxy writes it.
void ProxyRecord(QDataStream& stream, qint32 row, const QByteArray& data, const QString& uid, qint32 enabled)
{
    stream << row << data << uid << enabled;
}

// A proxy holding the tone adjustment with data "a", "b", ... per row.
std::unique_ptr<KLStyleProxy> ProxyWith(int effects)
{
    auto proxy = std::make_unique<KLStyleProxy>(nullptr, nullptr);
    for (int row = 0; row < effects; ++row)
        proxy->AddEffect(kProxyTone, QByteArray(1, char('a' + row)), true);
    return proxy;
}
} // namespace

class TestStyleProxy : public QObject
{
    Q_OBJECT

private slots:
    void insertEffect_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("rows");
        // Rows are clamped to the valid range: with three effects present, -5 becomes 0 and 100
        // becomes 3.
        QTest::newRow("before the first") << -5 << kProxyTone << true << QStringList{"x", "a", "b", "c"};
        QTest::newRow("in the middle") << 1 << kProxyBlur << true << QStringList{"a", "x", "b", "c"};
        QTest::newRow("past the end") << 100 << kProxyTone << true << QStringList{"a", "b", "c", "x"};
        QTest::newRow("unknown uid") << 0 << QStringLiteral("{unknown}") << false << QStringList{"a", "b", "c"};
        // This uid is registered, unlike the one before, but its flags lack 4, so it is turned
        // down for another reason.
        QTest::newRow("not for styles") << 0 << kProxyPlain << false << QStringList{"a", "b", "c"};
    }

    void insertEffect()
    {
        QFETCH(int, row);
        QFETCH(QString, uid);
        QFETCH(bool, accepted);
        QFETCH(QStringList, rows);
        ProxyRegistry registry;
        std::unique_ptr<KLStyleProxy> proxy = ProxyWith(3);
        // The spies are created after ProxyWith has filled the stack, so its three insertions are
        // not counted.
        QSignalSpy changed(proxy.get(), &KLStyleProxy::ModelChanged);
        QSignalSpy inserted(proxy.get(), &QAbstractItemModel::rowsInserted);
        QCOMPARE(proxy->InsertEffect(row, uid, "x", false), accepted);
        QCOMPARE(ProxyRows(*proxy), rows);
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        QCOMPARE(inserted.count(), accepted ? 1 : 0);
        // A refused effect leaves no "x" in rows, so there is no index to look at further.
        if (!accepted)
            return;
        const QModelIndex at = proxy->index(rows.indexOf("x"), 0);
        QCOMPARE(proxy->GetEffectUID(at), uid);
        QVERIFY(!proxy->IsEnabled(at));
        QCOMPARE(proxy->data(at, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(proxy->GetEffectName(at), proxy->data(at).toString());
        // Inserting an effect opens its session even when it is added disabled.
        QVERIFY(proxy->IsSesstionStarted(at));
    }

    // An index outside the stack is invalid, and each call given one must answer with an empty
    // value or false instead of reaching into the list.
    void effectOutsideTheStack()
    {
        ProxyRegistry registry;
        std::unique_ptr<KLStyleProxy> proxy = ProxyWith(1);
        const QModelIndex outside = proxy->index(1, 0);
        QVERIFY(!outside.isValid());
        QVERIFY(!proxy->index(0, 1).isValid());
        QCOMPARE(proxy->GetEffectUID(outside), QString());
        QVERIFY(proxy->GetSessionData(outside).isEmpty());
        QVERIFY(!proxy->SetSessionData(outside, "z"));
        QVERIFY(!proxy->IsEnabled(outside));
        QVERIFY(!proxy->data(outside).isValid());
        QVERIFY(!proxy->StartSession(outside));
        // The model is flat: a row has no rows below it.
        QCOMPARE(proxy->rowCount(proxy->index(0, 0)), 0);
        // Drops are taken by the root, that is between the rows, and not by an effect itself.
        QVERIFY(proxy->flags(QModelIndex()) & Qt::ItemIsDropEnabled);
        QVERIFY(!(proxy->flags(proxy->index(0, 0)) & Qt::ItemIsDropEnabled));
        // A bare insertRows carries no uid to create an effect from, so it is refused and the
        // stack is filled through other calls.
        QVERIFY(!proxy->insertRows(0, 1));
        QCOMPARE(proxy->mimeTypes(), QStringList{QStringLiteral("KLStyleProxy/effect")});
    }

    // No ProxyRegistry is created here, so there is no manager instance to look the uid up in. The
    // effect must be refused with a debug message and the stack must stay empty.
    void noManager()
    {
        KLStyleProxy proxy(nullptr, nullptr);
        // Has to be registered before the call that prints the message. QtTest fails the test if
        // the message does not come.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Effect manager is not available\\.$")));
        QVERIFY(!proxy.AddEffect(kProxyTone, "a", true));
        QCOMPARE(proxy.rowCount(), 0);
    }

    void sessions()
    {
        ProxyRegistry registry;
        std::unique_ptr<KLStyleProxy> proxy = ProxyWith(1);
        const QModelIndex first = proxy->index(0, 0);
        QCOMPARE(proxy->GetSessionData(first), QByteArray("a"));
        QCOMPARE(registry.tone.sessions.size(), 1);
        // The session was opened on insertion, and a second start is refused rather than replacing
        // it.
        QVERIFY(!proxy->StartSession(first));
        QVERIFY(proxy->SetSessionData(first, "changed"));
        QCOMPARE(proxy->GetSessionData(first), QByteArray("changed"));
        QVERIFY(proxy->ReleaseSession(first));
        QVERIFY(!proxy->IsSesstionStarted(first));
        QVERIFY(proxy->GetSessionData(first).isEmpty());
        // With no session there is nowhere to put the data, so the call fails and "z" is not kept
        // for later.
        QVERIFY(!proxy->SetSessionData(first, "z"));
        QCOMPARE(registry.tone.sessions.size(), 0);
        // A new session starts from the data the effect was inserted with.
        QVERIFY(proxy->StartSession(first));
        QCOMPARE(proxy->GetSessionData(first), QByteArray("a"));
        // Destroying the proxy must release the session reopened above, otherwise the adjustment
        // would still list it.
        proxy.reset();
        QCOMPARE(registry.tone.sessions.size(), 0);
    }

    void removeRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("rows");
        // The range -1 to 1 is cut to rows 0 and 1, so a count of 3 takes away just two effects.
        // It is not moved up to start at 0 with its full length.
        QTest::newRow("negative row shortens") << -1 << 3 << QStringList{"c", "d"};
        QTest::newRow("past the end") << 4 << 1 << QStringList{"a", "b", "c", "d"};
        QTest::newRow("clipped at the end") << 2 << 100 << QStringList{"a", "b"};
        QTest::newRow("nothing counted") << 1 << 0 << QStringList{"a", "b", "c", "d"};
    }

    void removeRows()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(QStringList, rows);
        ProxyRegistry registry;
        std::unique_ptr<KLStyleProxy> proxy = ProxyWith(4);
        QSignalSpy changed(proxy.get(), &KLStyleProxy::ModelChanged);
        // The call reports success even when the range turns out empty, so the result does not
        // tell whether something was removed; ModelChanged does.
        QVERIFY(proxy->removeRows(row, count));
        QCOMPARE(ProxyRows(*proxy), rows);
        const bool removed = rows.size() < 4;
        QCOMPARE(changed.count(), removed ? 1 : 0);
        // Each removed effect gives up its session, so the adjustment holds as many as there are
        // rows left.
        QCOMPARE(registry.tone.sessions.size(), rows.size());
    }

    void enabledFlag_data()
    {
        QTest::addColumn<bool>("throughSetData");
        QTest::newRow("SetEnabled") << false;
        QTest::newRow("check state") << true;
    }

    void enabledFlag()
    {
        QFETCH(bool, throughSetData);
        ProxyRegistry registry;
        std::unique_ptr<KLStyleProxy> proxy = ProxyWith(2);
        const QModelIndex second = proxy->index(1, 0);
        QSignalSpy changed(proxy.get(), &KLStyleProxy::ModelChanged);
        QSignalSpy data(proxy.get(), &QAbstractItemModel::dataChanged);
        // The second round sets the value already in force and must stay silent, which is why both
        // signals are expected once.
        for (int round = 0; round < 2; ++round)
        {
            if (throughSetData)
                QVERIFY(proxy->setData(second, int(Qt::Unchecked), Qt::CheckStateRole));
            else
                proxy->SetEnabled(second, false);
        }
        QCOMPARE(changed.count(), 1);
        QCOMPARE(data.count(), 1);
        QCOMPARE(data.at(0).at(0).toModelIndex(), second);
        QVERIFY(!proxy->IsEnabled(second));
        QVERIFY(proxy->IsEnabled(proxy->index(0, 0)));
        // The value 1 is Qt::PartiallyChecked, as Qt::Checked is 2. An effect is either on or off,
        // so the half state is refused, as is a check value given under another role.
        QVERIFY(!proxy->setData(second, 1, Qt::CheckStateRole));
        QVERIFY(!proxy->setData(second, int(Qt::Checked), Qt::DisplayRole));
    }

    // Parameters of an enabled effect restyle; those of a disabled one do not.
    void parameterChanges()
    {
        ProxyRegistry registry;
        std::unique_ptr<KLStyleProxy> proxy = ProxyWith(2);
        // Switched off before the spy is created, so the ModelChanged of this step is not counted.
        proxy->SetEnabled(proxy->index(1, 0), false);
        QSignalSpy changed(proxy.get(), &KLStyleProxy::ModelChanged);
        QVERIFY(proxy->SetSessionData(proxy->index(0, 0), "new"));
        QCOMPARE(changed.count(), 1);
        // The data is accepted, but the effect takes no part in the result while disabled, so the
        // count stays at 1.
        QVERIFY(proxy->SetSessionData(proxy->index(1, 0), "new"));
        QCOMPARE(changed.count(), 1);
    }

    void styleNameAndUid()
    {
        // Name and uid need no adjustment manager, so no registry is set up.
        KLStyleProxy proxy(nullptr, nullptr);
        QSignalSpy names(&proxy, &KLStyleProxy::StyleNameChanged);
        QSignalSpy uids(&proxy, &KLStyleProxy::StyleUIDChanged);
        proxy.SetStyleName(QStringLiteral("Warm"));
        proxy.SetStyleName(QStringLiteral("Warm"));
        proxy.SetStyleUID(QStringLiteral("{warm}"));
        proxy.SetStyleUID(QStringLiteral("{warm}"));
        QCOMPARE(names.count(), 1);
        QCOMPARE(names.at(0).at(0).toString(), QStringLiteral("Warm"));
        QCOMPARE(uids.count(), 1);
        QCOMPARE(proxy.GetStyleName(), QStringLiteral("Warm"));
        QCOMPARE(proxy.GetStyleUID(), QStringLiteral("{warm}"));
    }

    void loadAndSave()
    {
        ProxyRegistry registry;
        KLStyle style(QStringLiteral("Film"), QStringLiteral("{film}"), nullptr, nullptr);
        style.AppendEffect(kProxyTone, "t", true);
        // No adjustment is registered under this uid, so loading passes over it and the blur
        // effect moves up from position 2 to row 1.
        style.AppendEffect(QStringLiteral("{unknown}"), "u", true);
        style.AppendEffect(kProxyBlur, "b", false);
        KLStyleProxy proxy(&style, nullptr);
        QCOMPARE(ProxyRows(proxy), (QStringList{"t", "b"}));
        QCOMPARE(proxy.GetStyleName(), QStringLiteral("Film"));
        QCOMPARE(proxy.GetStyleUID(), QStringLiteral("{film}"));
        QVERIFY(!proxy.IsEnabled(proxy.index(1, 0)));
        QVERIFY(proxy.data(proxy.index(1, 0), Qt::DecorationRole).isValid());
        QVERIFY(!proxy.data(proxy.index(0, 0), Qt::DecorationRole).isValid());

        // Saving takes the data from the running session. With this one released, the tone effect
        // is still saved under its uid, but with empty data instead of "t".
        QVERIFY(proxy.ReleaseSession(proxy.index(0, 0)));
        KLStyle saved(QString(), QString(), nullptr, nullptr);
        proxy.SaveToStyle(saved);
        QCOMPARE(saved.GetEffectCount(), 2);
        QCOMPARE(saved.EffectAt(0), kProxyTone);
        QVERIFY(saved.DataAt(0).isEmpty());
        QCOMPARE(saved.DataAt(1), QByteArray("b"));
        QVERIFY(!saved.IsEnabled(1));

        QSignalSpy changed(&proxy, &KLStyleProxy::ModelChanged);
        // A null style empties the stack with a single ModelChanged and leaves the name as it was.
        proxy.LoadFromStyle(nullptr);
        QCOMPARE(proxy.rowCount(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(proxy.GetStyleName(), QStringLiteral("Film"));
        // The first session was released by hand above, and the second has to go with its row when
        // the stack is emptied.
        QCOMPARE(registry.tone.sessions.size() + registry.blur.sessions.size(), 0);
    }

    void underModelTester()
    {
        ProxyRegistry registry;
        std::unique_ptr<KLStyleProxy> proxy = ProxyWith(3);
        // The root index is selectable, enabled and a drag source as well as
        // a drop target, where the tester expects a drop target alone; every
        // other finding of the tester fails the test.
        ProxyTesterFindings findings;
        {
            // In warning mode the tester prints its findings instead of failing at the first one,
            // so they can be sorted afterwards. The inner block ends the tester before the
            // findings are read.
            QAbstractItemModelTester tester(proxy.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
            QVERIFY(proxy->InsertEffect(-5, kProxyBlur, "x", true));
            QVERIFY(proxy->InsertEffect(100, kProxyTone, "y", true));
            // Five effects are present here, so removing from -1 takes rows 0 and 1 and leaves
            // three. The next call starts at the row count and must change nothing.
            QVERIFY(proxy->removeRows(-1, 3));
            QVERIFY(proxy->removeRows(proxy->rowCount(), 1));
            QVERIFY(proxy->setData(proxy->index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole));
            KLStyle style(QStringLiteral("Film"), QStringLiteral("{film}"), nullptr, nullptr);
            style.AppendEffect(kProxyTone, "t", true);
            style.AppendEffect(QStringLiteral("{unknown}"), "u", true);
            proxy->LoadFromStyle(&style);
            QCOMPARE(proxy->rowCount(), 1);
            proxy->LoadFromStyle(nullptr);
            QCOMPARE(proxy->rowCount(), 0);
        }
        // The known finding has to turn up. An empty list would mean that the handler had caught
        // nothing, and the loop below would then pass without checking.
        QVERIFY(!findings.seen.isEmpty());
        // The text is the condition as the tester prints it, so it has to match the wording of the
        // Qt release in use.
        for (const QString& finding : findings.seen)
            QVERIFY2(finding.contains(QStringLiteral("flags == Qt::ItemIsDropEnabled || flags == 0")), qPrintable(finding));
    }

    // A style read back with an effect no adjustment takes keeps the others.
    void styleRoundTrip()
    {
        ProxyRegistry registry;
        KLStyle style(QStringLiteral("Film"), QStringLiteral("{film}"), nullptr, nullptr);
        style.AppendEffect(kProxyBlur, "b", false);
        // Placed between two good effects to show that skipping it disturbs neither their order
        // nor their data.
        style.AppendEffect(QStringLiteral("{unknown}"), "u", true);
        style.AppendEffect(kProxyTone, "t", true);
        KLStyleProxy proxy(&style, nullptr);
        KLStyle saved(QString(), QString(), nullptr, nullptr);
        proxy.SaveToStyle(saved);
        QCOMPARE(saved.GetEffectCount(), 2);
        QCOMPARE(saved.EffectAt(0), kProxyBlur);
        QCOMPARE(saved.DataAt(0), QByteArray("b"));
        QVERIFY(!saved.IsEnabled(0));
        QCOMPARE(saved.EffectAt(1), kProxyTone);
        QCOMPARE(saved.DataAt(1), QByteArray("t"));
        QVERIFY(saved.IsEnabled(1));
        // A second proxy opens sessions of its own on the saved data while the first still holds
        // its sessions, so the two must not get in each other's way.
        KLStyleProxy again(&saved, nullptr);
        QCOMPARE(ProxyRows(again), (QStringList{"b", "t"}));
    }

    // The check state recomputes the filter flag as SetEnabled does.
    void filterFlag()
    {
        ProxyRegistry registry;
        KLStyleProxy proxy(nullptr, nullptr);
        QVERIFY(proxy.AddEffect(kProxyTone, "a", true));
        QVERIFY(!proxy.IsFilter());
        QVERIFY(proxy.AddEffect(kProxyBlur, "b", true));
        QVERIFY(proxy.IsFilter());
        QVERIFY(proxy.setData(proxy.index(1, 0), int(Qt::Unchecked), Qt::CheckStateRole));
        QVERIFY(!proxy.IsFilter());
        proxy.SetEnabled(proxy.index(1, 0), true);
        QVERIFY(proxy.IsFilter());
        QVERIFY(proxy.removeRows(1, 1));
        QVERIFY(!proxy.IsFilter());
    }

    // The adjustment releasing a session itself takes the proxy's triggers
    // with it; a later data change of the effect and the proxy's end touch
    // nothing that went.
    void sessionReleasedByAdjustment()
    {
        ProxyRegistry registry;
        std::unique_ptr<KLStyleProxy> proxy = ProxyWith(2);
        // The keys are sorted, so the first one ends in "-1" and belongs to row 0.
        const QString first = registry.tone.sessions.firstKey();
        QCOMPARE(registry.tone.sessions[first].change.size(), 1);
        QVERIFY(registry.tone.ReleaseSession(first));
        // Objects given to deleteLater go away when the event loop handles their delete event. The
        // test doesn't return to the loop in between, so the event is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(proxy->GetSessionData(proxy->index(0, 0)).isEmpty());
        QSignalSpy changed(proxy.get(), &KLStyleProxy::ModelChanged);
        // The other effect's session must still be wired to the proxy after the first one has
        // gone.
        QVERIFY(proxy->SetSessionData(proxy->index(1, 0), "new"));
        QCOMPARE(changed.count(), 1);
        // The search goes through all descendants, so an object left over from the released
        // session would raise the count.
        QCOMPARE(proxy->findChildren<QObject*>().size(), 2);
        // The proxy still has two rows but just one living session, and its end has to cope with
        // the one that is missing.
        proxy.reset();
        QVERIFY(registry.tone.sessions.isEmpty());
    }

    void mimeData()
    {
        ProxyRegistry registry;
        std::unique_ptr<KLStyleProxy> proxy = ProxyWith(3);
        proxy->SetEnabled(proxy->index(2, 0), false);
        QByteArray expected;
        QDataStream stream(&expected, QIODevice::WriteOnly);
        // Records follow the order of the index list given below, not the order of rows, so row 2
        // comes before row 0. The invalid index between them adds nothing.
        ProxyRecord(stream, 2, "c", kProxyTone, 0);
        ProxyRecord(stream, 0, "a", kProxyTone, 1);
        // The caller owns the returned object, hence the smart pointer.
        std::unique_ptr<QMimeData> data(
            proxy->mimeData({proxy->index(2, 0), QModelIndex(), proxy->index(0, 0)}));
        QCOMPARE(data->formats(), QStringList{QStringLiteral("KLStyleProxy/effect")});
        QCOMPARE(data->data(QStringLiteral("KLStyleProxy/effect")), expected);
    }

    void drop_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("parentRow");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("destinations");
        const int move = Qt::MoveAction;
        // The destinations count on from the drop row, one per record. They have three entries
        // while two effects arrive, since the refused record is announced as well.
        QTest::newRow("on row 1") << 1 << -1 << move << 0 << true << QStringList{"a", "x", "y", "b", "c"}
                                  << QList<int>{1, 2, 3};
        QTest::newRow("at the end") << -1 << -1 << move << 0 << true << QStringList{"a", "b", "c", "x", "y"}
                                    << QList<int>{3, 4, 5};
        // The effects are appended after row 2, yet the signal reports the row as it was asked
        // for, 10 and onwards, without clamping.
        QTest::newRow("past the end") << 10 << -1 << move << 0 << true << QStringList{"a", "b", "c", "x", "y"}
                                      << QList<int>{10, 11, 12};
        // A valid parent takes precedence over the row: the drop goes to row 0 of the parent, not
        // to row 2.
        QTest::newRow("on a parent") << 2 << 0 << move << 0 << true << QStringList{"x", "y", "a", "b", "c"}
                                     << QList<int>{0, 1, 2};
        // Only a move is accepted. For another action nothing is inserted or announced, and the
        // result is false.
        QTest::newRow("copy action") << 1 << -1 << int(Qt::CopyAction) << 0 << false
                                     << QStringList{"a", "b", "c"} << QList<int>{};
        // Three of the four bytes of the last enabled flag are missing, so that record can't be
        // read and is not announced. The two before it are kept and the drop still succeeds.
        QTest::newRow("cut inside the last record") << 1 << -1 << move << 3 << true
                                                    << QStringList{"a", "x", "y", "b", "c"} << QList<int>{1, 2};
    }

    // Two accepted records and one whose uid no style can hold, which is
    // announced all the same.
    void drop()
    {
        QFETCH(int, row);
        QFETCH(int, parentRow);
        QFETCH(int, action);
        QFETCH(int, cut);
        QFETCH(bool, result);
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, destinations);
        ProxyRegistry registry;
        std::unique_ptr<KLStyleProxy> proxy = ProxyWith(3);
        QByteArray payload;
        QDataStream stream(&payload, QIODevice::WriteOnly);
        // The source rows 4 to 6 don't exist in this proxy of three. They are just carried through
        // to the signal, whose receiver can use them to relate the old row to the new one.
        ProxyRecord(stream, 4, "x", kProxyTone, 1);
        ProxyRecord(stream, 5, "y", kProxyBlur, 0);
        ProxyRecord(stream, 6, "z", kProxyPlain, 1);
        // Cutting comes after the last write to the stream. With a cut of 0 the payload stays
        // whole.
        payload.chop(cut);
        QMimeData data;
        data.setData(QStringLiteral("KLStyleProxy/effect"), payload);
        QSignalSpy moved(proxy.get(), &KLStyleProxy::IndexMoved);
        // A parentRow of -1 gives an invalid index, which stands for the root.
        QCOMPARE(proxy->dropMimeData(&data, Qt::DropAction(action), row, 0, proxy->index(parentRow, 0)), result);
        QCOMPARE(ProxyRows(*proxy), rows);
        QList<int> announced;
        for (const QList<QVariant>& signal : moved)
            announced << signal.at(1).toInt();
        QCOMPARE(announced, destinations);
        // The refused copy action ends here, since there is neither a signal nor a dropped row to
        // look at.
        if (moved.isEmpty())
            return;
        // The signal carries the source row, the destination, the uid, the data and the enabled
        // flag, which is a bool here although the record stores a number.
        QCOMPARE(moved.at(0), (QVariantList{4, destinations.at(0), kProxyTone, QByteArray("x"), true}));
        QCOMPARE(moved.at(1), (QVariantList{5, destinations.at(1), kProxyBlur, QByteArray("y"), false}));
        // The effect arrives disabled as its record says, but its session is opened like that of
        // an inserted one.
        const QModelIndex dropped = proxy->index(rows.indexOf("y"), 0);
        QVERIFY(!proxy->IsEnabled(dropped));
        QVERIFY(proxy->IsSesstionStarted(dropped));
    }

    void attachments_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("calls");
        // s1..s3 are the sessions of rows 0..2; "A<k>" attaches row k, "R<k>"
        // removes it, "I<kind>" attaches a picture, "D" detaches it, "C"
        // announces a change, "X" clears all attachments, "N" attaches none.
        QTest::newRow("attach rows, then a picture") << "A0 A2 I0" << QStringList{"rgba s1", "rgba s3"};
        // The picture is already there, so the row gets it at once. Attaching the same row again
        // must not hand it over twice.
        QTest::newRow("picture first") << "I1 A1 A1" << QStringList{"cmyk s2"};
        QTest::newRow("QImage picture") << "I2 A0" << QStringList{"qimage s1"};
        QTest::newRow("same picture again") << "A0 I0 I0" << QStringList{"rgba s1"};
        // A change is passed on to an attached row even though no picture was given before.
        QTest::newRow("changes reach attached rows") << "A1 C" << QStringList{"changed s2 7"};
        // Detaching reaches each attached row once, and the second call finds nothing more to
        // detach.
        QTest::newRow("detach") << "I0 A0 A1 D D" << QStringList{"rgba s1", "rgba s2", "detach s1", "detach s2"};
        QTest::newRow("attach none") << "I0 A2 N" << QStringList{"rgba s3", "detach s3"};
        // Removing row 0 twice, or row 1 which was never attached, causes no further calls.
        QTest::newRow("remove") << "I0 A0 R0 R0 R1" << QStringList{"rgba s1", "detach s1"};
        // Clearing detaches the rows and forgets them, so the change announced afterwards reaches
        // nobody.
        QTest::newRow("clear") << "I0 A0 A2 X C" << QStringList{"rgba s1", "rgba s3", "detach s1", "detach s3"};
    }

    void attachments()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, calls);
        ProxyRegistry registry;
        {
            std::unique_ptr<KLStyleProxy> proxy = ProxyWith(3);
            KLSharedImage<KLStyleProxy::Image> rgba;
            KLSharedImage<KLStyleProxy::CMYKImage> cmyk;
            KLSharedImage<QImage> picture;
            for (const QString& step : steps.split(' '))
            {
                // Steps without a digit give 0 here, which their branches don't use.
                const int arg = step.mid(1).toInt();
                switch (step.at(0).toLatin1())
                {
                case 'A':
                    proxy->AddAttachment(proxy->index(arg, 0));
                    break;
                case 'R':
                    proxy->RemoveAttachment(proxy->index(arg, 0));
                    break;
                case 'I':
                    // The kinds are 0 for RGBA, 1 for CMYK and 2 for a QImage; each picks another
                    // overload of the proxy and in turn of the effect.
                    if (arg == 0)
                        proxy->AttachImage(&rgba);
                    else if (arg == 1)
                        proxy->AttachImage(&cmyk);
                    else
                        proxy->AttachImage(&picture);
                    break;
                case 'D':
                    proxy->DetachImage();
                    break;
                case 'N':
                    // A bare nullptr would fit several overloads, so the cast picks one.
                    proxy->AttachImage(static_cast<KLSharedImage<KLStyleProxy::Image>*>(nullptr));
                    break;
                case 'C':
                    proxy->AttachedImageChanged(QRect(0, 0, 7, 7));
                    break;
                default:
                    proxy->ClearAttachments();
                    break;
                }
            }
            // Read while the proxy still lives, so calls that its end may cause are not part of
            // the comparison. The replacement turns "<uid>-1" into "s1".
            QStringList seen = registry.tone.calls;
            seen.replaceInStrings(kProxyTone + "-", "s");
            QCOMPARE(seen, calls);
        }
    }

    // A document's blending threads announce changes to its style at once. The
    // announcement only reads the list of effects: were an empty list written
    // meanwhile, each thread would give it a block of its own and all but one
    // would be lost, which the leak check reports at the program's end. A list
    // can be met so only before its first block and the threads seldom keep in
    // step, hence rounds of many proxies that every thread walks in one order.
    void changesAnnouncedFromManyThreadsAtOnce()
    {
        ProxyRegistry registry;
        for (int round = 0; round < 12; ++round)
        {
            // Made anew in each round, because a proxy whose list has been touched once can no
            // longer show the fault.
            std::vector<std::unique_ptr<KLStyleProxy>> proxies;
            for (int i = 0; i < 1000; ++i)
                proxies.push_back(ProxyWith(0));
            QReadWriteLock gate;
            // Held for writing while the threads start, so the early ones wait at the gate for the
            // late ones.
            gate.lockForWrite();
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i)
                threads.emplace_back([&gate, &proxies] {
                    // Readers share the lock, so once the gate opens the threads run side by side
                    // instead of one after another.
                    QReadLocker open(&gate);
                    for (const std::unique_ptr<KLStyleProxy>& proxy : proxies)
                        proxy->AttachedImageChanged(QRect(0, 0, 7, 7));
                });
            gate.unlock();
            // All threads must have ended before the proxies are checked and before the gate and
            // the list, which they hold by reference, go out of scope.
            for (std::thread& thread : threads)
                thread.join();
            // Checked here in the test's own thread, since a failing QCOMPARE returns from the
            // function it stands in.
            for (const std::unique_ptr<KLStyleProxy>& proxy : proxies)
                QCOMPARE(proxy->rowCount(), 0);
        }
    }
};

// The include after this line brings in the meta-object code for the class above. It is needed
// because a Q_OBJECT class is defined in a source file and not in a header.
VARNEX_TEST_MAIN(TestStyleProxy)
#include "tst_styleproxy.moc"
