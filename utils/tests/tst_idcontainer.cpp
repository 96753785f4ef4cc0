/*
 * Tests KLIDContainer as a set of strings that can also make new identifiers. GenerateID only
 * makes one, CreateAndRegisterID also stores it, and RegisterID reports through its result whether
 * the string was new. Except in the last test each container is used by one thread; there the
 * callers hold its lock around each call.
 */
#include "KLIDContainer.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

#include <thread>

class TestIdContainer : public QObject
{
    Q_OBJECT
private slots:
    void idHasBracedLowerCaseUuidForm()
    {
        KLIDContainer container;
        static const QRegularExpression form(QStringLiteral(
            "^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
        // Both ways of making an identifier have to give the same form.
        const QString ids[] = {container.GenerateID(), container.CreateAndRegisterID()};
        for (const QString& id : ids)
        {
            // 32 digits, 4 hyphens and 2 braces make 38 characters.
            QCOMPARE(id.size(), 38);
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        }
    }

    void createdIdIsRegisteredUntilUnregistered()
    {
        KLIDContainer container;
        const QString id = container.CreateAndRegisterID();
        QVERIFY(container.IsRegisteredID(id));
        // A second registration is refused by returning false, and the entry stays as it was.
        QVERIFY(!container.RegisterID(id));

        container.UnregisterID(id);
        QVERIFY(!container.IsRegisteredID(id));
        // Removal frees the string for use again, so registering it now counts as new.
        QVERIFY(container.RegisterID(id));
        QVERIFY(container.IsRegisteredID(id));
    }

    void registerAcceptsAnyStringOnce_data()
    {
        QTest::addColumn<QString>("id");
        // Even an empty string is an ordinary entry: absent at first, accepted once and then
        // refused.
        QTest::newRow("empty") << QString();
        QTest::newRow("stored name") << QStringLiteral("layer 7");
        // Strings need not have the form that the container generates; upper case is accepted too.
        QTest::newRow("upper-case uuid") << QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    }
    void registerAcceptsAnyStringOnce()
    {
        QFETCH(QString, id);
        KLIDContainer container;
        QVERIFY(!container.IsRegisteredID(id));
        QVERIFY(container.RegisterID(id));
        QVERIFY(container.IsRegisteredID(id));
        QVERIFY(!container.RegisterID(id));
    }

    void unregisterOfUnknownIdLeavesOthers()
    {
        KLIDContainer container;
        const QString kept = container.CreateAndRegisterID();
        // Removing what is not there must be harmless, both for a free-form string and for a
        // well-formed identifier that was generated but not stored.
        container.UnregisterID(QStringLiteral("never registered"));
        container.UnregisterID(container.GenerateID());
        QVERIFY(container.IsRegisteredID(kept));
    }

    void generateLeavesSetUnchanged()
    {
        KLIDContainer container;
        const QString registered = container.CreateAndRegisterID();
        QStringList generated;
        for (int i = 0; i < 200; ++i)
            generated << container.GenerateID();

        QVERIFY(container.IsRegisteredID(registered));
        // qAsConst keeps the range loop from detaching the list, which would copy it.
        for (const QString& id : qAsConst(generated))
            QVERIFY(!container.IsRegisteredID(id));
        // Drawn independently, so each is still free to register.
        for (const QString& id : qAsConst(generated))
            QVERIFY(container.RegisterID(id));
    }

    void clearMakesEveryIdRegistrableAgain()
    {
        KLIDContainer container;
        const QStringList ids = {container.CreateAndRegisterID(), container.CreateAndRegisterID(),
                                 QStringLiteral("stored")};
        // Two created identifiers and one registered by hand, so Clear is tried on both ways of
        // entry.
        QVERIFY(container.RegisterID(ids.last()));
        container.Clear();
        for (const QString& id : ids)
        {
            QVERIFY(!container.IsRegisteredID(id));
            QVERIFY(container.RegisterID(id));
        }
    }

    void concurrentRegistrationUnderLockGivesDistinctIds()
    {
        constexpr int threadCount = 8;
        constexpr int idsPerThread = 500;
        KLIDContainer container;
        // Sized before the threads start, so the references they hold to their own lists stay
        // valid; no list is shared.
        std::vector<QStringList> made(threadCount);
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
        {
            // The element is bound while t still has this round's value; capturing t by reference
            // would let it change under the thread.
            threads.emplace_back([&container, &ids = made[t]] {
                for (int i = 0; i < idsPerThread; ++i)
                {
                    // Creating also stores, which changes the shared set, so the lock is held
                    // around the whole call.
                    container.Lock();
                    ids << container.CreateAndRegisterID();
                    container.Unlock();
                }
            });
        }
        // Joined before the first check: a failing QVERIFY returns at once, and destroying a
        // thread still joinable ends the program. After this the container can be read without its
        // lock.
        for (std::thread& thread : threads)
            thread.join();

        QSet<QString> distinct;
        for (const QStringList& ids : made)
        {
            QCOMPARE(ids.size(), idsPerThread);
            for (const QString& id : ids)
            {
                QVERIFY(container.IsRegisteredID(id));
                distinct.insert(id);
            }
        }
        // A duplicate would collapse in the set and leave fewer than 8 * 500 = 4000.
        QCOMPARE(distinct.size(), threadCount * idsPerThread);
    }
};

VARNEX_TEST_MAIN(TestIdContainer)
#include "tst_idcontainer.moc"
