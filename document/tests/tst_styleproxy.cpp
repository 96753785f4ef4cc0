// The style proxy's effect stack: insertion with clamped rows and refused
// uids, sessions opened with the effect's data, removal of clipped ranges,
// enabled flags with their signals, parameter changes, style name and uid,
// and loading from and saving to a style.

#include "KLStyle.h"
#include "KLStyleProxy.h"
#include "TestAdjustment.h"
#include "VNAdjustmentManager.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>

#include <memory>

namespace
{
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
    QString GetAdjustmentName() override { return QStringLiteral("Effect ") + uid.mid(35, 2); }
    // Session ids of their own, as real adjustments hand out.
    QString CreateSession() override
    {
        const QString id = QStringLiteral("%1-%2").arg(uid).arg(++lastSession);
        sessions.insert(id, Session());
        return id;
    }

    QString uid;
};

// The registry with a tone adjustment, a filter and an adjustment that no
// style may hold, for one test.
struct ProxyRegistry
{
    ProxyRegistry()
    {
        VNAdjustmentManager::InitInstance();
        VNAdjustmentManager::GetInstance()->Register(&tone);
        VNAdjustmentManager::GetInstance()->Register(&blur);
        VNAdjustmentManager::GetInstance()->Register(&plain);
    }
    ~ProxyRegistry() { VNAdjustmentManager::ReleaseInstance(); }

    ProxyEffect tone{kProxyTone, 7};
    ProxyEffect blur{kProxyBlur, 15};
    ProxyEffect plain{kProxyPlain, 3};
};

QStringList ProxyRows(const KLStyleProxy& proxy)
{
    QStringList rows;
    for (int row = 0; row < proxy.rowCount(); ++row)
        rows << QString::fromLatin1(proxy.GetSessionData(proxy.index(row, 0)));
    return rows;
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
        QTest::newRow("before the first") << -5 << kProxyTone << true << QStringList{"x", "a", "b", "c"};
        QTest::newRow("in the middle") << 1 << kProxyBlur << true << QStringList{"a", "x", "b", "c"};
        QTest::newRow("past the end") << 100 << kProxyTone << true << QStringList{"a", "b", "c", "x"};
        QTest::newRow("unknown uid") << 0 << QStringLiteral("{unknown}") << false << QStringList{"a", "b", "c"};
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
        QSignalSpy changed(proxy.get(), &KLStyleProxy::ModelChanged);
        QSignalSpy inserted(proxy.get(), &QAbstractItemModel::rowsInserted);
        QCOMPARE(proxy->InsertEffect(row, uid, "x", false), accepted);
        QCOMPARE(ProxyRows(*proxy), rows);
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        QCOMPARE(inserted.count(), accepted ? 1 : 0);
        if (!accepted)
            return;
        const QModelIndex at = proxy->index(rows.indexOf("x"), 0);
        QCOMPARE(proxy->GetEffectUID(at), uid);
        QVERIFY(!proxy->IsEnabled(at));
        QCOMPARE(proxy->data(at, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(proxy->GetEffectName(at), proxy->data(at).toString());
        QVERIFY(proxy->IsSesstionStarted(at));
    }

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
        QCOMPARE(proxy->rowCount(proxy->index(0, 0)), 0);
        QVERIFY(proxy->flags(QModelIndex()) & Qt::ItemIsDropEnabled);
        QVERIFY(!(proxy->flags(proxy->index(0, 0)) & Qt::ItemIsDropEnabled));
        QVERIFY(!proxy->insertRows(0, 1));
        QCOMPARE(proxy->mimeTypes(), QStringList{QStringLiteral("KLStyleProxy/effect")});
    }

    void noManager()
    {
        KLStyleProxy proxy(nullptr, nullptr);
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
        QVERIFY(!proxy->StartSession(first));
        QVERIFY(proxy->SetSessionData(first, "changed"));
        QCOMPARE(proxy->GetSessionData(first), QByteArray("changed"));
        QVERIFY(proxy->ReleaseSession(first));
        QVERIFY(!proxy->IsSesstionStarted(first));
        QVERIFY(proxy->GetSessionData(first).isEmpty());
        QVERIFY(!proxy->SetSessionData(first, "z"));
        QCOMPARE(registry.tone.sessions.size(), 0);
        // A new session starts from the data the effect was inserted with.
        QVERIFY(proxy->StartSession(first));
        QCOMPARE(proxy->GetSessionData(first), QByteArray("a"));
        proxy.reset();
        QCOMPARE(registry.tone.sessions.size(), 0);
    }

    void removeRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("rows");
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
        QVERIFY(proxy->removeRows(row, count));
        QCOMPARE(ProxyRows(*proxy), rows);
        const bool removed = rows.size() < 4;
        QCOMPARE(changed.count(), removed ? 1 : 0);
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
        QVERIFY(!proxy->setData(second, 1, Qt::CheckStateRole));
        QVERIFY(!proxy->setData(second, int(Qt::Checked), Qt::DisplayRole));
    }

    // Parameters of an enabled effect restyle; those of a disabled one do not.
    void parameterChanges()
    {
        ProxyRegistry registry;
        std::unique_ptr<KLStyleProxy> proxy = ProxyWith(2);
        proxy->SetEnabled(proxy->index(1, 0), false);
        QSignalSpy changed(proxy.get(), &KLStyleProxy::ModelChanged);
        QVERIFY(proxy->SetSessionData(proxy->index(0, 0), "new"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(proxy->SetSessionData(proxy->index(1, 0), "new"));
        QCOMPARE(changed.count(), 1);
    }

    void styleNameAndUid()
    {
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
        style.AppendEffect(QStringLiteral("{unknown}"), "u", true);
        style.AppendEffect(kProxyBlur, "b", false);
        KLStyleProxy proxy(&style, nullptr);
        QCOMPARE(ProxyRows(proxy), (QStringList{"t", "b"}));
        QCOMPARE(proxy.GetStyleName(), QStringLiteral("Film"));
        QCOMPARE(proxy.GetStyleUID(), QStringLiteral("{film}"));
        QVERIFY(!proxy.IsEnabled(proxy.index(1, 0)));
        QVERIFY(proxy.data(proxy.index(1, 0), Qt::DecorationRole).isValid());
        QVERIFY(!proxy.data(proxy.index(0, 0), Qt::DecorationRole).isValid());

        QVERIFY(proxy.ReleaseSession(proxy.index(0, 0)));
        KLStyle saved(QString(), QString(), nullptr, nullptr);
        proxy.SaveToStyle(saved);
        QCOMPARE(saved.GetEffectCount(), 2);
        QCOMPARE(saved.EffectAt(0), kProxyTone);
        QVERIFY(saved.DataAt(0).isEmpty());
        QCOMPARE(saved.DataAt(1), QByteArray("b"));
        QVERIFY(!saved.IsEnabled(1));

        QSignalSpy changed(&proxy, &KLStyleProxy::ModelChanged);
        proxy.LoadFromStyle(nullptr);
        QCOMPARE(proxy.rowCount(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(proxy.GetStyleName(), QStringLiteral("Film"));
        QCOMPARE(registry.tone.sessions.size() + registry.blur.sessions.size(), 0);
    }
};

VARNEX_TEST_MAIN(TestStyleProxy)
#include "tst_styleproxy.moc"
