// The blend list of the output transformation against the compositing blend
// mode numbers: every entry both ways, and unknown indexes and numbers.
#include "KLBlendingIndex.h"

#include <QtTest/QtTest>

// QtTest fills the table in each _data slot, then runs the slot of the same name once per row,
// fetching index and mode by column name and converting in both directions.
class tst_BlendingIndex : public QObject
{
    Q_OBJECT

private slots:
    void bothWays_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<uint>("mode");
        const char* names[] = {"Normal",     "Multiply",   "Screen",     "Overlay",     "Difference",
                               "Exclusion",  "Lighten colors", "Darken colors", "Soft light", "Hard light",
                               "Color dodge", "Color burn", "Addition"};
        // Paired with names and the row number by position: row 1, Multiply, expects index 1 to
        // give 13 and 13 to give 1. A new entry needs both arrays and the loop bound changed.
        const uint modes[] = {0, 13, 14, 15, 22, 23, 17, 16, 21, 20, 18, 19, 12};
        for (int i = 0; i < 13; ++i)
            QTest::newRow(names[i]) << i << modes[i];
    }

    void bothWays()
    {
        QFETCH(int, index);
        QFETCH(uint, mode);
        QCOMPARE(KLBlendingIndex::IndexToMode(index), mode);
        QCOMPARE(KLBlendingIndex::ModeToIndex(mode), index);
    }

    void unknownValues_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<uint>("mode");
        QTest::newRow("-1 and 1") << -1 << 1u;
        // 13 is one past the last index. The fallback 0 is also Normal's own value.
        QTest::newRow("13 and 3") << 13 << 3u;
        QTest::newRow("99 and 99") << 99 << 99u;
        QTest::newRow("large") << 1000000 << 4000000000u;
    }

    void unknownValues()
    {
        QFETCH(int, index);
        QFETCH(uint, mode);
        QCOMPARE(KLBlendingIndex::IndexToMode(index), 0u);
        QCOMPARE(KLBlendingIndex::ModeToIndex(mode), 0);
    }
};

VARNEX_TEST_MAIN(tst_BlendingIndex)
#include "tst_blendingindex.moc"
