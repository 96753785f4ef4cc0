// The processing page's preview while a batch runs, under each theme's style
// sheet: the picture of the file in progress shows with nothing over it, and
// the name under it, whole, names the file whose picture is shown, also while
// the next file's picture loads.

#include "BatchViewRunSupport.h"
#include "BatchViewTestSupport.h"
#include "GuiTestFonts.h"
#include "KLBatchPreview.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>

namespace
{
// The colour at the middle of the preview's upper half, where the picture
// lies and the name, at the bottom, does not.
QRgb PreviewPictureColour(KLBatchPreview* preview)
{
    const QImage grab = preview->grab().toImage();
    return grab.pixel(grab.width() / 2, grab.height() / 4) | 0xFF000000u;
}
} // namespace

class tst_BatchProcessingPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        GuiTestFonts::UseDejaVuSans();
    }

    void nameFollowsThePicture_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Dark") << QStringLiteral("Dark");
        QTest::newRow("Light") << QStringLiteral("Light");
    }

    void nameFollowsThePicture()
    {
        QFETCH(QString, theme);
        BatchViewTest::PngRegistry registry;
        const QRgb red = qRgb(200, 40, 40);
        const QRgb blue = qRgb(40, 40, 200);
        const QString first =
            BatchViewTest::WritePng(m_folder.path(), QStringLiteral("Wallpapers_Altai_5120x2880.png"), QSize(160, 90), red);
        const QString second = BatchViewTest::WritePng(m_folder.path(), QStringLiteral("b.png"), QSize(160, 90), blue);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QFile sheet(QStringLiteral(":/%1/pixel.qss").arg(theme));
        QVERIFY(sheet.open(QIODevice::ReadOnly));

        // Without a batch manager the run waits on the processing page.
        KLBatchView view;
        view.setStyleSheet(QString::fromLatin1(sheet.readAll()));
        view.SetDocument(BatchViewFiles::Batch(QStringLiteral("Preview"), first, m_folder.filePath(QStringLiteral("out"))));
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        BatchViewRun::ClickRun(&view, {KLMessageBox::Yes});
        QVERIFY(BatchViewRun::ProcessingShown(&view));
        auto* preview = BatchViewRun::Processing<KLBatchPreview>(&view, "m_pPreviewWidget");
        auto* label = BatchViewRun::Processing<QLabel>(&view, "m_pPreviewLabel");
        QVERIFY(preview && label);

        // The first file: its picture, and its whole name under it, wider
        // than the preview.
        QVERIFY(QMetaObject::invokeMethod(&view, "OnFileInProgress", Q_ARG(QString, first)));
        QTRY_COMPARE(PreviewPictureColour(preview), red);
        QTRY_COMPARE(label->text(), QStringLiteral("Wallpapers_Altai_5120x2880.png"));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) > preview->width());
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        QVERIFY(label->isVisible());
        const QRect previewPlace(preview->mapTo(&view, QPoint(0, 0)), preview->size());
        const QRect labelPlace(label->mapTo(&view, QPoint(0, 0)), label->size());
        auto text = [](const QRect& place) {
            return QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
        };
        QVERIFY2(labelPlace.top() > previewPlace.bottom() && labelPlace.contains(previewPlace.center().x(), labelPlace.top()),
                 qPrintable(QStringLiteral("the name lies at %1, the preview at %2").arg(text(labelPlace), text(previewPlace))));

        // The next file while its picture is still loading: the name stays
        // with the picture shown.
        registry.state.CloseGate();
        QVERIFY(QMetaObject::invokeMethod(&view, "OnFileInProgress", Q_ARG(QString, second)));
        QTRY_COMPARE(registry.state.Held(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(PreviewPictureColour(preview), red);
        QCOMPARE(label->text(), QStringLiteral("Wallpapers_Altai_5120x2880.png"));
        registry.state.OpenGate();
        QTRY_COMPARE(PreviewPictureColour(preview), blue);
        QTRY_COMPARE(label->text(), QStringLiteral("b.png"));
        view.StopProcessing();
    }

private:
    QTemporaryDir m_folder;
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_BatchProcessingPreview, BatchDialogTest::UseEditorApplication)
#include "tst_batchprocessingpreview.moc"
