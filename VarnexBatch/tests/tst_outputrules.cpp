// The arithmetic of the output steps and the output names.

#include "BatchServerTestSupport.h"
#include "KLBatchOutputGeometry.h"
#include "KLBatchOutputNaming.h"

#include <QtTest/QtTest>

// Checks, with tables of numbers, how the batch works out an output's size, its offset on the
// canvas and its file name, and which paths count as inside the output folder. The checks come in
// pairs: a function ending in _data fills a table of named rows, and Qt Test runs its partner once
// for each row, where QFETCH reads the columns by name. A column's name and type must therefore
// agree in both functions. The class has no fields, so a row depends on nothing but its own
// values.
class TestOutputRules : public QObject
{
    Q_OBJECT
private slots:
    void outputSize_data();
    void outputSize();
    void alignmentOffset_data();
    void alignmentOffset();
    void fileName_data();
    void fileName();
    void insideFolder_data();
    void insideFolder();
};

// The codes as the rows use them: restriction 0 keeps the size, 1 is a maximum, 2 a minimum, 3
// exact; side 0 is horizontal, 1 vertical, 2 the longer, 3 the shorter, 4 any; unit 0 is pixels, 1
// centimetres, 2 millimetres, 3 inches.
void TestOutputRules::outputSize_data()
{
    QTest::addColumn<int>("restriction");
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QSize>("input");
    QTest::addColumn<QSize>("expected"); // invalid: too large

    // A default QSize is -1 x -1 and so invalid, which outputSize() reads as "expect the too large
    // flag".
    const QSize tooLarge;
    // The side that exceeds the limit most sets the scale: 1000 / 4000 = 0.25, and 3000 * 0.25 =
    // 750.
    QTest::newRow("maximum any, landscape") << 1 << 4 << 1000.0 << 0 << 72 << QSize(4000, 3000) << QSize(1000, 750);
    QTest::newRow("maximum any, portrait") << 1 << 4 << 1000.0 << 0 << 72 << QSize(3000, 4000) << QSize(750, 1000);
    // A maximum does not enlarge: both sides are already below 1000.
    QTest::newRow("maximum any, small") << 1 << 4 << 1000.0 << 0 << 72 << QSize(500, 400) << QSize(500, 400);
    // For a minimum the smaller side has to reach the size: 1000 / 400 = 2.5, so the width becomes
    // 1250.
    QTest::newRow("minimum any") << 2 << 4 << 1000.0 << 0 << 72 << QSize(500, 400) << QSize(1250, 1000);
    // Exact on any side sets both sides and gives up the proportions; with one side named, as in
    // the next rows, the other side follows in proportion.
    QTest::newRow("exactly any") << 3 << 4 << 800.0 << 0 << 72 << QSize(300, 500) << QSize(800, 800);
    QTest::newRow("exactly horizontal") << 3 << 0 << 800.0 << 0 << 72 << QSize(400, 300) << QSize(800, 600);
    QTest::newRow("exactly vertical") << 3 << 1 << 150.0 << 0 << 72 << QSize(400, 200) << QSize(300, 150);
    QTest::newRow("longer side of a portrait") << 1 << 2 << 1000.0 << 0 << 72 << QSize(3000, 4000) << QSize(750, 1000);
    // The shorter side, 3000, becomes 1000; the other is 4000 / 3 = 1333.3, cut to 1333.
    QTest::newRow("shorter side of a portrait") << 1 << 3 << 1000.0 << 0 << 72 << QSize(3000, 4000)
                                                << QSize(1000, 1333);
    QTest::newRow("original keeps") << 0 << 4 << 10.0 << 0 << 72 << QSize(640, 480) << QSize(640, 480);
    // 10 cm / 2.54 * 300 = 1181.1 pixels, cut to 1181; 100 mm in the next row must give the same.
    QTest::newRow("centimetres at 300") << 3 << 0 << 10.0 << 1 << 300 << QSize(100, 100) << QSize(1181, 1181);
    QTest::newRow("millimetres at 300") << 3 << 0 << 100.0 << 2 << 300 << QSize(100, 100) << QSize(1181, 1181);
    QTest::newRow("inches at 100") << 3 << 0 << 2.0 << 3 << 100 << QSize(100, 50) << QSize(200, 100);
    // With a unit outside the list the limit is one pixel whatever the size says; the height, half
    // a pixel in proportion, is raised to 1.
    QTest::newRow("unknown unit is one pixel") << 1 << 0 << 500.0 << 7 << 72 << QSize(100, 50) << QSize(1, 1);
    QTest::newRow("thin side truncating to 0 becomes 1") << 1 << 4 << 1000.0 << 0 << 72 << QSize(10000, 1)
                                                         << QSize(1000, 1);
    // The limit of 10000 pixels is inclusive.
    QTest::newRow("10000 stays") << 3 << 0 << 10000.0 << 0 << 72 << QSize(100, 100) << QSize(10000, 10000);
    QTest::newRow("10001 is too large") << 3 << 0 << 10001.0 << 0 << 72 << QSize(100, 100) << tooLarge;
    // The side that was not asked for counts too: 5000 / 100 = 50, and 300 * 50 = 15000.
    QTest::newRow("other side too large") << 3 << 0 << 5000.0 << 0 << 72 << QSize(100, 300) << tooLarge;
    // This value does not fit an int, so it has to be recognised as too large before it is
    // narrowed to one.
    QTest::newRow("1e12 is too large") << 3 << 4 << 1e12 << 0 << 72 << QSize(100, 100) << tooLarge;
    // The limit holds even when the size is kept and nothing is scaled.
    QTest::newRow("large original is too large") << 0 << 4 << 10.0 << 0 << 72 << QSize(12000, 50) << tooLarge;
}

void TestOutputRules::outputSize()
{
    QFETCH(int, restriction);
    QFETCH(int, side);
    QFETCH(double, size);
    QFETCH(int, unit);
    QFETCH(int, resolution);
    QFETCH(QSize, input);
    QFETCH(QSize, expected);
    const KLBatchOutputGeometry::ResizeSize result =
        KLBatchOutputGeometry::OutputSize(input, restriction, side, size, unit, resolution);
    // The size is compared only when one is expected; for a picture that is too large the flag
    // alone counts.
    QCOMPARE(result.tooLarge, !expected.isValid());
    if (expected.isValid())
        QCOMPARE(result.size, expected);
}

void TestOutputRules::alignmentOffset_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QPoint>("expected");
    // On the 800 x 600 canvas of alignmentOffset(): (800 - 1000) / 2 = -100 and (600 - 500) / 2 =
    // 50. A negative offset means that the picture sticks out.
    QTest::newRow("centred, wider picture") << int(Qt::AlignCenter) << QSize(1000, 500) << QPoint(-100, 50);
    QTest::newRow("right and bottom") << int(Qt::AlignRight | Qt::AlignBottom) << QSize(1000, 500) << QPoint(-200, 100);
    QTest::newRow("top left") << int(Qt::AlignLeft | Qt::AlignTop) << QSize(1000, 500) << QPoint(0, 0);
    // With contradictory flags the centre wins: -1 / 2 and 1 / 2 both truncate to 0, while right
    // and bottom would give (-1, 1).
    QTest::newRow("centre flags first") << int(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom)
                                        << QSize(801, 599) << QPoint(0, 0);
    // -3 / 2 goes towards zero, to -1; rounding down would give -2.
    QTest::newRow("odd difference truncates") << int(Qt::AlignCenter) << QSize(803, 597) << QPoint(-1, 1);
}

void TestOutputRules::alignmentOffset()
{
    QFETCH(int, alignment);
    QFETCH(QSize, picture);
    QFETCH(QPoint, expected);
    QCOMPARE(KLBatchOutputGeometry::AlignmentOffset(QSize(800, 600), picture, alignment), expected);
}

// Template codes as the rows use them: 0 is the original name, 1 the number, 2 the date, 3 the
// time, 4 the custom text, 5 nothing. The three list entries are the parts of the name from left
// to right.
void TestOutputRules::fileName_data()
{
    QTest::addColumn<QList<int>>("templates");
    QTest::addColumn<QStringList>("customs");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("prefixSeparator");
    QTest::addColumn<QString>("suffixSeparator");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("fileIndex");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");

    const QStringList none{QString(), QString(), QString()};
    // The original name ends at the first dot, so "photo.raw.tif" gives "photo". Index 4 with
    // start number 1 is 5, padded to three digits, and the second separator stays although the
    // last part is empty.
    QTest::newRow("original, number, empty") << QList<int>{0, 1, 5} << none << 3 << "_" << "-"
                                             << "/in/photo.raw.tif" << 4 << "jpg" << "photo_005-.jpg";
    QTest::newRow("number without padding") << QList<int>{5, 1, 5} << none << 1 << "" << "" << "/in/a.png" << 4
                                            << "png" << "5.png";
    // 122 + 1 = 123, padded to four digits.
    QTest::newRow("whole-list numbering") << QList<int>{1, 5, 5} << none << 4 << "" << "" << "/in/a.png" << 122
                                          << "png" << "0123.png";
    // Nothing stands before the first dot of ".hidden.png", so just the suffix remains.
    QTest::newRow("dot file has no original name") << QList<int>{0, 5, 5} << none << 1 << "" << ""
                                                   << "/in/.hidden.png" << 0 << "png" << ".png";
    QTest::newRow("custom in every part") << QList<int>{4, 4, 4} << QStringList{"final", "final", "final"} << 1
                                          << "" << "" << "/in/a.png" << 0 << "png" << "finalfinalfinal.png";
    QTest::newRow("separators also after empty parts") << QList<int>{5, 5, 0} << none << 1 << "_" << "-"
                                                       << "/in/x.png" << 0 << "png" << "_-x.png";
    QTest::newRow("date and time") << QList<int>{2, 3, 5} << none << 1 << " " << "" << "/in/x.png" << 0 << "png"
                                   << "2026-03-04 05-06-07.png";
    QTest::newRow("format keeps its case") << QList<int>{0, 5, 5} << none << 1 << "" << "" << "/in/x.png" << 0
                                           << "JPG" << "x.JPG";
    // This row and the next build the same name from different inputs: the naming does not make
    // names unique, so collisions have to be dealt with elsewhere.
    QTest::newRow("two inputs meet: x.png") << QList<int>{0, 5, 5} << none << 1 << "" << "" << "/in/x.png" << 0
                                            << "png" << "x.png";
    QTest::newRow("two inputs meet: x.jpg") << QList<int>{0, 5, 5} << none << 1 << "" << "" << "/in/x.jpg" << 1
                                            << "png" << "x.png";
    // The name builder leaves ".." in place; keeping the result in the output folder is the task
    // of IsInsideFolder().
    QTest::newRow("custom text going up stays text") << QList<int>{4, 5, 5} << QStringList{"../x", "", ""} << 1
                                                     << "" << "" << "/in/a.png" << 0 << "png" << "../x.png";
}

void TestOutputRules::fileName()
{
    QFETCH(QList<int>, templates);
    QFETCH(QStringList, customs);
    QFETCH(int, digits);
    QFETCH(QString, prefixSeparator);
    QFETCH(QString, suffixSeparator);
    QFETCH(QString, input);
    QFETCH(int, fileIndex);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);

    KLBatchOutputSettings settings(nullptr);
    for (int part = 0; part < 3; ++part)
    {
        const auto namingPart = KLBatchOutputSettings::NamingPart(part);
        settings.SetNamingTemplate(namingPart, KLBatchOutputSettings::NamingTemplate(templates.at(part)));
        settings.SetCustomTemplate(namingPart, customs.at(part));
        // File indexes count from 0 and numbers from 1, hence index 4 appears as 5.
        settings.SetStartNumber(namingPart, 1);
        settings.SetDigitsCount(namingPart, digits);
    }
    settings.SetPrefixSeparator(prefixSeparator);
    settings.SetSuffixSeparator(suffixSeparator);
    // A fixed time is passed in, so that the date and time row does not depend on the clock.
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    QCOMPARE(KLBatchOutputNaming::BuildOutputFileName(&settings, input, QStringLiteral("/out"), suffix, fileIndex, now),
             QStringLiteral("/out/") + expected);
    // Without settings the input's own file name is kept whole, and the suffix argument has no
    // effect: "/in/photo.raw.tif" with "jpg" gives "/out/photo.raw.tif".
    QCOMPARE(KLBatchOutputNaming::BuildOutputFileName(nullptr, input, QStringLiteral("/out"), suffix, fileIndex, now),
             QStringLiteral("/out/") + QFileInfo(input).fileName());
}

void TestOutputRules::insideFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowSelf");
    QTest::addColumn<bool>("inside");
    QTest::newRow("file in the folder") << "/out/x.png" << false << true;
    QTest::newRow("file in a sub-folder") << "/out/a/b/x.png" << false << true;
    // The path is judged after its dots are resolved: this one ends at "/x.png", the next at
    // "/out/x.png".
    QTest::newRow("file going up") << "/out/../x.png" << false << false;
    QTest::newRow("file going up and back") << "/out/a/../x.png" << false << true;
    QTest::newRow("folder named ..") << "/out/.." << false << false;
    QTest::newRow("sub-folder then up twice") << "/out/a/../../etc" << false << false;
    // Comparing the start of the text is not enough: "/outside" begins with "/out" but is another
    // folder.
    QTest::newRow("neighbour with the same start") << "/outside/x.png" << false << false;
    // "/out/." resolves to the folder itself, which counts as inside only when allowSelf is set,
    // as in the next row.
    QTest::newRow("the folder itself") << "/out/." << false << false;
    QTest::newRow("the folder itself, allowed") << "/out" << true << true;
}

void TestOutputRules::insideFolder()
{
    QFETCH(QString, path);
    QFETCH(bool, allowSelf);
    QFETCH(bool, inside);
    QCOMPARE(KLBatchOutputNaming::IsInsideFolder(QStringLiteral("/out"), path, allowSelf), inside);
}

VARNEX_TEST_MAIN(TestOutputRules)
#include "tst_outputrules.moc"
