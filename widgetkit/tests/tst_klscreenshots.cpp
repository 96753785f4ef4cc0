// A warning box as it looks in each theme: the colours of its title bar,
// content, border and icon in a grab of the window. Runs offscreen and, in a
// ctest entry of its own, on a virtual X server.
#include "KLMessageBox.h"
#include "KLTitleBar.h"
#include "WidgetkitTestTheme.h"

#include <QtWidgets/QLabel>

namespace
{
// Compares channel by channel, limits included, and ignores alpha. With the default tolerance, 102
// accepts 99 to 105.
bool Near(QRgb pixel, const QColor& colour, int tolerance = 3)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
           && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// All three colour channels must lie within low to high, both included. Used where a theme is
// described by a range of brightness and not by one colour.
bool Between(QRgb pixel, int low, int high)
{
    for (int channel : {qRed(pixel), qGreen(pixel), qBlue(pixel)})
        if (channel < low || channel > high)
            return false;
    return true;
}

QString Describe(QRgb pixel)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel)).arg(qAlpha(pixel));
}
} // namespace

class TestKLScreenshots : public QObject
{
    Q_OBJECT
private slots:
    // Only the font is set once for all rows; the theme changes with each row and is set in
    // warningBox().
    void initTestCase()
    {
        WidgetkitTest::UseDejaVuSans();
    }

    void warningBox_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("content");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<int>("titleLow");
        QTest::addColumn<int>("titleHigh");
        QTest::addColumn<QColor>("icon");
        // The content, the border and the two title limits are grey levels that differ between the
        // themes, so a box still drawn in the other theme's colours fails.
        QTest::newRow("Dark") << "Dark" << QColor(102, 102, 102) << QColor(76, 76, 76) << 54 << 72
                              << QColor(0xe0, 0xa0, 0x20);
        QTest::newRow("Light") << "Light" << QColor(211, 211, 211) << QColor(174, 174, 174) << 179 << 230
                               << QColor(0xd8, 0x90, 0x18);
    }

    void warningBox()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, content);
        QFETCH(QColor, border);
        QFETCH(int, titleLow);
        QFETCH(int, titleHigh);
        QFETCH(QColor, icon);
        // Set before the box is constructed, so that it is built under this row's theme.
        WidgetkitTest::UseTheme(theme);

        KLMessageBox box;
        box.setWindowTitle(QStringLiteral("Warning"));
        box.SetText(QStringLiteral("The file could not be saved."));
        // The shared icons were read in the first theme; show this theme's own.
        box.SetIcon(QPixmap::fromImage(QImage(QStringLiteral("theme:warningicon.png"))
                                           .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        box.AddButtons(KLMessageBox::Yes | KLMessageBox::No);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The window's opacity rises after it is shown; waiting for 1.0 means the grab is taken
        // once the fade-in is over.
        QTRY_COMPARE(box.windowOpacity(), 1.0);
        const QImage shot = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Saved before any check, so a failing run still leaves its picture behind, one for each
        // theme.
        shot.save(QStringLiteral("%1/warning-%2.png").arg(QDir::tempPath(), theme));

        // These lookups depend on the object names set by the widgets. A renamed widget would give
        // null here.
        QWidget* mainContent = box.findChild<QWidget*>(QStringLiteral("KLWIDGETMAINCONTENT"));
        QWidget* title = box.TitleBar()->findChild<QWidget*>(QStringLiteral("TITLECONTENT"));
        // The sample points sit near edges, away from text and buttons: 4 pixels in from the
        // content's lower left corner, then 1 and 2 pixels in at half height. They are mapped to
        // the box and used directly as image coordinates, which holds at a device pixel ratio of
        // 1.
        const QPoint contentPoint = box.Content()->mapTo(&box, QPoint(4, box.Content()->height() - 4));
        const QPoint borderPoint = mainContent->mapTo(&box, QPoint(1, mainContent->height() / 2));
        const QPoint titlePoint = title->mapTo(&box, QPoint(2, title->height() / 2));

        QVERIFY2(Near(shot.pixel(contentPoint), content), qPrintable(Describe(shot.pixel(contentPoint))));
        QVERIFY2(Near(shot.pixel(borderPoint), border), qPrintable(Describe(shot.pixel(borderPoint))));
        QVERIFY2(Between(shot.pixel(titlePoint), titleLow, titleHigh), qPrintable(Describe(shot.pixel(titlePoint))));

        QLabel* iconLabel = box.findChild<QLabel*>(QStringLiteral("KLMESSBOXICONLABEL"));
        QVERIFY(iconLabel->isVisible());
        const QRect iconRect(iconLabel->mapTo(&box, QPoint(0, 0)), iconLabel->size());
        int iconPixels = 0;
        // The right and bottom of a QRect are inclusive, hence <= in both loops.
        for (int y = iconRect.top(); y <= iconRect.bottom(); ++y)
            for (int x = iconRect.left(); x <= iconRect.right(); ++x)
                iconPixels += Near(shot.pixel(x, y), icon, 24) ? 1 : 0;
        // The icon was scaled to at most 48 by 48, or 2304 pixels, so this asks for roughly an
        // eighth of it in the theme's colour. Smooth scaling blends colours at the edges, which is
        // why the tolerance is 24 and not 3.
        QVERIFY2(iconPixels > 300, qPrintable(QString::number(iconPixels)));
    }
};

VARNEX_TEST_MAIN(TestKLScreenshots)
#include "tst_klscreenshots.moc"
