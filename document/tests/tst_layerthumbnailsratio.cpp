// Thumbnails of the layers model on a screen of pixel ratio 2: pictures are
// rendered at twice their size in pixels and carry the ratio.

#include "DocumentModelFixture.h"
#include "KLDocumentModel.h"

#include <QtGui/QGuiApplication>

#include <memory>

class TestLayerThumbnailsRatio : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DocumentFixture> m_fixture;

private slots:
    void init() { m_fixture = std::make_unique<DocumentFixture>(); }
    void cleanup()
    {
        DocumentModelTest::SettleThumbnails();
        m_fixture.reset();
    }

    void ratioTwo_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("layer");
        QTest::addColumn<QSize>("document");
        QTest::newRow("square") << QSize(300, 300) << QSize(256, 256) << QSize(392, 392);
        QTest::newRow("1000 x 250") << QSize(1000, 250) << QSize(256, 64) << QSize(392, 98);
    }
    void ratioTwo()
    {
        QFETCH(QSize, canvas);
        QFETCH(QSize, layer);
        QFETCH(QSize, document);
        QCOMPARE(qGuiApp->devicePixelRatio(), 2.0);

        KLDocumentInterface* doc = m_fixture->CreateWithLayers(canvas, {DocumentModelTest::Green});
        doc->CreateMask(1, DocumentFixture::Filled(canvas, 0xFF000000), true);
        QVERIFY(DocumentModelTest::SettleComposition(doc));
        KLDocumentModel model;
        model.SetDocument(doc);
        DocumentModelTest::SettleThumbnails();

        for (int role : {int(KLDocumentModel::LayerThumbnailRole), int(KLDocumentModel::MaskThumbnailRole)})
        {
            const QImage thumbnail = DocumentModelTest::RoleImage(model, 0, role);
            QCOMPARE(thumbnail.size(), layer);
            QCOMPARE(thumbnail.devicePixelRatio(), 2.0);
        }
        QCOMPARE(model.GetDocumentThumbnail().size(), document);
        QCOMPARE(model.GetDocumentThumbnail().devicePixelRatio(), 2.0);
        QCOMPARE(model.GetRawDocumentThumbnail().devicePixelRatio(), 2.0);
        QCOMPARE(model.GetStyledThumbnail().size(), layer);
        QCOMPARE(model.GetStyledThumbnail().devicePixelRatio(), 2.0);
    }
};

namespace
{
// The scale factor is read when the application object is built.
void ThumbnailsAtRatioTwo()
{
    qputenv("QT_SCALE_FACTOR", "2");
}
} // namespace

VARNEX_TEST_MAIN_WITH_SETUP(TestLayerThumbnailsRatio, ThumbnailsAtRatioTwo)
#include "tst_layerthumbnailsratio.moc"
