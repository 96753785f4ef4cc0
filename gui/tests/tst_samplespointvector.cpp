// The observable sample point list: content and the signal of every change.
#include "SamplesPointVector.h"

#include <QtTest/QtTest>

#include <stdexcept>

namespace SamplesVectorTest
{
const QPoint kA(1, 2);
const QPoint kB(3, 4);
const QPoint kC(5, 6);

// Copies the whole list out through GetTo, so the tests compare content without going through the
// element access they also check.
std::vector<QPoint> SamplesContent(SamplesPointVector& vector)
{
    std::vector<QPoint> points;
    vector.GetTo(points);
    return points;
}

// Every signal in order, as "name(index)".
class SamplesSignalLog : public QObject
{
public:
    // Sender and log live in one thread, so each slot runs during the emission and the strings
    // keep the exact order of the signals. Passing this as context ends the connections when the
    // log is destroyed.
    explicit SamplesSignalLog(SamplesPointVector* vector)
    {
        connect(vector, &SamplesPointVector::DataChanged, this, [this] { log << QStringLiteral("DataChanged"); });
        connect(vector, &SamplesPointVector::ElementChanged, this,
                [this](int i) { log << QStringLiteral("ElementChanged(%1)").arg(i); });
        connect(vector, &SamplesPointVector::ElementInserted, this,
                [this](int i) { log << QStringLiteral("ElementInserted(%1)").arg(i); });
        connect(vector, &SamplesPointVector::ElementErased, this,
                [this](int i) { log << QStringLiteral("ElementErased(%1)").arg(i); });
        connect(vector, &SamplesPointVector::Cleared, this, [this] { log << QStringLiteral("Cleared"); });
    }
    QStringList log;
};
} // namespace SamplesVectorTest

// Lets test columns hold this vector type through QVariant. It has to stand at global scope,
// before the first use in addColumn and QFETCH.
Q_DECLARE_METATYPE(std::vector<QPoint>)

class tst_SamplesPointVector : public QObject
{
    Q_OBJECT
private slots:
    void construction()
    {
        SamplesPointVector empty(nullptr);
        QCOMPARE(empty.Size(), 0u);
        // Given only a count, the list is filled with points at (0, 0).
        SamplesPointVector zeros(3, nullptr);
        QCOMPARE(SamplesVectorTest::SamplesContent(zeros), std::vector<QPoint>(3, QPoint()));
        SamplesPointVector copies(2, SamplesVectorTest::kB, nullptr);
        QCOMPARE(SamplesVectorTest::SamplesContent(copies), std::vector<QPoint>(2, SamplesVectorTest::kB));
        QCOMPARE(copies[1], SamplesVectorTest::kB);
        // operator[] hands out a reference, so this writes into the list itself and leaves the
        // other copy as it was.
        copies[1] = SamplesVectorTest::kC;
        QCOMPARE(copies.At(1), SamplesVectorTest::kC);
        const SamplesPointVector& constant = copies;
        QCOMPARE(constant[0], SamplesVectorTest::kB);
        // The list has two points, so 2 is the first index outside it. At has to throw for it in
        // both its const and non-const form.
        QVERIFY_EXCEPTION_THROWN(constant.At(2), std::out_of_range);
        QVERIFY_EXCEPTION_THROWN(copies.At(5), std::out_of_range);
    }

    // Each row gives the list before and after one numbered edit and the exact signals expected.
    // An empty list of signals means that the edit must stay silent, not that signals are ignored.
    void edits_data()
    {
        using SamplesVectorTest::kA;
        using SamplesVectorTest::kB;
        using SamplesVectorTest::kC;
        QTest::addColumn<std::vector<QPoint>>("start");
        QTest::addColumn<int>("edit");
        QTest::addColumn<std::vector<QPoint>>("end");
        QTest::addColumn<QStringList>("signalsSeen");
        // edit: 0 PushBack(c), 1 Insert(10, c), 2 Insert(1, c), 3 SetData(0, a), 4 SetData(1, c),
        // 5 SetData(9, c), 6 Erase(1), 7 Erase(3), 8 PopBack, 9 Clear, 10 SetFrom(same)
        const std::vector<QPoint> abc{kA, kB, kC};
        const std::vector<QPoint> empty;
        QTest::newRow("push back") << std::vector<QPoint>{kA, kB} << 0 << abc << QStringList{"ElementInserted(2)"};
        // The signal carries the place where the point ended up, 3 in a list of three, and not the
        // requested index 10.
        QTest::newRow("insert past the end appends")
            << abc << 1 << std::vector<QPoint>{kA, kB, kC, kC} << QStringList{"ElementInserted(3)"};
        QTest::newRow("insert inside") << abc << 2 << std::vector<QPoint>{kA, kC, kB, kC}
                                       << QStringList{"ElementInserted(1)"};
        // Writing the value already there is no change, so nobody is notified; the next row writes
        // a different point and is.
        QTest::newRow("set equal point is silent") << abc << 3 << abc << QStringList{};
        QTest::newRow("set changes") << abc << 4 << std::vector<QPoint>{kA, kC, kC}
                                     << QStringList{"ElementChanged(1)"};
        QTest::newRow("set out of range") << abc << 5 << abc << QStringList{};
        QTest::newRow("erase") << abc << 6 << std::vector<QPoint>{kA, kC} << QStringList{"ElementErased(1)"};
        QTest::newRow("erase out of range") << abc << 7 << abc << QStringList{};
        // The index is the one the point had before removal: the last of three points is reported
        // as 2, although only 0 and 1 remain.
        QTest::newRow("pop back") << abc << 8 << std::vector<QPoint>{kA, kB} << QStringList{"ElementErased(2)"};
        QTest::newRow("clear") << abc << 9 << empty << QStringList{"Cleared"};
        QTest::newRow("clear empty is silent") << empty << 9 << empty << QStringList{};
        // SetFrom does not compare with the old content, unlike SetData and Clear, which stay
        // silent when nothing changes.
        QTest::newRow("set from same empty still signals") << empty << 10 << empty << QStringList{"DataChanged"};
        QTest::newRow("set from same content still signals") << abc << 10 << abc << QStringList{"DataChanged"};
    }

    void edits()
    {
        using SamplesVectorTest::kA;
        using SamplesVectorTest::kC;
        QFETCH(std::vector<QPoint>, start);
        QFETCH(int, edit);
        QFETCH(std::vector<QPoint>, end);
        QFETCH(QStringList, signalsSeen);
        SamplesPointVector vector(nullptr);
        vector.SetFrom(start);
        // Connected only after the start content is set, otherwise the DataChanged from that
        // SetFrom would head every log.
        SamplesVectorTest::SamplesSignalLog log(&vector);
        // The numbers must match the table in edits_data. There is no default, so an unknown
        // number would leave the list untouched and could pass as a silent edit.
        switch (edit)
        {
        case 0: vector.PushBack(kC); break;
        case 1: vector.Insert(10, kC); break;
        case 2: vector.Insert(1, kC); break;
        case 3: vector.SetData(0, kA); break;
        case 4: vector.SetData(1, kC); break;
        case 5: vector.SetData(9, kC); break;
        case 6: vector.Erase(1); break;
        case 7: vector.Erase(3); break;
        case 8: vector.PopBack(); break;
        case 9: vector.Clear(); break;
        case 10: vector.SetFrom(start); break;
        }
        QCOMPARE(SamplesVectorTest::SamplesContent(vector), end);
        QCOMPARE(vector.Size(), static_cast<unsigned int>(end.size()));
        QCOMPARE(log.log, signalsSeen);
    }

    void find()
    {
        using SamplesVectorTest::kA;
        using SamplesVectorTest::kB;
        using SamplesVectorTest::kC;
        SamplesPointVector vector(nullptr);
        // The first point occurs twice, so searching from the front finds 0 and from the back 2.
        // For the point that occurs once both directions must agree.
        vector.SetFrom({kA, kB, kA});
        QCOMPARE(vector.FindFirst(kA), 0u);
        QCOMPARE(vector.FindLast(kA), 2u);
        QCOMPARE(vector.FindFirst(kB), 1u);
        QCOMPARE(vector.FindLast(kB), 1u);
        // Not found is -1 turned into unsigned, the largest value of the type. Callers have to
        // compare with exactly that, since a check for a negative result could not succeed.
        QCOMPARE(vector.FindFirst(kC), static_cast<unsigned int>(-1));
        QCOMPARE(vector.FindLast(kC), static_cast<unsigned int>(-1));
    }
};

VARNEX_TEST_MAIN(tst_SamplesPointVector)
#include "tst_samplespointvector.moc"
