/*
 * Pins down the bytes in which geometry items are stored and how reading treats broken input. The
 * helpers build expected forms from hex text and integers, independently of serialize, and
 * badBuffers_data damages those forms at computed positions. A form carries no type of its own: a
 * group writes count, position and transform, then for each member a record of operation, type and
 * size followed by the member's form. A failed read must leave the target untouched or, for a
 * group whose position and transform were readable, empty.
 */
#include "EllipseItem.h"
#include "GeometryGroupItem.h"
#include "PolygonItem.h"
#include "PolylineItem.h"
#include "RectangleItem.h"

#include <QtCore/QtEndian>

#include <vector>

namespace
{
// Doubles as their eight little-endian bytes, written out by hand.
const char* const Minus50 = "00000000000049c0";
const char* const Minus25 = "00000000000039c0";
const char* const Hundred = "0000000000005940";
const char* const Fifty = "0000000000004940";
const char* const Sixty = "0000000000004e40";
const char* const FortyFive = "0000000000804640";
const char* const Ten = "0000000000002440";
const char* const Two = "0000000000000040";
const char* const Three = "0000000000000840";
const char* const One = "000000000000f03f";
const char* const Zero = "0000000000000000";
const char* const NotANumber = "000000000000f87f";
const char* const Infinity = "000000000000f07f";

QByteArray hex(const QStringList& parts)
{
    return QByteArray::fromHex(parts.join(QString()).toLatin1());
}

QStringList identity()
{
    return {One, Zero, Zero, Zero, One, Zero, Zero, Zero, One};
}

// RectangleItem(10, 20, 100, 50): rectangle, position, transform.
QByteArray rectangleForm()
{
    // The rectangle is stored around its own centre: 100 by 50 gives a corner of (-50, -25) and a
    // position of (10 + 50, 20 + 25) = (60, 45). Six doubles and the nine of the transform make 48
    // + 72 = 120 bytes.
    return hex(QStringList{Minus50, Minus25, Hundred, Fifty, Sixty, FortyFive} + identity());
}

// Vertices (0, 0), (10, 0), (10, 10) at the origin.
QByteArray polylineForm()
{
    // Count, vertices, position and transform: 4 + 3 * 16 + 16 + 72 = 140 bytes.
    return hex(QStringList{"03000000", Zero, Zero, Ten, Zero, Ten, Ten, Zero, Zero} + identity());
}

// The count is passed as its four stored bytes in hex, lowest first, so 2 is 02000000. The header
// takes 4 + 16 + 72 = 92 bytes, and member records follow it directly.
QByteArray groupHeader(const char* count, const char* x = Zero, const char* y = Zero)
{
    return hex(QStringList{count, x, y} + identity());
}

// A group at the origin holding RectangleItem(10, 20, 100, 50) with operation 0.
QByteArray groupWithRectangleForm()
{
    // The record gives operation 0, type 2 and size 0x78 = 120, so the whole form is 92 + 12 + 120
    // = 224 bytes.
    return groupHeader("01000000") + hex({"00000000", "02000000", "78000000"}) + rectangleForm();
}

// Converts before copying the memory, so the bytes come out lowest first on a host of either byte
// order.
QByteArray int32(qint32 value)
{
    const qint32 stored = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&stored), 4);
}

// The size counts the bytes of the member's form after this 12-byte header, which lets a reader
// step over a member it does not know.
QByteArray record(qint32 operation, qint32 type, qint32 size)
{
    return int32(operation) + int32(type) + int32(size);
}

// count groups, each the only member of the one around it.
QByteArray nestedGroups(int count)
{
    // Built from the innermost group outwards, because a record needs the finished size of what it
    // holds. Each level around it adds 92 + 12 = 104 bytes, so three groups take 92 + 2 * 104 =
    // 300.
    QByteArray form = groupHeader("00000000");
    for (int i = 1; i < count; ++i)
        form = groupHeader("01000000") + record(0, 1, form.size()) + form;
    return form;
}

QByteArray serialized(const GeometryItem& item)
{
    QByteArray bytes(int(item.serializedSize()), '\0');
    if (!item.serialize(bytes.data(), unsigned(bytes.size()), 0))
        return QByteArray();
    return bytes;
}

// Reads from a heap block of exactly the buffer's size, so that a read past it
// is caught.
bool readInto(GeometryItem& item, const QByteArray& buffer, unsigned offset)
{
    // A QByteArray keeps a zero byte behind its data, which would hide a read one byte too far;
    // the vector has none.
    std::vector<char> exact(buffer.begin(), buffer.end());
    return item.deserialize(exact.empty() ? nullptr : exact.data(), unsigned(exact.size()), offset);
}

// Gives the target contents, and a transform or position, that differ from a fresh item, so
// badBuffers can tell an untouched target from one partly overwritten or reset. A kind other than
// the two named ones yields a group.
std::unique_ptr<GeometryItem> preparedTarget(const QString& kind)
{
    if (kind == QLatin1String("rectangle"))
    {
        auto* rectangle = new RectangleItem(1, 2, 3, 4, nullptr);
        rectangle->setTransform(QTransform().rotate(20));
        return std::unique_ptr<GeometryItem>(rectangle);
    }
    if (kind == QLatin1String("polyline"))
    {
        auto* polyline = new PolylineItem;
        polyline->addPoints({QPointF(1, 1), QPointF(4, 8)});
        polyline->setPos(7, 7);
        return std::unique_ptr<GeometryItem>(polyline);
    }
    auto* group = new GeometryGroupItem;
    group->addItem(new RectangleItem(0, 0, 8, 8, nullptr), GeometryGroupItem::Add);
    group->setPos(5, 5);
    group->setTransform(QTransform::fromScale(2, 2));
    return std::unique_ptr<GeometryItem>(group);
}

QByteArray replaced(QByteArray bytes, int at, const char* doubleHex)
{
    bytes.replace(at, 8, QByteArray::fromHex(doubleHex));
    return bytes;
}
} // namespace

class TestStoredForms : public QObject
{
    Q_OBJECT

private slots:
    void goldenForms()
    {
        RectangleItem rectangle(10, 20, 100, 50, nullptr);
        QCOMPARE(rectangle.serializedSize(), 120u);
        QCOMPARE(serialized(rectangle), rectangleForm());

        PolylineItem polyline;
        polyline.addPoints({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)});
        QCOMPARE(polyline.serializedSize(), 140u);
        QCOMPARE(serialized(polyline), polylineForm());

        GeometryGroupItem empty;
        empty.setPos(2, 3);
        QCOMPARE(serialized(empty), groupHeader("00000000", Two, Three));
        QCOMPARE(serialized(empty).size(), 92);

        GeometryGroupItem withRectangle;
        withRectangle.addItem(new RectangleItem(10, 20, 100, 50, nullptr), GeometryGroupItem::Add);
        QCOMPARE(serialized(withRectangle).size(), 224);
        QCOMPARE(serialized(withRectangle), groupWithRectangleForm());

        GeometryGroupItem outer;
        auto* inner = new GeometryGroupItem;
        inner->addItem(new RectangleItem(10, 20, 100, 50, nullptr), GeometryGroupItem::Add);
        outer.addItem(inner, GeometryGroupItem::Add);
        // The inner group is itself a member of type 1 whose size is 0xe0 = 224, so its form nests
        // with its bytes unchanged.
        QCOMPARE(serialized(outer),
                 groupHeader("01000000") + hex({"00000000", "01000000", "e0000000"}) + groupWithRectangleForm());
    }

    void writesAtOffset()
    {
        RectangleItem rectangle(10, 20, 100, 50, nullptr);
        QByteArray buffer(130, char(0xab));
        QVERIFY(rectangle.serialize(buffer.data(), 130, 10));
        QCOMPARE(buffer.left(10), QByteArray(10, char(0xab)));
        QCOMPARE(buffer.mid(10), rectangleForm());

        QByteArray shortBuffer(119, char(0xab));
        QVERIFY(!rectangle.serialize(shortBuffer.data(), 119, 0));
        QCOMPARE(shortBuffer, QByteArray(119, char(0xab)));
        QVERIFY(!rectangle.serialize(nullptr, 200, 0));
        // 0xfffffff0 + 120 wraps to 104 in 32 bits and would seem to fit in 130, so the bounds
        // check must not rely on that sum.
        QVERIFY(!rectangle.serialize(buffer.data(), 130, 0xfffffff0u));

        GeometryGroupItem group;
        group.addItem(new RectangleItem(0, 0, 5, 5, nullptr), GeometryGroupItem::Add);
        // One byte short of 224. The 92-byte header would fit, yet nothing may be written, so the
        // total has to be checked first.
        QByteArray groupBuffer(223, char(0xab));
        QVERIFY(!group.serialize(groupBuffer.data(), 223, 0));
        QCOMPARE(groupBuffer, QByteArray(223, char(0xab)));
    }

    void roundTrips()
    {
        RectangleItem rectangle(10, 20, 100, 50, nullptr);
        rectangle.setTransform(QTransform().rotate(30).scale(2, 1));
        rectangle.setPos(-4, 9);
        RectangleItem rectangleCopy;
        QVERIFY(readInto(rectangleCopy, serialized(rectangle), 0));
        QCOMPARE(rectangleCopy.rect(), rectangle.rect());
        QCOMPARE(rectangleCopy.pos(), rectangle.pos());
        QCOMPARE(rectangleCopy.transform(), rectangle.transform());

        PolylineItem polyline;
        polyline.addPoints({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)});
        polyline.setPos(3, 3);
        polyline.setTransform(QTransform::fromTranslate(1, 2));
        PolygonItem polygon;
        // A polygon reads the form of a polyline, and offset 7 puts the doubles at unaligned
        // positions.
        QVERIFY(readInto(polygon, QByteArray(7, 'x') + serialized(polyline), 7));
        QCOMPARE(polygon.getPoints(), polyline.getPoints());
        QCOMPARE(polygon.pos(), polyline.pos());
        QCOMPARE(polygon.transform(), polyline.transform());
        QCOMPARE(polygon.geometryPath().elementCount(), 4);

        GeometryGroupItem group;
        auto* nested = new GeometryGroupItem;
        nested->addItem(new EllipseItem(0, 0, 4, 4, nullptr), GeometryGroupItem::Unite);
        auto* line = new PolylineItem;
        line->addPoints({QPointF(1, 2), QPointF(3, 4)});
        group.addItems({{new RectangleItem(0, 0, 10, 10, nullptr), GeometryGroupItem::Add},
                        {new EllipseItem(2, 2, 4, 4, nullptr), GeometryGroupItem::Subtract},
                        {line, GeometryGroupItem::Intersect},
                        {nested, GeometryGroupItem::Add}});
        group.setPos(6, 6);
        group.setTransform(QTransform().rotate(10));
        GeometryGroupItem groupCopy;
        const QByteArray bytes = serialized(group);
        QVERIFY(readInto(groupCopy, bytes, 0));
        QCOMPARE(serialized(groupCopy), bytes);
        const QList<GeometryGroupItem::ItemDesc> members = groupCopy.itemsDesc();
        QCOMPARE(members.size(), 4);
        QCOMPARE(members[1].item->geometryType(), 3);
        QCOMPARE(members[1].operation, GeometryGroupItem::Subtract);
        QCOMPARE(members[3].item->geometryType(), 1);
    }

    void unknownTypeIsSkipped()
    {
        // The first record has type 9, which yields no item; its eight 0xff bytes must be stepped
        // over by size for the second record to be found. The header counts two, but one member
        // results.
        const QByteArray form = groupHeader("02000000") + record(0, 9, 8) + QByteArray(8, char(0xff))
                                + record(3, 2, 120) + rectangleForm();
        GeometryGroupItem group;
        QVERIFY(readInto(group, form, 0));
        QCOMPARE(group.itemsDesc().size(), 1);
        QCOMPARE(group.itemsDesc().first().operation, GeometryGroupItem::Subtract);
        auto* rectangle = dynamic_cast<RectangleItem*>(group.itemsDesc().first().item);
        QVERIFY(rectangle);
        QCOMPARE(rectangle->rect(), QRectF(-50, -25, 100, 50));
    }

    void nestingLimit()
    {
        GeometryGroupItem deep;
        // 64 levels, the outermost group included, are still accepted; badBuffers has the row with
        // 65.
        QVERIFY(readInto(deep, nestedGroups(64), 0));
        QCOMPARE(serialized(deep), nestedGroups(64));
    }

    void badBuffers_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<unsigned>("offset");
        QTest::addColumn<bool>("emptied");

        const QByteArray rect = rectangleForm();
        QTest::newRow("rectangle 119 bytes") << "rectangle" << rect.left(119) << 0u << false;
        QTest::newRow("rectangle at 11 of 130") << "rectangle" << rect + QByteArray(10, '\0') << 11u << false;
        QTest::newRow("rectangle offset near 2^32") << "rectangle" << rect << 0xfffffff0u << false;
        // Byte 16 is the third double, the width; byte 80 in the next row is 48 + 4 * 8, the fifth
        // matrix value.
        QTest::newRow("rectangle NaN width") << "rectangle" << replaced(rect, 16, NotANumber) << 0u << false;
        QTest::newRow("rectangle infinite m22") << "rectangle" << replaced(rect, 80, Infinity) << 0u << false;

        const QByteArray poly = polylineForm();
        QTest::newRow("polyline 139 of 140") << "polyline" << poly.left(139) << 0u << false;
        // Taken as signed, -1 vertices would need only 4 - 16 + 88 = 76 bytes, so a length check
        // alone would let this 100-byte buffer pass.
        QTest::newRow("polyline count -1") << "polyline" << int32(-1) + QByteArray(96, '\0') << 0u << false;
        // 0x10000000 vertices of 16 bytes are 2^32 bytes, which is 0 in 32-bit arithmetic, so a
        // product of that width would make the buffer look long enough.
        QTest::newRow("polyline count 0x10000000")
            << "polyline" << int32(0x10000000) + QByteArray(96, '\0') << 0u << false;
        QTest::newRow("polyline offset at size") << "polyline" << poly << 140u << false;
        QTest::newRow("polyline offset near 2^32") << "polyline" << poly << 0xffffffffu << false;
        QTest::newRow("polyline count alone") << "polyline" << int32(0) << 0u << false;
        QTest::newRow("polyline NaN vertex") << "polyline" << replaced(poly, 20, NotANumber) << 0u << false;

        const QByteArray withRect = groupWithRectangleForm();
        QTest::newRow("group 91 bytes") << "group" << groupHeader("00000000").left(91) << 0u << false;
        QTest::newRow("group NaN position") << "group" << replaced(withRect, 4, NotANumber) << 0u << false;
        QTest::newRow("group offset near 2^32") << "group" << withRect << 0xffffff00u << false;
        // From this row on, position and transform are readable, and the failure costs the group
        // its old members.
        QTest::newRow("group count -1") << "group" << groupHeader("ffffffff") << 0u << true;
        QTest::newRow("group count past records")
            << "group" << groupHeader("02000000") + withRect.mid(92) << 0u << true;
        QTest::newRow("group record header cut")
            << "group" << groupHeader("01000000") + record(0, 2, 120).left(8) << 0u << true;
        QTest::newRow("group record size -1") << "group" << groupHeader("01000000") + record(0, 2, -1) << 0u << true;
        QTest::newRow("group record past size") << "group" << withRect.left(200) << 0u << true;
        // Adding the 104 bytes before it to 0x7ffffff0 exceeds the largest signed 32-bit value.
        // Type 9 shows that the size is also checked for a member that would be skipped.
        QTest::newRow("group record size near 2^31")
            << "group" << groupHeader("01000000") + record(0, 9, 0x7ffffff0) << 0u << true;
        // The record's size agrees with the data, so the refusal comes from the rectangle, which
        // needs 120 bytes.
        QTest::newRow("group member refuses")
            << "group" << groupHeader("01000000") + record(0, 2, 119) + rect.left(119) << 0u << true;
        // 92 is the group header, 12 the record header and 40 the sixth double of the rectangle
        // form, its y position.
        QTest::newRow("group member NaN") << "group" << replaced(withRect, 92 + 12 + 40, NotANumber) << 0u << true;
        QTest::newRow("group nested 65 deep") << "group" << nestedGroups(65) << 0u << true;
    }

    void badBuffers()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, buffer);
        QFETCH(unsigned, offset);
        QFETCH(bool, emptied);

        std::unique_ptr<GeometryItem> item = preparedTarget(target);
        const QByteArray before = serialized(*item);
        QVERIFY(!readInto(*item, buffer, offset));
        if (emptied)
        {
            auto* group = dynamic_cast<GeometryGroupItem*>(item.get());
            QVERIFY(group->itemsDesc().isEmpty());
            // The target started with a scale of 2, so identity shows a real reset.
            QVERIFY(group->transform().isIdentity());
        }
        else
        {
            QCOMPARE(serialized(*item), before);
        }
        QVERIFY(!item->deserialize(nullptr, 1000, 0));
    }
};

VARNEX_TEST_MAIN(TestStoredForms)
#include "tst_storedforms.moc"
