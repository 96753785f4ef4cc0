// Thumbnails of the layers model: their sizes, requests gathered while a job
// runs, results of deleted layers, and the working colour profile.

#include "DocumentModelFixture.h"
#include "KLDocumentModel.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"

#include <QtCore/QLibrary>
#include <QtCore/QTemporaryDir>

#include <lcms2.h>

#include <memory>

namespace
{
using DocumentModelTest::Blue;
using DocumentModelTest::CentreColour;
using DocumentModelTest::Green;
using DocumentModelTest::Red;
using DocumentModelTest::RoleImage;
using DocumentModelTest::SettleComposition;
using DocumentModelTest::SettleThumbnails;

// Little CMS, loaded at run time: the test program links only our libraries.
class LittleCms
{
public:
    LittleCms()
        : m_library(QStringLiteral("lcms2"), 2)
    {
        createSRGB = reinterpret_cast<decltype(createSRGB)>(m_library.resolve("cmsCreate_sRGBProfile"));
        createRGB = reinterpret_cast<decltype(createRGB)>(m_library.resolve("cmsCreateRGBProfile"));
        buildGamma = reinterpret_cast<decltype(buildGamma)>(m_library.resolve("cmsBuildGamma"));
        freeCurve = reinterpret_cast<decltype(freeCurve)>(m_library.resolve("cmsFreeToneCurve"));
        save = reinterpret_cast<decltype(save)>(m_library.resolve("cmsSaveProfileToFile"));
        close = reinterpret_cast<decltype(close)>(m_library.resolve("cmsCloseProfile"));
    }

    bool IsLoaded() const { return createSRGB && createRGB && buildGamma && freeCurve && save && close; }

    bool WriteSRGB(const QString& path) const
    {
        cmsHPROFILE profile = createSRGB();
        const bool saved = profile && save(profile, QFile::encodeName(path).constData());
        if (profile)
            close(profile);
        return saved;
    }

    // An RGB profile with wide primaries, D65 white and a gamma of 2.2.
    bool WriteWide(const QString& path) const
    {
        const cmsCIExyY white{0.3127, 0.3290, 1.0};
        const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
        cmsToneCurve* gamma = buildGamma(nullptr, 2.2);
        cmsToneCurve* curves[3] = {gamma, gamma, gamma};
        cmsHPROFILE profile = createRGB(&white, &primaries, curves);
        freeCurve(gamma);
        const bool saved = profile && save(profile, QFile::encodeName(path).constData());
        if (profile)
            close(profile);
        return saved;
    }

private:
    QLibrary m_library;
    decltype(&cmsCreate_sRGBProfile) createSRGB = nullptr;
    decltype(&cmsCreateRGBProfile) createRGB = nullptr;
    decltype(&cmsBuildGamma) buildGamma = nullptr;
    decltype(&cmsFreeToneCurve) freeCurve = nullptr;
    decltype(&cmsSaveProfileToFile) save = nullptr;
    decltype(&cmsCloseProfile) close = nullptr;
};

} // namespace

class TestLayerThumbnails : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DocumentFixture> m_fixture;

private slots:
    void init() { m_fixture = std::make_unique<DocumentFixture>(); }
    void cleanup()
    {
        SettleThumbnails();
        m_fixture.reset();
        VNCMSManager::ReleaseInstance();
    }

    void sizes_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("announced");
        QTest::addColumn<QSize>("layer");
        QTest::addColumn<QSize>("document");
        QTest::addColumn<QSize>("styled");
        QTest::newRow("1000 x 250") << QSize(1000, 250) << QSize() << QSize(128, 32) << QSize(196, 49)
                                    << QSize(128, 32);
        QTest::newRow("400 x 300") << QSize(400, 300) << QSize() << QSize(128, 96) << QSize(196, 147)
                                   << QSize(128, 96);
        QTest::newRow("300 x 400") << QSize(300, 400) << QSize() << QSize(96, 128) << QSize(147, 196)
                                   << QSize(96, 128);
        QTest::newRow("width 0 announced") << QSize(40, 30) << QSize(0, 250) << QSize(128, 128) << QSize(196, 147)
                                           << QSize(128, 96);
        QTest::newRow("height 0 announced") << QSize(40, 30) << QSize(250, 0) << QSize(128, 128)
                                            << QSize(196, 147) << QSize(128, 96);
    }
    void sizes()
    {
        QFETCH(QSize, canvas);
        QFETCH(QSize, announced);
        QFETCH(QSize, layer);
        QFETCH(QSize, document);
        QFETCH(QSize, styled);

        KLDocumentInterface* doc = m_fixture->CreateWithLayers(canvas, {Red, Blue});
        doc->CreateMask(2, DocumentFixture::Filled(canvas, 0x80000000), true);
        // The blending thread has taken the requests before the settling
        // looks: on a busy machine it may not have begun them yet.
        QVERIFY(CompositeProbe::Settle(doc));
        QVERIFY(SettleComposition(doc));
        KLDocumentModel model;
        model.SetDocument(doc);
        if (announced.isValid())
        {
            SettleThumbnails();
            emit doc->SizeChanged(announced);
        }
        SettleThumbnails();

        for (int row = 0; row < 2; ++row)
        {
            const QImage thumbnail = RoleImage(model, row, KLDocumentModel::LayerThumbnailRole);
            QCOMPARE(thumbnail.size(), layer);
            QCOMPARE(thumbnail.devicePixelRatio(), 1.0);
        }
        QCOMPARE(CentreColour(RoleImage(model, 0, KLDocumentModel::LayerThumbnailRole)), QRgb(Red));
        QCOMPARE(CentreColour(RoleImage(model, 1, KLDocumentModel::LayerThumbnailRole)), QRgb(Blue));
        // A layer without mask holds a null picture; the mask's is grey.
        const QVariant noMask = model.data(model.index(0, 0), KLDocumentModel::MaskThumbnailRole);
        QCOMPARE(noMask.userType(), int(QMetaType::QImage));
        QVERIFY(noMask.value<QImage>().isNull());
        const QImage mask = RoleImage(model, 1, KLDocumentModel::MaskThumbnailRole);
        QCOMPARE(mask.size(), layer);
        QCOMPARE(qGray(CentreColour(mask)), 0x80);

        QCOMPARE(model.GetDocumentThumbnail().size(), document);
        QCOMPARE(model.GetRawDocumentThumbnail().size(), document);
        QCOMPARE(CentreColour(model.GetDocumentThumbnail()), QRgb(Red));
        QCOMPARE(model.GetStyledThumbnail().size(), styled);
    }

    void requestsWhileJobsRun()
    {
        KLDocumentInterface* document = m_fixture->CreateWithLayers(QSize(64, 48), {Red, Green});
        // Only the test's own composition signals ask for pictures.
        QVERIFY(DocumentModelTest::QuietDocument(document));
        KLDocumentModel model;
        QSignalSpy documentThumbnail(&model, &KLDocumentModel::DocumentThumbnailChanged);
        QSignalSpy styledThumbnail(&model, &KLDocumentModel::StyledThumbnailChanged);
        {
            DocumentModelTest::PoolBlocker blocker;
            model.SetDocument(document);
            for (int i = 0; i < 10; ++i)
                emit document->CompositionChanged(QRect(i, i, 1, 1));
            QCoreApplication::processEvents();
            QCOMPARE(documentThumbnail.count(), 0);
            QCOMPARE(styledThumbnail.count(), 0);
        }
        SettleThumbnails();
        // The first jobs and one further job each.
        QCOMPARE(documentThumbnail.count(), 2);
        QCOMPARE(styledThumbnail.count(), 2);

        // While the document is being modified only an explicit update asks.
        document->BeginModification();
        emit document->CompositionChanged(QRect());
        emit document->StyledCompositionChanged(QRect());
        SettleThumbnails();
        QCOMPARE(documentThumbnail.count(), 2);
        QCOMPARE(styledThumbnail.count(), 2);
        model.UpdateDocumentPreview();
        SettleThumbnails();
        QCOMPARE(documentThumbnail.count(), 3);
        QCOMPARE(styledThumbnail.count(), 3);
        document->EndModification();
    }

    void changesWhileTheJobWaitsGoOutNext()
    {
        KLDocumentInterface* document = m_fixture->CreateWithLayers(QSize(64, 48), {Red, Green});
        QVERIFY(SettleComposition(document));
        KLDocumentModel model;
        model.SetDocument(document);
        SettleThumbnails();
        QCOMPARE(CentreColour(RoleImage(model, 0, KLDocumentModel::LayerThumbnailRole)), QRgb(Red));
        {
            DocumentModelTest::PoolBlocker blocker;
            model.UpdateLayerThumbnail(1);
            document->SetLayerImage(1, DocumentFixture::Filled(QSize(64, 48), Blue));
            document->CreateMask(2, DocumentFixture::Filled(QSize(64, 48), 0xFF000000), true);
            QCOMPARE(CentreColour(RoleImage(model, 0, KLDocumentModel::LayerThumbnailRole)), QRgb(Red));
        }
        SettleThumbnails();
        QCOMPARE(CentreColour(RoleImage(model, 0, KLDocumentModel::LayerThumbnailRole)), QRgb(Blue));
        QCOMPARE(CentreColour(RoleImage(model, 1, KLDocumentModel::MaskThumbnailRole)), QRgb(0xFFFFFFFF));
    }

    void deletedLayerResultIsDropped()
    {
        KLDocumentInterface* document = m_fixture->CreateWithLayers(QSize(64, 48), {Red, Green, Blue});
        QVERIFY(SettleComposition(document));
        KLDocumentModel model;
        QList<QRgb> stored;
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&model, &stored](const QModelIndex& topLeft, const QModelIndex&, const QVector<int>& roles) {
                    if (roles.contains(KLDocumentModel::LayerThumbnailRole))
                        stored << CentreColour(RoleImage(model, topLeft.row(), KLDocumentModel::LayerThumbnailRole));
                });
        {
            DocumentModelTest::PoolBlocker blocker;
            model.SetDocument(document);
            // The green layer goes while its thumbnail waits in the pool.
            QVERIFY(document->DeleteLayer(2));
            QCOMPARE(model.rowCount(), 2);
        }
        SettleThumbnails();
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains(QRgb(Green)));
        QCOMPARE(CentreColour(RoleImage(model, 0, KLDocumentModel::LayerThumbnailRole)), QRgb(Red));
        QCOMPARE(CentreColour(RoleImage(model, 1, KLDocumentModel::LayerThumbnailRole)), QRgb(Blue));
    }

    void workingProfileChange()
    {
        const LittleCms cms;
        QVERIFY(cms.IsLoaded());
        QTemporaryDir folder;
        QVERIFY(cms.WriteSRGB(folder.filePath("a.icc")));
        QVERIFY(cms.WriteWide(folder.filePath("b.icc")));
        VNCMSManager::InitInstance(folder.path());
        VNCMSManager* manager = VNCMSManager::GetInstance();
        QCOMPARE(manager->GetRGBProfileCount(), 2);
        QVERIFY(manager->GetRGBProfile(0) != manager->GetRGBProfile(1));
        manager->SetWorkingRGBIndex(0);

        const quint32 colour = 0xFFC83C28;
        KLDocumentInterface* document = m_fixture->CreateWithLayers(QSize(64, 48), {colour});
        document->SetICCProfile(manager->GetRGBProfile(0));
        document->CreateMask(1, DocumentFixture::Filled(QSize(64, 48), 0x60000000), true);
        QVERIFY(SettleComposition(document));
        KLDocumentModel model;
        model.SetDocument(document);
        SettleThumbnails();

        // The document's own profile is the working one: nothing converts.
        const QImage layer = RoleImage(model, 0, KLDocumentModel::LayerThumbnailRole);
        const QImage mask = RoleImage(model, 0, KLDocumentModel::MaskThumbnailRole);
        const QImage composite = model.GetDocumentThumbnail();
        const QImage raw = model.GetRawDocumentThumbnail();
        QCOMPARE(CentreColour(layer), QRgb(colour));
        QCOMPARE(composite, raw);
        QVERIFY(!mask.isNull());

        QSignalSpy documentThumbnail(&model, &KLDocumentModel::DocumentThumbnailChanged);
        manager->SetWorkingRGBIndex(1);
        SettleThumbnails();
        QVERIFY(documentThumbnail.count() >= 1);
        const QImage convertedLayer = RoleImage(model, 0, KLDocumentModel::LayerThumbnailRole);
        QCOMPARE(convertedLayer.size(), layer.size());
        QVERIFY(CentreColour(convertedLayer) != QRgb(colour));
        QCOMPARE(qAlpha(CentreColour(convertedLayer)), 255);
        QCOMPARE(RoleImage(model, 0, KLDocumentModel::MaskThumbnailRole), mask);
        QCOMPARE(model.GetRawDocumentThumbnail(), raw);
        QVERIFY(model.GetDocumentThumbnail() != composite);
        QCOMPARE(model.GetDocumentThumbnail().size(), raw.size());
    }
};

VARNEX_TEST_MAIN(TestLayerThumbnails)
#include "tst_layerthumbnails.moc"
