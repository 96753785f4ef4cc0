/*
 * Checks the helpers behind a new-file dialog: converting texts between units, deriving the
 * allowed sizes and resolutions, and building, loading and saving templates. Units, contents and
 * colour models travel as small indexes, and the conversion and limit tests fix the numbers that
 * the template tests then lean on, above all the limit of 10000 pixels a side. The storage tests
 * write ini text into a temporary folder, run the loaders or savers on it and look at the
 * resulting list or at the keys on disk. LoadCustomTemplate puts the custom entry into an empty
 * list, so tests that need an existing entry call it first.
 */
#include "KLNewFileTemplate.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

namespace
{
// Replaces the file's whole content. The QFile closes when the function returns, so the bytes are
// on disk before the caller lets a loader open the path.
void TemplateFileWrite(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), qint64(text.size()));
}

// Reduces a list to its names in list order, so that one comparison shows which templates were
// accepted and in what order.
QStringList TemplateNames(const KLNewFileTemplateList& list)
{
    QStringList names;
    for (const auto& entry : list)
        names << entry->name;
    return names;
}
} // namespace

// Qt Test runs each test slot once for every row of the slot with the same name and _data behind
// it, and the names given to QFETCH must match the columns added there. The storage tests each use
// a temporary folder of their own, which leaves the default locale and the clipboard as the state
// shared between tests.
class tst_newfiletemplate : public QObject
{
    Q_OBJECT
private slots:
    // Decimal texts must read and write with the point whatever the locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // The default locale belongs to the whole process, so the German one must not outlast the last
    // test.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // Units are 0 px, 1 cm, 2 mm and 3 in. Results carry no decimals in px, three in cm and in,
    // and two in mm, so a changed precision fails here even when the value is right.
    void convert_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("result");
        // px to px is still rounded to a whole number, unlike cm to cm and mm to mm below, which
        // hand the text back as it came.
        QTest::newRow("px rounds") << "12.5" << 72 << 0 << 0 << "13";
        QTest::newRow("cm to cm unchanged") << "21" << 72 << 1 << 1 << "21";
        QTest::newRow("same unit keeps odd text") << " 21,5x" << 72 << 2 << 2 << " 21,5x";
        // 21 cm / 2.54 * 300 = 2480.3, which rounds to 2480 pixels.
        QTest::newRow("cm to px at 300") << "21" << 300 << 1 << 0 << "2480";
        QTest::newRow("in to px at 300") << "8.5" << 300 << 3 << 0 << "2550";
        // 1024 px / 72 * 2.54 = 36.1244 cm, cut to three decimals; the next row gives the same
        // length in mm with two.
        QTest::newRow("px to cm at 72") << "1024" << 72 << 0 << 1 << "36.124";
        QTest::newRow("px to mm at 72") << "1024" << 72 << 0 << 2 << "361.24";
        QTest::newRow("px to in at 72") << "36" << 72 << 0 << 3 << "0.500";
        // A text that can't be read as a number counts as 0 and still comes out in the target's
        // format. That includes "nan", which a plain text-to-double conversion would accept, and
        // "2,5", although the German default locale writes decimals that way.
        QTest::newRow("no number") << "abc" << 72 << 0 << 1 << "0.000";
        QTest::newRow("nan is no number") << "nan" << 72 << 0 << 1 << "0.000";
        QTest::newRow("comma is no decimal") << "2,5" << 72 << 3 << 1 << "0.000";
        QTest::newRow("in to cm") << "1" << 72 << 3 << 1 << "2.540";
        QTest::newRow("in to mm") << "1" << 72 << 3 << 2 << "25.40";
        QTest::newRow("cm to mm") << "2.5" << 72 << 1 << 2 << "25.00";
        QTest::newRow("mm to cm") << "25" << 72 << 2 << 1 << "2.500";
        QTest::newRow("cm to in") << "2.54" << 72 << 1 << 3 << "1.000";
        QTest::newRow("mm to in") << "254" << 72 << 2 << 3 << "10.000";
        QTest::newRow("mm to px") << "254" << 100 << 2 << 0 << "1000";
        // Taking 0 as 1 avoids a division by zero: 1 px at 1 pixel per inch is 1.000 in.
        QTest::newRow("resolution 0 counts 1") << "1" << 0 << 0 << 3 << "1.000";
        // Rounding halves away from zero would give -3 here.
        QTest::newRow("negative rounds toward zero") << "-2.5" << 72 << 0 << 0 << "-2";
        // With a unit outside 0 to 3 the text comes back unchanged, not as a zero.
        QTest::newRow("unknown unit") << "abc" << 72 << 5 << 0 << "abc";
        // 1e12 cm at 72 per inch is about 2.8e13 pixels, far above what a 32-bit int holds, so the
        // rounding has to work in a wider type.
        QTest::newRow("beyond int") << "1e12" << 72 << 1 << 0 << "28346456692913";
    }

    void convert()
    {
        QFETCH(QString, text);
        QFETCH(int, resolution);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, result);
        QCOMPARE(ConvertUnitValue(text, resolution, from, to), result);
    }

    // The limits are 1 and 10000 pixels a side, expressed in the unit. At 72 per inch the upper
    // one is 10000 / 72 * 2.54 = 352.778 cm; at 300 it shrinks to 84.667 cm, while the px limits
    // don't depend on the resolution.
    void bounds_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::newRow("px 72") << 0 << 72 << "1" << "10000";
        QTest::newRow("cm 72") << 1 << 72 << "0.035" << "352.778";
        QTest::newRow("mm 72") << 2 << 72 << "0.35" << "3527.78";
        QTest::newRow("in 72") << 3 << 72 << "0.014" << "138.889";
        QTest::newRow("px 300") << 0 << 300 << "1" << "10000";
        QTest::newRow("cm 300") << 1 << 300 << "0.008" << "84.667";
        QTest::newRow("mm 300") << 2 << 300 << "0.08" << "846.67";
        QTest::newRow("in 300") << 3 << 300 << "0.003" << "33.333";
    }

    void bounds()
    {
        QFETCH(int, unit);
        QFETCH(int, resolution);
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QCOMPARE(MinimumValueText(unit, resolution), lower);
        QCOMPARE(MaximumValueText(unit, resolution), upper);
    }

    // For a size in cm, mm or in, the resolution range is the one that keeps both sides between 1
    // and 10000 pixels, itself held within 1 to 1000.
    void resolutionLimits_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        // The longer side sets the upper limit: 29.7 cm is 11.693 in, and 10000 / 11.693 = 855.2,
        // given as 855. The mm row below describes the same sheet and must agree.
        QTest::newRow("A4 cm") << "21" << "29.7" << 1 << "1" << "855";
        QTest::newRow("A4 mm") << "210" << "297" << 2 << "1" << "855";
        // A size in pixels doesn't change with the resolution, so the full range holds and the
        // side texts aren't looked at, not even "abc".
        QTest::newRow("px") << "0" << "abc" << 0 << "1" << "1000";
        // A side that is zero, negative or no number leaves nothing to divide by, so both limits
        // fall back to 1.
        QTest::newRow("zero width") << "0" << "29.7" << 1 << "1" << "1";
        QTest::newRow("negative height") << "5" << "-1" << 3 << "1" << "1";
        QTest::newRow("no number") << "x" << "5" << 2 << "1" << "1";
        // The shorter side sets the lower limit: 0.005 in needs 1 / 0.005 = 200 per inch to reach
        // one pixel. The upper one would be 10000 / 0.01 = 1000000 and is capped at 1000.
        QTest::newRow("tiny inches") << "0.005" << "0.01" << 3 << "200" << "1000";
        // 10000 / 50 = 200, so the wider side decides although the height alone would allow 250.
        QTest::newRow("large inches") << "50" << "40" << 3 << "1" << "200";
        QTest::newRow("unit 5") << "21" << "29.7" << 5 << "" << "";
    }

    void resolutionLimits()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, unit);
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QCOMPARE(MinimumResolutionText(width, height, unit), lower);
        QCOMPARE(MaximumResolutionText(width, height, unit), upper);
    }

    // Lookups ignore case and blanks anywhere in the text, and also take the index itself as a
    // digit. What matches neither a name nor a valid index gives -1.
    void names_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("CM") << "unit" << "CM" << 1;
        QTest::newRow("blanks") << "unit" << " c m " << 1;
        QTest::newRow("unit digit") << "unit" << "1" << 1;
        QTest::newRow("zero with blanks") << "unit" << " 0 " << 0;
        QTest::newRow("In") << "unit" << "In" << 3;
        QTest::newRow("ft") << "unit" << "ft" << -1;
        QTest::newRow("two digits") << "unit" << "11" << -1;
        QTest::newRow("empty unit") << "unit" << "" << -1;
        QTest::newRow("whitepaper") << "content" << "whitepaper" << 2;
        QTest::newRow("White paper") << "content" << "White paper" << 2;
        QTest::newRow("transparent") << "content" << "transparent" << 3;
        QTest::newRow("content digit") << "content" << " 3" << 3;
        QTest::newRow("content 4") << "content" << "4" << -1;
        QTest::newRow("rgb color") << "model" << "rgb color" << 0;
        QTest::newRow("model zero") << "model" << " 0 " << 0;
        QTest::newRow("cmyk") << "model" << "CMYK Color" << -1;
        QTest::newRow("model 1") << "model" << "1" << -1;
    }

    void names()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, index);
        // The kind column picks the lookup, so one table serves all three; a kind other than
        // "unit" or "content" goes to the colour model.
        const int found = kind == QLatin1String("unit")      ? UnitIndex(text)
                          : kind == QLatin1String("content") ? ContentIndex(text)
                                                             : ColorModelIndex(text);
        QCOMPARE(found, index);
    }

    // The opposite direction of names(). An index out of range gives an empty text, and the
    // spellings here are the ones the savers write to the ini files.
    void indexNames()
    {
        QCOMPARE(QStringList({UnitName(0), UnitName(1), UnitName(2), UnitName(3), UnitName(4), UnitName(-1)}),
                 QStringList({"px", "cm", "mm", "in", "", ""}));
        QCOMPARE(QStringList({ContentName(0), ContentName(1), ContentName(2), ContentName(3), ContentName(4)}),
                 QStringList({"Background", "Foreground", "White paper", "Transparent", ""}));
        QCOMPARE(QStringList({ColorModelName(0), ColorModelName(1)}), QStringList({"RGB Color", ""}));
    }

    // MakeTemplate takes texts as a user or a file supplies them and returns null as soon as one
    // of them can't be used.
    void makeTemplate_data()
    {
        QTest::addColumn<QStringList>("texts"); // name, width, height, resolution, unit, content, model
        QTest::addColumn<bool>("made");
        QTest::newRow("A4") << QStringList{"A4", "21.000", "29.700", "300", "cm", "White paper", "RGB Color"} << true;
        QTest::newRow("no name") << QStringList{"", "21", "29.7", "300", "cm", "2", "0"} << false;
        // 400 cm / 2.54 * 300 is about 47244 pixels, beyond the limit of 10000, although the same
        // number would be fine in px.
        QTest::newRow("too large at 300")
            << QStringList{"big", "400", "300", "300", "cm", "2", "0"} << false;
        // 2 in * 5000 = 10000 pixels is just within the limit. A resolution above the 1000 offered
        // by MaximumResolutionText is therefore accepted and kept, not clamped.
        QTest::newRow("resolution 5000 kept")
            << QStringList{"fine", "1", "2", "5000", "in", "0", "0"} << true;
        QTest::newRow("resolution no integer")
            << QStringList{"x", "100", "100", "72.5", "px", "0", "0"} << false;
        QTest::newRow("resolution -1") << QStringList{"x", "100", "100", "-1", "px", "0", "0"} << false;
        // Sides in px must be whole numbers from 1 to 10000, both ends included, whereas cm, mm
        // and in may have decimals.
        QTest::newRow("px no integer") << QStringList{"x", "100.5", "100", "72", "px", "0", "0"} << false;
        QTest::newRow("px 0") << QStringList{"x", "0", "100", "72", "px", "0", "0"} << false;
        QTest::newRow("px 10000") << QStringList{"x", "10000", "1", "72", "px", "0", "0"} << true;
        QTest::newRow("cm nan") << QStringList{"x", "nan", "10", "72", "cm", "0", "0"} << false;
        QTest::newRow("unknown unit") << QStringList{"x", "10", "10", "72", "ft", "0", "0"} << false;
        QTest::newRow("unknown content") << QStringList{"x", "10", "10", "72", "px", "Pattern", "0"} << false;
        QTest::newRow("unknown model") << QStringList{"x", "10", "10", "72", "px", "0", "Lab"} << false;
    }

    void makeTemplate()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, made);
        const auto entry = MakeTemplate(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]);
        QCOMPARE(bool(entry), made);
        // Rejected rows end here, as there is no entry to look into.
        if (!entry)
            return;
        QCOMPARE(entry->name, texts[0]);
        // The side texts are stored as given, so "21.000" keeps its zeros instead of being
        // formatted anew.
        QCOMPARE(entry->width, texts[1]);
        QCOMPARE(entry->height, texts[2]);
        QCOMPARE(entry->resolution, texts[3].toInt());
        QCOMPARE(entry->widthUnit, UnitIndex(texts[4]));
        // One unit text sets the unit of both sides.
        QCOMPARE(entry->heightUnit, entry->widthUnit);
        QCOMPARE(entry->content, ContentIndex(texts[5]));
    }

    // The keys of the [Templates] group say which groups are read. Template4 is dropped for its
    // size in pixels, Template5 for its missing model, and Template7 because it isn't listed; a
    // dropped entry doesn't stop the ones after it.
    void loadTemplates()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("templates.ini"));
        TemplateFileWrite(path, "[Templates]\nTemplate1=\nTemplate2=\nTemplate3=\nTemplate4=\nTemplate5=\nTemplate6=\n"
                                "[Template1]\nName=Upper\nWidth=10\nHeight=20\nResolution=72\nUnit=CM\n"
                                "Content=transparent\nModel=RGB Color\n"
                                "[Template2]\nName=Blanks\nWidth=10\nHeight=20\nResolution=72\nUnit=\" c m \"\n"
                                "Content=3\nModel=0\n"
                                "[Template3]\nName=Digit\nWidth=10\nHeight=20\nResolution=72\nUnit=1\n"
                                "Content=White paper\nModel=rgbcolor\n"
                                "[Template4]\nName=Too large\nWidth=400\nHeight=300\nResolution=300\nUnit=cm\n"
                                "Content=0\nModel=0\n"
                                "[Template5]\nName=No model\nWidth=10\nHeight=20\nResolution=72\nUnit=cm\n"
                                "Content=0\n"
                                "[Template6]\nName=Fine\nWidth=1\nHeight=1\nResolution=5000\nUnit=in\n"
                                "Content=1\nModel=0\n"
                                "[Template7]\nName=Not listed\nWidth=1\nHeight=1\nResolution=72\nUnit=in\n"
                                "Content=1\nModel=0\n");
        KLNewFileTemplateList list;
        QVERIFY(LoadTemplates(list, path, KLNewFileTemplate::Plain));
        QCOMPARE(TemplateNames(list), QStringList({"Upper", "Blanks", "Digit", "Fine"}));
        // The kind comes from the caller's argument, as the file holds no key for it.
        for (const auto& entry : list)
            QCOMPARE(entry->kind, int(KLNewFileTemplate::Plain));
        QCOMPARE(list[0]->widthUnit, 1);
        QCOMPARE(list[1]->widthUnit, 1);
        QCOMPARE(list[2]->widthUnit, 1);
        QCOMPARE(list[0]->content, 3);
        QCOMPARE(list[1]->content, 3);
        QCOMPARE(list[2]->content, 2);
        QCOMPARE(list[3]->resolution, 5000);

        // Missing and garbled files add nothing.
        QVERIFY(!LoadTemplates(list, dir.filePath(QStringLiteral("missing.ini")), KLNewFileTemplate::User));
        QVERIFY(!LoadTemplates(list, QString(), KLNewFileTemplate::User));
        const QString garbled = dir.filePath(QStringLiteral("garbled.ini"));
        TemplateFileWrite(garbled, QByteArray("\x01\xff[Templates\n=\n[[[\nTemplate1\n", 26));
        // The result tells whether there was a file to read, not whether it held templates: this
        // one gives true and still leaves the list at its four entries.
        QVERIFY(LoadTemplates(list, garbled, KLNewFileTemplate::User));
        QCOMPARE(list.size(), size_t(4));
    }

    // The custom entry is there whatever the file holds, and the stored TemplateIndex is returned
    // separately, -1 when it is absent or no number.
    void customTemplate_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("values"); // width, height, resolution, unit, content
        QTest::addColumn<int>("index");
        const QStringList defaults{"1024", "768", "72", "0", "0"};
        QTest::newRow("missing") << QByteArray() << defaults << -1;
        QTest::newRow("saved") << QByteArray("[General]\nTemplateIndex=4\n[CustomTemplate]\nWidth=21.000\n"
                                             "Height=29.700\nUnit=cm\nResolution=300\nContent=Transparent\n"
                                             "Model=RGB Color\n")
                               << QStringList{"21.000", "29.700", "300", "1", "3"} << 4;
        // One unusable value discards the whole group: the valid width, height and resolution go
        // back to the defaults too. The index lies outside that group and is still returned as 2.
        QTest::newRow("ft resets all") << QByteArray("[General]\nTemplateIndex=2\n[CustomTemplate]\nWidth=5\n"
                                                     "Height=5\nUnit=ft\nResolution=300\nContent=3\n")
                                       << defaults << 2;
        QTest::newRow("index abc") << QByteArray("[General]\nTemplateIndex=abc\n") << defaults << -1;
        // Keys that are merely absent take their own defaults, so the width and height given here
        // survive.
        QTest::newRow("partial group")
            << QByteArray("[CustomTemplate]\nWidth=640\nHeight=480\n") << QStringList{"640", "480", "72", "0", "0"}
            << -1;
    }

    void customTemplate()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, values);
        QFETCH(int, index);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("newfiledialog.ini"));
        // An empty array stands for no file at all, which is how the "missing" row gets its case.
        if (!file.isEmpty())
            TemplateFileWrite(path, file);
        KLNewFileTemplateList list;
        QCOMPARE(LoadCustomTemplate(list, path), index);
        QCOMPARE(list.size(), size_t(1));
        const KLNewFileTemplate& entry = *list.front();
        QCOMPARE(entry.name, QStringLiteral("Custom"));
        QCOMPARE(entry.kind, int(KLNewFileTemplate::Plain));
        QCOMPARE(QStringList({entry.width, entry.height, QString::number(entry.resolution),
                              QString::number(entry.widthUnit), QString::number(entry.content)}),
                 values);
        QCOMPARE(entry.heightUnit, entry.widthUnit);
    }

    void saveAndReadBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("templates_user.ini"));
        TemplateFileWrite(path, "[Stale]\nKey=1\n");
        KLNewFileTemplateList list;
        // Puts a Plain entry in front of the user's own. It must not turn up among the names read
        // back, which shows that the saver writes User entries alone.
        LoadCustomTemplate(list, QString());
        for (int i = 1; i <= 11; ++i)
        {
            auto entry = MakeTemplate(QStringLiteral("User %1").arg(i), QString::number(100 + i), QStringLiteral("50"),
                                      QStringLiteral("96"), QStringLiteral("px"), QStringLiteral("3"),
                                      QStringLiteral("0"));
            // MakeTemplate isn't told the kind, so it has to be set before saving or the entry
            // would be passed over.
            entry->kind = KLNewFileTemplate::User;
            list.push_back(std::move(entry));
        }
        SaveUserTemplates(list, path);
        // Saving user templates replaces the file's former content, unlike SaveCustomTemplate,
        // which leaves other groups alone.
        QVERIFY(!QSettings(path, QSettings::IniFormat).childGroups().contains(QStringLiteral("Stale")));

        KLNewFileTemplateList back;
        QVERIFY(LoadTemplates(back, path, KLNewFileTemplate::User));
        QStringList expected;
        // QSettings hands out keys in alphabetical order, so Template10 and Template11 come before
        // Template2. Eleven entries are the fewest that show this with two such keys, and back[1]
        // below is therefore User 10 with width 100 + 10 = 110.
        for (int i : {1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9})
            expected << QStringLiteral("User %1").arg(i);
        QCOMPARE(TemplateNames(back), expected);
        QCOMPARE(back[1]->width, QStringLiteral("110"));
        QCOMPARE(back[1]->resolution, 96);
        QCOMPARE(back[1]->content, 3);
        QCOMPARE(back[1]->kind, int(KLNewFileTemplate::User));
        // Content is written by name, not as the index 3, and the group numbers count the user's
        // entries from 1.
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Template10/Content")).toString(),
                 QStringLiteral("Transparent"));
    }

    void saveCustom()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("newfiledialog.ini"));
        TemplateFileWrite(path, "[CustomTemplate]\nExtra=1\n[Other]\nKeep=yes\n");
        KLNewFileTemplate entry;
        entry.name = QStringLiteral("Ignored");
        entry.width = QStringLiteral("8.500");
        entry.height = QStringLiteral("11.000");
        entry.widthUnit = entry.heightUnit = 3;
        entry.resolution = 300;
        entry.content = 2;
        SaveCustomTemplate(entry, path);
        SaveTemplateIndex(3, path);
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("CustomTemplate"));
        // Six keys are Width, Height, Unit, Resolution, Content and Model. Extra is gone, so the
        // group was emptied first, and the entry's name isn't stored.
        QCOMPARE(settings.childKeys().size(), 6);
        QCOMPARE(settings.value(QStringLiteral("Unit")).toString(), QStringLiteral("in"));
        QCOMPARE(settings.value(QStringLiteral("Content")).toString(), QStringLiteral("White paper"));
        QCOMPARE(settings.value(QStringLiteral("Model")).toString(), QStringLiteral("RGB Color"));
        QCOMPARE(settings.value(QStringLiteral("Resolution")).toString(), QStringLiteral("300"));
        // Without this the lookups below would be made inside CustomTemplate and find nothing.
        settings.endGroup();
        QCOMPARE(settings.value(QStringLiteral("Other/Keep")).toString(), QStringLiteral("yes"));
        QCOMPARE(settings.value(QStringLiteral("TemplateIndex")).toInt(), 3);

        // The loader must understand what the savers wrote: the unit stored as "in" comes back as
        // index 3, and the width keeps its zeros.
        KLNewFileTemplateList list;
        QCOMPARE(LoadCustomTemplate(list, path), 3);
        QCOMPARE(list.front()->width, QStringLiteral("8.500"));
        QCOMPARE(list.front()->widthUnit, 3);
    }

    // Without a user data folder nothing is read or written, least of all at
    // the file system's root.
    void emptyPath()
    {
        KLNewFileTemplateList list;
        QCOMPARE(LoadCustomTemplate(list, QString()), -1);
        QCOMPARE(list.front()->width, QStringLiteral("1024"));
        // SaveUserTemplates passes over Plain entries, so as User this one gives it something it
        // would write if the empty path didn't stop it.
        list.front()->kind = KLNewFileTemplate::User;
        SaveCustomTemplate(*list.front(), QString());
        SaveTemplateIndex(1, QString());
        SaveUserTemplates(list, QString());
        QVERIFY(!QFile::exists(QStringLiteral("/CustomTemplate")));
        QVERIFY(QDir::root().entryList(QStringList{QStringLiteral("*.ini")}, QDir::Files).isEmpty());
    }

    // An image counts under the same limit of 10000 pixels a side, so 12000 is refused although
    // the height would fit.
    void clipboard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("added");
        QTest::newRow("12000 x 800") << QSize(12000, 800) << false;
        QTest::newRow("800 x 600") << QSize(800, 600) << true;
    }

    void clipboard()
    {
        QFETCH(QSize, size);
        QFETCH(bool, added);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(image);
        KLNewFileTemplateList list;
        LoadCustomTemplate(list, QString());
        // The result is the new entry's position in the list, 1 behind the custom one, or -1 with
        // the list left as it was.
        QCOMPARE(AddClipboardTemplate(list), added ? 1 : -1);
        QCOMPARE(list.size(), size_t(added ? 2 : 1));
        if (added)
        {
            const KLNewFileTemplate& entry = *list.back();
            QCOMPARE(entry.name, QStringLiteral("Clipboard"));
            QCOMPARE(entry.width, QStringLiteral("800"));
            QCOMPARE(entry.height, QStringLiteral("600"));
            QCOMPARE(entry.resolution, 72);
            QCOMPARE(entry.widthUnit, 0);
            QCOMPARE(entry.content, 3);
            QCOMPARE(entry.kind, int(KLNewFileTemplate::Clipboard));
        }
        // With the clipboard emptied there is no image to offer, and the call has to report that
        // even when the list already holds a clipboard entry.
        QGuiApplication::clipboard()->clear();
        QCOMPARE(AddClipboardTemplate(list), -1);
    }

    // Names are compared without regard to case, but blanks count, unlike in the unit lookups:
    // "Custom " is a different name.
    void nameUsed()
    {
        KLNewFileTemplateList list;
        LoadCustomTemplate(list, QString());
        QVERIFY(IsTemplateNameUsed(list, QStringLiteral("custom")));
        QVERIFY(IsTemplateNameUsed(list, QStringLiteral("CUSTOM")));
        QVERIFY(!IsTemplateNameUsed(list, QStringLiteral("Custom ")));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
VARNEX_TEST_MAIN(tst_newfiletemplate)
#include "tst_newfiletemplate.moc"
