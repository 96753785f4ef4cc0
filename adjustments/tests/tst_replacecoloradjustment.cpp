// The replace colour adjustment: the corner's connected area filled by the
// record's colour and opacity through the tiles and through QImages of any
// format, the preview equal to the fill, and the dialog path on a factory
// document (a base session made by the test): one undoable step, with a
// selection too; without a dialog its action does nothing.
#include "AdjustmentWidgetFixture.h"
#include "AdjustmentsDialogStage.h"
#include "KLAdjustmentConstants.h"
#include "KLConvertImage.h"
#include "KLReplaceColor.h"
#include "KLReplaceColorWidget.h"
#include "KeloUndoStack.h"
#include "StampTestSupport.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSlider>

using namespace AdjustmentsTest;

namespace
{
using ReplaceParams = KLReplaceColorWidget::Params;

// The numbers go in unchecked, so a row can pass a tolerance of 1000 or an opacity of -5 and leave
// the limiting to the adjustment. QColor::fromRgb drops the alpha of the colour; transparency
// comes from the opacity alone.
ReplaceParams ReplaceRecord(int position, int tolerance, QRgb colour, int opacity)
{
    ReplaceParams params;
    params.position = position;
    params.tolerance = tolerance;
    params.color = QColor::fromRgb(colour);
    params.opacity = opacity;
    return params;
}

// A picture of a background colour with a frame of another colour around a
// middle part of a third one, so that the corner's area is the background.
QImage ReplaceFramed(int width, int height, QRgb background, QRgb frame, QRgb middle)
{
    // The outer band is 10 pixels wide and the frame 2. At 100 by 50 the frame covers columns 10,
    // 11, 88 and 89 and rows 10, 11, 38 and 39 around a middle of x 12 to 87 and y 12 to 37.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(background);
    for (int y = 10; y < height - 10; ++y)
        for (int x = 10; x < width - 10; ++x)
            image.setPixel(x, y, (x < 12 || y < 12 || x >= width - 12 || y >= height - 12) ? frame : middle);
    return image;
}

// A white framed picture (ReplaceFramed) whose outer white area, the one
// touching the corners, became the colour.
QImage ReplaceCornerArea(const QImage& framed, QRgb colour)
{
    // The band of 10 pixels must match the one in ReplaceFramed. In Format_ARGB32 setPixel stores
    // the word as given, so a colour with alpha 0 keeps its red, green and blue.
    QImage result = framed;
    for (int y = 0; y < framed.height(); ++y)
        for (int x = 0; x < framed.width(); ++x)
            if (x < 10 || y < 10 || x >= framed.width() - 10 || y >= framed.height() - 10)
                result.setPixel(x, y, colour);
    return result;
}

QImage ReplaceFilled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Bringing pictures to ARGB32 first lets results of different QImage formats be compared as the
// same 32-bit words.
Image ReplaceTiles(const QImage& image)
{
    return ConvertImage<QImage, Image>(image.convertToFormat(QImage::Format_ARGB32));
}
} // namespace

// There is no shared setup: each test makes its own fixture and adjustment, and a test that
// changes the progress timeout restores it itself.
class TestReplaceColorAdjustment : public QObject
{
    Q_OBJECT
private slots:
    void identityAndSession()
    {
        Fixture fixture;
        KLReplaceColor adjustment;
        QCOMPARE(adjustment.GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000017}"));
        QCOMPARE(adjustment.GetName(), QStringLiteral("Color Replacement"));
        QCOMPARE(adjustment.GetFlags(), 4);
        const QString session = adjustment.CreateSession();
        const QByteArray block = adjustment.GetSessionData(session);
        // The block is 75 bytes long and ends with the 45 bytes of the default record, so a change
        // in the record's layout or defaults shows up here.
        QCOMPARE(block.size(), 75);
        QCOMPARE(block.right(45), KLAdjustmentDataStream::WriteRecord(ReplaceParams()));
    }

    // Each row gives a picture, the record's numbers and the expected picture, along with the
    // return value of Apply. The fill colour is the one that fill() puts in its record.
    void fill_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<bool>("result");
        const QRgb fill = 0xFF2040A0u;
        const QRgb white = 0xFFFFFFFFu;
        const QImage framed = ReplaceFramed(100, 50, white, 0xFF000000u, white);
        const QRect all(0, 0, 100, 50);
        // The middle is white too but not connected to the corner.
        const QImage cornerOnly = ReplaceCornerArea(framed, fill);
        QTest::newRow("two equal regions split by a line") << framed << 0 << 0 << 100 << all << cornerOnly << true;
        QImage marked = framed;
        // The marked pixel has a colour found nowhere else. At tolerance 0 a fill from (99, 49)
        // changes it alone, while a fill from another corner would take the white band and leave
        // it.
        marked.setPixel(99, 49, 0xFF112233u);
        QImage startFilled = marked;
        startFilled.setPixel(99, 49, fill);
        QTest::newRow("position 3 starts at (99, 49)") << marked << 3 << 0 << 100 << all << startFilled << true;
        QTest::newRow("position 7 starts at (0, 0)") << framed << 7 << 0 << 100 << all << cornerOnly << true;
        // Nothing changes in this picture, yet Apply returns true: the result says that the fill
        // ran, not that pixels differ.
        QTest::newRow("corner already the fill") << ReplaceFramed(100, 50, fill, white, fill) << 1 << 0 << 100 << all
                                                 << ReplaceFramed(100, 50, fill, white, fill) << true;
        // At 255 even the black frame is close enough to white, so the connected area crosses it
        // and takes in the middle.
        QTest::newRow("tolerance 255 fills everything") << framed << 2 << 255 << 100 << all
                                                        << ReplaceFilled(100, 50, fill) << true;
        // Expects the same picture as tolerance 255, so values above the range are limited rather
        // than refused.
        QTest::newRow("tolerance 1000 as 255") << framed << 2 << 1000 << 100 << all << ReplaceFilled(100, 50, fill)
                                               << true;
        QImage near = framed;
        // This pixel lies in the white band and is one step off white in each channel. It must
        // stay as it is, since a tolerance of -1 counts as 0 and 0 takes exact matches only.
        near.setPixel(50, 2, 0xFFFEFEFEu);
        QTest::newRow("tolerance -1 as 0") << near << 0 << -1 << 100 << all
                                           << [&] {
                                                  QImage kept = cornerOnly;
                                                  kept.setPixel(50, 2, 0xFFFEFEFEu);
                                                  return kept;
                                              }()
                                           << true;
        // The fill replaces pixels instead of blending over them: at opacity 0 the word is
        // 0x002040A0, with alpha 0 and the colour still in place.
        QTest::newRow("opacity 0 is transparent") << framed << 0 << 0 << 0 << all
                                                  << ReplaceCornerArea(framed, 0x002040A0u)
                                                  << true;
        // 50 percent of 255 is 127.5, and the fraction is dropped, which gives alpha 127 or 0x7F.
        QTest::newRow("opacity 50 gives alpha 127") << framed << 0 << 0 << 50 << all
                                                    << ReplaceCornerArea(framed, 0x7F2040A0u)
                                                    << true;
        // Opacity is limited at both ends: 1000 gives alpha 255 here and -5 gives alpha 0 in the
        // next row.
        QTest::newRow("opacity 1000 as opaque") << framed << 0 << 0 << 1000 << all << cornerOnly << true;
        QTest::newRow("opacity -5 as transparent") << framed << 0 << 0 << -5 << all
                                                   << ReplaceCornerArea(framed, 0x002040A0u)
                                                   << true;
        // The rectangle lies wholly in the middle part, yet the expected picture is the full
        // corner area. It neither clips the fill nor moves its start.
        QTest::newRow("rectangle without the corner") << framed << 0 << 0 << 100 << QRect(40, 20, 5, 5) << cornerOnly
                                                      << true;
        // A transparent corner takes every fully transparent pixel it
        // touches, whatever its colour.
        QImage clear = ReplaceFramed(100, 50, 0x00000000u, 0xFF000000u, 0x00FF0000u);
        // Every second pixel of the top row gets a green that can't be seen at alpha 0. It differs
        // from the corner by 255, far above the row's tolerance of 30, so it is filled only if
        // colour is ignored between transparent pixels.
        for (int x = 0; x < 100; x += 2)
            clear.setPixel(x, 0, 0x0000FF00u);
        // The middle is transparent too, but the opaque frame cuts it off, so it keeps 0x00FF0000.
        QImage clearFilled = clear;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                if (x < 10 || y < 10 || x >= 90 || y >= 40)
                    clearFilled.setPixel(x, y, fill);
        QTest::newRow("transparent corner") << clear << 0 << 30 << 100 << all << clearFilled << true;
        // An empty picture has no corner to start from, so this is the row where Apply returns
        // false.
        QTest::newRow("empty image") << QImage() << 0 << 0 << 100 << all << QImage() << false;
    }
    void fill()
    {
        QFETCH(QImage, picture);
        QFETCH(int, position);
        QFETCH(int, tolerance);
        QFETCH(int, opacity);
        QFETCH(QRect, rect);
        QFETCH(QImage, expected);
        QFETCH(bool, result);
        Fixture fixture;
        KLReplaceColor adjustment;
        const QString session = adjustment.CreateSession();
        // Apply is given only the session's ID, so the record has to be stored in the session
        // first.
        StampTest::StoreRecord(adjustment, session, ReplaceRecord(position, tolerance, 0xFF2040A0u, opacity));
        const QByteArray failLog = QByteArrayLiteral("FloodFill seed point is out of range");

        // Through the tiles.
        Image tiled = picture.isNull() ? Image() : ReplaceTiles(picture);
        // The message must be announced before the call that logs it. Qt Test also fails the row
        // if an announced message doesn't come, so this checks that it was logged.
        if (!result)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QString::fromLatin1(failLog)));
        // The last argument is 7 by 7 here and an empty size in the QImage call below, and both
        // must lead to the same expected pixels.
        QCOMPARE(adjustment.Apply(session, &tiled, rect, QSize(7, 7)), result);
        if (result)
            QCOMPARE(Pixels(tiled), Pixels(ReplaceTiles(expected)));

        // Through a QImage, and one of 24-bit pixels, which becomes 32-bit ARGB.
        QImage words = picture;
        // One announcement covers one message, so the second failing call needs its own.
        if (!result)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QString::fromLatin1(failLog)));
        QCOMPARE(adjustment.Apply(session, &words, rect, QSize()), result);
        // The failed row has no filled picture to compare with.
        if (!result)
            return;
        QCOMPARE(Pixels(ReplaceTiles(words)), Pixels(ReplaceTiles(expected)));
    }

    void threeByteQImage()
    {
        Fixture fixture;
        KLReplaceColor adjustment;
        const QString session = adjustment.CreateSession();
        StampTest::StoreRecord(adjustment, session, ReplaceRecord(3, 20, 0xFF00FF00u, 100));
        QImage picture = ReplaceFramed(90, 60, 0xFF808080u, 0xFF000000u, 0xFF808080u).convertToFormat(QImage::Format_RGB888);
        // This pixel differs from the grey 0x80 by 10, 0 and -10, within the tolerance of 20 in
        // each channel, so it still belongs to the area.
        picture.setPixel(0, 0, qRgb(0x8A, 0x80, 0x76));
        // Apply changes the picture in place, so the tiles for the comparison must be made before
        // it runs.
        Image tiled = ReplaceTiles(picture);
        QVERIFY(adjustment.Apply(session, &picture, QRect(), QSize()));
        // The fill needs an alpha channel that RGB888 lacks, so the caller's image changes its
        // format as well as its pixels.
        QCOMPARE(picture.format(), QImage::Format_ARGB32);
        QVERIFY(adjustment.Apply(session, &tiled, QRect(), QSize()));
        QCOMPARE(Pixels(ReplaceTiles(picture)), Pixels(tiled));
        // Position 3 starts at the far corner, so a filled (0, 0) shows that the area runs all the
        // way round the frame.
        QCOMPARE(picture.pixel(0, 0), 0xFF00FF00u);
        // The middle has the same grey, but the black frame is 128 away and stops a fill with
        // tolerance 20.
        QCOMPARE(picture.pixel(45, 30), 0xFF808080u);
    }

    void previewEqualsTheFill()
    {
        Fixture fixture;
        AdjustmentWidgetFixture widgetFixture;
        KLReplaceColor adjustment;
        const QString session = adjustment.CreateSession();
        const ReplaceParams params = ReplaceRecord(2, 40, 0xFF102030u, 70);
        StampTest::StoreRecord(adjustment, session, params);
        const Image source = Pattern(300, 200);
        Image tiled = source;
        // The direct fill on a copy is the reference; the source stays as it was for the widget.
        QVERIFY(adjustment.Apply(session, &tiled, QRect(), QSize()));
        KLReplaceColorWidget widget(true);
        // The record is set before the image, so that the first preview already uses it.
        widget.SetValue(params);
        // The spy must be connected before SetImage starts the preview, or the signal could be
        // missed.
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        widget.SetImage(source, Image(), QPoint(), QRect());
        QVERIFY(ready.wait(10000));
        QCOMPARE(Pixels(widget.AdjustedImage()), Pixels(tiled));
        // Without this check, two pictures left unchanged would also compare as equal.
        QVERIFY(Pixels(tiled) != Pixels(source));
    }

    void dialogOkIsOneStep_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("whole layer") << false;
        QTest::newRow("with a selection") << true;
    }
    // Runs the path from the action through the dialog to the undo stack. Apart from the opacity,
    // the record keeps the widget's defaults.
    void dialogOkIsOneStep()
    {
        QFETCH(bool, selected);
        KLAdjustmentWidgetTiming::SetProgressTimeout(100);
        // A failed check returns from the function at once, so the timeout is restored by a guard
        // rather than by a last line.
        auto restore = qScopeGuard([] { KLAdjustmentWidgetTiming::SetProgressTimeout(-1); });
        DocumentFixture documents;
        DialogStage stage;
        KLReplaceColor adjustment;
        adjustment.CreateActions();
        // Creating the base session is what gives the adjustment its dialog;
        // actionWithoutDialogDoesNothing leaves this call out.
        QCOMPARE(adjustment.CreateBaseSession(), Adjustment::BaseSessionID);
        QVERIFY(adjustment.GetDialog());
        KLDocumentInterface* document = stage.Open(documents, QSize(260, 180));
        {
            // A plain background that the fill takes whole.
            KLDocumentLayerLockerForWrite locker(document, 1);
            *document->GetLayerImage(1) = Filled(260, 180, 0xFF336699u);
        }
        if (selected)
        {
            // The mask is 100 by 50 pixels placed at (150, 120), so it selects x 150 to 249 and y
            // 120 to 169.
            document->SetSelectionMask(Filled(100, 50, 0xFF000000u), QPoint(150, 120));
            document->BeginEditSelection();
            document->EndEditSelection();
        }
        // Read after the background was filled and the selection made, so undo must come back to
        // this state and not to the one the document opened with.
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(document, 1));
        QVERIFY(adjustment.GetAction()->isEnabled());
        QVERIFY(adjustment.GetAction()->text() == QStringLiteral("Color Replacement"));
        adjustment.GetAction()->trigger();
        QVERIFY(adjustment.GetDialog()->isVisible());
        auto* widget = qobject_cast<KLReplaceColorWidget*>(adjustment.GetSessionWidget(Adjustment::BaseSessionID));
        QVERIFY(widget);
        widget->findChild<QSlider*>(QStringLiteral("m_pDestinationOpacity"))->setValue(50);
        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        // Ok follows the change of opacity directly, with no wait for a preview, so the recorded
        // step must carry the new value even then.
        emit widget->Ok();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Color Replacement"));
        const QVector<quint32> done = Pixels(DialogStage::LayerPixels(document, 1));
        for (int y = 0; y < 180; ++y)
        {
            for (int x = 0; x < 260; ++x)
            {
                const bool inside = !selected || QRect(150, 120, 100, 50).contains(x, y);
                // The default colour is white and 50 percent gives alpha 127, hence 0x7FFFFFFF.
                // Pixels are stored row by row, 260 to a row, and those outside the selection must
                // keep the background exactly.
                QCOMPARE(done[y * 260 + x], inside ? 0x7FFFFFFFu : 0xFF336699u);
            }
        }
        history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);
        history->redo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), done);
    }

    // With actions but no base session, the entry is enabled while a document is open although
    // there is no dialog to show. Triggering it must then leave the document alone.
    void actionWithoutDialogDoesNothing()
    {
        DocumentFixture documents;
        DialogStage stage;
        KLReplaceColor adjustment;
        adjustment.CreateActions();
        KLDocumentInterface* document = stage.Open(documents, QSize(60, 40));
        QVERIFY(adjustment.GetAction()->isEnabled());
        QVERIFY(!adjustment.GetDialog());
        // Set up before the trigger so that it can catch a modal window; its list must stay empty.
        ModalCloser closer;
        adjustment.GetAction()->trigger();
        // Gives anything that was put off to the event loop time to appear before the checks that
        // nothing happened.
        QTest::qWait(50);
        QVERIFY(closer.shown.isEmpty());
        QVERIFY(!document->GetLockState());
        QCOMPARE(stage.ViewOf(document)->GetHistory()->count(), 0);
        // The action stands in no menu.
        QVERIFY(stage.menu->actions().isEmpty());
    }
};

VARNEX_TEST_MAIN(TestReplaceColorAdjustment)
#include "tst_replacecoloradjustment.moc"
