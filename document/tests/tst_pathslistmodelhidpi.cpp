// The paths list model's thumbnails on a screen of pixel ratio 2: twice the
// pixels for the same box, with the grey background, the white shape, the
// black outline and the one-pixel frame.

#include "KLPathsListModel.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>

namespace
{
void HiDpiPathsScaleByTwo()
{
    qputenv("QT_SCALE_FACTOR", "2");
}

KLPathNodes HiDpiPathsSquare(double x, double y, double side)
{
    return {KLPathElement(QPointF(x, y), KLPathElement::StartPoint),
            KLPathElement(QPointF(x + side, y), KLPathElement::LinePoint),
            KLPathElement(QPointF(x + side, y + side), KLPathElement::LinePoint),
            KLPathElement(QPointF(x, y + side), KLPathElement::LinePoint),
            KLPathElement(QPointF(x, y), KLPathElement::LinePoint)};
}
} // namespace

class tst_pathslistmodelhidpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(qGuiApp->devicePixelRatio(), 2.0); }

    void thumbnail_data()
    {
        QTest::addColumn<QSize>("space");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("wide") << QSize(1000, 500) << QSize(96, 48);
        QTest::newRow("tall") << QSize(500, 1000) << QSize(48, 96);
        QTest::newRow("square") << QSize(300, 300) << QSize(96, 96);
    }

    void thumbnail()
    {
        QFETCH(QSize, space);
        QFETCH(QSize, pixels);
        KLPathsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetSpaceSize(space);
        // A square over the middle half of the canvas.
        const double side = qMin(space.width(), space.height()) / 2.0;
        const QPointF corner((space.width() - side) / 2, (space.height() - side) / 2);
        model.PushBackPath(KLPath{qMakePair(HiDpiPathsSquare(corner.x(), corner.y(), side), 0)},
                           QStringLiteral("middle"));
        const QImage image = model.item(0)->data(Qt::DecorationRole).value<QImage>();
        QCOMPARE(image.size(), pixels);
        QCOMPARE(image.devicePixelRatio(), 2.0);
        const int w = pixels.width();
        const int h = pixels.height();
        const QRgb black = qRgb(0, 0, 0);
        // The frame is one device pixel wide.
        QCOMPARE(image.pixel(0, h / 2), black);
        QCOMPARE(image.pixel(w - 1, h / 2), black);
        QCOMPARE(image.pixel(w / 2, 0), black);
        QCOMPARE(image.pixel(w / 2, h - 1), black);
        QCOMPARE(image.pixel(1, 1), qRgb(128, 128, 128));
        QCOMPARE(image.pixel(w - 2, h - 2), qRgb(128, 128, 128));
        QCOMPARE(image.pixel(w / 2, h / 2), qRgb(255, 255, 255));
        // The square's outline: black on its left edge, one device pixel wide.
        const int left = qRound(corner.x() * w / space.width());
        int blackRun = 0;
        for (int x = left - 2; x <= left + 2; ++x)
            blackRun += image.pixel(x, h / 2) == black ? 1 : 0;
        QCOMPARE(blackRun, 1);
    }
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_pathslistmodelhidpi, HiDpiPathsScaleByTwo)
#include "tst_pathslistmodelhidpi.moc"
