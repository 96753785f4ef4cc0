/*
 * Checks two text helpers: one that swaps an image path for its "@2x" variant when that file
 * exists, and one that turns point units of HTML font sizes into pixels. The first depends on the
 * disk and on the application's pixel ratio, so the ratio is set through the environment before
 * the application starts and a set of empty files is created before the table runs. The second is
 * compared on strings alone.
 */
#include "VNStringHelper.h"

#include <QtGui/QGuiApplication>

// Runs with a device pixel ratio of 2 (see main), the case in which the
// high-resolution variants of image files are picked.
class TestStringHelper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Guards the table below: at another ratio its "@2x" rows would fail for a reason
        // unrelated to the names.
        QCOMPARE(qGuiApp->devicePixelRatio(), 2.0);
        QVERIFY(m_dir.isValid());
        const QStringList files = {"icon.png", "icon@2x.png", "only1x.png", "a.b.png", "a.b@2x.png",
                                   "shot.", "shot@2x.", "noext", "noext@2x", "set.d/file", "set@2x.d/file",
                                   "tar.x-y", "tar@2x.x-y", "tar.x@2x-y"};
        for (const QString& name : files)
        {
            // For a name without a folder the path is ".", which already exists and counts as
            // success.
            QVERIFY(QDir(m_dir.path()).mkpath(QFileInfo(name).path()));
            QFile file(m_dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    void dpiAdjustImageName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("variant exists") << "icon.png" << "icon@2x.png";
        QTest::newRow("variant missing") << "only1x.png" << "only1x.png";
        QTest::newRow("name itself missing") << "absent.png" << "absent.png";
        QTest::newRow("last dot only") << "a.b.png" << "a.b@2x.png";
        QTest::newRow("empty extension") << "shot." << "shot@2x.";
        QTest::newRow("no extension") << "noext" << "noext";
        // The only dot belongs to the folder, so the file counts as having no extension.
        QTest::newRow("dot in folder only") << "set.d/file" << "set.d/file";
        QTest::newRow("non-word character after dot") << "tar.x-y" << "tar.x-y";
    }
    void dpiAdjustImageName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(VNStringHelper::DPIAdjustImageName(m_dir.filePath(name)), m_dir.filePath(expected));
    }

    void htmlReplaceFontSizeToPixels_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fraction") << "font-size:10.5pt" << "font-size:10.5px";
        QTest::newRow("leading dot") << "font-size:.5pt" << "font-size:.5px";
        // The number may be missing altogether; the unit is still replaced.
        QTest::newRow("no number") << "font-size:pt" << "font-size:px";
        QTest::newRow("no unit") << "font-size:10; color:red" << "font-size:10; color:red";
        QTest::newRow("pixels already") << "font-size:10px" << "font-size:10px";
        // The number has to follow the colon directly, so a space leaves the text alone.
        QTest::newRow("space before number") << "font-size: 10pt" << "font-size: 10pt";
        QTest::newRow("other property") << "margin:10pt" << "margin:10pt";
        // Case is ignored for the property but not for the unit, as the next two rows show.
        QTest::newRow("upper-case property") << "FONT-SIZE:9pt" << "FONT-SIZE:9px";
        QTest::newRow("upper-case unit") << "font-size:9PT" << "font-size:9PT";
        QTest::newRow("mixed-case unit") << "font-size:9Pt" << "font-size:9Pt";
        // Only the unit inside a font size changes; "x:1pt" and the plain text "pt" stay.
        QTest::newRow("every match")
            << "<p style=\"font-size:12pt\"><span style=\"font-size:8.25pt; x:1pt\">pt</span></p>"
            << "<p style=\"font-size:12px\"><span style=\"font-size:8.25px; x:1pt\">pt</span></p>";
        // The middle size with its upper-case unit is skipped without stopping the matches on
        // either side.
        QTest::newRow("adjacent matches") << "font-size:1ptfont-size:2PTfont-size:3pt"
                                          << "font-size:1pxfont-size:2PTfont-size:3px";
    }
    void htmlReplaceFontSizeToPixels()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(VNStringHelper::HtmlReplaceFontSizeToPixels(html), expected);
    }

private:
    // Lives as long as the test object, so the files stay in place for all rows and are removed at
    // the end.
    QTemporaryDir m_dir;
};

namespace
{
// The scale factor is read when the application object is built.
void ScaleByTwo()
{
    qputenv("QT_SCALE_FACTOR", "2");
}
} // namespace

VARNEX_TEST_MAIN_WITH_SETUP(TestStringHelper, ScaleByTwo)
#include "tst_stringhelper.moc"
