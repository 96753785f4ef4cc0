// The histogram panel: counts of every source, channel selection, levels under
// the mouse, and a source that goes away.
#include "DocumentFixture.h"
#include "HistogramWidget.h"

#include <QtTest/QtTest>

namespace HistogramTest
{
// Shows the widget 512 pixels wide so that jobs start, and waits for one result.
bool HistogramWaitForResult(HistogramWidget& widget, const std::function<void()>& change)
{
    // The spy must exist before the change, or a result delivered during it would be missed.
    QSignalSpy complete(&widget, &HistogramWidget::HistogrammComplete);
    change();
    // wait() reports just a signal that arrives after it is called, so one already recorded is
    // checked first. Five seconds without a result count as failure.
    return complete.count() > 0 || complete.wait(5000);
}

QImage HistogramRedBlue(QImage::Format format)
{
    // Painted in ARGB32 and converted afterwards, so the same two colours reach the widget in
    // different memory layouts. An RGB888 row is 6 bytes of pixels padded to 8, which a reader
    // assuming 4 bytes per pixel would get wrong.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    return image.convertToFormat(format);
}
} // namespace HistogramTest

// Feeds the widget plain images, tiled images and documents, waits for the counting to finish and
// reads the counts back. The widget is sized and shown before it gets a source.
class tst_HistogramWidget : public QObject
{
    Q_OBJECT
private:
    // The counts of one red and one blue pixel among `blue` blue pixels and
    // `black` black ones.
    static void CheckRedBlue(HistogramWidget& widget, int blue, int black)
    {
        // There is exactly one red pixel; `blue` and `black` make up the rest. With 1 blue and 0
        // black the total is 2.
        const int pixels = 1 + blue + black;
        QCOMPARE(widget.GetPixelsCount(), pixels);
        QCOMPARE(widget.GetCount(HistogramWidget::Red, 255), 1);
        QCOMPARE(widget.GetCount(HistogramWidget::Red, 0), pixels - 1);
        QCOMPARE(widget.GetCount(HistogramWidget::Blue, 255), blue);
        QCOMPARE(widget.GetCount(HistogramWidget::Blue, 0), pixels - blue);
        QCOMPARE(widget.GetCount(HistogramWidget::Green, 0), pixels);
        // Full red falls on luminance level 76 and full blue on 28.
        QCOMPARE(widget.GetCount(HistogramWidget::Luminance, 76), 1);
        QCOMPARE(widget.GetCount(HistogramWidget::Luminance, 28), blue);
        // -1 is no level, so an output left unwritten would fail the comparison.
        int low = -1;
        int high = -1;
        widget.GetRange(HistogramWidget::Red, low, high);
        QCOMPARE(qMakePair(low, high), qMakePair(0, 255));
        // No pixel has any green, so the range shrinks to level 0 alone.
        widget.GetRange(HistogramWidget::Green, low, high);
        QCOMPARE(qMakePair(low, high), qMakePair(0, 0));
        widget.GetRange(HistogramWidget::Luminance, low, high);
        // The darkest pixel is blue at 28, unless a black one pulls the lower end down to 0.
        QCOMPARE(qMakePair(low, high), qMakePair(black ? 0 : 28, 76));
    }

private slots:
    // The format travels through the table as an int and is cast back in the test.
    void imageSources_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
        QTest::newRow("RGB888") << int(QImage::Format_RGB888);
    }

    void imageSources()
    {
        QFETCH(int, format);
        // The widget is given a pointer to this image, so it is declared first and outlives the
        // widget.
        KLSharedImage<QImage> image(HistogramTest::HistogramRedBlue(QImage::Format(format)));
        HistogramWidget widget;
        widget.resize(512, 100);
        widget.show();
        // Watches from before the source is set: one new source must announce its pixel count
        // once, here 2.
        QSignalSpy counts(&widget, &HistogramWidget::CountChanged);
        QVERIFY(HistogramTest::HistogramWaitForResult(widget, [&] { widget.SetImage(&image); }));
        CheckRedBlue(widget, 1, 0);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.at(0).at(0).toInt(), 2);
    }

    void tiledAndDocumentSources()
    {
        DocumentFixture fixture;
        HistogramWidget widget;
        widget.resize(512, 100);
        widget.show();
        // 130 x 129: the last pixel lies in the corner tile past the first 128.
        KLSharedImage<HistogramWidget::TiledImage> tiled(DocumentFixture::Filled(QSize(130, 129), 0xFF0000FF));
        const quint32 red = 0xFFFF0000;
        // The row comes before the column: this writes one 4-byte pixel at x 129, y 128.
        QVERIFY(tiled.SetRow(128, 129, &red, 4));
        QVERIFY(HistogramTest::HistogramWaitForResult(widget, [&] { widget.SetImage(&tiled); }));
        // 16769 blue pixels and one red. Counting that stopped at the first tile would miss the
        // red one and most of the total would still look plausible.
        CheckRedBlue(widget, 130 * 129 - 1, 0);

        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(3, 2), {0xFFFF0000});
        QVERIFY(HistogramTest::HistogramWaitForResult(widget, [&] { widget.SetDocument(document); }));
        QCOMPARE(widget.GetPixelsCount(), 6);
        // Accepts any split between the two ends, but no red level in between.
        QCOMPARE(widget.GetCount(HistogramWidget::Red, 255) + widget.GetCount(HistogramWidget::Red, 0), 6);

        // Closing the document drops it: the next result counts nothing.
        QVERIFY(KLDocumentFactory::Instance()->Release(document));
        // Asks for a new result explicitly; the released document must no longer be read.
        QVERIFY(HistogramTest::HistogramWaitForResult(widget, [&] { widget.RebuildHistogramm(); }));
        QCOMPARE(widget.GetPixelsCount(), 0);
    }

    void selectionAndLevels()
    {
        KLSharedImage<QImage> image(HistogramTest::HistogramRedBlue(QImage::Format_ARGB32));
        HistogramWidget widget;
        widget.resize(512, 100);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QVERIFY(HistogramTest::HistogramWaitForResult(widget, [&] { widget.SetImage(&image); }));
        // Created after the first result, so range changes caused by loading the image are not
        // counted.
        QSignalSpy ranges(&widget, &HistogramWidget::CurrentLevelRangeChanged);
        // 3 selects two channels at once, and their counts are added. At level 0 green contributes
        // both pixels and the other channel one, which makes 3.
        widget.SetChannel(3);
        QCOMPARE(widget.GetCount(0), 1 + 2);
        int low = -1;
        int high = -1;
        widget.GetRange(low, high);
        QCOMPARE(qMakePair(low, high), qMakePair(0, 255));
        widget.SetChannel(0);
        // Two SetChannel calls give one signal. It carries the luminance range, 28 to 76, so the
        // first call raised none.
        QCOMPARE(ranges.count(), 1);
        QCOMPARE(ranges.at(0).at(0).toInt(), 28);
        QCOMPARE(ranges.at(0).at(1).toInt(), 76);
        // A selection from 8 on leaves the outputs unchanged.
        low = high = -7;
        widget.GetRange(HistogramWidget::ColorChannel(8), low, high);
        QCOMPARE(qMakePair(low, high), qMakePair(-7, -7));
        // Levels end at 255; one past the end counts as 0.
        QCOMPARE(widget.GetCount(256), 0);

        QSignalSpy stats(&widget, &HistogramWidget::StatsChanged);
        // At 512 pixels there are two per level. x 255 gives 127.5 and is reported as 128; x 511
        // gives 255.5 and stays at the last level, 255.
        QTest::mouseMove(&widget, QPoint(255, 10));
        QTRY_COMPARE(stats.count(), 1);
        QCOMPARE(stats.at(0).at(0).toInt(), 128);
        QTest::mouseMove(&widget, QPoint(511, 10));
        QTRY_COMPARE(stats.count(), 2);
        QCOMPARE(stats.at(1).at(0).toInt(), 255);

        QSignalSpy noInfo(&widget, &HistogramWidget::StatsNoInfo);
        // Sent directly, so the result doesn't depend on where the real pointer is.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
        QCOMPARE(noInfo.count(), 1);
        // 0 is a valid level and count, so the pair -1, -1 must really have been written.
        int level = 0;
        int count = 0;
        widget.GetCurrentStats(level, count);
        QCOMPARE(qMakePair(level, count), qMakePair(-1, -1));

        // The source is dropped before the helper starts to listen, so its result has to arrive
        // while the helper waits.
        widget.SetDocument(nullptr);
        QVERIFY(HistogramTest::HistogramWaitForResult(widget, [] {}));
        QCOMPARE(widget.GetPixelsCount(), 0);
    }
};

VARNEX_TEST_MAIN(tst_HistogramWidget)
#include "tst_histogramwidget.moc"
