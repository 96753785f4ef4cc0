// The batch preview widget: nothing shown until its first resize, then the
// default picture centred; loads coalesced to the newest path while one runs;
// a disabled crop stored without a rendering; the style proxy's pictures, its
// effects and its destruction; a preview destroyed while its load runs.

#include "KLBatchPreview.h"

#include "../../VarnexBatch/tests/BatchFixtureAdjustment.h"
#include "BatchViewTestSupport.h"
#include "KLFileIOManager.h"
#include "KLStyleProxy.h"
#include "KLTileManager.h"
#include "VNAdjustmentManager.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace
{
// The adjustment registry with the inverting fixture effect.
class PreviewWidgetEffects
{
public:
    PreviewWidgetEffects()
        : m_invert(BatchFixtureAdjustment::Invert)
    {
        KLFileIOManager::InitInstance();
        KLTileManager::InitInstance(true);
        VNAdjustmentManager::InitInstance();
        VNAdjustmentManager::GetInstance()->Register(&m_invert);
    }
    ~PreviewWidgetEffects()
    {
        QThreadPool::globalInstance()->waitForDone();
        VNAdjustmentManager::GetInstance()->Unregister(m_invert.GetAdjustmentUID());
        VNAdjustmentManager::ReleaseInstance();
        KLTileManager::ReleaseInstance();
        KLFileIOManager::Stop();
    }
    PreviewWidgetEffects(const PreviewWidgetEffects&) = delete;
    PreviewWidgetEffects& operator=(const PreviewWidgetEffects&) = delete;

private:
    BatchFixtureAdjustment m_invert;
};

// Runs every task of the pool to its end and delivers what it reported, also
// the renderings that a finished one started.
void PreviewSettle()
{
    for (int i = 0; i < 4; ++i)
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

QImage PreviewDefault()
{
    return QImage(QStringLiteral("theme:defaultbatchpreview.png"));
}

// What a rendering of the source at the preview's size gives.
QImage PreviewExpected(const QImage& source, const QSize& viewSize, const QStringList& effects = {},
                       const KLBatchOutputSettings::Crop& crop = KLBatchOutputSettings::Crop())
{
    QList<QByteArray> parameters;
    for (int i = 0; i < effects.size(); ++i)
        parameters << QByteArray();
    const QSharedPointer<QImage> result = KLBatchPreview::ApplyTransformation(effects, parameters)(
        QSharedPointer<QImage>(new QImage(source)), viewSize, source.size(), KLBatchOutputSettings::Transformation(),
        crop);
    return result ? *result : QImage();
}

// The part of the preview's grab where a centred picture of that size lies.
QImage PreviewShown(KLBatchPreview& preview, const QSize& picture)
{
    const QImage grab = preview.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint corner(int(std::trunc(preview.width() * 0.5 - picture.width() * 0.5)),
                        int(std::trunc(preview.height() * 0.5 - picture.height() * 0.5)));
    return grab.copy(QRect(corner, picture));
}

QImage PreviewOpaque(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

QRgb PreviewColorOf(const QImage& image)
{
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
}
} // namespace

class tst_BatchPreviewWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        QVERIFY(!PreviewDefault().isNull());
        QVERIFY(m_folder.isValid());
        qRegisterMetaType<QSharedPointer<QImage>>();
    }

    void init() { m_registry = std::make_unique<BatchViewTest::PngRegistry>(); }

    void cleanup()
    {
        m_registry->state.OpenGate();
        PreviewSettle();
        m_registry.reset();
    }

    // Nothing until the first resize (a hidden widget gets it when shown);
    // then the default picture, centred and not enlarged.
    void blankUntilResizedThenDefault()
    {
        KLBatchPreview preview(nullptr);
        QCOMPARE(preview.sizeHint(), QSize(400, 300));
        preview.resize(360, 280);
        preview.show();
        const QImage expected = PreviewExpected(PreviewDefault(), QSize(360, 280));
        QVERIFY(!expected.isNull());
        QVERIFY(expected.width() <= 360 && expected.height() <= 280);
        // The rendering reports through the event loop, which has not run.
        QVERIFY(PreviewOpaque(PreviewShown(preview, expected.size())) != PreviewOpaque(expected));
        QTRY_COMPARE(PreviewOpaque(PreviewShown(preview, expected.size())), PreviewOpaque(expected));
        QCOMPARE(m_registry->state.Reads(), 0);
    }

    // Of three paths given while a load is held, the held load is still
    // announced, then only the third is loaded.
    void threePathsDuringOneLoad()
    {
        const QString first = BatchViewTest::WritePng(m_folder.path(), QStringLiteral("1.png"), {40, 30}, qRgb(200, 0, 0));
        const QString second = BatchViewTest::WritePng(m_folder.path(), QStringLiteral("2.png"), {40, 30}, qRgb(0, 200, 0));
        const QString third = BatchViewTest::WritePng(m_folder.path(), QStringLiteral("3.png"), {40, 30}, qRgb(0, 0, 200));
        KLBatchPreview preview(nullptr);
        QSignalSpy loaded(&preview, &KLBatchPreview::PreviewHasLoaded);
        m_registry->state.CloseGate();
        preview.SetInputFile(first);
        QTRY_COMPARE(m_registry->state.Held(), 1);
        preview.SetInputFile(second);
        preview.SetInputFile(third);
        m_registry->state.OpenGate();
        QTRY_COMPARE(loaded.count(), 2);
        PreviewSettle();
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(PreviewColorOf(loaded.at(0).at(0).value<QImage>()), qRgb(200, 0, 0));
        QCOMPARE(PreviewColorOf(loaded.at(1).at(0).value<QImage>()), qRgb(0, 0, 200));
        QCOMPARE(m_registry->state.ReadPaths(), (QStringList{first, third}));
        // The current path again, also after its file changed, loads nothing.
        BatchViewTest::WritePng(m_folder.path(), QStringLiteral("3.png"), {40, 30}, qRgb(9, 9, 9));
        preview.SetInputFile(third);
        PreviewSettle();
        QCOMPARE(loaded.count(), 2);
    }

    // The empty path on a new preview is the current one; a file without a
    // reader or that does not read gives the default or an empty picture.
    void unreadableInputs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("defaultShown");
        QTest::newRow("no reader for the suffix") << "picture.xyz" << true;
        QTest::newRow("no suffix") << "picture" << true;
        QTest::newRow("broken file") << "broken.png" << false;
    }

    void unreadableInputs()
    {
        QFETCH(QString, name);
        QFETCH(bool, defaultShown);
        QFile file(m_folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no picture");
        file.close();
        KLBatchPreview preview(nullptr);
        QSignalSpy loaded(&preview, &KLBatchPreview::PreviewHasLoaded);
        preview.SetInputFile(QString());
        preview.SetInputFile(file.fileName());
        QTRY_COMPARE(loaded.count(), 1);
        const QImage image = loaded.at(0).at(0).value<QImage>();
        QCOMPARE(image.isNull(), !defaultShown);
        if (defaultShown)
            QCOMPARE(image, PreviewDefault());
    }

    // A change of a disabled crop is stored without a rendering; enabling it
    // renders with the stored frame.
    void disabledCropStoredWithoutRendering()
    {
        KLStyleProxy proxy(nullptr, nullptr);
        KLBatchPreview preview(nullptr);
        preview.SetStyleProxy(&proxy);
        preview.resize(200, 150);
        preview.show();
        PreviewSettle();
        QSharedPointer<QImage> marker(new QImage(20, 20, QImage::Format_ARGB32));
        marker->fill(qRgb(0, 0, 255));
        emit proxy.ImageReady(marker);
        QCOMPARE(PreviewOpaque(PreviewShown(preview, {20, 20})), PreviewOpaque(*marker));

        KLBatchOutputSettings::Crop crop;
        crop.width = 100;
        crop.height = 20;
        preview.SetCropSettings(crop);
        KLBatchOutputSettings::Transformation transformation;
        transformation.angle = 30;
        preview.SetTransformationSettings(transformation);
        PreviewSettle();
        QCOMPARE(PreviewOpaque(PreviewShown(preview, {20, 20})), PreviewOpaque(*marker));

        crop.enabled = true;
        preview.SetCropSettings(crop);
        const QImage expected = PreviewExpected(PreviewDefault(), QSize(200, 150), {}, crop);
        QVERIFY(expected.width() > 2 * expected.height());
        QTRY_COMPARE(PreviewOpaque(PreviewShown(preview, expected.size())), PreviewOpaque(expected));
    }

    // The proxy's picture is shown at once and replaced by the next
    // rendering; its enabled effects render; once destroyed it is forgotten.
    void styleProxyPicturesEffectsAndEnd()
    {
        PreviewWidgetEffects effects;
        const QString invert = BatchFixtureAdjustment::UIDOf(BatchFixtureAdjustment::Invert);
        auto* proxy = new KLStyleProxy(nullptr, nullptr);
        QVERIFY(proxy->AddEffect(invert, QByteArray(), true));
        KLBatchPreview preview(nullptr);
        preview.resize(200, 150);
        preview.show();
        preview.SetStyleProxy(proxy);
        const QImage plain = PreviewExpected(PreviewDefault(), QSize(200, 150));
        const QImage inverted = PreviewExpected(PreviewDefault(), QSize(200, 150), {invert});
        QVERIFY(PreviewOpaque(plain) != PreviewOpaque(inverted));
        QTRY_COMPARE(PreviewOpaque(PreviewShown(preview, inverted.size())), PreviewOpaque(inverted));

        QSharedPointer<QImage> styled(new QImage(10, 10, QImage::Format_ARGB32));
        styled->fill(qRgb(255, 255, 0));
        emit proxy->ImageReady(styled);
        QCOMPARE(PreviewOpaque(PreviewShown(preview, {10, 10})), PreviewOpaque(*styled));
        proxy->SetEnabled(proxy->index(0, 0), false);
        QTRY_COMPARE(PreviewOpaque(PreviewShown(preview, plain.size())), PreviewOpaque(plain));

        proxy->SetEnabled(proxy->index(0, 0), true);
        QTRY_COMPARE(PreviewOpaque(PreviewShown(preview, inverted.size())), PreviewOpaque(inverted));
        delete proxy;
        QTRY_COMPARE(PreviewOpaque(PreviewShown(preview, plain.size())), PreviewOpaque(plain));
    }

    // Its tasks hold their own copies: a preview may go while its load and
    // rendering run.
    void destroyedWhileLoading()
    {
        const QString path = BatchViewTest::WritePng(m_folder.path(), QStringLiteral("slow.png"), {40, 30}, qRgb(1, 2, 3));
        auto* preview = new KLBatchPreview(nullptr);
        preview->resize(120, 90);
        m_registry->state.CloseGate();
        preview->SetInputFile(path);
        QTRY_COMPARE(m_registry->state.Held(), 1);
        delete preview;
        m_registry->state.OpenGate();
        PreviewSettle();
        QCOMPARE(m_registry->state.Reads(), 1);
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<BatchViewTest::PngRegistry> m_registry;
};

VARNEX_TEST_MAIN(tst_BatchPreviewWidget)
#include "tst_batchpreviewwidget.moc"
