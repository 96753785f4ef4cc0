// The unit converter: the exact values of every pair of units, with the
// millimetre factor taken as the single-precision 25.4, and resolution 0 on
// both ways between pixels and a physical unit.
#include "imagemenu/UnitConverter.h"

#include <QtCore/QStringList>
#include <QtTest/QtTest>

namespace UnitConverterTest
{
// The log lines written while one capture lives.
class ConverterLog
{
public:
    // The list is static and outlives each capture, so it is emptied here, before the handler goes
    // in. Otherwise lines from an earlier data row would be counted again.
    ConverterLog()
    {
        Lines().clear();
        m_previous = qInstallMessageHandler(&ConverterLog::Keep);
    }
    // The handler that was there before is put back, so QtTest receives messages again once the
    // capture ends.
    ~ConverterLog() { qInstallMessageHandler(m_previous); }
    ConverterLog(const ConverterLog&) = delete;
    ConverterLog& operator=(const ConverterLog&) = delete;

    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    // Qt takes a plain function pointer as its handler, hence a static function and a static list.
    // The text is kept and not passed on, so captured warnings do not show in the test output.
    static void Keep(QtMsgType, const QMessageLogContext&, const QString& text) { Lines() << text; }
    QtMessageHandler m_previous;
};

// 0 pixels, 1 inches, 2 millimetres.
LengthUnit ConverterUnit(int kind)
{
    // The pixel unit is not in the list of physical units, so kinds 1 and 2 map to the indexes 0
    // and 1.
    return kind == 0 ? LengthUnit::Pixels() : GetLengthUnits().at(kind - 1);
}
} // namespace UnitConverterTest

namespace UnitConverterTest
{
class tst_UnitConverter : public QObject
{
    Q_OBJECT
private slots:
    void unitList()
    {
        const QList<LengthUnit> units = GetLengthUnits();
        QCOMPARE(units.size(), 2);
        QCOMPARE(units.at(0).name, QStringLiteral("Inches"));
        QCOMPARE(units.at(0).shortName, QStringLiteral("in"));
        QCOMPARE(double(units.at(0).unitsPerInch), 1.0);
        QCOMPARE(units.at(1).name, QStringLiteral("Millimeters"));
        QCOMPARE(units.at(1).shortName, QStringLiteral("mm"));
        // This is the float 25.4 widened to double. QCOMPARE allows doubles a relative difference
        // of about 1e-12, so a factor held as the double 25.4, off by 1.5e-8, would fail.
        QCOMPARE(double(units.at(1).unitsPerInch), 25.399999618530273);
        QVERIFY(!LengthUnit::Pixels().IsPhysical());
        QVERIFY(LengthUnit::Pixels().shortName.isEmpty());
    }

    void convert_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<double>("resolution");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("warned");
        QTest::newRow("pixels to inches") << 0 << 1 << 72.0 << 100.0 << 1.3888888888888888 << false;
        QTest::newRow("inches to pixels") << 1 << 0 << 72.0 << 1.0 << 72.0 << false;
        // 254 pixels at 100 per inch are 2.54 inches, and 2.54 times 25.399999618530273 gives the
        // expected 64.5159990310669.
        QTest::newRow("pixels to millimetres") << 0 << 2 << 100.0 << 254.0 << 64.5159990310669 << false;
        QTest::newRow("millimetres to pixels") << 2 << 0 << 72.0 << 25.4 << 72.00000108133152 << false;
        QTest::newRow("inches to millimetres") << 1 << 2 << 72.0 << 1.0 << 25.399999618530273 << false;
        QTest::newRow("millimetres to inches") << 2 << 1 << 72.0 << 25.399999618530273 << 1.0 << false;
        QTest::newRow("pixels to pixels") << 0 << 0 << 0.0 << 123.25 << 123.25 << false;
        // Dividing by resolution 0 is avoided: the value comes back unchanged, with one warning.
        // The opposite way multiplies, so 3 inches become 0 pixels with no warning.
        QTest::newRow("pixels to inches at resolution 0") << 0 << 1 << 0.0 << 100.0 << 100.0 << true;
        QTest::newRow("inches to pixels at resolution 0") << 1 << 0 << 0.0 << 3.0 << 0.0 << false;
        // Zero alone is special; a negative resolution divides as usual, 100 / -50 = -2.
        QTest::newRow("negative resolution") << 0 << 1 << -50.0 << 100.0 << -2.0 << false;
    }
    void convert()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(double, resolution);
        QFETCH(double, value);
        QFETCH(double, expected);
        QFETCH(bool, warned);
        // The capture has to be in place before the conversion, as the warning is written during
        // that call.
        ConverterLog log;
        const double converted = UnitConverter(ConverterUnit(source), ConverterUnit(target), resolution).Convert(value);
        QCOMPARE(converted, expected);
        QCOMPARE(ConverterLog::Lines().size(), warned ? 1 : 0);
        if (warned)
            QVERIFY(ConverterLog::Lines().first().endsWith(QStringLiteral("\". Warning! Conversion dpi is NULL.")));
    }
};
} // namespace UnitConverterTest

using UnitConverterTest::tst_UnitConverter;

VARNEX_TEST_MAIN(tst_UnitConverter)
#include "tst_unitconverter.moc"
