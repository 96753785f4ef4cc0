// The drawing rules that the batch server and the batch preview share.

#include "KLBatchOutputRules.h"

#include <QtTest/QtTest>

// Checks two shared rules as tables: where a shadow falls for a light angle and a distance, and
// which effect ids count as finishing effects. Qt Test runs each data slot first, then calls the
// slot of the same name without _data once per row.
class TestBatchOutputRules : public QObject
{
    Q_OBJECT
private slots:
    void shadowOffset_data();
    void shadowOffset();
    void finishingEffect_data();
    void finishingEffect();
};

void TestBatchOutputRules::shadowOffset_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("light at 0 throws left") << 0 << 10.0 << QPoint(-10, 0);
    QTest::newRow("light at 90 throws down") << 90 << 10.0 << QPoint(0, 10);
    QTest::newRow("light at 180 throws right") << 180 << 10.0 << QPoint(10, 0);
    QTest::newRow("light at 270 throws up") << 270 << 10.0 << QPoint(0, -10);
    // Both parts are 10 * 0.7071 = 7.07, expected as 7. QPoint's y grows downwards, so (-7, 7)
    // lies left and below.
    QTest::newRow("light at 45") << 45 << 10.0 << QPoint(-7, 7);
    QTest::newRow("no distance") << 33 << 0.0 << QPoint(0, 0);
}

void TestBatchOutputRules::shadowOffset()
{
    QFETCH(int, angle);
    QFETCH(double, distance);
    QFETCH(QPoint, expected);
    // The distance goes first, the reverse of the column order; swapped arguments would still
    // compile, as int and double convert silently.
    QCOMPARE(KLBatchOutputRules::ShadowOffset(distance, angle), expected);
}

void TestBatchOutputRules::finishingEffect_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("finishing");
    QTest::newRow("signature") << QStringLiteral("{00000000-0000-0000-0000-000000000015}") << true;
    QTest::newRow("watermark") << QStringLiteral("{00000000-0000-0000-0000-000000000016}") << true;
    // One below the lowest accepted id: a match on the common prefix alone would fail here.
    QTest::newRow("neighbour id") << QStringLiteral("{00000000-0000-0000-0000-000000000014}") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestBatchOutputRules::finishingEffect()
{
    QFETCH(QString, uid);
    QFETCH(bool, finishing);
    QCOMPARE(KLBatchOutputRules::IsFinishingEffect(uid), finishing);
}

VARNEX_TEST_MAIN(TestBatchOutputRules)
#include "tst_outputrules.moc"
