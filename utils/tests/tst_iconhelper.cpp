/*
 * Checks that VNIconHelper makes the disabled look by cutting alpha to a third while leaving
 * colour, size and pixel ratio alone, and that its icons use that pixmap for the disabled mode.
 * Pixels go in through PixmapOf and come back through ArgbOf, so both helpers have to keep alpha
 * and colour exact for the comparisons to mean anything.
 */
#include "VNIconHelper.h"


#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtTest/QtTest>

namespace
{
QPixmap PixmapOf(const QVector<QRgb>& pixels)
{
    QImage image(pixels.size(), 1, QImage::Format_ARGB32);
    for (int x = 0; x < pixels.size(); ++x)
        image.setPixel(x, 0, pixels[x]);
    // Without this flag an image whose pixels are all opaque could be stored without an alpha
    // channel.
    return QPixmap::fromImage(image, Qt::NoOpaqueDetection);
}

QImage ArgbOf(const QPixmap& pixmap)
{
    // Converts back to plain ARGB, so that the channels read are not multiplied by alpha.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

// Runs at a device pixel ratio of 1, so image names are taken as written.
class TestIconHelper : public QObject
{
    Q_OBJECT
private slots:
    void disabledPixmapDividesAlphaByThree_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QRgb>("expected");
        // Raster pixmaps hold premultiplied pixels; these channel values come back
        // from that storage unchanged (alpha 0 drops the colour), so any colour
        // change shows.
        QTest::newRow("opaque") << qRgba(255, 0, 255, 255) << qRgba(255, 0, 255, 85);
        QTest::newRow("opaque colour") << qRgba(51, 102, 153, 255) << qRgba(51, 102, 153, 85);
        // 2 / 3 is 0 in whole numbers, and a pixel of alpha 0 loses its colour.
        QTest::newRow("alpha 2") << qRgba(255, 255, 255, 2) << qRgba(0, 0, 0, 0);
        QTest::newRow("alpha 3") << qRgba(255, 255, 255, 3) << qRgba(255, 255, 255, 1);
        // 128 / 3 is cut to 42, not rounded to 43.
        QTest::newRow("alpha 128") << qRgba(0, 255, 0, 128) << qRgba(0, 255, 0, 42);
        QTest::newRow("transparent") << qRgba(0, 0, 0, 0) << qRgba(0, 0, 0, 0);
    }
    void disabledPixmapDividesAlphaByThree()
    {
        QFETCH(QRgb, pixel);
        QFETCH(QRgb, expected);
        // Two equal pixels show that the change reaches beyond the first one.
        const QImage disabled = ArgbOf(VNIconHelper::DisabledPixmap(PixmapOf({pixel, pixel})));
        QCOMPARE(disabled.size(), QSize(2, 1));
        // Compared as hexadecimal text, so a failure shows the channels readably.
        QCOMPARE(QString::number(disabled.pixel(0, 0), 16), QString::number(expected, 16));
        QCOMPARE(disabled.pixel(1, 0), disabled.pixel(0, 0));
    }

    void disabledPixmapKeepsSizeAndRatio()
    {
        // This format has no alpha channel, so the result has to gain one to hold 85.
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(qRgb(10, 20, 30));
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(2.0);

        const QPixmap disabled = VNIconHelper::DisabledPixmap(pixmap);
        // QPixmap::size counts device pixels, so a ratio of 2 does not halve it.
        QCOMPARE(disabled.size(), QSize(6, 4));
        QCOMPARE(disabled.devicePixelRatio(), 2.0);
        QVERIFY(disabled.hasAlphaChannel());
        QCOMPARE(qAlpha(ArgbOf(disabled).pixel(5, 3)), 85);
    }

    void disabledPixmapOfNullIsNull()
    {
        QVERIFY(VNIconHelper::DisabledPixmap(QPixmap()).isNull());
    }

    void disabledIconShowsDisabledPixmapInBothStates()
    {
        const QIcon icon = VNIconHelper::DisabledIcon(PixmapOf(QVector<QRgb>(4, qRgba(0, 0, 255, 255))));
        const QSize size(4, 1);
        QCOMPARE(qAlpha(ArgbOf(icon.pixmap(size, QIcon::Normal, QIcon::Off)).pixel(0, 0)), 255);
        // Without a pixmap for the disabled mode QIcon would derive its own from the normal one;
        // the exact colour with alpha 85 shows that the helper's is used.
        QCOMPARE(ArgbOf(icon.pixmap(size, QIcon::Disabled, QIcon::Off)).pixel(0, 0), qRgba(0, 0, 255, 85));
        QCOMPARE(ArgbOf(icon.pixmap(size, QIcon::Disabled, QIcon::On)).pixel(0, 0), qRgba(0, 0, 255, 85));
    }

    void disabledIconLoadsTheNamedFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(qRgba(255, 0, 0, 255));
        QVERIFY(image.save(dir.filePath("tool.png")));
        // Below a ratio of 2 the high-resolution variant is never picked.
        QVERIFY(image.scaled(6, 4).save(dir.filePath("tool@2x.png")));

        const QIcon icon = VNIconHelper::DisabledIcon(dir.filePath("tool.png"));
        // A single size of 3 by 2 proves that the 6 by 4 file was not added as well.
        QCOMPARE(icon.availableSizes(QIcon::Disabled, QIcon::Off), QList<QSize>{QSize(3, 2)});
        QCOMPARE(ArgbOf(icon.pixmap(QSize(3, 2), QIcon::Disabled, QIcon::Off)).pixel(2, 1), qRgba(255, 0, 0, 85));
    }
};

VARNEX_TEST_MAIN(TestIconHelper)

#include "tst_iconhelper.moc"
