// The colour range selection: the match rule, the preview's size and its
// background runs, picks and the swatch row, the colour dialog, accepting in
// each mode, keys, closing, and the menu entry's state.

#include "ColorRangeTestSupport.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>

#include <thread>

using namespace ColorRangeTest;
using SelectionClipboardTest::BoxAnswerer;
using SelectionClipboardTest::ReadSelection;
using SelectionClipboardTest::SelectionState;

namespace
{
using RangePairs = ColorRangeSelectPrivate::ColorPairs;

// Builds the sample list with white as the first colour of each pair and the tested colour as the
// second. With white in front throughout, a row of matching() such as "equal at 0" passes only if
// the pixel is compared with the second colour. fromRgba keeps the alpha byte, which the rows
// about alpha depend on.
RangePairs RangeSamples(const QList<quint32>& colours)
{
    RangePairs pairs;
    for (quint32 colour : colours)
        pairs << qMakePair(QColor(Qt::white), QColor::fromRgba(colour));
    return pairs;
}

// The rectangle of the preview pixmap's opaque pixels.
QRect RangeOpaque(QLabel* label)
{
    // Starts as a null rectangle, and uniting a null rectangle with a pixel gives just that pixel.
    // A label without a pixmap, or with a fully transparent one, therefore yields an invalid
    // rectangle, which callers can wait on with isValid(). The result is a bounding box: a gap
    // inside it would go unnoticed.
    QRect opaque;
    if (!label->pixmap())
        return opaque;
    const QImage image = label->pixmap()->toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                opaque |= QRect(x, y, 1, 1);
    return opaque;
}

// Answers the colour dialog with the colour, or rejects it when invalid.
void RangeAnswerColourDialog(const QColor& colour)
{
    // Must be called before the click that opens the dialog. The zero timer fires from the event
    // loop, so it runs inside the dialog's own modal loop, while the clicking code is still
    // waiting in click(). The colour is captured by value because this function has returned by
    // then.
    QTimer::singleShot(0, [colour] {
        auto* dialog = qobject_cast<KLDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The colour goes in before Accept, so that the accepted dialog already holds it.
        if (auto* inner = dialog->findChild<QColorDialog*>())
            inner->setCurrentColor(colour);
        if (colour.isValid())
            dialog->Accept();
        else
            dialog->Reject();
    });
}
} // namespace

// The slots with a _data partner run once per row of that table. Most of them build a RangeBench,
// open its dialog and drive the form's widgets by object name. Picks and previews are finished by
// pool threads that report back through the event queue, so checks either retry or first drain the
// pool and then the queue.
class TestColorRange : public QObject
{
    Q_OBJECT

private slots:
    // A pixel matches when, for at least one sample, each of the four channels, alpha included,
    // differs by no more than the tolerance. The rows sit on both sides of that limit.
    void matching_data()
    {
        QTest::addColumn<QList<quint32>>("samples");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<quint32>("pixel");
        QTest::addColumn<bool>("matches");
        // An empty list matches nothing, even at the widest tolerance.
        QTest::newRow("no sample") << QList<quint32>{} << 255 << 0xFF102030u << false;
        QTest::newRow("equal at 0") << QList<quint32>{0xFF102030u} << 0 << 0xFF102030u << true;
        QTest::newRow("blue off by 1 at 0") << QList<quint32>{0xFF102030u} << 0 << 0xFF102031u << false;
        QTest::newRow("alpha off by 1 at 0") << QList<quint32>{0xFF102030u} << 0 << 0xFE102030u << false;
        // Red is 0x30 against 0x10, a difference of exactly 32, so the limit itself still matches;
        // the next row lowers the tolerance to 31 and fails.
        QTest::newRow("red off by 32 at 32") << QList<quint32>{0xFF102030u} << 32 << 0xFF302030u << true;
        QTest::newRow("red off by 32 at 31") << QList<quint32>{0xFF102030u} << 31 << 0xFF302030u << false;
        // Green is 0x41 against 0x20, a difference of 33. One channel over the limit is enough to
        // refuse the pixel although the others are equal.
        QTest::newRow("green off by 33 at 32") << QList<quint32>{0xFF102030u} << 32 << 0xFF104130u << false;
        // The largest difference here is alpha, 0xFF against 0x00, which is 255 and so just within
        // the tolerance.
        QTest::newRow("anything at 255") << QList<quint32>{0xFF102030u} << 255 << 0x00FFFFFFu << true;
        // The first sample is far off: red differs by 254. The second differs by 1 in alpha and 1
        // in red, so one fitting sample decides.
        QTest::newRow("second sample") << QList<quint32>{0xFF000000u, 0x80FFFFFFu} << 1 << 0x81FEFFFFu << true;
    }

    // Puts each row through three paths: the bare predicate, the full-size mask and the preview. A
    // change to the rule in one of them alone shows up as a disagreement here.
    void matching()
    {
        QFETCH(QList<quint32>, samples);
        QFETCH(int, tolerance);
        QFETCH(quint32, pixel);
        QFETCH(bool, matches);
        QCOMPARE(ColorRangeSelectPrivate::MatchesColorRange(RangeSamples(samples), tolerance, pixel), matches);
        // The full-size mask and the preview follow the same rule.
        DocumentFixture fixture;
        // One pixel is enough, since the rule looks at no neighbours, and a 1 x 1 preview area
        // needs no scaling.
        Image source(1, 1);
        source.SetColor(0, 0, KLRGBA32i(pixel));
        const Image mask = ColorRangeSelectPrivate::MatchMask(RangeSamples(samples), tolerance, source);
        // The two outputs encode a match differently. The mask has opaque black for a match and
        // fully transparent for the rest; the preview has opaque white for a match and opaque
        // black for the rest.
        QCOMPARE(mask.GetColor(0, 0).argb, matches ? 0xFF000000u : 0u);
        const QImage preview =
            ColorRangeSelectPrivate::ComputePreview(RangeSamples(samples), unsigned(tolerance), QRect(0, 0, 1, 1),
                                                    source)
                .preview;
        QCOMPARE(preview.pixel(0, 0), matches ? 0xFFFFFFFFu : 0xFF000000u);
    }

    void previewSize_data()
    {
        QTest::addColumn<QSize>("label");
        QTest::addColumn<QRect>("opaque");
        // 100 x 50 is never enlarged; in 40 x 40 it is 40 x 20, centred by
        // integer halves.
        QTest::newRow("200 x 200") << QSize(200, 200) << QRect(49, 74, 100, 50);
        // The label's centre pixel is 39 / 2 = 19. Less half the picture's 40 columns that is -1,
        // so the first column falls outside the label and 39 remain visible from 0. Downwards it
        // is 19 - 10 = 9, with all 20 rows inside. For 200 x 200 the same sum gives 99 - 50 = 49
        // and 99 - 25 = 74.
        QTest::newRow("40 x 40") << QSize(40, 40) << QRect(0, 9, 39, 20);
    }

    void previewSize()
    {
        QFETCH(QSize, label);
        QFETCH(QRect, opaque);
        RangeBench bench(QSize(100, 50));
        auto* preview = bench.Find<QLabel>("m_pPreview");
        // Fixed before the dialog opens, so that the layout cannot resize the label and the first
        // preview is already made for this size.
        preview->setFixedSize(label);
        bench.Open();
        QCOMPARE(preview->size(), label);
        // Retried because the preview is computed on a pool thread and reaches the label some time
        // after Open returns.
        QTRY_COMPARE(RangeOpaque(preview), opaque);
        // Without samples every pixel is black.
        QCOMPARE(preview->pixmap()->toImage().pixel(opaque.center()), 0xFF000000u);
    }

    // Each script is a list of steps run in order. "pick N" picks document column N, whose colour
    // is 30 * N, 100, 200, while "select N" clicks the swatch at position N, counted from 0. The
    // row lists the red values of the swatches, "rgb" is the current sample, and the two flags are
    // the expected states of the remove buttons.
    void picksRemovalsAndClears_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("rgb");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("removeAll");
        QTest::newRow("two picks") << QStringList{"pick 1", "pick 3"} << QStringList{"30", "90"} << "90,100,200"
                                   << true << true;
        // Picking a colour that is already in the row adds no second swatch.
        QTest::newRow("same pixel twice") << QStringList{"pick 2", "pick 2"} << QStringList{"60"} << "60,100,200"
                                          << true << true;
        // Removing acts on the current sample, here the newest one, 90. Nothing follows it, so the
        // new last sample, 60, becomes current.
        QTest::newRow("remove the last") << QStringList{"pick 1", "pick 2", "pick 3", "remove"}
                                         << QStringList{"30", "60"} << "60,100,200" << true << true;
        // With 60 selected and removed, the sample that moves into its place, 90, becomes current,
        // not the one before it.
        QTest::newRow("remove from the middle") << QStringList{"pick 1", "pick 2", "pick 3", "select 1", "remove"}
                                                << QStringList{"30", "90"} << "90,100,200" << true << true;
        // Without samples there is no current colour: the three fields are empty, which reads as
        // ",,", and both buttons are off.
        QTest::newRow("remove the only one") << QStringList{"pick 4", "remove"} << QStringList{} << ",," << false
                                             << false;
        QTest::newRow("clear") << QStringList{"pick 1", "pick 2", "clear"} << QStringList{} << ",," << false
                               << false;
        QTest::newRow("clear then pick") << QStringList{"pick 1", "clear", "pick 5"} << QStringList{"150"}
                                         << "150,100,200" << true << true;
        // Selecting changes the current sample but leaves the order of the row alone.
        QTest::newRow("select the first") << QStringList{"pick 1", "pick 2", "select 0"}
                                          << QStringList{"30", "60"} << "30,100,200" << true << true;
        // A colour from the dialog is appended like a pick and becomes current; its red, 12, shows
        // that it need not occur in the document.
        QTest::newRow("chosen colour") << QStringList{"pick 1", "choose"} << QStringList{"30", "12"}
                                       << "12,34,56" << true << true;
        QTest::newRow("colour dialog cancelled") << QStringList{"pick 1", "cancel"} << QStringList{"30"}
                                                 << "30,100,200" << true << true;
    }

    void picksRemovalsAndClears()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, row);
        QFETCH(QString, rgb);
        QFETCH(bool, remove);
        QFETCH(bool, removeAll);
        RangeBench bench;
        bench.Open();
        // The swatch count that the latest pick has to reach. It is worked out afresh for each
        // pick, so removals in between need no bookkeeping.
        int expected = 0;
        for (const QString& step : script)
        {
            const QStringList words = step.split(QLatin1Char(' '));
            if (words.first() == QLatin1String("pick"))
            {
                const int before = bench.Swatches();
                bench.Pick(words.at(1).toInt(), 1);
                // Tells a repeated pick from a new one by its red value. In "same pixel twice" the
                // second pick finds "60" already in the row, so the expected count stays 1.
                const bool known = bench.Row().contains(QString::number(30 * words.at(1).toInt()));
                expected = known ? before : before + 1;
                QTRY_COMPARE(bench.Swatches(), expected);
                // For a repeated pick the count is right before its result has arrived, so the
                // retry above proves nothing. Waiting for the pool and then delivering the queued
                // results makes sure that a late swatch would be seen and that the next step
                // starts from a settled row.
                QThreadPool::globalInstance()->waitForDone();
                QCoreApplication::processEvents();
            }
            else if (words.first() == QLatin1String("select"))
            {
                bench.ClickSwatch(words.at(1).toInt());
            }
            else if (words.first() == QLatin1String("remove"))
            {
                bench.Find<QPushButton>("m_pRemoveColor")->click();
            }
            else if (words.first() == QLatin1String("clear"))
            {
                bench.Find<QPushButton>("m_pRemoveAllColors")->click();
            }
            else if (words.first() == QLatin1String("choose"))
            {
                RangeAnswerColourDialog(QColor(12, 34, 56));
                bench.Find<QPushButton>("m_pChooseColor")->click();
            }
            else if (words.first() == QLatin1String("cancel"))
            {
                // An invalid colour makes the helper reject the dialog, so the row has to stay as
                // it was.
                RangeAnswerColourDialog(QColor());
                bench.Find<QPushButton>("m_pChooseColor")->click();
            }
        }
        // Widgets released with deleteLater remain children of their parent until this event is
        // delivered, and processEvents does not promise to deliver it here. Without this line,
        // removed swatches could still be counted by findChildren below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bench.Row(), row);
        QCOMPARE(bench.Swatches(), row.size());
        // Every swatch of the frame is in the grid, once.
        QCOMPARE(bench.Grid()->parentWidget()->findChildren<QLabel*>().size(), row.size());
        QCOMPARE(bench.Rgb(), rgb);
        QCOMPARE(bench.Find<QPushButton>("m_pRemoveColor")->isEnabled(), remove);
        QCOMPARE(bench.Find<QPushButton>("m_pRemoveAllColors")->isEnabled(), removeAll);
    }

    // One point lies left of the first column, the other below the last row of the document, so
    // both axes are covered.
    void picksOutsideTheDocumentAreIgnored()
    {
        RangeBench bench;
        bench.Open();
        bench.Pick(-1, 1);
        bench.Pick(3, 9);
        // The count is 0 from the start, so the check means something only after any work begun by
        // the picks has finished and reported.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(bench.Swatches(), 0);
    }

    // A sample has two colours: the one shown in the swatch and the fields, and the one pixels are
    // compared with. For a fully transparent pixel they differ, and this test checks both.
    void transparentPickShowsWhite()
    {
        RangeBench bench;
        {
            // The inner block ends the write lock before the document is recomposed. The composite
            // must then settle before the dialog opens, so that the pick sees the cleared pixel.
            KLDocumentLayerLockerForWrite locker(bench.document, 1);
            bench.document->GetLayerImage(1)->SetColor(2, 1, KLRGBA32i(0u));
        }
        bench.document->Recompose(QRect());
        QVERIFY(CompositeProbe::Settle(bench.document));
        bench.Open();
        bench.Pick(2, 1);
        QTRY_COMPARE(bench.Swatches(), 1);
        QCOMPARE(bench.Row(), QStringList{"255"});
        QCOMPARE(bench.Rgb(), QStringLiteral("255,255,255"));
        // The pixels are compared with the transparent colour itself.
        bench.Find<QSpinBox>("m_pToleranceSpin")->setValue(0);
        bench.Accept();
        // At tolerance 0 the selection is exactly the cleared pixel. Had the white of the swatch
        // been used for comparing, that pixel would not have matched.
        QCOMPARE(bench.document->GetSelectionGeometry(), QRect(2, 1, 1, 1));
    }

    void sampleAppendedBeforePendingEvents_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("Remove all") << "m_pRemoveAllColors" << QStringList{};
        // The current sample is still the first one when the click runs.
        QTest::newRow("Remove") << "m_pRemoveColor" << QStringList{"120"};
    }

    // Covers a button click that runs in the middle of adding a sample. Whichever sample the click
    // removes, the row, the grid and the buttons must agree with each other afterwards.
    void sampleAppendedBeforePendingEvents()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, row);
        RangeBench bench;
        bench.Open();
        bench.Pick(1, 1);
        QTRY_COMPARE(bench.Swatches(), 1);
        // Lets the first pick finish completely, so that the gate below deals with the second
        // pick's conversion and nothing else.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        {
            WorkGate gate(QStringLiteral("ConvertColor"));
            bench.Pick(4, 1);
            gate.Open();
            // The result waits in the queue; the button's click comes after it
            // and runs while the new sample processes the pending events.
            QThreadPool::globalInstance()->waitForDone();
            // Queued rather than called directly: the click has to stand behind the conversion's
            // result in the event queue. A direct click would run before the second sample exists
            // and would test the plain removal instead.
            QMetaObject::invokeMethod(bench.Find<QPushButton>(button.toLatin1().constData()), "click",
                                      Qt::QueuedConnection);
            QTRY_COMPARE(bench.Row(), row);
            QCoreApplication::processEvents();
        }
        // Removed labels must really be gone before the frame's children are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bench.Row(), row);
        QCOMPARE(bench.Grid()->parentWidget()->findChildren<QLabel*>().size(), row.size());
        // Packed from column 0, one swatch a column.
        QCOMPARE(bench.Swatches(), row.size());
        if (!row.isEmpty())
            QVERIFY(bench.Grid()->itemAtPosition(0, 0));
        QCOMPARE(bench.Find<QPushButton>("m_pRemoveAllColors")->isEnabled(), !row.isEmpty());
    }

    // While one preview is being computed, any number of further changes must lead to a single
    // follow-up run that uses the latest values. The gate holds the first run so that the changes
    // are sure to fall within it.
    void changesDuringAPreviewCollapse()
    {
        RangeBench bench;
        auto* preview = bench.Find<QLabel>("m_pPreview");
        bench.Open();
        QTRY_VERIFY(RangeOpaque(preview).isValid());
        bench.Pick(3, 1);
        QTRY_COMPARE(bench.Swatches(), 1);
        // Previews started by opening and by the pick must be over before the gate exists, or they
        // would be counted among its runs.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        WorkGate gate(QStringLiteral("ComputePreview"));
        auto* tolerance = bench.Find<QSpinBox>("m_pToleranceSpin");
        tolerance->setValue(0);
        // Waits until the first run has really started. Changes made earlier might be merged into
        // that run, and the count would then be 1.
        QTRY_COMPARE(gate.Runs(QStringLiteral("ComputePreview")), 1);
        tolerance->setValue(10);
        tolerance->setValue(20);
        tolerance->setValue(30);
        // Two runs are due, the held one and the one that stands for 10, 20 and 30 together.
        gate.Open(2);
        QTRY_COMPARE(gate.Runs(QStringLiteral("ComputePreview")), 2);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        // Another round of events gives a surplus third run the chance to start before the count
        // is checked.
        QCoreApplication::processEvents();
        QCOMPARE(gate.Runs(QStringLiteral("ComputePreview")), 2);
        // The last run used tolerance 30: columns 2 to 4 are white.
        const QRect shown = RangeOpaque(preview);
        const QImage picture = preview->pixmap()->toImage();
        // The document is 8 columns wide, so this is the size of one document pixel in the
        // preview. Sampling half a step into each column keeps clear of the edges. The picked red
        // is 90: tolerance 30 admits 60 to 120, which is columns 2 to 4, while 0, 10 or 20 would
        // leave column 3 alone white.
        const int scale = shown.width() / 8;
        for (int column = 0; column < 8; ++column)
        {
            const QRgb pixel = picture.pixel(shown.left() + column * scale + scale / 2, shown.top() + 1);
            QCOMPARE(pixel, column >= 2 && column <= 4 ? 0xFFFFFFFFu : 0xFF000000u);
        }
    }

    // Closing with one run in progress and another change waiting must finish the first, drop the
    // second and release the document.
    void closingWaitsForThePreview()
    {
        RangeBench bench;
        bench.Open();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        WorkGate gate(QStringLiteral("ComputePreview"));
        auto* tolerance = bench.Find<QSpinBox>("m_pToleranceSpin");
        tolerance->setValue(3);
        QTRY_COMPARE(gate.Runs(QStringLiteral("ComputePreview")), 1);
        tolerance->setValue(4);
        // Released from another thread while the dialog closes.
        QSemaphore closing;
        // Reject blocks this thread until the running preview ends, so the gate has to be opened
        // from elsewhere; opening it here after Reject would never be reached. The lambda refers
        // to locals, hence the join before they go out of scope.
        std::thread opener([&] {
            closing.acquire();
            gate.Open();
        });
        // Released right before Reject, so that the gate opens at about the time the dialog is
        // closing and not while the test is still setting up.
        closing.release();
        bench.dialog->Reject();
        opener.join();
        QVERIFY(!bench.dialog->isVisible());
        // A follow-up run that had not been dropped would start and be counted here.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        // The pending run was dropped.
        QCOMPARE(gate.Runs(QStringLiteral("ComputePreview")), 1);
        QCOMPARE(bench.shown->handle.GetDocument()->GetLockState(), false);
    }

    // All 16 combinations of the four modes, with and without an earlier selection, with and
    // without a sample.
    void accept_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("sample");
        QTest::addColumn<QString>("warning");
        for (int mode = 0; mode < 4; ++mode)
        {
            for (bool held : {false, true})
            {
                for (bool sample : {false, true})
                {
                    // Mode 0 replaces the old selection with nothing and mode 3 intersects it with
                    // nothing, so both lose it and warn. Modes 1 and 2 leave it intact when there
                    // is no sample, and without an earlier selection nothing is lost, so those
                    // cases stay silent.
                    QString warning;
                    // An existing selection left with nothing selected.
                    if (held && !sample && (mode == 0 || mode == 3))
                        warning = QStringLiteral("Varnex|Warning. No pixels selected.");
                    QTest::addRow("mode %d%s%s", mode, held ? " over a selection" : "",
                                  sample ? " with a sample" : "")
                        << mode << held << sample << warning;
                }
            }
        }
    }

    void accept()
    {
        QFETCH(int, mode);
        QFETCH(bool, held);
        QFETCH(bool, sample);
        QFETCH(QString, warning);
        RangeBench bench;
        // Has to exist before Accept, since a warning box would otherwise wait for an answer; it
        // also records the text that is compared below.
        BoxAnswerer boxes;
        // The held selection covers columns 2 to 5 of rows 1 and 2.
        const QRect heldRect(2, 1, 4, 2);
        if (held)
            SelectionClipboardTest::SelectRect(bench.document, heldRect);
        bench.Open();
        if (sample)
        {
            bench.Pick(3, 0);
            QTRY_COMPARE(bench.Swatches(), 1);
        }
        bench.Find<QSpinBox>("m_pToleranceSpin")->setValue(30);
        bench.Find<QComboBox>("m_pModeCombo")->setCurrentIndex(mode);
        bench.Accept();
        QVERIFY(!bench.dialog->isVisible());
        // One history step is added in each case, including those that end with nothing selected.
        QCOMPARE(bench.shown->History()->count(), 1);
        QCOMPARE(bench.shown->History()->command(0)->text(), QStringLiteral("Color range selection"));
        QCOMPARE(boxes.boxes.join(QLatin1Char(';')), warning);
        QVERIFY(!bench.document->GetLockState());

        // Columns 2 to 4 match, every row.
        const QRect matched = sample ? QRect(2, 0, 3, 4) : QRect();
        // Without an earlier selection the four modes give the same result as mode 0.
        const int op = held ? mode : 0;
        QRect expected;
        // The geometry is a bounding rectangle, so the union reads as columns 2 to 5 of all rows,
        // though its corners are not selected. Subtracting columns 2 to 4 from 2 to 5 leaves
        // column 5 of rows 1 and 2. Intersecting gives columns 2 to 4 of those two rows, or a null
        // rectangle without a sample.
        switch (op)
        {
        case 0:
            expected = matched;
            break;
        case 1:
            expected = matched | heldRect;
            break;
        case 2:
            expected = sample ? QRect(5, 1, 1, 2) : heldRect;
            break;
        default:
            expected = matched & heldRect;
            break;
        }
        QCOMPARE(bench.document->HasSelection(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(bench.document->GetSelectionGeometry(), expected);
        // The history held a single step, so one undo must bring back the state before the dialog,
        // with or without a selection.
        bench.shown->History()->undo();
        QCOMPARE(bench.document->HasSelection(), held);
    }

    // "steps" is the number of history entries after the key; -1 means that the key is ignored and
    // the dialog stays open.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("steps");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
        QTest::newRow("Return") << int(Qt::Key_Return) << 1;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << 1;
        QTest::newRow("other") << int(Qt::Key_A) << -1;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, steps);
        RangeBench bench;
        BoxAnswerer boxes;
        // Keys go to a closed dialog unheard.
        emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Return);
        // The key hook is one shared instance and also signals while the dialog is hidden. Return
        // must not accept anything then.
        QCOMPARE(bench.shown->History()->count(), 0);
        bench.Open();
        emit KeloAppKeyHook::instance()->KeyPressed(key);
        QCOMPARE(bench.dialog->isVisible(), steps < 0);
        QCOMPARE(bench.shown->History()->count(), qMax(steps, 0));
        // The document is locked exactly as long as the dialog is open, so an ignored key leaves
        // the lock in place.
        QCOMPARE(bench.document->GetLockState(), steps < 0);
    }

    void entryFollowsViewAndLock()
    {
        RangeBench bench;
        QAction* entry = bench.Entry();
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("Color range"));
        QCOMPARE(bench.tool->GetMenuIds(), (QList<int>{4, 10}));
        QVERIFY(entry->isEnabled());
        // The entry must follow the lock at once: no events are processed between the calls and
        // the checks.
        QVERIFY(bench.document->Lock());
        QVERIFY(!entry->isEnabled());
        QVERIFY(bench.document->Unlock());
        QVERIFY(entry->isEnabled());
        bench.Open();
        // The dialog locks the document itself, so it also disables its own entry until it is
        // closed.
        QVERIFY(!entry->isEnabled());
        QVERIFY(bench.document->GetLockState());
        bench.dialog->Reject();
        QVERIFY(entry->isEnabled());
        bench.adaptor->SetDocumentView(nullptr);
        QVERIFY(!entry->isEnabled());
    }

    void formPairsSliderAndSpinBox()
    {
        RangeBench bench;
        auto* slider = bench.Find<QSlider>("m_pToleranceSlider");
        auto* spin = bench.Find<QSpinBox>("m_pToleranceSpin");
        QCOMPARE(spin->value(), 32);
        QCOMPARE(slider->value(), 32);
        slider->setValue(200);
        QCOMPARE(spin->value(), 200);
        // A value above the range ends at 255 on the slider, so the two widgets still agree.
        spin->setValue(300);
        QCOMPARE(slider->value(), 255);
        auto* mode = bench.Find<QComboBox>("m_pModeCombo");
        QCOMPARE(mode->count(), 4);
        // The order of the texts matters, because the index of the combo box is the mode number
        // that accept() uses.
        QCOMPARE(mode->itemText(0), QStringLiteral("create new"));
        QCOMPARE(mode->itemText(3), QStringLiteral("intersect"));
        QVERIFY(!bench.Find<QPushButton>("m_pRemoveColor")->isEnabled());
        QVERIFY(!bench.Find<QPushButton>("m_pRemoveAllColors")->isEnabled());
    }
};

VARNEX_TEST_MAIN(TestColorRange)
#include "tst_colorrange.moc"
