/*
 * Exercises the style registry in memory: the life of its single instance, creation, lookup by
 * uid, removal and the proposed style name. Apart from the lifetime test, which drives the static
 * functions directly, the tests open a ScopedStyleManager on one shared temporary folder, change
 * the registry through it and compare pointers, lists or the lines gathered by a StyleSignalLog.
 * None of them calls Deserialize, so each works on the groups and styles it creates itself. A log
 * is attached right before the change under test, because the expected lines are compared as a
 * complete list.
 */
#include "KLStyle.h"
#include "KLStyleGroup.h"
#include "KLStyleManager.h"
#include "StyleManagerFixture.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

class TestStyleManager : public QObject
{
    Q_OBJECT

private:
    // As a member it outlives the registries the tests open on it; the directory is deleted
    // together with the test object.
    QTemporaryDir m_folder;

private slots:
    // Qt Test calls this once before the first test and runs none of the tests if it fails, so
    // they can rely on the folder being usable.
    void initTestCase()
    {
        qRegisterMetaType<KLStyle*>();
        qRegisterMetaType<KLStyleGroup*>();
        QVERIFY(m_folder.isValid());
    }

    // Needs to start without an instance, so a manager left over from another test would fail the
    // first comparison.
    void instanceExistsFromInitToRelease()
    {
        QCOMPARE(KLStyleManager::Instance(), nullptr);
        KLStyleManager::InitInstance();
        KLStyleManager* first = KLStyleManager::Instance();
        QVERIFY(first);
        first->SetAppDataPath(m_folder.path());
        KLStyleGroup* group = first->CreateGroup(QStringLiteral("Kept"));
        // A repeated InitInstance has to keep the existing object. The group is compared as well
        // as the pointer, since a replacement could happen to get the same address.
        KLStyleManager::InitInstance();
        QCOMPARE(KLStyleManager::Instance(), first);
        QCOMPARE(first->GetGroups(), QList<KLStyleGroup*>{group});
        KLStyleManager::ReleaseInstance();
        QCOMPARE(KLStyleManager::Instance(), nullptr);
        // Releasing when there is no instance leaves the pointer null.
        KLStyleManager::ReleaseInstance();
        QCOMPARE(KLStyleManager::Instance(), nullptr);
    }

    void createdObjectsAreFoundWhenAnnounced()
    {
        ScopedStyleManager scope(m_folder.path());
        KLStyleManager* manager = scope.manager;
        StyleSignalLog log(manager);

        KLStyleGroup* group = manager->CreateGroup(QStringLiteral("Portraits"));
        QVERIFY(group);
        QCOMPARE(group->GetName(), QStringLiteral("Portraits"));
        QCOMPARE(manager->GetGroup(group->GetUID()), group);
        // Watched before the first style is created, so that the insertion into the group is
        // logged as well.
        log.Watch(group);

        KLStyle* grouped = manager->CreateStyle(QStringLiteral("Soft"), group);
        KLStyle* loose = manager->CreateStyle(QString(), nullptr);
        QVERIFY(grouped && loose);
        QCOMPARE(grouped->GetName(), QStringLiteral("Soft"));
        QCOMPARE(grouped->GetGroup(), group);
        QCOMPARE(loose->GetGroup(), nullptr);
        QCOMPARE(grouped->GetEffectCount(), 0);
        QCOMPARE(group->GetStyles(), QList<KLStyle*>{grouped});

        const QString g = group->GetUID();
        // A grouped style enters its group first and is registered afterwards, and lookup by uid
        // already works at both moments. The loose style has no insertion line, and "-" stands for
        // its null group.
        QCOMPARE(log.lines,
                 QStringList({QStringLiteral("GroupRegistered %1 found=1").arg(g),
                              QStringLiteral("StyleInserted %1 into %2 listed=1 found=1").arg(grouped->GetUID(), g),
                              QStringLiteral("StyleRegistered %1 found=1 group=%2").arg(grouped->GetUID(), g),
                              QStringLiteral("StyleRegistered %1 found=1 group=-").arg(loose->GetUID())}));
    }

    void uidsAreDistinctAndOrderIsRegistrationOrder()
    {
        ScopedStyleManager scope(m_folder.path());
        KLStyleManager* manager = scope.manager;
        QList<KLStyleGroup*> groups;
        QList<KLStyle*> styles;
        QSet<QString> uids;
        for (int i = 0; i < 3; ++i)
        {
            groups << manager->CreateGroup(QStringLiteral("Same name"));
            styles << manager->CreateStyle(QStringLiteral("Same name"), groups.last());
            uids << groups.last()->GetUID() << styles.last()->GetUID();
        }
        // Three rounds add one group and one style uid each, so six entries remain only if no two
        // objects share a uid, even across the two kinds and with equal names.
        QCOMPARE(uids.size(), 6);
        QVERIFY(!uids.contains(QString()));
        QCOMPARE(manager->GetGroups(), groups);
        QCOMPARE(manager->GetStyles(), styles);
        for (KLStyle* style : styles)
        {
            QCOMPARE(manager->GetStyle(style->GetUID()), style);
            QVERIFY(manager->IsStyleRegistered(style->GetUID()));
        }
        // Uids compare case-sensitively; unknown uids find nothing.
        const QString upper = styles.first()->GetUID().toUpper();
        // Relies on the uid containing a lower-case letter; without one, toUpper() would return
        // the same string and the style would be found.
        QCOMPARE(manager->GetStyle(upper), nullptr);
        QVERIFY(!manager->IsStyleRegistered(upper));
        // Groups and styles are looked up separately: the uid of one kind finds nothing among the
        // other.
        QCOMPARE(manager->GetGroup(styles.first()->GetUID()), nullptr);
        QCOMPARE(manager->GetStyle(groups.first()->GetUID()), nullptr);
        QCOMPARE(manager->GetStyle(QString()), nullptr);
    }

    void removingAGroupKeepsItsStylesWithoutGroup()
    {
        ScopedStyleManager scope(m_folder.path());
        KLStyleManager* manager = scope.manager;
        KLStyleGroup* removed = manager->CreateGroup(QStringLiteral("Removed"));
        KLStyleGroup* kept = manager->CreateGroup(QStringLiteral("Kept"));
        KLStyle* first = manager->CreateStyle(QStringLiteral("1"), removed);
        KLStyle* second = manager->CreateStyle(QStringLiteral("2"), removed);
        KLStyle* other = manager->CreateStyle(QStringLiteral("3"), kept);
        first->AppendEffect(QStringLiteral("{E}"), "data", true);
        // Copied beforehand because the group object is gone once RemoveGroup returns.
        const QString uid = removed->GetUID();
        // QPointer turns null when the object is destroyed, which shows that the group is deleted
        // within RemoveGroup and not at a later event-loop turn.
        QPointer<KLStyleGroup> watch(removed);
        StyleSignalLog log(manager);
        log.Watch(first);
        log.Watch(second);
        log.Watch(other);

        QVERIFY(manager->RemoveGroup(uid));
        QVERIFY(watch.isNull());
        // The two members lose their group in creation order, and only then is the group announced
        // as unregistered, when its uid no longer finds it. The style in the other group is
        // watched too but must stay silent.
        QCOMPARE(log.lines, QStringList({QStringLiteral("GroupChanged %1 to - now=1").arg(first->GetUID()),
                                         QStringLiteral("GroupChanged %1 to - now=1").arg(second->GetUID()),
                                         QStringLiteral("GroupUnregistered %1 found=0").arg(uid)}));
        QCOMPARE(manager->GetGroups(), QList<KLStyleGroup*>{kept});
        QCOMPARE(manager->GetStyles(), QList<KLStyle*>({first, second, other}));
        QCOMPARE(first->GetEffectCount(), 1);
        QCOMPARE(other->GetGroup(), kept);

        // Unknown uids, the null uid ("All") and a second removal do nothing.
        log.lines.clear();
        QVERIFY(!manager->RemoveGroup(uid));
        QVERIFY(!manager->RemoveGroup(QString()));
        QVERIFY(!manager->RemoveGroup(other->GetUID()));
        QVERIFY(log.lines.isEmpty());
        QCOMPARE(manager->GetGroups().size(), 1);
        QCOMPARE(manager->GetStyles().size(), 3);
    }

    void removedStyleIsUnlistedWhileStillAlive()
    {
        ScopedStyleManager scope(m_folder.path());
        KLStyleManager* manager = scope.manager;
        KLStyleGroup* group = manager->CreateGroup(QStringLiteral("G"));
        KLStyle* removed = manager->CreateStyle(QStringLiteral("Gone"), group);
        KLStyle* kept = manager->CreateStyle(QStringLiteral("Kept"), group);
        const QString uid = removed->GetUID();
        QPointer<KLStyle> watch(removed);
        QStringList seen;
        // Records the state during the signal: the style can still give its name, while the
        // manager and the group have each gone from two styles to one. A receiver may therefore
        // read the object but no longer finds it listed.
        connect(manager, &KLStyleManager::StyleUnregistered, this, [&](const QString& unregistered) {
            seen << unregistered << (watch ? watch->GetName() : QStringLiteral("destroyed"))
                 << QString::number(manager->GetStyles().size()) << QString::number(group->GetStyles().size());
        });
        StyleSignalLog log(manager);

        QVERIFY(manager->RemoveStyle(uid));
        QCOMPARE(seen, QStringList({uid, QStringLiteral("Gone"), QStringLiteral("1"), QStringLiteral("1")}));
        QCOMPARE(log.lines, QStringList{QStringLiteral("StyleUnregistered %1 found=0 registered=0").arg(uid)});
        QVERIFY(watch.isNull());
        QCOMPARE(group->GetStyles(), QList<KLStyle*>{kept});

        log.lines.clear();
        QVERIFY(!manager->RemoveStyle(uid));
        // A group's uid is no style uid, so the group survives this call.
        QVERIFY(!manager->RemoveStyle(group->GetUID()));
        QVERIFY(log.lines.isEmpty());
        QCOMPARE(manager->GetStyles(), QList<KLStyle*>{kept});
    }

    void nameTemplateIsNotTakenByAnyStyle()
    {
        ScopedStyleManager scope(m_folder.path());
        KLStyleManager* manager = scope.manager;
        const QString first = manager->GetStyleNameTemplate();
        QVERIFY(!first.isEmpty());
        // Asking for a name does not reserve it; the proposal changes only after a style has taken
        // it.
        QCOMPARE(manager->GetStyleNameTemplate(), first);
        KLStyle* style = manager->CreateStyle(first, nullptr);
        const QString second = manager->GetStyleNameTemplate();
        QVERIFY(second != first);
        // A freed name is proposed again.
        style->SetName(QStringLiteral("Renamed"));
        QCOMPARE(manager->GetStyleNameTemplate(), first);
    }
};

// The .moc file included below holds the meta-object code for the Q_OBJECT class declared in this
// .cpp; without it the test would not link.
VARNEX_TEST_MAIN(TestStyleManager)
#include "tst_stylemanager.moc"
