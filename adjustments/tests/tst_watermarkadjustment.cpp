// The watermark adjustment: its sessions, the text image made at the font's
// size for the full picture and turned counter-clockwise, one copy in the
// centre of every cell, scaled with the picture, the same on pool threads
// as on the GUI thread and through a QImage as through the tiles; empty
// texts, counts out of range, unusable fonts and damaged records.
#include "KLConvertImage.h"
#include "KLWatermark.h"
#include "KLWatermarkWidget.h"
#include "StampTestSupport.h"

#include <QtConcurrent/QtConcurrent>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtTest/QtTest>

#include <cmath>

using namespace StampTest;

namespace
{
using WatermarkParams = KLWatermarkWidget::Params;

// Fields not set here, such as blend mode and opacity, keep the defaults of Params; tests that
// need others change the returned record before storing it.
WatermarkParams WatermarkRecord(const QString& text, int angle, int across, int down, int margin = 0)
{
    WatermarkParams params;
    params.text = text;
    params.font = QFont(QStringLiteral("DejaVu Sans"), 20);
    params.color = Qt::black;
    params.angle = angle;
    params.horizontalCount = across;
    params.verticalCount = down;
    // The QRect is only a holder for four margins, so it is built from two points, which keeps
    // left, top, right and bottom exactly as given. QRect(4, 4, 4, 4) would take the last two as
    // width and height and give a right edge of 7.
    params.margins = QRect(QPoint(margin, margin), QPoint(margin, margin));
    return params;
}

// The ink (alpha) in a part of an image.
qint64 WatermarkInk(const Image& image, const QRect& part)
{
    // Each pixel adds up to 255, so a fully inked picture of 4000 by 3000 would reach
    // 3,060,000,000, more than an int holds. QRect's bottom and right are inclusive, hence the <=
    // in the loops; an empty part gives 0.
    qint64 ink = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            ink += AdjustmentsTest::PixelAt(image, x, y) >> 24;
    return ink;
}
} // namespace

// Each test function, and each data row, gets a new fixture, adjustment and session from init, so
// a stored record does not reach the next one.
class TestWatermarkAdjustment : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The texts are measured and drawn in this font, so it is loaded first. addApplicationFont
        // gives -1 on failure, and a failure in initTestCase keeps the tests from running.
        QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0);
    }
    void init()
    {
        // The fixture is made before the adjustment, and cleanup takes them down in the opposite
        // order, so the adjustment exists only while the fixture does.
        m_fixture.reset(new AdjustmentsTest::Fixture);
        m_watermark.reset(new KLWatermark);
        m_session = m_watermark->CreateSession();
    }
    void cleanup()
    {
        m_watermark.reset();
        m_fixture.reset();
    }

    void identityAndSession()
    {
        QCOMPARE(m_watermark->GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000016}"));
        QCOMPARE(m_watermark->GetName(), QStringLiteral("Watermark"));
        QCOMPARE(m_watermark->GetFlags(), 4);
        const QByteArray block = m_watermark->GetSessionData(m_session);
        const QByteArray record = KLAdjustmentDataStream::WriteRecord(WatermarkParams());
        // In Qt's stream form the map starts with a 4-byte entry count. Each entry then has a
        // 4-byte key, a 4-byte type, a null flag and 4 more bytes: the integer itself in the first
        // entry, the length of the byte array in the second. That gives 13 and 13, and the
        // record's bytes end the block.
        QCOMPARE(block.size(), 4 + 13 + 13 + record.size());
        QVERIFY(block.endsWith(record));
    }

    void textImageFromTheFontMetrics_data()
    {
        QTest::addColumn<int>("angle");
        QTest::newRow("0") << 0;
        QTest::newRow("90 swaps width and height") << 90;
        QTest::newRow("30") << 30;
    }
    void textImageFromTheFontMetrics()
    {
        QFETCH(int, angle);
        const QFont font(QStringLiteral("DejaVu Sans"), 24);
        const QString text = QStringLiteral("Varnex proof");
        // The expected size is the box around the turned text box. A box of 100 by 20 at 30
        // degrees gives 96.6 by 67.3, which the rounding below makes 97 by 67. The box is as large
        // for either direction of turning, so this test does not check the direction.
        const QRectF turned = QTransform().rotate(angle).mapRect(QRectF(QFontMetrics(font).boundingRect(text)));
        // The 2000 by 2000 area at scale 1.0 leaves room for the text, so no limit affects the
        // sizes compared here.
        const Image image = KLWatermark::MakeTextImage(text, font, Qt::red, angle, QRect(0, 0, 2000, 2000), 1.0);
        QCOMPARE(int(image.GetWidth()), int(turned.width() + 0.5));
        QCOMPARE(int(image.GetHeight()), int(turned.height() + 0.5));
        if (angle == 90)
        {
            const QRect flat = QFontMetrics(font).boundingRect(text);
            QCOMPARE(int(image.GetWidth()), flat.height());
            QCOMPARE(int(image.GetHeight()), flat.width());
        }
        // At most the full-size picture: here its quarter scale is 100 by 50.
        const Image clipped = KLWatermark::MakeTextImage(text, font, Qt::red, angle, QRect(0, 0, 25, 10), 0.25);
        // The limit is the area divided by the scale: 25 / 0.25 = 100 wide and 10 / 0.25 = 40
        // high.
        QVERIFY(clipped.GetWidth() <= 100u && clipped.GetHeight() <= 40u);
    }

    void turnedCounterClockwise_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<QString>("inkSide");
        QTest::newRow("0: the block on the left") << 0 << "left";
        QTest::newRow("90: the block at the bottom") << 90 << "bottom";
        QTest::newRow("-90: the block at the top") << -90 << "top";
    }
    void turnedCounterClockwise()
    {
        QFETCH(int, angle);
        QFETCH(QString, inkSide);
        // Two full blocks followed by thin dots put most of the ink at the start of the text. The
        // side where the ink ends up therefore shows which way the text was turned:
        // counter-clockwise by 90 degrees, the left end goes to the bottom.
        StoreRecord(*m_watermark, m_session,
                    WatermarkRecord(QStringLiteral("\u2588\u2588 . . . . . ."), angle, 1, 1));
        Image picture{400u, 400u};
        // The empty QSize gives no separate full-picture size, so the text is laid out for the
        // picture itself.
        QVERIFY(m_watermark->Apply(m_session, &picture, picture.GetRect(), QSize()));
        const QRect drawn = DrawnBounds(picture);
        QVERIFY(!drawn.isNull());
        // The halves are split around the centre of what was drawn, not of the picture. The centre
        // column belongs to the left half and the centre row to the top one; the other halves
        // start one pixel later, so each pixel counts once per split.
        const QPoint centre = drawn.center();
        const QRect left(drawn.topLeft(), QPoint(centre.x(), drawn.bottom()));
        const QRect right(QPoint(centre.x() + 1, drawn.top()), drawn.bottomRight());
        const QRect top(drawn.topLeft(), QPoint(drawn.right(), centre.y()));
        const QRect bottom(QPoint(drawn.left(), centre.y() + 1), drawn.bottomRight());
        if (inkSide == "left")
            QVERIFY(WatermarkInk(picture, left) > 2 * WatermarkInk(picture, right));
        else if (inkSide == "bottom")
            QVERIFY(WatermarkInk(picture, bottom) > 2 * WatermarkInk(picture, top));
        else
            QVERIFY(WatermarkInk(picture, top) > 2 * WatermarkInk(picture, bottom));
    }

    void cellsAreTranslatedCopies()
    {
        StoreRecord(*m_watermark, m_session, WatermarkRecord(QStringLiteral("Cell"), 30, 3, 3, 4));
        // 301 / 3 and 302 / 3 both give cells of 100, leaving one column and two rows over.
        Image picture{301u, 302u};
        QVERIFY(m_watermark->Apply(m_session, &picture, picture.GetRect(), QSize()));
        // Cells of 100 by 100; the last column and rows belong to none.
        QVERIFY(WatermarkInk(picture, QRect(0, 0, 100, 100)) > 0);
        // Each cell is compared with the first one: pixel (5, 7) of cell (2, 1) is read at (205,
        // 107). Blank cells would match as well, which is why the ink in the first cell is checked
        // beforehand.
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
            {
                for (int y = 0; y < 100; ++y)
                    for (int x = 0; x < 100; ++x)
                        QCOMPARE(AdjustmentsTest::PixelAt(picture, i * 100 + x, j * 100 + y),
                                 AdjustmentsTest::PixelAt(picture, x, y));
            }
        }
        QCOMPARE(WatermarkInk(picture, QRect(300, 0, 1, 302)), qint64(0));
        QCOMPARE(WatermarkInk(picture, QRect(0, 300, 301, 2)), qint64(0));
    }

    void scaledWithThePicture()
    {
        // The text laid out for a 4000 by 3000 picture, shown on 1000 by 750.
        WatermarkParams params = WatermarkRecord(QStringLiteral("\u2588\u2588\u2588\u2588"), 0, 1, 1);
        params.font = QFont(QStringLiteral("DejaVu Sans"), 80);
        StoreRecord(*m_watermark, m_session, params);
        Image full{4000u, 3000u};
        QVERIFY(m_watermark->Apply(m_session, &full, full.GetRect(), QSize()));
        Image quarter{1000u, 750u};
        // The last argument is the size of the full picture, so the scale is 1000 / 4000 = 0.25,
        // and the text set at 80 points comes out a quarter as large.
        QVERIFY(m_watermark->Apply(m_session, &quarter, quarter.GetRect(), QSize(4000, 3000)));
        const QRect big = DrawnBounds(full);
        const QRect small = DrawnBounds(quarter);
        // Two pixels of tolerance cover the rounding of the text's size and place at the two
        // scales, and the integer division here.
        QVERIFY(std::abs(small.width() - big.width() / 4) <= 2);
        QVERIFY(std::abs(small.height() - big.height() / 4) <= 2);
        QVERIFY(std::abs(small.center().x() - big.center().x() / 4) <= 2);
    }

    void poolThreadsEqualTheGuiThread()
    {
        // The record is stored before the pool starts; the workers only apply the session, all
        // through the same adjustment object.
        StoreRecord(*m_watermark, m_session, WatermarkRecord(QStringLiteral("Pool ©"), 30, 3, 3, 2));
        Image expected{330u, 240u};
        QVERIFY(m_watermark->Apply(m_session, &expected, expected.GetRect(), QSize()));
        QVector<Image> images(8, Image{330u, 240u});
        // The lambda captures a plain pointer and a copy of the session name. blockingMap returns
        // only when all the images are done, so the pointer stays valid throughout.
        KLWatermark* watermark = m_watermark.get();
        const QString session = m_session;
        // A QVERIFY in the lambda would only leave the lambda, so a failed Apply empties its image
        // instead, and the comparison on the test's own thread then reports it.
        QtConcurrent::blockingMap(images, [watermark, session](Image& image) {
            if (!watermark->Apply(session, &image, image.GetRect(), QSize()))
                image = Image();
        });
        for (const Image& image : images)
            QCOMPARE(AdjustmentsTest::Pixels(image), AdjustmentsTest::Pixels(expected));
    }

    // The cells' blends over several tile rows go in bands on the pool: the
    // pixels are those of one thread.
    void samePixelsOnOneThread_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("reference");
        QTest::newRow("one large cell, turned") << 30 << 1 << 0 << QSize();
        QTest::newRow("three by three, multiply") << -15 << 3 << 12 << QSize();
        // The reference is twice the 700 by 530 picture in both directions, so the text is drawn
        // at scale 0.5.
        QTest::newRow("two by two, scaled down") << 90 << 2 << 13 << QSize(1400, 1060);
    }
    void samePixelsOnOneThread()
    {
        QFETCH(int, angle);
        QFETCH(int, cells);
        QFETCH(int, mode);
        QFETCH(QSize, reference);
        WatermarkParams params = WatermarkRecord(QStringLiteral("Bands \u00a9 2026"), angle, cells, cells, 4);
        params.font = QFont(QStringLiteral("DejaVu Sans"), 60);
        params.color = QColor(30, 200, 90);
        params.blendMode = mode;
        params.opacity = 70;
        StoreRecord(*m_watermark, m_session, params);
        const auto [one, pooled] = OneThreadAndPool(700, 530, [&](Image& image) {
            return m_watermark->Apply(m_session, &image, image.GetRect(), reference);
        });
        // Two failed or two untouched pictures would also be equal, so the result must first hold
        // an image and differ from the plain marker picture.
        QVERIFY(!one.IsEmpty());
        QVERIFY(AdjustmentsTest::Pixels(one) != AdjustmentsTest::Pixels(Marker(700, 530)));
        QCOMPARE(AdjustmentsTest::Pixels(pooled), AdjustmentsTest::Pixels(one));
    }

    void qimageEqualsTiled()
    {
        WatermarkParams params = WatermarkRecord(QStringLiteral("Both ways"), -45, 2, 2, 3);
        params.blendMode = 14;
        params.opacity = 60;
        params.color = QColor(30, 200, 90);
        StoreRecord(*m_watermark, m_session, params);
        // RGB888 has three bytes per pixel and no alpha, and Qt pads its rows to 4 bytes: 210
        // pixels take 630 bytes in a row of 632. The drawing on the QImage therefore works on a
        // layout unlike that of the tiles.
        QImage picture(210, 160, QImage::Format_RGB888);
        picture.fill(QColor(90, 60, 30));
        // The tiled copy is taken before either Apply, so both ways start from the same pixels.
        Image tiled = ConvertImage<QImage, Image>(picture);
        QVERIFY(m_watermark->Apply(m_session, &picture, picture.rect(), QSize(420, 320)));
        QVERIFY(m_watermark->Apply(m_session, &tiled, tiled.GetRect(), QSize(420, 320)));
        QCOMPARE(AdjustmentsTest::Pixels(ConvertImage<QImage, Image>(picture)), AdjustmentsTest::Pixels(tiled));
    }

    void nothingDrawn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("down");
        QTest::addColumn<double>("points");
        QTest::newRow("empty text") << QString() << 1 << 1 << 20.0;
        QTest::newRow("no cells") << "Text" << 0 << 1 << 20.0;
        QTest::newRow("negative cells") << "Text" << 2 << INT_MIN << 20.0;
    }
    void nothingDrawn()
    {
        QFETCH(QString, text);
        QFETCH(int, across);
        QFETCH(int, down);
        QFETCH(double, points);
        WatermarkParams params = WatermarkRecord(text, 0, across, down);
        params.font.setPointSizeF(points);
        StoreRecord(*m_watermark, m_session, params);
        // Each of these cases counts as success: Apply returns true and leaves the patterned
        // picture exactly as it was.
        const Image original = AdjustmentsTest::Pattern(120, 80);
        Image picture = original;
        QVERIFY(m_watermark->Apply(m_session, &picture, picture.GetRect(), QSize()));
        QCOMPARE(AdjustmentsTest::Pixels(picture), AdjustmentsTest::Pixels(original));
    }

    void extremeValuesFinish()
    {
        // Counts of 2^31 - 1 are nine cells; margins at the int limits and the
        // largest font a record may hold draw what fits, without hanging. (A
        // font size beyond it, or not a number, makes the record damaged.)
        WatermarkParams params = WatermarkRecord(QStringLiteral("X"), INT_MIN, INT_MAX, INT_MAX);
        params.margins = QRect(QPoint(INT_MIN, INT_MAX), QPoint(INT_MIN, INT_MAX));
        params.opacity = 1000;
        StoreRecord(*m_watermark, m_session, params);
        Image picture{200u, 150u};
        QVERIFY(m_watermark->Apply(m_session, &picture, picture.GetRect(), QSize(1, 1)));
        params = WatermarkRecord(QStringLiteral("Huge"), 10, INT_MAX, 2);
        params.font.setPointSizeF(10000.0);
        params.opacity = -5;
        StoreRecord(*m_watermark, m_session, params);
        QVERIFY(m_watermark->Apply(m_session, &picture, picture.GetRect(), QSize()));
        // The same picture went through both calls, so an empty result means that neither the
        // extreme margins nor the opacity below zero left a mark on it.
        QCOMPARE(DrawnBounds(picture), QRect());
        params.opacity = 100;
        StoreRecord(*m_watermark, m_session, params);
        // With a reference of 2 by 2 the scale is far above 1 (200 / 2 = 100 across); only
        // finishing successfully is checked here.
        QVERIFY(m_watermark->Apply(m_session, &picture, picture.GetRect(), QSize(2, 2)));
    }

    void damagedRecordDrawsTheDefault()
    {
        QMap<int, QVariant> values;
        values.insert(0, QVariant(1));
        // The tag ends in 1.00001 and no fields follow it, so the record cannot be read.
        values.insert(1, QVariant(QByteArray("VNWatermark 1.00001")));
        // Storing accepts the damaged bytes; the record is found unreadable only when the session
        // is applied, and even then Apply succeeds.
        QVERIFY(m_watermark->SetSessionData(m_session, KLAdjustmentDataStream::WriteSessionData(values)));
        Image picture{300u, 200u};
        // The message has to be announced before the Apply that logs it, and the test fails if it
        // never comes.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("file=\"src/KLWatermarkWidget\"\\. Read watermark data error\\.$")));
        QVERIFY(m_watermark->Apply(m_session, &picture, picture.GetRect(), QSize()));
        // White "Watermark" in the middle.
        const QRect drawn = DrawnBounds(picture);
        QVERIFY(!drawn.isNull());
        QVERIFY(std::abs(drawn.center().x() - 150) <= 2);
    }

    void nullAndEmptyImages()
    {
        // A bare nullptr would fit both the Image and the QImage overload, so the casts choose
        // one. A missing image is a failure, while an empty one, below, is a success with nothing
        // to draw, even with a rectangle outside it.
        QVERIFY(!m_watermark->Apply(m_session, static_cast<Image*>(nullptr), QRect(), QSize()));
        QVERIFY(!m_watermark->Apply(m_session, static_cast<QImage*>(nullptr), QRect(), QSize()));
        Image empty;
        QVERIFY(m_watermark->Apply(m_session, &empty, QRect(0, 0, 5, 5), QSize(10, 10)));
        QImage nothing;
        QVERIFY(m_watermark->Apply(m_session, &nothing, QRect(0, 0, 5, 5), QSize(10, 10)));
        QVERIFY(nothing.isNull());
    }

private:
    std::unique_ptr<AdjustmentsTest::Fixture> m_fixture;
    // Declared after the fixture, so it is also destroyed before it if cleanup has not run.
    std::unique_ptr<KLWatermark> m_watermark;
    // Names a session of the current m_watermark, so init sets it anew together with the
    // adjustment.
    QString m_session;
};

VARNEX_TEST_MAIN(TestWatermarkAdjustment)
#include "tst_watermarkadjustment.moc"
