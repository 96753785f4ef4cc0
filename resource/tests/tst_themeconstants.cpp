// Reading the theme constants: value parsers, defaults and the two themes.
#include "KLResource.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace
{
// Writes `lines` as the "[General]" section of a constants file in a
// temporary theme folder, points the "theme" search path at it and reads it.
class ConstantsFile
{
public:
    // An empty list skips the open, so no file is created and the search path points at an empty
    // folder; missingFileGivesDefaults relies on this.
    explicit ConstantsFile(const QStringList& lines)
    {
        QFile file(dir.filePath(QStringLiteral("themeconst.ini")));
        if (!lines.isEmpty() && file.open(QIODevice::WriteOnly))
            file.write(("[General]\n" + lines.join(QLatin1Char('\n')) + "\n").toLatin1());
        // Closing flushes the text to disk before InitResource reads it below.
        file.close();
        // Replaces the whole list for "theme", so the folder or theme set by an earlier test is no
        // longer searched.
        QDir::setSearchPaths(QStringLiteral("theme"), {dir.path()});
        KLResource::InitResource();
    }

private:
    // Deletes the folder and its file when the object goes out of scope, so the reading has to
    // happen during its lifetime, as the constructor does.
    QTemporaryDir dir;
};

// Expected values in a short form: "c:r,g,b[,a]" colour, "f:size,weight"
// font without family, "m:l,t,r,b" margins, "p:x,y" point, "i:n" integer.
QVariant Expected(const QString& form)
{
    // "c:10,20,30,40" splits into the kind "c" and, after skipping the letter and the colon, n =
    // {10, 20, 30, 40}.
    const QString kind = form.left(1);
    QVector<int> n;
    for (const QString& part : form.mid(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
        n.append(part.toInt());
    if (kind == QLatin1String("c"))
        return QColor(n[0], n[1], n[2], n.size() > 3 ? n[3] : 255);
    if (kind == QLatin1String("f"))
    {
        QFont font;
        font.setPixelSize(n[0]);
        // A weight outside 1 to 98 leaves the QFont default of 50, so "f:12,0" and "f:12,50"
        // expect the same font.
        if (n[1] >= 1 && n[1] <= 98)
            font.setWeight(n[1]);
        return font;
    }
    if (kind == QLatin1String("m"))
    {
        // The rectangle only carries four margins. setCoords keeps them as left, top, right and
        // bottom, whereas the QRect constructor would take the last two as width and height.
        QRect r;
        r.setCoords(n[0], n[1], n[2], n[3]);
        return r;
    }
    if (kind == QLatin1String("p"))
        return QPoint(n[0], n[1]);
    return n.value(0);
}

// Reads one role back from KLResource and checks it against the short form. A failing check
// returns from this function only, so a caller that loops has to ask QTest whether the test has
// failed.
void CompareRole(int role, const QString& form)
{
    const QVariant actual = KLResource::GetData(KLResource::ConstRole(role));
    const QVariant expected = Expected(form);
    // Checked first because an invalid variant would turn into a default font below and hide that
    // nothing was stored.
    QVERIFY2(actual.isValid(), qPrintable(QStringLiteral("role %1 not stored").arg(role)));
    // Fonts are compared by pixel size and weight alone, since the short form carries no family
    // and comparing whole fonts would include it.
    if (expected.type() == QVariant::Font)
    {
        const QFont a = actual.value<QFont>();
        const QFont e = expected.value<QFont>();
        QCOMPARE(a.pixelSize(), e.pixelSize());
        QCOMPARE(a.weight(), e.weight());
        return;
    }
    QVERIFY2(actual == expected, qPrintable(QStringLiteral("role %1: %2 instead of %3")
                                                .arg(role)
                                                .arg(actual.toString(), form)));
}

// The two themes' columns; "-" where the theme file lacks the key (the built-in default applies).
struct ThemeRow
{
    // The number of a KLResource::ConstRole, cast back in CompareRole.
    int role;
    const char* light;
    const char* dark;
};

// Rows run from role 0 to 47 without gaps. The dark column also serves as the base for the
// expected built-in defaults, so changing a dark value can require a new entry in the map of
// missingFileGivesDefaults.
const ThemeRow kThemeRows[] = {
    {0, "c:0,0,0", "c:202,202,202"},     {1, "c:0,0,0", "c:202,202,202"},     {2, "c:0,0,0", "c:72,72,72"},
    {3, "c:0,0,0", "c:72,72,72"},        {4, "c:0,0,0", "c:202,202,202"},     {5, "c:0,0,0", "c:202,202,202"},
    {6, "c:0,0,0", "c:72,72,72"},        {7, "c:0,0,0", "c:72,72,72"},        {8, "c:202,202,202", "c:202,202,202"},
    {9, "c:202,202,202", "c:202,202,202"}, {10, "c:0,0,0", "c:0,0,0"},        {11, "f:14,75", "f:14,75"},
    {12, "f:12,75", "f:12,75"},          {13, "f:11,50", "f:11,50"},          {14, "i:3", "i:3"},
    {15, "i:7", "i:7"},                  {16, "p:2,2", "p:2,2"},              {17, "i:201", "i:201"},
    {18, "i:95", "i:95"},                {19, "i:325", "i:325"},              {20, "i:250", "i:250"},
    {21, "i:95", "i:95"},                {22, "i:95", "i:95"},                {23, "i:250", "i:250"},
    {24, "c:92,163,215", "c:78,132,196"}, {25, "c:0,0,0", "c:202,202,202"},   {26, "c:255,255,255", "c:255,255,255"},
    {27, "c:0,0,0", "c:202,202,202"},    {28, "m:5,5,5,5", "m:5,5,5,5"},      {29, "c:255,255,255", "c:115,115,115"},
    {30, "c:211,211,211", "c:102,102,102"}, {31, "m:5,0,5,0", "m:5,0,5,0"},   {32, "m:3,0,3,3", "m:3,0,3,3"},
    {33, "i:2", "i:2"},                  {34, "i:1", "i:1"},                  {35, "c:255,255,255", "c:255,255,255"},
    {36, "c:92,163,215", "c:92,163,215"}, {37, "c:0,0,0", "c:192,192,192"},   {38, "c:255,255,255", "c:0,0,0"},
    {39, "c:0,0,0", "c:255,255,255"},    {40, "i:1", "i:1"},                  {41, "i:1", "i:1"},
    {42, "c:0,0,0", "c:0,0,0"},          {43, "c:0,0,0", "c:0,0,0"},          {44, "c:202,202,202", "c:202,202,202"},
    {45, "c:150,150,150", "c:150,150,150"}, {46, "c:0,0,255", "c:0,0,255"},   {47, "c:0,0,255", "c:0,0,255"},
};
} // namespace

// KLResource holds its values between tests, so each test first sets the "theme" search path and
// calls InitResource, directly or through ConstantsFile, and then reads roles with GetData. That
// keeps the tests independent of their order.
class TestThemeConstants : public QObject
{
    Q_OBJECT
private slots:
    void parsesValues_data()
    {
        // The rows below stream their values in this column order, and parsesValues fetches them
        // by these names.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("expected");
        // Colours
        QTest::newRow("opaque colour") << "LayerTextColor = \"rgb(202, 202, 202)\"" << 25 << "c:202,202,202";
        QTest::newRow("aligned blanks") << "LayerTextColor = \"rgb(  0,  10,   5)\"" << 25 << "c:0,10,5";
        QTest::newRow("fourth number is alpha") << "LayerTextColor = \"rgba(10, 20, 30, 40)\"" << 25 << "c:10,20,30,40";
        QTest::newRow("numbers after the fourth ignored") << "LayerTextColor = \"1 2 3 4 5 6\"" << 25 << "c:1,2,3,4";
        // Only the digits count: "-5" is read as 5, not as 0 or an invalid colour.
        QTest::newRow("minus sign not read") << "LayerTextColor = \"rgb(-5, 10, 20)\"" << 25 << "c:5,10,20";
        QTest::newRow("missing numbers") << "LayerTextColor = \"rgb(7)\"" << 25 << "c:7,0,0";
        // With no number at all the result is opaque black, still a valid colour.
        QTest::newRow("colour garbage") << "LayerTextColor = \"none at all\"" << 25 << "c:0,0,0";
        // Without quotes the same kind of list gives black instead of 1,2,3, so a theme file has
        // to quote its colours.
        QTest::newRow("unquoted list") << "LayerTextColor = rgb(1, 2, 3)" << 25 << "c:0,0,0";
        // Margins and points
        QTest::newRow("margins") << "WidgetBorderMargins = \"Margins(3, 0, 3, 3)\"" << 32 << "m:3,0,3,3";
        // Numbers fill left, top, right and bottom in turn, and the ones left out become 0.
        QTest::newRow("margins partial") << "WidgetBorderMargins = \"Margins(4, 9)\"" << 32 << "m:4,9,0,0";
        QTest::newRow("margins garbage") << "WidgetBorderMargins = \"wide\"" << 32 << "m:0,0,0,0";
        QTest::newRow("point") << "StyledItemShadowTextOffset = \"QPoint(4, 6)\"" << 16 << "p:4,6";
        QTest::newRow("point single number") << "StyledItemShadowTextOffset = \"QPoint(2)\"" << 16 << "p:2,0";
        QTest::newRow("point negative") << "StyledItemShadowTextOffset = \"QPoint(-3, -1)\"" << 16 << "p:3,1";
        // Integers
        QTest::newRow("integer") << "ImageStylePanelWidth = 400" << 19 << "i:400";
        // Plain integers keep their sign, unlike the numbers inside colours and points.
        QTest::newRow("integer negative") << "ImageStylePanelWidth = -12" << 19 << "i:-12";
        QTest::newRow("integer garbage") << "ImageStylePanelWidth = wide" << 19 << "i:0";
        // Fonts (family checked separately)
        QTest::newRow("font empty family") << "StyleItemFont = \"Font(\\\"\\\", 8, -1)\"" << 11 << "f:8,-1";
        // 99 lies just above the accepted range, so the size 12 is taken and the weight stays at
        // the default 50.
        QTest::newRow("font weight 99 ignored") << "StyleItemFont = \"Font(\\\"\\\", 12, 99)\"" << 11 << "f:12,0";
        QTest::newRow("font weight 0 ignored") << "StyleItemFont = \"Font(\\\"\\\", 12, 0)\"" << 11 << "f:12,0";
        QTest::newRow("font weight 98 kept") << "StyleItemFont = \"Font(\\\"\\\", 12, 98)\"" << 11 << "f:12,98";
        // A value without a quoted family is dropped whole: the result is 10 pixels at weight 50,
        // neither the 12 and 75 written here nor the 10 and 75 this role has when its key is
        // missing.
        QTest::newRow("font without quotes") << "StyleItemFont = \"Font(12, 75)\"" << 11 << "f:10,50";
        QTest::newRow("font unbalanced quote") << "StyleItemFont = \"Font(\\\"Arial, 12, 75)\"" << 11 << "f:10,50";
        QTest::newRow("font size only") << "StyleItemFont = \"Font(\\\"\\\", 16)\"" << 11 << "f:16,50";
        QTest::newRow("font no numbers") << "StyleItemFont = \"Font(\\\"\\\")\"" << 11 << "f:10,50";
    }

    void parsesValues()
    {
        QFETCH(QString, line);
        QFETCH(int, role);
        QFETCH(QString, expected);
        ConstantsFile file({line});
        CompareRole(role, expected);
    }

    void fontFamilyAndWeight()
    {
        ConstantsFile file({QStringLiteral("StyleItemFont = \"Font(\\\"Arial\\\", 12, 75)\"")});
        const QFont font = KLResource::GetData(KLResource::StyleItemFont).value<QFont>();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pixelSize(), 12);
        QCOMPARE(font.weight(), 75);
    }

    void colourAbove255StaysUnclamped()
    {
        // The parser hands 300 to QColor::setRgb as it stands, which gives an invalid colour.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QColor::setRgb")));
        // The expected warning is registered before this line because the reading may already emit
        // it; QTest also fails the test if the warning never comes.
        ConstantsFile file({QStringLiteral("LayerTextColor = \"rgb(300, 0, 0)\"")});
        QVERIFY(!KLResource::GetData(KLResource::LayerTextColor).value<QColor>().isValid());
    }

    void missingFileGivesDefaults()
    {
        ConstantsFile file({});
        for (const ThemeRow& row : kThemeRows)
        {
            // The defaults agree with the dark theme apart from these roles.
            static const QMap<int, QString> defaults{{2, "c:62,62,62"},    {3, "c:62,62,62"},   {4, "c:62,62,62"},
                                                     {6, "c:62,62,62"},    {7, "c:62,62,62"},   {11, "f:10,75"},
                                                     {12, "f:10,75"},      {13, "f:8,-1"},      {27, "c:0,0,0"},
                                                     {29, "c:115,115,115"}, {30, "c:128,128,128"}, {33, "i:1"},
                                                     {35, "c:0,0,0"},      {36, "c:255,255,255"}, {37, "c:255,255,255"},
                                                     {38, "c:255,255,255"}, {39, "c:0,0,0"}};
            // Role 2 is in the map and expects 62,62,62 instead of the dark 72,72,72; role 0 is
            // not, so it falls back to the dark 202,202,202.
            CompareRole(row.role, defaults.value(row.role, QLatin1String(row.dark)));
        }
        QCOMPARE(KLResource::GetData(KLResource::BrushIconColor).value<QColor>(), QColor(Qt::black));
    }

    void rolesOutsideTheTableAreInvalid()
    {
        ConstantsFile file({});
        // 48 is the first number after the last table row and -1 the one before the first; both
        // must give an invalid variant rather than a default.
        QVERIFY(!KLResource::GetData(KLResource::ConstRole(48)).isValid());
        QVERIFY(!KLResource::GetData(KLResource::ConstRole(-1)).isValid());
    }

    void secondCallRereads()
    {
        {
            // The inner scope removes the first folder before the second file is written, so a
            // value of 2 afterwards can only come from a fresh read.
            ConstantsFile file({QStringLiteral("ImageStylePanelWidth = 1")});
            QCOMPARE(KLResource::GetData(KLResource::ImageStylePanelWidth).toInt(), 1);
        }
        ConstantsFile file({QStringLiteral("ImageStylePanelWidth = 2")});
        QCOMPARE(KLResource::GetData(KLResource::ImageStylePanelWidth).toInt(), 2);
    }

    void themesGiveTheirColumns_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Light") << "Light";
        QTest::newRow("Dark") << "Dark";
    }

    void themesGiveTheirColumns()
    {
        QFETCH(QString, theme);
        // The theme name doubles as the resource folder, giving ":/Light" or ":/Dark", and as the
        // selector of the table column below.
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/") + theme});
        KLResource::InitResource();
        for (const ThemeRow& row : kThemeRows)
        {
            CompareRole(row.role, QLatin1String(theme == QLatin1String("Light") ? row.light : row.dark));
            // Stops at the first wrong role, because the return inside CompareRole does not leave
            // this loop.
            if (QTest::currentTestFailed())
                return;
        }
        // The themes name no family.
        QCOMPARE(KLResource::GetData(KLResource::StyleItemFont).value<QFont>().family(), QFont().family());
    }
};

VARNEX_TEST_MAIN(TestThemeConstants)
#include "tst_themeconstants.moc"
