/*
 * Checks KLTypeInfo, a copyable wrapper around std::type_info that can also be built without a
 * type. The tests cover which record it holds, what copies keep, and whether its order is
 * consistent enough to serve as a map key.
 */
#include "KLTypeInfo.h"

#include <QtTest/QtTest>

#include <cstring>
#include <map>

namespace
{
struct Shape
{
    // A virtual member makes typeid look at the object's real type through a reference.
    virtual ~Shape() = default;
};
struct Circle : Shape
{
};

struct TypeInfoLess
{
    bool operator()(const KLTypeInfo& a, const KLTypeInfo& b) const { return a.Before(b); }
};
} // namespace

class TestTypeInfo : public QObject
{
    Q_OBJECT
private slots:
    void wrapsTheGivenRecord()
    {
        const Circle circle;
        const Shape& shape = circle;
        // The reference is to Shape, but the record is that of Circle.
        const KLTypeInfo info(typeid(shape));
        QVERIFY(info.Get() == typeid(Circle));
        QCOMPARE(info.Name(), typeid(Circle).name());
    }

    void defaultsAreEqualAndMatchNoRealType()
    {
        const KLTypeInfo a;
        const KLTypeInfo b;
        QVERIFY(a.Get() == b.Get());
        // Compares the text, so the two names need not share one address.
        QCOMPARE(std::strcmp(a.Name(), b.Name()), 0);
        // With neither before the other, an ordered map treats two default objects as the same
        // key.
        QVERIFY(!a.Before(b));
        QVERIFY(!b.Before(a));
        QVERIFY(a.Get() != typeid(int));
        QVERIFY(a.Get() != typeid(Shape));
        QVERIFY(a.Get() != typeid(KLTypeInfo));
    }

    void copyAndAssignmentKeepTheRecord()
    {
        KLTypeInfo info(typeid(double));
        const KLTypeInfo copy(info);
        QVERIFY(copy.Get() == typeid(double));
        // Assigning to the source must leave the earlier copy on double.
        info = KLTypeInfo(typeid(Circle));
        QVERIFY(info.Get() == typeid(Circle));
        QVERIFY(copy.Get() == typeid(double));
    }

    void beforeFollowsTheRecordsCollation()
    {
        const KLTypeInfo types[] = {KLTypeInfo(typeid(int)), KLTypeInfo(typeid(Shape)), KLTypeInfo(typeid(Circle)),
                                    KLTypeInfo()};
        for (const KLTypeInfo& a : types)
        {
            QVERIFY(!a.Before(a));
            for (const KLTypeInfo& b : types)
            {
                // The standard leaves the order of types to the implementation, so the wrapper is
                // compared with the records themselves and not with a fixed sequence.
                QCOMPARE(a.Before(b), a.Get().before(b.Get()));
                // Of two different types exactly one comes first; for equal ones both answers are
                // false, hence the condition.
                if (a.Get() != b.Get())
                    QVERIFY(a.Before(b) != b.Before(a));
            }
        }
    }

    void servesAsKeyOfAnOrderedMap()
    {
        std::map<KLTypeInfo, int, TypeInfoLess> counts;
        ++counts[KLTypeInfo(typeid(int))];
        ++counts[KLTypeInfo(typeid(Circle))];
        ++counts[KLTypeInfo(typeid(int))];
        ++counts[KLTypeInfo()];
        // Four increments reach three keys, because int is counted twice.
        QCOMPARE(counts.size(), size_t(3));
        QCOMPARE(counts[KLTypeInfo(typeid(int))], 2);
        QCOMPARE(counts[KLTypeInfo()], 1);
    }
};

VARNEX_TEST_MAIN(TestTypeInfo)
#include "tst_typeinfo.moc"
