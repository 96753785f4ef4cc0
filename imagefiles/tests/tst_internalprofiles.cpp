// Colour profiles of native reads: the tile stepper, the conversion of
// raster, text and adjustment layers, and the not-equal policies and a
// rejected question of prompted reads.
#include "ImageFilesTestSupport.h"
#include "InternalTestSupport.h"
#include "KLDocumentInterface.h"
#include "VNAdjustment.h"
#include "VNApplication.h"
#include "VNCMSManager.h"
#include "VNCMSTransform.h"
#include "VNInternalIOReader.h"
#include "VNInternalIOWriter.h"
#include "VNInternalReadProcessor.h"
#include "VNTileTransformStepper.h"

#include <QtCore/QTemporaryDir>
#include <lcms2.h>
#include <QtGui/QBrush>
#include <QtTest/QtTest>

namespace
{
VNCMSProfile ProfilesOf(const QByteArray& bytes)
{
    VNCMSProfile profile;
    profile.FromByteArray(bytes);
    return profile;
}

// The pixels as an 8-bit Little CMS transform converts them, in place.
QImage ProfilesLcms(const QImage& source, const QByteArray& from, const QByteArray& to)
{
    // On a little-endian machine ARGB32 pixels lie in memory as B, G, R, A, which is what
    // TYPE_BGRA_8 expects. The conversion then works on the copy, and the source picture stays as
    // it was.
    QImage result = source.convertToFormat(QImage::Format_ARGB32);
    cmsHPROFILE input = cmsOpenProfileFromMem(from.constData(), cmsUInt32Number(from.size()));
    cmsHPROFILE output = cmsOpenProfileFromMem(to.constData(), cmsUInt32Number(to.size()));
    // Without a flag to copy alpha, Little CMS leaves the fourth byte of the output alone. Input
    // and output are the same line here, so each pixel keeps its alpha.
    cmsHTRANSFORM transform = cmsCreateTransform(input, TYPE_BGRA_8, output, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    for (int y = 0; y < result.height(); ++y)
        cmsDoTransform(transform, result.scanLine(y), result.scanLine(y), cmsUInt32Number(result.width()));
    cmsDeleteTransform(transform);
    cmsCloseProfile(input);
    cmsCloseProfile(output);
    return result;
}

// Index 0 is the composite, so the first real layer is 1. The reference comes from the document
// and is to be used only before that document is released.
const InternalTest::Image& ProfilesLayer(KLDocumentInterface* document, uint index)
{
    return *static_cast<const KLDocumentInterface*>(document)->GetLayerImage(index);
}
} // namespace

// The tests share one pattern, m_source, which they must leave unchanged: it is both what goes
// into the files and what the expected pixels are worked out from with Little CMS.
class tst_InternalProfiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        InternalTest::Init(m_dir.filePath(QStringLiteral("profiles")));
        m_source = InternalTest::Pattern(300, 130, 4, false);
    }
    void cleanupTestCase()
    {
        // The member would live on until the test object is destroyed, so its pixels are let go
        // before the test support is shut down.
        m_source = InternalTest::Image();
        InternalTest::Release();
    }

    // 300 x 130 pixels are 3 x 2 tiles: six steps, then done.
    void stepper()
    {
        InternalTest::Image image = m_source;
        const VNCMSTransform transform(ProfilesOf(InternalTest::OtherProfile()), ProfilesOf(InternalTest::WorkingProfile()));
        VNTileTransformStepper stepper(&image, image.GetRect(), transform);
        QCOMPARE(stepper.GetTileCount(), 6);
        // Step() gives false for each tile it converts, the sixth included, and true only when
        // called with no tile left. A loop over it therefore runs until true, one call more than
        // there are tiles.
        for (int step = 0; step < 6; ++step)
            QVERIFY(!stepper.Step());
        QVERIFY(stepper.Step());
        const QImage expected = ProfilesLcms(InternalTest::ToQImage(m_source), InternalTest::OtherProfile(),
                                                             InternalTest::WorkingProfile());
        QVERIFY(ImageFilesTest::MaxDifference(InternalTest::ToQImage(image), expected) == 0);
        // The source kept its tiles: they were detached before the change.
        QVERIFY(InternalTest::ToQImage(m_source) != InternalTest::ToQImage(image));
        // The rectangle starts at x 400, right of the 300 pixel wide picture, so it meets no tile
        // and the first Step() already reports the end.
        VNTileTransformStepper empty(&image, QRect(400, 0, 10, 10), transform);
        QCOMPARE(empty.GetTileCount(), 0);
        QVERIFY(empty.Step());
    }

    // Raster pixels as Little CMS converts them, the text recoloured and
    // drawn again, the adjustment untouched.
    void convertLayers()
    {
        const QString path = m_dir.filePath(QStringLiteral("kinds.varnx"));
        KLDocumentInterface* document = InternalTest::NewDocument();
        InternalTest::FillDocument(document, InternalTest::OtherProfile());
        // The photo goes in at index 1, below the other layers, which moves each layer of the
        // filled document up by one index: the text is then 6 and the adjustment 7.
        QVERIFY(document->AddLayer(QStringLiteral("Photo"), m_source, QPoint(0, 0), 0, 1.0, 1));
        VNInternalIOWriter writer;
        writer.WriteDocument(document, path, false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);

        VNInternalReadProcessor processor(path, nullptr, nullptr);
        processor.Read();
        QCOMPARE(processor.GetStatus(), 0);
        // The conversion works on the document the processor still holds, so it has to come after
        // Read() and before TakeDocument(). From TakeDocument() on the test owns the document and
        // has to release it.
        processor.ConvertProfile(ProfilesOf(InternalTest::WorkingProfile()), true);
        KLDocumentInterface* read = processor.TakeDocument();
        QVERIFY(read->GetICCProfile() == ProfilesOf(InternalTest::WorkingProfile()));
        const QImage expected = ProfilesLcms(InternalTest::ToQImage(m_source), InternalTest::OtherProfile(),
                                                             InternalTest::WorkingProfile());
        QVERIFY(ImageFilesTest::MaxDifference(InternalTest::ToQImage(ProfilesLayer(read, 1)), expected) == 0);
        // Layer 6 is the text layer of the filled document, one place down.
        QCOMPARE(read->GetLayerType(6), KLDocumentInterface::TextLayer);
        // The expected colour is the brush of the document that was saved, sent through the same
        // pair of profiles. The transform changes the value in place, hence the cast of its
        // address.
        QRgb colour = document->GetLayerBrush(6).color().rgba();
        VNCMSTransform(ProfilesOf(InternalTest::OtherProfile()), ProfilesOf(InternalTest::WorkingProfile()))(
            *reinterpret_cast<KLRGBA32i*>(&colour));
        // QColor takes a QRgb as opaque whatever its alpha, so this comparison needs a text colour
        // that is itself opaque.
        QCOMPARE(read->GetLayerBrush(6).color(), QColor(colour));
        QVERIFY(InternalTest::ToQImage(ProfilesLayer(read, 6)) != InternalTest::ToQImage(ProfilesLayer(document, 6)));
        VNAdjustment* adjustment = nullptr;
        QString session;
        QVERIFY(static_cast<const KLDocumentInterface*>(read)->GetAdjustment(7, adjustment));
        QVERIFY(read->GetAdjustmentUID(7, session));
        QCOMPARE(adjustment->GetSessionData(session), InternalTest::AdjustmentParameters());
        InternalTest::ReleaseDocument(read);
        InternalTest::ReleaseDocument(document);
    }

    void notEqualPolicies_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("converted");
        QTest::addColumn<bool>("keepsOwn");
        QTest::newRow("1: assign the working profile and convert") << 1 << true << false;
        QTest::newRow("2: assign the working profile") << 2 << false << false;
        QTest::newRow("3: keep the file's profile") << 3 << false << true;
    }
    void notEqualPolicies()
    {
        QFETCH(int, policy);
        QFETCH(bool, converted);
        QFETCH(bool, keepsOwn);
        const QString path = WritePhoto();
        // The policy is a setting of the whole application and is not put back afterwards, so each
        // test that depends on it sets its own before reading.
        VNApplication::SetColorManagementNotEqualPolicy(VNApplication::ColorManagementNotEqualPolicy(policy));
        VNInternalIOReader reader;
        // The file carries the other profile, so the profile given here differs from it and the
        // not-equal policy comes into play.
        reader.SetColorProfile(ProfilesOf(InternalTest::WorkingProfile()));
        KLDocumentInterface* read = reader.ReadDocument(path, true, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(read->GetICCProfile() ==
                ProfilesOf(keepsOwn ? InternalTest::OtherProfile() : InternalTest::WorkingProfile()));
        const QImage pixels = InternalTest::ToQImage(ProfilesLayer(read, 1));
        // Policies 1 and 2 both end with the working profile, and the pixels alone tell them
        // apart: 1 converts them, 2 leaves the stored values and only changes the profile they are
        // read under.
        if (converted)
            QVERIFY(ImageFilesTest::MaxDifference(
                        pixels, ProfilesLcms(InternalTest::ToQImage(m_source), InternalTest::OtherProfile(),
                                                             InternalTest::WorkingProfile())) == 0);
        else
            QVERIFY(pixels == InternalTest::ToQImage(m_source));
        InternalTest::ReleaseDocument(read);
    }

    // A rejected question: status 1 and no document from ReadDocument; read
    // into a document, the content stays unconverted.
    void rejectedQuestion()
    {
        const QString path = WritePhoto();
        // Policy 0 is the one that asks. The answerer has to exist before the read starts, since
        // the question comes up inside the call.
        VNApplication::SetColorManagementNotEqualPolicy(VNApplication::ColorManagementNotEqualPolicy(0));
        VNInternalIOReader reader;
        reader.SetColorProfile(ProfilesOf(InternalTest::WorkingProfile()));
        ImageFilesTest::QuestionAnswerer answerer(QString(), -1, false, false);
        QVERIFY(!reader.ReadDocument(path, true, nullptr));
        QCOMPARE(answerer.Asked(), QStringLiteral("KLNotEqualProfileQuestion"));
        QCOMPARE(reader.GetLastError(), 1);
        KLDocumentInterface* read = InternalTest::NewDocument();
        ImageFilesTest::QuestionAnswerer again(QString(), -1, false, false);
        // The status is 1 as before, but the lent document has been filled: it holds the layer and
        // the profile of the file, and the test still has to release it.
        reader.ReadIntoDocument(path, QByteArray(), read, true, nullptr);
        QCOMPARE(again.Asked(), QStringLiteral("KLNotEqualProfileQuestion"));
        QCOMPARE(reader.GetLastError(), 1);
        QVERIFY(read->GetICCProfile() == ProfilesOf(InternalTest::OtherProfile()));
        QVERIFY(InternalTest::ToQImage(ProfilesLayer(read, 1)) == InternalTest::ToQImage(m_source));
        InternalTest::ReleaseDocument(read);
    }

private:
    // A one-layer document of the pattern under the other profile.
    QString WritePhoto()
    {
        const QString path = m_dir.filePath(QStringLiteral("photo.varnx"));
        KLDocumentInterface* document = InternalTest::NewDocument();
        document->SetSize(m_source.GetSize());
        document->AddLayer(QStringLiteral("Photo"), m_source, QPoint(0, 0), 0, 1.0, 1);
        document->SetICCProfile(ProfilesOf(InternalTest::OtherProfile()));
        VNInternalIOWriter writer;
        writer.WriteDocument(document, path, false, nullptr);
        InternalTest::ReleaseDocument(document);
        // The status belongs to the writer and can be asked after the document is gone. A failed
        // write gives an empty path. The file name is fixed, so a later call replaces the file.
        return writer.GetLastError() == 0 ? path : QString();
    }

    QTemporaryDir m_dir;
    InternalTest::Image m_source;
};

VARNEX_TEST_MAIN(tst_InternalProfiles)
#include "tst_internalprofiles.moc"
