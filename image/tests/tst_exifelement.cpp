/*
 * Checks the lookups that turn an EXIF element type into a tag number, a name and a description,
 * and the way elements hold and copy their values. Known types run from 1 to 79, and each lookup
 * is also tried outside that range, where type 0 still has texts of its own but type 80 has none.
 * The last test leaves the tables and follows one element through copy, assignment and change.
 */
#include "VNEXIFElement.h"

#include <QtTest/QtTest>

#include <set>

class TestExifElement : public QObject
{
    Q_OBJECT
private slots:
    void tagNumbers()
    {
        // The EXIF 2.2 numbers stored in documents, type 1 to 79 in order.
        const unsigned short tags[] = {
            256,   257,   258,   259,   262,   266,   269,   270,   271,   272,   273,   274,   277,   278,
            279,   282,   283,   284,   296,   301,   305,   306,   315,   318,   319,   342,   512,   513,
            514,   529,   530,   531,   532,   33421, 33422, 33423, 33432, 33434, 33437, 33723, 34675, 34850,
            34852, 34855, 34856, 36864, 36867, 36868, 37121, 37122, 37377, 37378, 37379, 37380, 37381, 37382,
            37383, 37384, 37385, 37386, 37500, 37510, 37520, 37521, 37522, 40960, 40961, 40962, 40963, 41483,
            41484, 41486, 41487, 41488, 41492, 41493, 41495, 41728, 41729};
        // The loop reads tags[0] to tags[78], so the table's length is settled first; with one
        // entry too few it would read past the end.
        QCOMPARE(int(sizeof tags / sizeof tags[0]), 79);
        for (int type = 1; type <= 79; ++type)
            QCOMPARE(VNEXIFElement::GetTag(type), tags[type - 1]);
        // Type 46 sits at index 45 of the table, whose 36864 is 0x9000 in hexadecimal.
        QCOMPARE(VNEXIFElement::GetTag(46), (unsigned short)0x9000);
        // Tag 0 occurs nowhere in the table, so it can be told from a known type's number. The
        // case of -1 shows that a negative type is not used as an index.
        QCOMPARE(VNEXIFElement::GetTag(0), (unsigned short)0);
        QCOMPARE(VNEXIFElement::GetTag(80), (unsigned short)0);
        QCOMPARE(VNEXIFElement::GetTag(-1), (unsigned short)0);
    }

    void names_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << 0 << "Unkonwn";
        QTest::newRow("width") << 1 << "Image width";
        QTest::newRow("title") << 8 << "Image title";
        QTest::newRow("change time") << 22 << "File change date and time";
        QTest::newRow("JPEGProc") << 27 << "JPEGProc";
        QTest::newRow("colour matrix") << 30 << "Color space transformation matrix coefficients";
        QTest::newRow("original time") << 47 << "Date and time original image was generated";
        QTest::newRow("subseconds") << 64 << "DateTimeOriginal subseconds";
        QTest::newRow("valid height") << 69 << "Valid image height";
        QTest::newRow("scene type") << 79 << "Scene type";
        // A null QString compares equal to an empty one, so either answer passes.
        QTest::newRow("beyond the table") << 80 << QString();
    }
    void names()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(VNEXIFElement::GetTypeName(type), name);
    }

    void everyKnownTypeIsNamedAndDescribed()
    {
        std::set<QString> names;
        for (int type = 1; type <= 79; ++type) {
            QVERIFY(!VNEXIFElement::GetTypeName(type).isEmpty());
            // An empty text has no last character, so this also fails for a type without a
            // description.
            QVERIFY(VNEXIFElement::GetDescription(type).endsWith(QLatin1Char('.')));
            // The set drops duplicates, so a count of 79 after the loop means that no two types
            // share a name.
            names.insert(VNEXIFElement::GetTypeName(type));
        }
        QCOMPARE(int(names.size()), 79);
    }

    void descriptions()
    {
        QCOMPARE(VNEXIFElement::GetDescription(0), QStringLiteral("An unkonwn EXIF tag."));
        QCOMPARE(VNEXIFElement::GetDescription(1),
                 QStringLiteral("The number of columns of image data, equal to the number of pixels per row. In JPEG "
                                "compressed data a JPEG marker is used instead of this tag."));
        QCOMPARE(VNEXIFElement::GetDescription(80), QString());
    }

    void valueAndCopies()
    {
        VNEXIFElement element(21, QStringLiteral("Varnex 1.0"));
        QCOMPARE(element.GetType(), 21);
        QCOMPARE(element.GetValue().toString(), QStringLiteral("Varnex 1.0"));
        QCOMPARE(element.ToRawDataValue(), QByteArray("Varnex 1.0"));

        const VNEXIFElement copy(element);
        // Starts with another type and an invalid value, so the assignment has to replace both.
        VNEXIFElement assigned(0, QVariant());
        assigned = element;
        // Changed after both copies were made: a copy that shared its value with the element would
        // now read the new text.
        element.SetValue(QStringLiteral("changed"));
        QCOMPARE(copy.GetValue().toString(), QStringLiteral("Varnex 1.0"));
        QCOMPARE(assigned.GetValue().toString(), QStringLiteral("Varnex 1.0"));
        QCOMPARE(assigned.GetType(), 21);
        QCOMPARE(element.GetValue().toString(), QStringLiteral("changed"));

        // Self-assignment must keep the value; an operator that cleared its target before reading
        // the source would lose it here.
        assigned = assigned;
        QCOMPARE(assigned.GetValue().toString(), QStringLiteral("Varnex 1.0"));

        // Readers keep records of their own beyond the known tags.
        const QList<VNEXIFElement> list{VNEXIFElement(80, QStringLiteral("jpg"))};
        QCOMPARE(list.first().GetType(), 80);
        QCOMPARE(list.first().ToRawDataValue(), QByteArray("jpg"));
    }
};

VARNEX_TEST_MAIN(TestExifElement)
#include "tst_exifelement.moc"
