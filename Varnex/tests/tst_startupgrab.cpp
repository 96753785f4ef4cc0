// The editor's own start-up on a real X screen (run under xvfb-run; skipped
// elsewhere): the editor runs in an installation tree with the built image
// file and edit-tools plug-ins, once with no file, where the menu bar, a dock
// and the document area show the theme's colours, and once with a PNG of four
// flat quadrants named on the command line, which opens at 100 % under the
// title "Varnex: quad.png" with one entry in the documents list. Each time the
// panels stand clear of the menus, the tool bar and each other. Both themes;
// the grabs are kept beside the test's temporary files.
#include "VarnexTree.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QtTest>

namespace
{
// What the editor printed about its grab.
struct StartupGrabReport
{
    QString title;
    int entries = -1;
    double scale = 0.0;
    QHash<QString, QRect> rects;
    // Document pixel -> screen point.
    QList<QPair<QPoint, QPoint>> pixels;
};

StartupGrabReport StartupGrabParse(const QByteArray& output)
{
    StartupGrabReport report;
    for (const QString& line : QString::fromLocal8Bit(output).split(QLatin1Char('\n')))
    {
        const QStringList words = line.split(QLatin1Char(' '));
        if (line.startsWith(QLatin1String("TITLE ")))
            report.title = line.mid(6);
        else if (words.first() == QLatin1String("ENTRIES") && words.size() == 2)
            report.entries = words.at(1).toInt();
        else if (words.first() == QLatin1String("SCALE") && words.size() == 2)
            report.scale = words.at(1).toDouble();
        else if (words.first() == QLatin1String("RECT") && words.size() == 6)
            report.rects.insert(words.at(1), QRect(words.at(2).toInt(), words.at(3).toInt(), words.at(4).toInt(),
                                                   words.at(5).toInt()));
        else if (words.first() == QLatin1String("PIXEL") && words.size() == 5)
            report.pixels << qMakePair(QPoint(words.at(1).toInt(), words.at(2).toInt()),
                                       QPoint(words.at(3).toInt(), words.at(4).toInt()));
    }
    return report;
}

// The colour most pixels of the area have.
QRgb StartupGrabCommonColour(const QImage& grab, const QRect& area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area & grab.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[grab.pixel(x, y) & 0xFFFFFFu];
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
        {
            most = it.value();
            common = it.key();
        }
    return common;
}

// The first start's layout: every floating panel lies on the screen, below the
// menu bar and the tool bar, and over none of the docked panels; the docked
// panels and the document area do not overlap either.
void StartupGrabCheckLayout(const StartupGrabReport& report, const QRect& screen)
{
    const QRect menuBar = report.rects.value(QStringLiteral("menubar"));
    const QRect toolBar = report.rects.value(QStringLiteral("toolbar"));
    const QRect area = report.rects.value(QStringLiteral("area"));
    QVERIFY(!menuBar.isEmpty());
    QVERIFY(!area.isEmpty());
    QList<QRect> docked;
    for (auto it = report.rects.cbegin(); it != report.rects.cend(); ++it)
        if (it.key().startsWith(QLatin1String("docked:")))
        {
            QVERIFY2(!it.value().intersects(area), qPrintable(it.key()));
            for (const QRect& other : qAsConst(docked))
                QVERIFY2(!it.value().intersects(other), qPrintable(it.key()));
            docked << it.value();
        }
    QVERIFY2(report.rects.contains(QStringLiteral("docked:m_pLayersWidget")), "the layers panel is not shown");
    for (auto it = report.rects.cbegin(); it != report.rects.cend(); ++it)
    {
        if (!it.key().startsWith(QLatin1String("floating:")))
            continue;
        const QRect panel = it.value();
        QVERIFY2(screen.contains(panel), qPrintable(it.key()));
        QVERIFY2(panel.top() > menuBar.bottom() && !panel.intersects(toolBar), qPrintable(it.key()));
        for (const QRect& dock : qAsConst(docked))
            QVERIFY2(!panel.intersects(dock), qPrintable(it.key()));
    }
}

class StartupGrabTree
{
public:
    bool Make()
    {
        if (!m_tree.Make(QStringLiteral("Varnex"), false,
                         VarnexTestTree::Tree::Everything & ~VarnexTestTree::Tree::Plugins))
            return false;
        return m_tree.CopyPlugins({QStringLiteral(VARNEX_PLUGIN_IMAGEFILES), QStringLiteral(VARNEX_PLUGIN_EDITTOOLS)});
    }

    // Runs the editor in the mode with the arguments, on the X screen.
    QByteArray Run(const QByteArray& mode, const QStringList& arguments, const QString& grab = QString())
    {
        QProcess process;
        m_tree.Prepare(process, mode);
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("VARNEX_PROBE_GRAB"), grab);
        process.setProcessEnvironment(environment);
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForFinished(120000))
        {
            process.kill();
            process.waitForFinished();
        }
        return process.readAllStandardOutput();
    }

    QString Path(const QString& relative) const { return m_tree.Path(relative); }

private:
    VarnexTestTree::Tree m_tree;
};
} // namespace

class tst_StartupGrab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen (xvfb-run)");
    }

    void startup_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QRgb>("menuBar");
        QTest::addColumn<QRgb>("dock");
        QTest::addColumn<QRgb>("area");
        QTest::newRow("Dark") << "Dark" << qRgb(102, 102, 102) << qRgb(102, 102, 102) << qRgb(62, 62, 62);
        QTest::newRow("Light") << "Light" << qRgb(211, 211, 211) << qRgb(211, 211, 211) << qRgb(190, 190, 190);
    }

    void startup()
    {
        QFETCH(QString, theme);
        QFETCH(QRgb, menuBar);
        QFETCH(QRgb, dock);
        QFETCH(QRgb, area);
        StartupGrabTree tree;
        QVERIFY(tree.Make());
        tree.Run("theme:" + theme.toLatin1(), {});

        const QString emptyGrab = QDir(QDir::tempPath()).filePath(QStringLiteral("startup_empty_%1.png").arg(theme.toLower()));
        const StartupGrabReport empty = StartupGrabParse(tree.Run("grab", {}, emptyGrab));
        const QImage emptyImage(emptyGrab);
        QVERIFY(!emptyImage.isNull());
        for (const char* part : {"menubar", "dock", "area"})
            QVERIFY2(empty.rects.contains(QLatin1String(part)), part);
        QCOMPARE(StartupGrabCommonColour(emptyImage, empty.rects.value(QStringLiteral("menubar"))), menuBar & 0xFFFFFFu);
        QCOMPARE(StartupGrabCommonColour(emptyImage, empty.rects.value(QStringLiteral("dock"))), dock & 0xFFFFFFu);
        QCOMPARE(StartupGrabCommonColour(emptyImage, empty.rects.value(QStringLiteral("area"))), area & 0xFFFFFFu);
        StartupGrabCheckLayout(empty, emptyImage.rect());
        QVERIFY2(empty.rects.contains(QStringLiteral("floating:m_pStylePanel")), "the first start shows no style panel");

        // Four flat quadrants: red, green over blue, yellow.
        QImage quad(200, 160, QImage::Format_RGB32);
        const QRgb colours[4] = {qRgb(220, 30, 30), qRgb(30, 200, 60), qRgb(40, 60, 220), qRgb(230, 210, 40)};
        for (int y = 0; y < quad.height(); ++y)
            for (int x = 0; x < quad.width(); ++x)
                quad.setPixel(x, y, colours[(y >= 80 ? 2 : 0) + (x >= 100 ? 1 : 0)]);
        const QString quadPath = tree.Path(QStringLiteral("quad.png"));
        QVERIFY(quad.save(quadPath));
        const QString documentGrab =
            QDir(QDir::tempPath()).filePath(QStringLiteral("startup_quad_%1.png").arg(theme.toLower()));
        const StartupGrabReport opened = StartupGrabParse(tree.Run("grab", {quadPath}, documentGrab));
        const QImage openedImage(documentGrab);
        QVERIFY(!openedImage.isNull());
        QCOMPARE(opened.title, QStringLiteral("Varnex: quad.png"));
        QCOMPARE(opened.entries, 1);
        QCOMPARE(opened.scale, 1.0);
        StartupGrabCheckLayout(opened, openedImage.rect());
        QCOMPARE(opened.pixels.size(), 4);
        for (const auto& pixel : opened.pixels)
        {
            const QRgb expected = colours[(pixel.first.y() >= 80 ? 2 : 0) + (pixel.first.x() >= 100 ? 1 : 0)];
            QCOMPARE(openedImage.pixel(pixel.second) & 0xFFFFFFu, expected & 0xFFFFFFu);
        }
    }
};

VARNEX_TEST_MAIN(tst_StartupGrab)
#include "tst_startupgrab.moc"
