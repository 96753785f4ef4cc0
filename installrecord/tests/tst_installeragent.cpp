/*
 * Checks the system version index and the user agent text against systems made up by the tests.
 * Two functions stand in for the system queries and read one shared AgentSystem; AgentUseSystem
 * stores a system there and installs them as the version source. Each data row therefore sets its
 * system first and calls the tested function afterwards.
 */
#include "InstallerAgent.h"
#include "KLDistributor.h"

namespace
{
struct AgentSystem
{
    bool known = false;
    int major = 0;
    int minor = 0;
    bool server = false;
};

AgentSystem& AgentCurrentSystem()
{
    static AgentSystem system;
    return system;
}

bool AgentVersion(int* major, int* minor, int* build)
{
    *major = AgentCurrentSystem().major;
    *minor = AgentCurrentSystem().minor;
    *build = 0;
    // The numbers are filled in even when the query counts as failed, so a caller that ignored the
    // result would be found out.
    return AgentCurrentSystem().known;
}

bool AgentServer()
{
    return AgentCurrentSystem().server;
}

// Reports the system through the version source and forgets every kept value.
void AgentUseSystem(const AgentSystem& system)
{
    AgentCurrentSystem() = system;
    SetSystemVersionSource(KLSystemVersionSource{AgentVersion, AgentServer});
}
} // namespace

// Lets a test table hold an AgentSystem column; the macro has to stand outside the namespace.
Q_DECLARE_METATYPE(AgentSystem)

class tst_installeragent : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each row, so no kept index or made-up system reaches the next one.
    void cleanup() { AgentUseSystem(AgentSystem()); }

    void versionIndex_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("index");

        QTest::newRow("10.0") << true << 10 << 0 << 12;
        QTest::newRow("10.5") << true << 10 << 5 << 12;
        QTest::newRow("6.3") << true << 6 << 3 << 11;
        QTest::newRow("6.2") << true << 6 << 2 << 10;
        QTest::newRow("6.1") << true << 6 << 1 << 8;
        QTest::newRow("6.0") << true << 6 << 0 << 5;
        QTest::newRow("5.2") << true << 5 << 2 << 4;
        QTest::newRow("5.1") << true << 5 << 1 << 0;
        // An unlisted version such as 6.4 gives 0, and so does the failing query below although it
        // reports 10.0.
        QTest::newRow("6.4") << true << 6 << 4 << 0;
        QTest::newRow("query fails") << false << 10 << 0 << 0;
    }

    void versionIndex()
    {
        QFETCH(bool, known);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, index);

        AgentUseSystem(AgentSystem{known, major, minor, false});
        QCOMPARE(GetOSVersionIndex(), index);
    }

    // Later changes write to the shared system directly: AgentUseSystem would also drop the kept
    // index being tested.
    void versionIndexKeptOnceKnown()
    {
        AgentUseSystem(AgentSystem{false, 0, 0, false});
        QCOMPARE(GetOSVersionIndex(), 0);
        // 0 is asked again; a known index is kept whatever the system says later.
        AgentCurrentSystem() = AgentSystem{true, 6, 1, false};
        QCOMPARE(GetOSVersionIndex(), 8);
        AgentCurrentSystem() = AgentSystem{true, 10, 0, false};
        QCOMPARE(GetOSVersionIndex(), 8);
    }

    void userAgent_data()
    {
        QTest::addColumn<QString>("argument1");
        QTest::addColumn<QString>("argument2");
        QTest::addColumn<AgentSystem>("system");
        QTest::addColumn<QByteArray>("agent");

        QTest::newRow("no arguments") << QString() << QString() << AgentSystem{false, 0, 0, false}
                                      << QByteArray("VarnexInstaller/2.4.0 (VarnexInstaller; Unknown; 0; ; )");
        QTest::newRow("channel and language") << "abc" << "de" << AgentSystem{false, 0, 0, false}
                                              << QByteArray("VarnexInstaller/2.4.0 (VarnexInstaller; Unknown; 0; de; abc)");
        // The letter must go out as the single byte E9, not as two UTF-8 bytes.
        QTest::newRow("Latin-1 letter") << QStringLiteral("\u00e9") << "fr" << AgentSystem{true, 6, 1, false}
                                        << QByteArray("VarnexInstaller/2.4.0 (VarnexInstaller; Windows7; 0; fr; \xe9)");
        // Control characters vanish and the rest stays: the carriage return and line feed in the
        // first argument, the tab and 0x7F in the second, which becomes "en". A value thus cannot
        // begin a header line of its own.
        QTest::newRow("line breaks dropped") << "ab\r\nX-Injected: 1" << "e\tn\x7f" << AgentSystem{true, 10, 0, true}
                                             << QByteArray("VarnexInstaller/2.4.0 (VarnexInstaller; Windows10Server; 0; en; abX-Injected: 1)");
    }

    void userAgent()
    {
        QFETCH(QString, argument1);
        QFETCH(QString, argument2);
        QFETCH(AgentSystem, system);
        QFETCH(QByteArray, agent);

        AgentUseSystem(system);
        QCOMPARE(MakeUserAgent(argument1, argument2), agent);
    }
};

VARNEX_TEST_MAIN(tst_installeragent)
#include "tst_installeragent.moc"
