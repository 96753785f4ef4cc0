// Sign, watermark and replace colour as the application and the batch find
// them: through the plug-in file's loader by id, with no menu entries and no
// dialogs, and in the batch preview's effects, where replace colour works on
// the picture before its canvas and sign and watermark on the finished
// canvas.
#include "AdjustmentsDialogStage.h"
#include "KLAdjustmentConstants.h"
#include "KLBatchPreview.h"
#include "KLReplaceColor.h"
#include "KLReplaceColorWidget.h"
#include "KLSign.h"
#include "KLSignWidget.h"
#include "KLWatermark.h"
#include "KLWatermarkWidget.h"
#include "StampImageFiles.h"
#include "StampTestSupport.h"
#include "VNApplication.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtTest/QtTest>
#include <QtWidgets/QMenu>

using namespace AdjustmentsTest;

namespace
{
template <class Params>
QByteArray BatchBlock(const Params& params)
{
    QMap<int, QVariant> values;
    values.insert(0, QVariant(1));
    values.insert(1, QVariant(KLAdjustmentDataStream::WriteRecord(params)));
    return KLAdjustmentDataStream::WriteSessionData(values);
}

// The bounding box of the pixels of exactly that colour.
QRect BatchColourBox(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}
} // namespace

class TestStampBatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0);
    }

    void throughTheLoader()
    {
        DocumentFixture documents;
        DialogStage stage;
        const QString file = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/../bin/plugins/adjustments.so"));
        VNApplication::LoadPlugin(file);
        QCOMPARE(VNApplication::GetErrorInfo(file), QStringLiteral("Plugin OK."));
        auto unload = qScopeGuard([file] { VNApplication::UnloadPlugins(QStringList{file}); });
        const QList<QPair<QString, QString>> expected{{Adjustment::SignID, QStringLiteral("Sign")},
                                                      {Adjustment::WatermarkID, QStringLiteral("Watermark")},
                                                      {Adjustment::ReplaceColorID, QStringLiteral("Color Replacement")}};
        QStringList entries;
        for (QAction* action : stage.menu->actions())
            entries << action->text();
        for (const auto& entry : expected)
        {
            VNAdjustment* adjustment = VNAdjustmentManager::GetInstance()->GetAdjustment(entry.first);
            QVERIFY2(adjustment, qPrintable(entry.first));
            QCOMPARE(adjustment->GetAdjustmentName(), entry.second);
            QCOMPARE(adjustment->GetFlags(), 4);
            // No base session, so no dialog.
            QVERIFY(!adjustment->GetSessionWidget(Adjustment::BaseSessionID));
            for (const QString& text : entries)
                QVERIFY2(!text.startsWith(entry.second), qPrintable(text));
        }
    }

    void batchPhases()
    {
        Fixture fixture;
        StampImageFilesStage files;
        KLReplaceColor replace;
        KLSign sign;
        KLWatermark watermark;

        QTemporaryDir folder;
        const QString signPath = folder.filePath(QStringLiteral("corner.png"));
        QImage signPicture(10, 10, QImage::Format_ARGB32);
        signPicture.fill(0xFFFFFF00u);
        QVERIFY(signPicture.save(signPath));

        KLReplaceColorWidget::Params fill;
        fill.color = QColor(0, 0, 255);
        KLSignWidget::Params stamp;
        stamp.fileName = signPath;
        stamp.alignment = 0x42;
        stamp.margins = QRect(QPoint(0, 0), QPoint(0, 0));
        KLWatermarkWidget::Params mark;
        mark.text = QStringLiteral("\u2588\u2588");
        mark.font = QFont(QStringLiteral("DejaVu Sans"), 16);
        mark.color = QColor(0, 255, 0);
        mark.margins = QRect(QPoint(0, 0), QPoint(0, 0));

        // A white picture on a red canvas, inside margins of 20.
        KLBatchOutputSettings::Transformation transformation;
        transformation.state = true;
        transformation.shadowEnabled = false;
        transformation.backgroundColor = QColor(255, 0, 0);
        transformation.margins = QMargins(20, 20, 20, 20);
        QSharedPointer<QImage> source(new QImage(200, 100, QImage::Format_ARGB32));
        source->fill(Qt::white);
        const KLBatchPreview::ApplyTransformation render(
            {Adjustment::SignID, Adjustment::WatermarkID, Adjustment::ReplaceColorID},
            {BatchBlock(stamp), BatchBlock(mark), BatchBlock(fill)});
        const QSharedPointer<QImage> result =
            render(source, QSize(400, 400), QSize(200, 100), transformation, KLBatchOutputSettings::Crop());
        QVERIFY(result);
        QCOMPARE(result->size(), QSize(200, 100));
        // Replace colour filled the picture before the canvas: the canvas's
        // red corner stays, the picture is blue.
        QCOMPARE(result->pixel(0, 0), 0xFFFF0000u);
        QCOMPARE(result->pixel(60, 50), 0xFF0000FFu);
        QCOMPARE(result->pixel(30, 50), 0xFFFF0000u);
        // The sign sits in the canvas's own corner.
        QCOMPARE(BatchColourBox(*result, 0xFFFFFF00u), QRect(190, 90, 10, 10));
        // The watermark is drawn at the canvas's size, not shrunk with the picture.
        QImage alone(200, 100, QImage::Format_ARGB32);
        alone.fill(Qt::transparent);
        const QString session = watermark.CreateSession();
        QVERIFY(watermark.SetSessionData(session, BatchBlock(mark)));
        QVERIFY(watermark.Apply(session, &alone, alone.rect(), QSize(200, 100)));
        const QRect expected = BatchColourBox(alone, 0xFF00FF00u);
        QVERIFY(!expected.isNull());
        QCOMPARE(BatchColourBox(*result, 0xFF00FF00u), expected);
    }
};

VARNEX_TEST_MAIN(TestStampBatch)
#include "tst_stampbatch.moc"
