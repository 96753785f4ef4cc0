// The compiled-in tree: every image of both themes, the search path, the
// style sheets and the export defaults.
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace
{
struct ImageName
{
    QString name;
    // Set for an image that must exist in the Light tree and must be absent from the Dark one.
    bool lightOnly;
};

// The image list the generator draws from, kept beside the art sources.
QList<ImageName> ImageNames()
{
    QList<ImageName> names;
    // An unset variable or an unreadable file gives an empty list; the tests that use the list
    // compare a count, so they fail then instead of passing with nothing checked.
    QFile file(qEnvironmentVariable("VARNEX_TEST_SOURCE_DIR") + QStringLiteral("/../art/images.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    while (!file.atEnd())
    {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The marker is six characters with its leading blank, so "a.png light" becomes "a.png"
        // with lightOnly set.
        const bool lightOnly = line.endsWith(QLatin1String(" light"));
        names.append({lightOnly ? line.chopped(6) : line, lightOnly});
    }
    return names;
}

// Latin-1 maps each byte to one character, so no byte is lost or rejected. A file that cannot be
// opened gives a null string.
QString ReadLatin1(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// Selectors of a style sheet in order, comments removed.
QStringList Selectors(QString sheet)
{
    // The match is non-greedy so that it ends at the first closing mark, and the dot also matches
    // line breaks so that comments over several lines go too.
    sheet.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QStringList selectors;
    // Takes the text before each brace pair as the selector: "QLabel:hover { color: red }" gives
    // "QLabel:hover". This relies on blocks that are not nested.
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("([^{}]+)\\{[^}]*\\}")).globalMatch(sheet);
    while (it.hasNext())
        selectors.append(it.next().captured(1).simplified());
    return selectors;
}

// Names of the images a sheet refers to, in order of first use: url(theme:a.png) gives "a.png".
// Repeated names are dropped, so the count is one of distinct images.
QStringList ThemeUrls(const QString& sheet)
{
    QStringList urls;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("url\\(theme:([^)]+)\\)")).globalMatch(sheet);
    while (it.hasNext())
        urls.append(it.next().captured(1));
    urls.removeDuplicates();
    return urls;
}

// Global because a Qt message handler is a plain function with no context argument to carry a
// list.
QStringList g_warnings;
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // The offscreen platform's note on size hints says nothing about the sheet.
    if (type != QtDebugMsg && !message.contains(QLatin1String("propagateSizeHints")))
        g_warnings.append(message);
}
} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. The theme search path is global to the process, so the tests that depend on it
// set it themselves.
class TestResourceTree : public QObject
{
    Q_OBJECT
private slots:
    // Also supplies the rows of sheetUrlsExist.
    void everyImageLoads_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Light") << "Light";
        QTest::newRow("Dark") << "Dark";
    }

    void everyImageLoads()
    {
        QFETCH(QString, theme);
        const QList<ImageName> names = ImageNames();
        QCOMPARE(names.size(), 287);
        int files = 0;
        for (const ImageName& image : names)
        {
            const QString path = QStringLiteral(":/%1/%2").arg(theme, image.name);
            // The Dark tree must not hold a light-only image at all; merely skipping it would hide
            // a stray copy.
            if (image.lightOnly && theme == QLatin1String("Dark"))
            {
                QVERIFY2(!QFile::exists(path), qPrintable(path));
                continue;
            }
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
            ++files;
        }
        // Compares the folder with the list in the other direction: a file that is in the tree but
        // not in the list breaks the count. Three files in each theme are not in the image list.
        QCOMPARE(QDir(QStringLiteral(":/") + theme).entryList(QDir::Files).size(), files + 3);
        // Light has 287 images and 3 other files, 290 in all. The 287 for Dark leave 284 images,
        // which means that exactly three list entries are light-only.
        QCOMPARE(files + 3, theme == QLatin1String("Light") ? 290 : 287);
    }

    void imagesHaveTheirSizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // Four buttons in three states make twelve rows. The empty state is the plain name, such
        // as titlebarclose.png.
        for (const char* kind : {"close", "minimize", "maximize", "restore"})
            for (const char* state : {"", "_hover", "_pressed"})
            {
                const QString name = QStringLiteral("titlebar%1%2.png").arg(QLatin1String(kind), QLatin1String(state));
                QTest::newRow(qPrintable(name)) << name << QSize(128, 128);
            }
        for (const char* name : {"titlebararrow.png", "criticalicon.png", "infoicon.png", "warningicon.png", "questionicon.png"})
            QTest::newRow(name) << QString::fromLatin1(name) << QSize(128, 128);
        // Resource paths are case sensitive, so the mix of Varnex and varnex in these names has to
        // be kept as it is.
        QTest::newRow("Varnex.ico") << "Varnex.ico" << QSize(16, 16);
        QTest::newRow("varnex_16.ico") << "varnex_16.ico" << QSize(16, 16);
        QTest::newRow("varnex_32.ico") << "varnex_32.ico" << QSize(32, 32);
        QTest::newRow("varnex_48.ico") << "varnex_48.ico" << QSize(48, 48);
        QTest::newRow("Varnex.bmp") << "Varnex.bmp" << QSize(48, 48);
        QTest::newRow("varnex.jpg") << "varnex.jpg" << QSize(64, 64);
        QTest::newRow("Varnex_logo_small.png") << "Varnex_logo_small.png" << QSize(230, 61);
        QTest::newRow("SplashImage.png") << "SplashImage.png" << QSize(674, 591);
        QTest::newRow("StartupImage.bmp") << "StartupImage.bmp" << QSize(300, 230);
        QTest::newRow("defaultbatchpreview.png") << "defaultbatchpreview.png" << QSize(400, 300);
        QTest::newRow("UnknownFile.png") << "UnknownFile.png" << QSize(48, 48);
        QTest::newRow("tool-bar-brush.png") << "tool-bar-brush.png" << QSize(32, 32);
    }

    void imagesHaveTheirSizes()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        // An image that fails to load has the size 0 x 0, so a missing file fails here as well.
        for (const char* theme : {"Light", "Dark"})
            QCOMPARE(QImage(QStringLiteral(":/%1/%2").arg(QLatin1String(theme), name)).size(), size);
    }

    void highDensityImagesAreTwiceTheirBase()
    {
        int found = 0;
        for (const ImageName& image : ImageNames())
        {
            // Only the names with the @2x mark are compared; each needs its base image in both
            // themes.
            if (!image.name.contains(QLatin1String("@2x")))
                continue;
            ++found;
            // Works on a copy because remove changes the string in place.
            const QString base = QString(image.name).remove(QLatin1String("@2x"));
            for (const char* theme : {"Light", "Dark"})
            {
                const QImage big(QStringLiteral(":/%1/%2").arg(QLatin1String(theme), image.name));
                const QImage small(QStringLiteral(":/%1/%2").arg(QLatin1String(theme), base));
                // The null test is needed because two missing images would both be 0 x 0 and pass
                // the comparison of sizes.
                QVERIFY2(!small.isNull() && big.size() == small.size() * 2, qPrintable(image.name));
            }
        }
        // Guards against a loop that found nothing to compare, and has to be raised when another
        // @2x image joins the list.
        QCOMPARE(found, 7);
    }

    void cursorsHaveTheirHotSpots_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("hotSpot");
        // The points are zero-based pixel positions from the top left corner, so {3, 17} needs an
        // image at least 18 pixels high.
        const QList<QPair<const char*, QPoint>> cursors{
            {"bucket_cursor.png", {3, 17}},   {"crop_tool_cursor.png", {7, 7}},  {"finger_cur.png", {1, 0}},
            {"gradient_cursor.png", {7, 7}},  {"move_tool_cursor.png", {0, 0}},  {"pen_cursor.png", {4, 4}},
            {"pen_cursor_add.png", {4, 4}},   {"picker_cursor.png", {2, 14}},    {"red-eyes_cursor.png", {0, 0}},
            {"rotate_cursor.png", {0, 0}},    {"ruler_cursor.png", {7, 7}},      {"sampler_cursor.png", {8, 7}},
            {"shape_custom_cursor.png", {7, 7}}, {"stamp_sel_cursor.png", {7, 7}}, {"zoom-cursor.png", {16, 16}},
            {"replace_sel_cursor.png", {8, 7}}, {"unite_sel_cursor.png", {8, 7}}, {"subtract_sel_cursor.png", {8, 7}},
            {"intersect_sel_cursor.png", {8, 7}}, {"close_polygon_cursor.png", {7, 7}}};
        for (const auto& cursor : cursors)
            QTest::newRow(cursor.first) << QString::fromLatin1(cursor.first) << cursor.second;
    }

    void cursorsHaveTheirHotSpots()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, hotSpot);
        for (const char* theme : {"Light", "Dark"})
        {
            const QImage cursor(QStringLiteral(":/%1/%2").arg(QLatin1String(theme), name));
            // An image that failed to load has width 0 and stops here, before its pixels are read.
            QVERIFY(cursor.width() >= 15 && cursor.width() <= 32);
            // Has to hold before the next line, since pixel() is only defined for positions inside
            // the image.
            QVERIFY(cursor.rect().contains(hotSpot));
            // A fully transparent pixel at the hot spot would mean that the point that acts on the
            // canvas lies beside the drawn cursor.
            QVERIFY2(qAlpha(cursor.pixel(hotSpot)) > 0, "nothing drawn at the hot spot");
        }
    }

    void searchPathFindsTheChosenTheme()
    {
        // Replaces the whole list of folders for the prefix, so only the Dark tree is searched
        // from here on.
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Dark")});
        QFile close(QStringLiteral("theme:titlebarclose.png"));
        QVERIFY(close.open(QIODevice::ReadOnly));
        QFile dark(QStringLiteral(":/Dark/titlebarclose.png"));
        QVERIFY(dark.open(QIODevice::ReadOnly));
        QCOMPARE(close.readAll(), dark.readAll());
        // A light-only image: with Dark chosen it is not found, which shows that the lookup does
        // not fall back to the other theme.
        QVERIFY(QImage(QStringLiteral("theme:gear.png")).isNull());
        // A name without an extension loads because Qt's image reader tries the suffixes of the
        // formats it supports. The next check shows that a bare name with no matching file stays
        // null.
        QVERIFY(!QImage(QStringLiteral("theme:picture")).isNull());
        QVERIFY(QImage(QStringLiteral("theme:replace_selection")).isNull());

        // Switching the path takes effect at once: the same name that was missing above now loads.
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        QVERIFY(!QImage(QStringLiteral("theme:gear.png")).isNull());
        QCOMPARE(QImage(QStringLiteral("theme:picture")), QImage(QStringLiteral(":/Light/picture.png")));
    }

    void exportDefaults()
    {
        QSettings sizes(QStringLiteral(":/ExportAndShareSize.ini"), QSettings::IniFormat);
        // Read before beginGroup, because Version belongs to the [General] section, whose keys are
        // looked up without a group.
        QCOMPARE(sizes.value(QStringLiteral("Version")).toString(), QStringLiteral("2.3.0"));
        sizes.beginGroup(QStringLiteral("Sizes"));
        // Keys are numbered from 0, so the nine entries end at "8"; the nineteen resolutions below
        // end at "18" in the same way.
        QCOMPARE(sizes.childKeys().size(), 9);
        QCOMPARE(sizes.value(QStringLiteral("0")).toInt(), 262144);
        QCOMPARE(sizes.value(QStringLiteral("8")).toInt(), 10485760);

        QSettings resolutions(QStringLiteral(":/ExportAndShareResolution.ini"), QSettings::IniFormat);
        QCOMPARE(resolutions.value(QStringLiteral("Version")).toString(), QStringLiteral("2.3.0"));
        resolutions.beginGroup(QStringLiteral("Resolutions"));
        QCOMPARE(resolutions.childKeys().size(), 19);
        QCOMPARE(resolutions.value(QStringLiteral("0")).toString(), QStringLiteral("800x600"));
        QCOMPARE(resolutions.value(QStringLiteral("18")).toString(), QStringLiteral("2560x1440"));

        // The raw bytes are checked because QSettings reads both kinds of line ending and would
        // not notice a change.
        for (const char* path : {":/ExportAndShareSize.ini", ":/ExportAndShareResolution.ini"})
        {
            QFile file(QString::fromLatin1(path));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY(bytes.startsWith("[General]\r\nVersion=2.3.0\r\n"));
            // Equal counts mean that each line feed follows a carriage return; a single bare line
            // feed makes the first count larger.
            QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        }
        QCOMPARE(QFileInfo(QStringLiteral(":/license.txt")).size(), 22);
    }

    void sheetUrlsExist_data()
    {
        // Calls the other data slot directly, so both tests run once for Light and once for Dark.
        everyImageLoads_data();
    }

    void sheetUrlsExist()
    {
        QFETCH(QString, theme);
        const QStringList urls = ThemeUrls(ReadLatin1(QStringLiteral(":/%1/pixel.qss").arg(theme)));
        // The exact count also catches a sheet that could not be read, which would give no names
        // and leave the loop below with nothing to check.
        QCOMPARE(urls.size(), 53);
        // Each image is looked up in the sheet's own theme, so one that exists only in the other
        // theme fails.
        for (const QString& url : urls)
            QVERIFY2(QFile::exists(QStringLiteral(":/%1/%2").arg(theme, url)), qPrintable(url));
    }

    void sheetsShareSelectorsAndParse()
    {
        const QString light = ReadLatin1(QStringLiteral(":/Light/pixel.qss"));
        const QString dark = ReadLatin1(QStringLiteral(":/Dark/pixel.qss"));
        // Two unreadable sheets would give equal empty lists, so the comparison below needs this
        // check first.
        QVERIFY(!Selectors(light).isEmpty());
        // The lists keep the order of the sheets, so a rule that has moved fails as well as one
        // that is missing. The declarations inside the braces may differ between the themes.
        QCOMPARE(Selectors(light), Selectors(dark));
        QCOMPARE(ReadLatin1(QStringLiteral(":/Light/messageboxstyle.qss")),
                 ReadLatin1(QStringLiteral(":/Dark/messageboxstyle.qss")));

        for (const QString& theme : {QStringLiteral("Light"), QStringLiteral("Dark")})
        {
            // Must be set before the sheet is applied: both the sheet and the url(theme:...)
            // entries in it are found through this path.
            QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/") + theme});
            // Drops what the previous theme collected, so that a failure names the right sheet.
            g_warnings.clear();
            // Installed before the sheet is set, so that messages from parsing it are collected
            // too.
            const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
            qApp->setStyleSheet(ReadLatin1(QStringLiteral("theme:pixel.qss")));
            QWidget window;
            // Adding a widget to this layout makes it a child of the window, which deletes it at
            // the end of the loop pass.
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(new QPushButton(QStringLiteral("OK")));
            layout->addWidget(new QCheckBox(QStringLiteral("check")));
            layout->addWidget(new QComboBox);
            layout->addWidget(new QSpinBox);
            layout->addWidget(new QSlider(Qt::Horizontal));
            layout->addWidget(new QScrollBar(Qt::Vertical));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Renders the window with its children, so the sheet's rules are really applied and
            // drawn while messages are still being collected.
            window.grab();
            // Restored before the result is checked, so that later messages go to the handler that
            // was active before.
            qInstallMessageHandler(previous);
            // An empty sheet removes the styling from the application, which would otherwise carry
            // over into the tests that follow.
            qApp->setStyleSheet(QString());
            QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
        }
    }
};

VARNEX_TEST_MAIN(TestResourceTree)
#include "tst_resourcetree.moc"
