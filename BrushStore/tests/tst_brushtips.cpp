// The tips of the three brushes: defaults, setters' ranges, outlines, tip
// images, size dynamics and previews, each brush made by the built file's
// factory.
#include "BrushStoreFixture.h"

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtTest/QTest>

using BrushStoreTest::LoadedBrushStore;

namespace
{
// Checks how brush settings turn into tips: each test makes brushes through the store, changes
// them with setters and looks at the outline, the tip image, the sizes of the dynamics or the
// previews. Results are judged by image size, by alpha at chosen pixels and by cacheKey, which
// shows whether an image was reused or drawn anew. Expected alphas come from smooth gradients and
// are compared with a tolerance of 2, while the pixmap tests expect exact pixels.
int TipsAlphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// A picture whose left half is black and right half white, both opaque.
QImage TipsHalfBlack(int width, int height)
{
    // Black turns opaque in a pixmap tip and white transparent, as pixmapPixelRule shows, so the
    // halves can be told apart by alpha. For a width of 600 the columns 0 to 299 are black.
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    return picture;
}
} // namespace

class tst_brushtips : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("image");
        QTest::newRow("round") << BrushStoreTest::RoundKind << QSize(16, 16);
        QTest::newRow("pixmap") << BrushStoreTest::PixmapKind << QSize(16, 16);
        QTest::newRow("soft round at full hardness") << BrushStoreTest::SoftRoundKind << QSize(16, 16);
    }
    void defaults()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, image);
        LoadedBrushStore store;
        IBrush* brush = store.Make(kind);
        QCOMPARE(brush->GetSize(), 16);
        QCOMPARE(brush->GetHardness(), 100.0);
        QCOMPARE(brush->GetSpacing(), 10.0);
        QCOMPARE(brush->GetRoundness(), 100.0);
        QCOMPARE(brush->GetAngle(), 0.0);
        QCOMPARE(brush->GetAirbrushIntensity(), 0.5);
        // Roundness is the one switch checked here that starts on; at a roundness of 100 percent
        // it changes nothing in the outline.
        QVERIFY(brush->GetUseRoundness());
        QVERIFY(!brush->GetUseAirbrush() && !brush->GetFlipX() && !brush->GetFlipY());
        QCOMPARE(BrushStoreTest::Shape(brush)->GetSizeDynamicsSteps(), 0);
        QCOMPARE(BrushStoreTest::Shape(brush)->GetSizeDynamicsMinSize(), 0.0);
        QCOMPARE(BrushStoreTest::Colors(brush)->GetColorDynamicsSteps(), 0);
        QCOMPARE(brush->GetImage().size(), image);
        // The pixel tests read alpha straight from tips, so the format with an alpha channel that
        // is not premultiplied matters to them.
        QCOMPARE(brush->GetImage().format(), QImage::Format_ARGB32);
        // At full hardness the soft round tip is as large as its size, so image, bounding size and
        // outline agree for all three kinds. softRoundStops covers the cases where they part.
        QCOMPARE(brush->GetBoundingSize(), QSize(16, 16));
        QCOMPARE(brush->GetShape().boundingRect(), QRectF(0, 0, 16, 16));
    }

    void roundGeometry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("roundness");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QSizeF>("outline");
        QTest::addColumn<QSize>("image");
        for (const QString& kind : {BrushStoreTest::RoundKind, BrushStoreTest::SoftRoundKind})
        {
            const QByteArray k = kind == BrushStoreTest::RoundKind ? "round" : "soft round";
            // Roundness is the height in percent of the size: 20 * 50 / 100 = 10. The image is
            // expected one pixel larger than the outline on the flattened side, 11 for 10, while
            // the full side stays at 20.
            QTest::newRow(k + ", roundness 50") << kind << 20 << 50.0 << 0.0 << QSizeF(20, 10) << QSize(20, 11);
            // 1 percent of 20 would be 0.2, so the outline height is held at 1 and the image gets
            // 2 rows.
            QTest::newRow(k + ", roundness 1 keeps a height of 1")
                << kind << 20 << 1.0 << 0.0 << QSizeF(20, 1) << QSize(20, 2);
            // A quarter turn swaps the sides of the outline and of the image.
            QTest::newRow(k + ", angle 90") << kind << 20 << 50.0 << 90.0 << QSizeF(10, 20) << QSize(11, 20);
            QTest::newRow(k + ", size 0") << kind << 0 << 100.0 << 0.0 << QSizeF(0, 0) << QSize(0, 0);
        }
    }
    void roundGeometry()
    {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QFETCH(double, roundness);
        QFETCH(double, angle);
        QFETCH(QSizeF, outline);
        QFETCH(QSize, image);
        LoadedBrushStore store;
        IBrush* brush = store.Make(kind);
        brush->SetSize(size);
        brush->SetRoundness(roundness);
        brush->SetAngle(angle);
        const QRectF bounds = brush->GetShape().boundingRect();
        // The outline is expected to start at the origin after flattening and turning too, not to
        // stay centred on it.
        QCOMPARE(bounds.topLeft(), QPointF(0, 0));
        // A turn can leave the sides a rounding error away from 10 and 20, so they are compared
        // with a small margin.
        QVERIFY2(qAbs(bounds.width() - outline.width()) < 1e-6 && qAbs(bounds.height() - outline.height()) < 1e-6,
                 qPrintable(QStringLiteral("%1 x %2").arg(bounds.width()).arg(bounds.height())));
        QCOMPARE(brush->GetImage().size(), image);
        QCOMPARE(brush->GetImage().isNull(), size == 0);
        // The bounding size follows the size setting alone and takes no account of roundness or
        // angle.
        QCOMPARE(brush->GetBoundingSize(), QSize(size, size));
    }

    void setterRanges_data()
    {
        // The number picks a setter and its getter in the switch of setterRanges. All values
        // travel as doubles, and the whole numbers among them convert to int without loss.
        QTest::addColumn<int>("which");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("hardness 150") << 0 << 150.0 << 100.0;
        QTest::newRow("hardness -5") << 0 << -5.0 << 0.0;
        // Spacing is held between 1 and 1000, so unlike the other limited settings it can never
        // become 0 through its setter.
        QTest::newRow("spacing 0") << 1 << 0.0 << 1.0;
        QTest::newRow("spacing 5000") << 1 << 5000.0 << 1000.0;
        QTest::newRow("size -3") << 2 << -3.0 << 0.0;
        QTest::newRow("size steps -3") << 3 << -3.0 << 0.0;
        QTest::newRow("final size -10") << 4 << -10.0 << 0.0;
        // The final size has a lower limit of 0 but none above, so the dynamics may also make a
        // stroke grow.
        QTest::newRow("final size 500 has no upper limit") << 4 << 500.0 << 500.0;
        QTest::newRow("colour steps -3") << 5 << -3.0 << 0.0;
        // This row and the next record that the setter stores what it gets. Code that uses
        // roundness or airbrush intensity can't count on a value within 0 to 100 or 0 to 1.
        QTest::newRow("roundness 150 is not clamped") << 6 << 150.0 << 150.0;
        QTest::newRow("airbrush intensity 3 is not clamped") << 7 << 3.0 << 3.0;
    }
    void setterRanges()
    {
        QFETCH(int, which);
        QFETCH(double, value);
        QFETCH(double, stored);
        LoadedBrushStore store;
        for (const QString& kind : {BrushStoreTest::RoundKind, BrushStoreTest::PixmapKind, BrushStoreTest::SoftRoundKind})
        {
            IBrush* brush = store.Make(kind);
            IBrushShapeDynamics* shape = BrushStoreTest::Shape(brush);
            IBrushColorDynamics* colors = BrushStoreTest::Colors(brush);
            double result = 0;
            switch (which)
            {
            case 0: brush->SetHardness(value); result = brush->GetHardness(); break;
            case 1: brush->SetSpacing(value); result = brush->GetSpacing(); break;
            case 2: brush->SetSize(int(value)); result = brush->GetSize(); break;
            case 3: shape->SetSizeDynamicsSteps(int(value)); result = shape->GetSizeDynamicsSteps(); break;
            case 4: shape->SetSizeDynamicsMinSize(value); result = shape->GetSizeDynamicsMinSize(); break;
            case 5: colors->SetColorDynamicsSteps(int(value)); result = colors->GetColorDynamicsSteps(); break;
            case 6: brush->SetRoundness(value); result = brush->GetRoundness(); break;
            case 7: brush->SetAirbrushIntensity(value); result = brush->GetAirbrushIntensity(); break;
            }
            QCOMPARE(result, stored);
        }
    }

    void sizeAtStep_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("size");
        QTest::newRow("step 0") << 10 << 0 << 100;
        // The size falls evenly from 100 to 50 percent of it: 100 - 50 * 5 / 10 = 75.
        QTest::newRow("step 5") << 10 << 5 << 75;
        QTest::newRow("step 10") << 10 << 10 << 50;
        // Steps outside the range take the size of the nearest end: 25 counts as 10, and -2 counts
        // as 0.
        QTest::newRow("beyond the last step") << 10 << 25 << 50;
        QTest::newRow("before the first step") << 10 << -2 << 100;
        // With no steps there is nothing to divide by, and the full size is kept.
        QTest::newRow("no steps") << 0 << 5 << 100;
    }
    void sizeAtStep()
    {
        QFETCH(int, steps);
        QFETCH(int, step);
        QFETCH(int, size);
        LoadedBrushStore store;
        for (const QString& kind : {BrushStoreTest::RoundKind, BrushStoreTest::PixmapKind, BrushStoreTest::SoftRoundKind})
        {
            IBrush* brush = store.Make(kind);
            IBrushShapeDynamics* shape = BrushStoreTest::Shape(brush);
            brush->SetSize(100);
            // The final size is a percentage of the brush size. SetUseSizeDynamics is not called
            // in this test and the switch is off by default, so the step sizes do not depend on
            // it.
            shape->SetSizeDynamicsMinSize(50);
            shape->SetSizeDynamicsSteps(steps);
            QCOMPARE(shape->GetSizeAtStep(step), size);
            const QImage image = shape->GetImageAtStep(step);
            // An equal cacheKey means that the step image is the brush's own tip, shared and not
            // drawn a second time.
            if (size == 100)
                QCOMPARE(image.cacheKey(), brush->GetImage().cacheKey());
            else
                QCOMPARE(image.width(), kind == BrushStoreTest::SoftRoundKind ? size : size);
        }
    }

    void edgeAlpha_data()
    {
        QTest::addColumn<double>("hardness");
        QTest::addColumn<int>("centre");
        QTest::addColumn<int>("halfway");
        QTest::newRow("hardness 100") << 100.0 << 255 << 255;
        // The alpha at the edge is hardness percent of 255, here 127, and it falls evenly from the
        // centre: halfway lies (255 + 127) / 2 = 191.
        QTest::newRow("hardness 50: edge 127") << 50.0 << 255 << 191;
        QTest::newRow("hardness 0: edge 0") << 0.0 << 255 << 127;
    }
    void edgeAlpha()
    {
        QFETCH(double, hardness);
        QFETCH(int, centre);
        QFETCH(int, halfway);
        LoadedBrushStore store;
        IBrush* brush = store.Make(BrushStoreTest::RoundKind);
        // At 200 the centre is at column 100 and the radius is 100 pixels, which puts column 150
        // exactly halfway to the edge.
        brush->SetSize(200);
        brush->SetHardness(hardness);
        const QImage image = brush->GetImage();
        QCOMPARE(image.size(), QSize(200, 200));
        QVERIFY(qAbs(TipsAlphaAt(image, 100, 100) - centre) <= 2);
        // Halfway to the edge the alpha is halfway to the edge alpha.
        QVERIFY2(qAbs(TipsAlphaAt(image, 150, 100) - halfway) <= 2, qPrintable(QString::number(TipsAlphaAt(image, 150, 100))));
        // The corner is about 141 pixels from the centre and so lies outside the circle.
        QCOMPARE(TipsAlphaAt(image, 0, 0), 0);
        QCOMPARE(qRed(image.pixel(100, 100)), 0);
    }

    void softRoundStops_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("hardness");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<QList<int>>("alphas");
        // Distances from the centre along the middle row, at the stops.
        QTest::newRow("hardness 50, size 100: drawn at 121")
            << 100 << 50.0 << QSize(121, 121) << QList<int>{0, 15, 35} << QList<int>{204, 165, 140};
        // The empty lists leave the loop over the stops without work, so this row checks sizes
        // alone.
        QTest::newRow("hardness 0, size 16: drawn at 22") << 16 << 0.0 << QSize(22, 22) << QList<int>{} << QList<int>{};
        // 15 * 1.43 = 21.45 gives 21 pixels. An odd width has a true middle pixel, column 10,
        // where the alpha of the centre can be read.
        QTest::newRow("hardness 0, size 15: drawn at 21, centre 153")
            << 15 << 0.0 << QSize(21, 21) << QList<int>{0} << QList<int>{153};
        // All three offsets lie within the radius of 20, and nothing fades before the edge.
        QTest::newRow("hardness 100: a hard tip of the size")
            << 40 << 100.0 << QSize(40, 40) << QList<int>{0, 6, 14} << QList<int>{255, 255, 255};
    }
    void softRoundStops()
    {
        QFETCH(int, size);
        QFETCH(double, hardness);
        QFETCH(QSize, image);
        QFETCH(QList<int>, offsets);
        QFETCH(QList<int>, alphas);
        LoadedBrushStore store;
        IBrush* brush = store.Make(BrushStoreTest::SoftRoundKind);
        brush->SetSize(size);
        brush->SetHardness(hardness);
        const QImage tip = brush->GetImage();
        QCOMPARE(tip.size(), image);
        // The larger drawing does not show in the bounding size or the outline: at size 100 and
        // hardness 50 both stay at 100 while the image has 121 pixels. Code that places a soft tip
        // by its bounding size has to allow for that.
        QCOMPARE(brush->GetBoundingSize(), QSize(size, size));
        QCOMPARE(brush->GetShape().boundingRect().size(), QSizeF(size, size));
        const int middle = tip.height() / 2;
        for (int i = 0; i < offsets.size(); ++i)
        {
            // For the 121 pixel tip the centre is column 60, so the offset 15 reads column 75.
            const int alpha = TipsAlphaAt(tip, tip.width() / 2 + offsets.at(i), middle);
            QVERIFY2(qAbs(alpha - alphas.at(i)) <= 2,
                     qPrintable(QStringLiteral("offset %1: %2").arg(offsets.at(i)).arg(alpha)));
        }
    }

    void softRoundAtFullHardnessEqualsRound()
    {
        LoadedBrushStore store;
        IBrush* round = store.Make(BrushStoreTest::RoundKind);
        IBrush* soft = store.Make(BrushStoreTest::SoftRoundKind);
        for (IBrush* brush : {round, soft})
        {
            // An odd size, a flattened shape and an oblique angle bring in smoothed edge pixels,
            // where two ways of drawing would differ first. Hardness stays at its default of 100.
            brush->SetSize(33);
            brush->SetRoundness(60);
            brush->SetAngle(20);
        }
        const QImage a = round->GetImage();
        const QImage b = soft->GetImage();
        // Must come before the loop, which uses the bounds of one image to read both.
        QCOMPARE(a.size(), b.size());
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                QVERIFY(qAbs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) <= 2);
    }

    void pixmapPictures_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("roundness");
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSizeF>("outline");
        // The picture is fitted into 300 x 300 with its ratio kept, and the brush size becomes the
        // longer side: 600 x 200 gives 300 x 100 and size 300.
        QTest::newRow("600 x 200") << QSize(600, 200) << 100.0 << 300 << QSize(300, 100) << QSizeF(300, 100);
        // Roundness works on the fitted height, 100 * 50 / 100 = 50. Image and outline are equal
        // here, without the extra pixel of the round brushes.
        QTest::newRow("600 x 200 at roundness 50") << QSize(600, 200) << 50.0 << 300 << QSize(300, 50) << QSizeF(300, 50);
        QTest::newRow("100 x 400") << QSize(100, 400) << 100.0 << 300 << QSize(75, 300) << QSizeF(75, 300);
        // 10 pixels scaled by 300 / 3000 are exactly 1, the thinnest tip that can still be seen.
        QTest::newRow("3000 x 10 scaled to 300 x 1") << QSize(3000, 10) << 100.0 << 300 << QSize(300, 1) << QSizeF(300, 1);
        // Pictures that already fit are not enlarged; the size drops to their longer side.
        QTest::newRow("40 x 40 kept") << QSize(40, 40) << 100.0 << 40 << QSize(40, 40) << QSizeF(40, 40);
    }
    void pixmapPictures()
    {
        QFETCH(QSize, picture);
        QFETCH(double, roundness);
        QFETCH(int, size);
        QFETCH(QSize, image);
        QFETCH(QSizeF, outline);
        LoadedBrushStore store;
        IBrush* brush = store.Make(BrushStoreTest::PixmapKind);
        // This format has no alpha channel, so the black picture counts as fully opaque.
        QImage source(picture, QImage::Format_RGB32);
        source.fill(Qt::black);
        BrushStoreTest::Pixmap(brush)->SetImage(source);
        brush->SetRoundness(roundness);
        // The test never calls SetSize: the value comes from SetImage alone.
        QCOMPARE(brush->GetSize(), size);
        QCOMPARE(brush->GetBoundingSize(), QSize(size, size));
        QCOMPARE(brush->GetImage().size(), image);
        QCOMPARE(brush->GetShape().boundingRect().size(), outline);
    }

    void pixmapPixelRule_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<int>("alpha");
        // The expected alphas fit the pixel's own alpha times (255 - lightness) / 255, so dark
        // areas paint and light ones do not.
        QTest::newRow("white opaque: transparent") << qRgba(255, 255, 255, 255) << 0;
        QTest::newRow("black opaque: opaque") << qRgba(0, 0, 0, 255) << 255;
        QTest::newRow("black at alpha 128") << qRgba(0, 0, 0, 128) << 128;
        QTest::newRow("mid grey") << qRgba(128, 128, 128, 255) << 127;
        // Lightness is the mean of the largest and smallest channel, (255 + 0) / 2 rounded to 128,
        // and 255 - 128 = 127. Red therefore behaves like mid grey.
        QTest::newRow("pure red, lightness 128") << qRgba(255, 0, 0, 255) << 127;
        QTest::newRow("transparent black") << qRgba(0, 0, 0, 0) << 0;
    }
    void pixmapPixelRule()
    {
        QFETCH(QRgb, pixel);
        QFETCH(int, alpha);
        LoadedBrushStore store;
        IBrush* brush = store.Make(BrushStoreTest::PixmapKind);
        QImage picture(4, 4, QImage::Format_ARGB32);
        // The QRgb value goes into the pixels as it is, with its alpha, since each pixel of this
        // format is one such value.
        picture.fill(pixel);
        BrushStoreTest::Pixmap(brush)->SetImage(picture);
        QCOMPARE(brush->GetSize(), 4);
        const QImage tip = brush->GetImage();
        QCOMPARE(tip.size(), QSize(4, 4));
        // The colour of the picture is dropped: what remains is black with the calculated alpha,
        // and the paint colour is supplied later, as GetPixmap does.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(tip.pixel(x, y), qRgba(0, 0, 0, alpha));
    }

    void pixmapSquaresAndTurn()
    {
        LoadedBrushStore store;
        IBrush* brush = store.Make(BrushStoreTest::PixmapKind);
        const QImage black = brush->GetImage();
        QCOMPARE(black.size(), QSize(16, 16));
        // A pixmap may come back in another format depending on the platform, so it is converted
        // before single pixels are compared.
        const QImage red = brush->GetPixmap(Qt::red).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(red.size(), QSize(16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Without a picture of its own the brush has a solid square, opaque up to the
                // corners.
                QCOMPARE(black.pixel(x, y), 0xFF000000u);
                QCOMPARE(red.pixel(x, y), 0xFFFF0000u);
            }

        BrushStoreTest::Pixmap(brush)->SetImage(TipsHalfBlack(600, 200));
        QCOMPARE(brush->GetImage().size(), QSize(300, 100));
        // Scaled to 300 columns, the border between the halves is at 150. The columns 10 and 290
        // are far enough from it not to meet blended pixels.
        QCOMPARE(TipsAlphaAt(brush->GetImage(), 10, 50), 255);
        QCOMPARE(TipsAlphaAt(brush->GetImage(), 290, 50), 0);
        brush->SetAngle(90);
        const QImage turned = brush->GetImage();
        QCOMPARE(turned.size(), QSize(100, 300));
        // Turned counter-clockwise: the picture's left half is now at the bottom.
        QCOMPARE(TipsAlphaAt(turned, 50, 290), 255);
        // Row 10 now holds what was the right, white half, and white is transparent in a tip.
        QCOMPARE(TipsAlphaAt(turned, 50, 10), 0);
        QCOMPARE(brush->GetShape().boundingRect().size(), QSizeF(100, 300));
    }

    void pixmapEmptyPictureChangesNothing()
    {
        LoadedBrushStore store;
        IBrush* brush = store.Make(BrushStoreTest::PixmapKind);
        const qint64 key = brush->GetImage().cacheKey();
        BrushStoreTest::Pixmap(brush)->SetImage(QImage());
        QCOMPARE(brush->GetSize(), 16);
        // The same cacheKey shows that the null picture was ignored before the tip was touched,
        // and not replaced by an equal new drawing.
        QCOMPARE(brush->GetImage().cacheKey(), key);
    }

    void previewsDrawnOncePerColour_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("round") << BrushStoreTest::RoundKind;
        QTest::newRow("pixmap") << BrushStoreTest::PixmapKind;
        QTest::newRow("soft round") << BrushStoreTest::SoftRoundKind;
    }
    void previewsDrawnOncePerColour()
    {
        QFETCH(QString, kind);
        LoadedBrushStore store;
        IBrush* brush = store.Make(kind);
        // The key of the first red preview is kept to show that asking for an icon in the same
        // colour and then for the pixmap again does not cause a new drawing.
        const qint64 first = brush->GetPixmap(Qt::red).cacheKey();
        QVERIFY(!brush->GetIcon(Qt::red).isNull());
        QCOMPARE(brush->GetPixmap(Qt::red).cacheKey(), first);
        const qint64 blue = brush->GetPixmap(Qt::blue).cacheKey();
        QVERIFY(blue != first);
        brush->SetSize(20);
        // Changing the size must drop the stored previews; otherwise a list would go on showing
        // the old tip.
        QVERIFY(brush->GetPixmap(Qt::blue).cacheKey() != blue);
        // Previews are drawn between 5 and 128 pixels whatever the size.
        brush->SetSize(300);
        QCOMPARE(brush->GetPixmap(Qt::blue).width(), 128);
        brush->SetSize(0);
        // At size 0 there is no tip and no outline, yet the preview keeps its lower limit of 5
        // pixels, so a caller still has something to show.
        QVERIFY(brush->GetImage().isNull());
        QVERIFY(brush->GetShape().isEmpty());
        QCOMPARE(brush->GetPixmap(Qt::blue).width(), 5);
    }
};

VARNEX_TEST_MAIN(tst_brushtips)
#include "tst_brushtips.moc"
