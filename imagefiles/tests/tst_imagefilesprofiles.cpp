// The colour profile decision of prompted reads: the policies, the questions
// answered by object name, the profile the document gets and its pixels.
#include "ImageFilesTestSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "VNApplication.h"
#include "VNCMSManager.h"
#include "VNImageFilesReader.h"

#include <Magick++.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace ProfilesTest
{
// The pixels a read is expected to give.
enum Pixels
{
    // Compared without any tolerance in promptedReads, while the converted kinds may be off by up
    // to 2.
    Untouched,       // the source pixels as written
    FromEmbedded,    // Little CMS from the file's profile into the expected profile
    // Goes with files that are CMYK and carry no profile: ImageMagick makes the pixels, yet the
    // document is still labelled with the working profile.
    MagickToSRGB,    // ImageMagick's own conversion into sRGB (files without profile)
    NoDocument
};

// A failed QVERIFY leaves only this function, so the caller goes on, with the failure recorded.
// The file is closed when it goes out of scope, so its bytes are in place before the manager is
// pointed at the folder.
void WriteProfile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace ProfilesTest

// Lets the enum travel through addColumn and QFETCH. The macro has to stand at global scope,
// outside the namespace, and before the first use of the type as a column.
Q_DECLARE_METATYPE(ProfilesTest::Pixels)

class tst_ImageFilesProfiles : public QObject
{
    Q_OBJECT
private slots:
    // The order matters: the profile files must exist before the manager is created on their
    // folder, and the pictures need the profile bytes they embed. A failed check here makes Qt
    // Test skip all the test functions.
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        QVERIFY(m_dir.isValid());
        // The manager's list, by file name: working (0), another (1), a third (2).
        m_profiles.insert("working", ImageFilesTest::RGBProfile("Test working RGB", 2.2));
        // The three RGB profiles are built with different numbers because the converted rows need
        // it: promptedReads demands that a conversion between two of them moves some pixel by more
        // than 2.
        m_profiles.insert("another", ImageFilesTest::RGBProfile("Test another RGB", 1.8, 0.67));
        // This profile and the CMYK one are not written to the profiles folder, so they reach the
        // reader only inside the pictures.
        m_profiles.insert("embedded", ImageFilesTest::RGBProfile("Test embedded RGB", 2.6, 0.60));
        m_profiles.insert("cmyk", ImageFilesTest::CMYKProfile("Test CMYK"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("profiles")));
        // The file names fix the order of the list: a.icc becomes index 0, which
        // SetWorkingRGBIndex(0) and the GetRGBProfile(0) calls below take as the working profile.
        ProfilesTest::WriteProfile(m_dir.filePath(QStringLiteral("profiles/a.icc")), m_profiles.value("working"));
        ProfilesTest::WriteProfile(m_dir.filePath(QStringLiteral("profiles/b.icc")), m_profiles.value("another"));
        VNCMSManager::InitInstance(m_dir.filePath(QStringLiteral("profiles")));
        VNCMSManager::GetInstance()->SetWorkingRGBIndex(0);
        QCOMPARE(VNCMSManager::GetInstance()->GetRGBProfileCount(), 2);

        // Kept in memory as the reference for later comparisons. PNG is lossless, so a read that
        // converts nothing has to return exactly these pixels.
        m_source = ImageFilesTest::Pattern(24, 16, 60);
        ImageFilesTest::WritePicture(m_source, File("none"), "PNG");
        ImageFilesTest::WritePicture(m_source, File("equal"), "PNG", m_profiles.value("working"));
        ImageFilesTest::WritePicture(m_source, File("other"), "PNG", m_profiles.value("embedded"));
        // JPEG has no alpha channel, so it is switched off before the change to CMYK. Even at
        // quality 100 the format is lossy, which is why expected CMYK pixels are computed from the
        // written file and not from m_source.
        Magick::Image cmyk = ImageFilesTest::ToMagick(m_source);
        cmyk.matte(false);
        cmyk.colorSpace(Magick::CMYKColorspace);
        cmyk.quality(100);
        ImageFilesTest::Write(cmyk, File("cmyknone"), "JPEG");
        ImageFilesTest::Write(cmyk, File("cmyk"), "JPEG", m_profiles.value("cmyk"));
    }
    // Released in the reverse order of initTestCase: the manager first, then the environment it
    // was created in.
    void cleanupTestCase()
    {
        VNCMSManager::ReleaseInstance();
        ImageFilesTest::ReleaseEnvironment();
    }

    // Value 0 of a policy means ask, so those rows name a question; other values decide silently
    // and expect no question. A rejected question gives status 1 and no document. The radio column
    // holds the object name of the button to choose, and convert is the choice between converting
    // the pixels and only assigning the profile.
    void promptedReads_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("policy");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<ProfilesTest::Pixels>("pixels");
        using namespace ProfilesTest;
        // Stands for no radio button, no question or no profile, depending on the column. A null
        // QString compares equal to an empty one, so it matches Asked() when nothing was asked.
        const QString none;
        // File without a profile.
        QTest::newRow("none, ask, working") << "none" << "missing" << 0 << "m_pAssignWorking" << false << true
                                            << "KLMissingProfileQuestion" << 0 << "working" << Untouched;
        QTest::newRow("none, ask, another") << "none" << "missing" << 0 << "m_pAssignCustom" << false << true
                                            << "KLMissingProfileQuestion" << 0 << "another" << Untouched;
        QTest::newRow("none, ask, rejected") << "none" << "missing" << 0 << none << false << false
                                             << "KLMissingProfileQuestion" << 1 << none << NoDocument;
        QTest::newRow("none, assign") << "none" << "missing" << 1 << none << false << true << none << 0 << "working"
                                      << Untouched;
        // The working profile embedded.
        QTest::newRow("equal, ask, keep") << "equal" << "equal" << 0 << "m_pKeepWorkingProfile" << false << true
                                          << "KLEqualProfileQuestion" << 0 << "working" << Untouched;
        // This row and the next differ only in convert: with true the pixels go from the working
        // profile into "another", with false the same pixels are merely relabelled.
        QTest::newRow("equal, ask, another converted") << "equal" << "equal" << 0 << "m_pAssignCustom" << true << true
                                                       << "KLEqualProfileQuestion" << 0 << "another" << FromEmbedded;
        QTest::newRow("equal, ask, another assigned") << "equal" << "equal" << 0 << "m_pAssignCustom" << false << true
                                                      << "KLEqualProfileQuestion" << 0 << "another" << Untouched;
        QTest::newRow("equal, ask, rejected") << "equal" << "equal" << 0 << none << false << false
                                              << "KLEqualProfileQuestion" << 1 << none << NoDocument;
        QTest::newRow("equal, keep") << "equal" << "equal" << 1 << none << false << true << none << 0 << "working"
                                     << Untouched;
        // Another RGB profile embedded.
        QTest::newRow("other, ask, keep embedded")
            << "other" << "notequal" << 0 << "m_pKeepEmbedded" << false << true << "KLNotEqualProfileQuestion" << 0
            << "embedded" << Untouched;
        QTest::newRow("other, ask, working converted")
            << "other" << "notequal" << 0 << "m_pAssignWorkingProfile" << true << true << "KLNotEqualProfileQuestion" << 0
            << "working" << FromEmbedded;
        QTest::newRow("other, ask, working assigned")
            << "other" << "notequal" << 0 << "m_pAssignWorkingProfile" << false << true << "KLNotEqualProfileQuestion"
            << 0 << "working" << Untouched;
        QTest::newRow("other, ask, another converted")
            << "other" << "notequal" << 0 << "m_pAssignCustom" << true << true << "KLNotEqualProfileQuestion" << 0
            << "another" << FromEmbedded;
        // A radio button is named here although the question is rejected: the rejection must win
        // over the selection.
        QTest::newRow("other, ask, rejected") << "other" << "notequal" << 0 << "m_pKeepEmbedded" << false << false
                                              << "KLNotEqualProfileQuestion" << 1 << none << NoDocument;
        // The silent values of this policy, for a file with "embedded" inside: 1 converts the
        // pixels into "working", 2 puts "working" on unchanged pixels, 3 leaves both profile and
        // pixels as they are in the file.
        QTest::newRow("other, convert") << "other" << "notequal" << 1 << none << false << true << none << 0
                                        << "working" << FromEmbedded;
        QTest::newRow("other, assign") << "other" << "notequal" << 2 << none << false << true << none << 0
                                       << "working" << Untouched;
        QTest::newRow("other, keep") << "other" << "notequal" << 3 << none << false << true << none << 0
                                     << "embedded" << Untouched;
        // CMYK with and without its profile.
        QTest::newRow("cmyk, ask, working") << "cmyk" << "mismatch" << 0 << "m_pConvertIntoWorking" << false << true
                                            << "KLConvertColorSpaceQuestion" << 0 << "working" << FromEmbedded;
        // Converted pixels are expected although convert is false: CMYK samples cannot be kept
        // under an RGB profile, so this question leaves no choice between converting and
        // assigning.
        QTest::newRow("cmyk, ask, another") << "cmyk" << "mismatch" << 0 << "m_pConvertIntoCustom" << false << true
                                            << "KLConvertColorSpaceQuestion" << 0 << "another" << FromEmbedded;
        QTest::newRow("cmyk, ask, rejected") << "cmyk" << "mismatch" << 0 << none << false << false
                                             << "KLConvertColorSpaceQuestion" << 1 << none << NoDocument;
        QTest::newRow("cmyk, convert") << "cmyk" << "mismatch" << 1 << none << false << true << none << 0 << "working"
                                       << FromEmbedded;
        // Without an embedded profile the missing policy applies, not the mismatch one, even
        // though the file is CMYK.
        QTest::newRow("cmyk without, ask, working")
            << "cmyknone" << "missing" << 0 << "m_pAssignWorking" << false << true << "KLMissingProfileQuestion" << 0
            << "working" << MagickToSRGB;
        QTest::newRow("cmyk without, assign") << "cmyknone" << "missing" << 1 << none << false << true << none << 0
                                              << "working" << MagickToSRGB;
    }
    void promptedReads()
    {
        QFETCH(QString, file);
        QFETCH(QString, policy);
        QFETCH(int, value);
        QFETCH(QString, radio);
        QFETCH(bool, convert);
        QFETCH(bool, accept);
        QFETCH(QString, question);
        QFETCH(int, status);
        QFETCH(QString, profile);
        QFETCH(ProfilesTest::Pixels, pixels);
        // Policies are application-wide and outlast the row. Only the one under test is set, so
        // each row has to name the policy that its file triggers.
        SetPolicy(policy, value);

        VNImageFilesReader reader;
        reader.SetColorProfile(VNCMSManager::GetInstance()->GetRGBProfile(0));
        // Must exist before ReadDocument, because the question comes up and is answered inside
        // that call.
        ImageFilesTest::QuestionAnswerer answerer(radio, 0, convert, accept);
        KLDocumentInterface* document = reader.ReadDocument(File(file), true, nullptr);
        // Checked for silent policies too, where the empty name proves that no question appeared.
        QCOMPARE(answerer.Asked(), question);
        QCOMPARE(reader.GetLastError(), status);
        if (pixels == ProfilesTest::NoDocument)
        {
            QVERIFY(!document);
            return;
        }
        QVERIFY(document);
        QCOMPARE(document->GetICCProfile(), Profile(profile));
        const QImage read = ImageFilesTest::ToQImage(*document->GetLayerImage(1));
        QImage expected;
        switch (pixels)
        {
        case ProfilesTest::Untouched:
            expected = m_source;
            break;
        case ProfilesTest::FromEmbedded:
            // The source side depends on the file. For "other" converted to "working", m_source
            // goes from "embedded" to "working"; for "equal" the embedded profile is "working"
            // itself; for "cmyk" the samples come from the JPEG, since compression has changed
            // them.
            expected = file == QLatin1String("cmyk")
                           ? ImageFilesTest::TransformCMYK(File(file), m_profiles.value("cmyk"),
                                                           m_profiles.value(profile.toLatin1()))
                           : ImageFilesTest::TransformRGB(m_source, m_profiles.value(file == "equal" ? "working"
                                                                                                   : "embedded"),
                                                          m_profiles.value(profile.toLatin1()));
            break;
        default:
            // Only MagickToSRGB gets here, as NoDocument has already returned above.
            expected = ImageFilesTest::MagickPixels(File(file), true);
            break;
        }
        QVERIFY2(ImageFilesTest::MaxDifference(read, expected) <= (pixels == ProfilesTest::Untouched ? 0 : 2),
                 qPrintable(QString::number(ImageFilesTest::MaxDifference(read, expected))));
        // Converted pixels really moved.
        if (pixels == ProfilesTest::FromEmbedded && file != QLatin1String("cmyk"))
            QVERIFY(ImageFilesTest::MaxDifference(read, m_source) > 2);
        // The document belongs to the caller and goes back through the factory instead of being
        // deleted.
        KLDocumentFactory::Instance()->Release(document);
    }

    // One file for each of the missing, notequal and mismatch policies.
    void unpromptedReadsAskNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("none") << "none";
        QTest::newRow("other") << "other";
        QTest::newRow("cmyk") << "cmyk";
    }
    void unpromptedReadsAskNothing()
    {
        QFETCH(QString, file);
        // All four policies are set to ask, so silence can only come from the false prompt
        // argument of ReadDocument.
        for (const char* policy : {"missing", "equal", "notequal", "mismatch"})
            SetPolicy(QLatin1String(policy), 0);
        VNImageFilesReader reader;
        reader.SetColorProfile(VNCMSManager::GetInstance()->GetRGBProfile(0));
        // Set to reject: a question that did appear would show up by its name and would also cost
        // the read its document.
        ImageFilesTest::QuestionAnswerer answerer(QString(), -1, false, false);
        KLDocumentInterface* document = reader.ReadDocument(File(file), false, nullptr);
        QVERIFY(document);
        QVERIFY(answerer.Asked().isEmpty());
        // Whatever the policies say, the pixels go into the working profile.
        QCOMPARE(document->GetICCProfile(), Profile(QStringLiteral("working")));
        KLDocumentFactory::Instance()->Release(document);
    }

    // No SetColorProfile call here: the document must then carry an empty profile, although the
    // file "other" embeds one.
    void withoutWorkingProfileOnlySRGB()
    {
        VNImageFilesReader reader;
        KLDocumentInterface* document = reader.ReadDocument(File("other"), false, nullptr);
        QVERIFY(document);
        QVERIFY(document->GetICCProfile().IsEmpty());
        KLDocumentFactory::Instance()->Release(document);
    }

private:
    // The prefix covers both CMYK files, so "cmyknone" becomes cmyknone.jpg and "none" becomes
    // none.png. PNG has no CMYK colour type, hence the two formats.
    QString File(const QString& name) const
    {
        return m_dir.filePath(name + (name.startsWith(QLatin1String("cmyk")) ? ".jpg" : ".png"));
    }
    // Built from the same bytes that were embedded or listed, so it can be compared directly with
    // the profile of a document.
    VNCMSProfile Profile(const QString& name) const
    {
        VNCMSProfile profile;
        const QByteArray bytes = m_profiles.value(name.toLatin1());
        profile.Load(bytes.constData(), bytes.size());
        return profile;
    }
    // The meaning of value differs between the policies, for example 2 is used only with
    // "notequal". Any name other than the first three sets the mismatch policy, so a new policy
    // needs its own branch before the else.
    static void SetPolicy(const QString& policy, int value)
    {
        if (policy == QLatin1String("missing"))
            VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(value));
        else if (policy == QLatin1String("equal"))
            VNApplication::SetColorManagementEqualPolicy(VNApplication::ColorManagementEqualPolicy(value));
        else if (policy == QLatin1String("notequal"))
            VNApplication::SetColorManagementNotEqualPolicy(VNApplication::ColorManagementNotEqualPolicy(value));
        else
            VNApplication::SetColorManagementColorSpaceMismatchPolicy(
                VNApplication::ColorManagementColorSpaceMismatchPolicy(value));
    }

    // The folder is removed with the test object, after cleanupTestCase has released the manager
    // that was given its subfolder.
    QTemporaryDir m_dir;
    // Profile bytes under the names used in the data rows; this is the one place that ties a row's
    // name to a profile.
    QMap<QByteArray, QByteArray> m_profiles;
    QImage m_source;
};

VARNEX_TEST_MAIN(tst_ImageFilesProfiles)
#include "tst_imagefilesprofiles.moc"
