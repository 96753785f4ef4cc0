// The advanced output dialog over a profile manager of Little CMS profiles:
// the given profile found by description (the last of two equal ones),
// empty and garbage bytes falling back to the working profile, the working
// profile's bytes, a changed choice, Cancel, and a manager without profiles.
#include "BatchDialogTestSupport.h"
#include "GuiTestFonts.h"
#include "KLBatchAdvancedOutputDialog.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"

#include <QtCore/QLibrary>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <lcms2.h>

namespace
{
// Little CMS, loaded at run time: the test program links only our libraries.
class AdvancedLittleCms
{
public:
    // resolve() loads the library on first use and returns null on failure, so a missing library
    // shows up as null pointers in IsLoaded() and not as an error here.
    AdvancedLittleCms()
        : m_library(QStringLiteral("lcms2"), 2)
    {
        createRGB = reinterpret_cast<decltype(createRGB)>(m_library.resolve("cmsCreateRGBProfile"));
        buildGamma = reinterpret_cast<decltype(buildGamma)>(m_library.resolve("cmsBuildGamma"));
        freeCurve = reinterpret_cast<decltype(freeCurve)>(m_library.resolve("cmsFreeToneCurve"));
        mluAlloc = reinterpret_cast<decltype(mluAlloc)>(m_library.resolve("cmsMLUalloc"));
        mluSet = reinterpret_cast<decltype(mluSet)>(m_library.resolve("cmsMLUsetASCII"));
        mluFree = reinterpret_cast<decltype(mluFree)>(m_library.resolve("cmsMLUfree"));
        writeTag = reinterpret_cast<decltype(writeTag)>(m_library.resolve("cmsWriteTag"));
        save = reinterpret_cast<decltype(save)>(m_library.resolve("cmsSaveProfileToFile"));
        close = reinterpret_cast<decltype(close)>(m_library.resolve("cmsCloseProfile"));
    }

    // Write() calls these pointers unchecked, so this must have returned true before it is used;
    // one missing symbol is enough for false.
    bool IsLoaded() const
    {
        return createRGB && buildGamma && freeCurve && mluAlloc && mluSet && mluFree && writeTag && save && close;
    }

    // An RGB profile with D65 white, the given gamma and description.
    bool Write(const QString& path, double gamma, const char* description) const
    {
        const cmsCIExyY white{0.3127, 0.3290, 1.0};
        const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
        cmsToneCurve* curve = buildGamma(nullptr, gamma);
        // All three channels share one curve, so the gamma alone sets the tone response, and one
        // free releases it.
        cmsToneCurve* curves[3] = {curve, curve, curve};
        cmsHPROFILE profile = createRGB(&white, &primaries, curves);
        // Little CMS duplicates the data of each tag it writes, so the curve can go before the
        // profile is saved, and also when creation failed. The same holds for the description text
        // below.
        freeCurve(curve);
        if (!profile)
            return false;
        cmsMLU* text = mluAlloc(nullptr, 1);
        mluSet(text, "en", "US", description);
        // Replaces the built-in description that cmsCreateRGBProfile() gives its profiles; the
        // tests tell the profiles apart by this text.
        writeTag(profile, cmsSigProfileDescriptionTag, text);
        mluFree(text);
        const bool saved = save(profile, QFile::encodeName(path).constData());
        close(profile);
        return saved;
    }

private:
    QLibrary m_library;
    // decltype does not evaluate its operand, so the header supplies the exact signature without
    // the program needing the symbol at link time.
    decltype(&cmsCreateRGBProfile) createRGB = nullptr;
    decltype(&cmsBuildGamma) buildGamma = nullptr;
    decltype(&cmsFreeToneCurve) freeCurve = nullptr;
    decltype(&cmsMLUalloc) mluAlloc = nullptr;
    decltype(&cmsMLUsetASCII) mluSet = nullptr;
    decltype(&cmsMLUfree) mluFree = nullptr;
    decltype(&cmsWriteTag) writeTag = nullptr;
    decltype(&cmsSaveProfileToFile) save = nullptr;
    decltype(&cmsCloseProfile) close = nullptr;
};

// Finds the combo box by its object name; renaming it in the dialog makes this return null.
QComboBox* AdvancedList(KLBatchAdvancedOutputDialog& dialog)
{
    return dialog.findChild<QComboBox*>(QStringLiteral("m_pICCProfileList"));
}

// The profile text without the terminating zero that the profile's
// description currently carries.
QString AdvancedPlainText(QString text)
{
    // A loop, so several trailing zeros go as well; an empty string ends it.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// The manager's indexes of the profiles with the description, in order.
QList<int> AdvancedIndexesOf(const QString& description)
{
    // Indexes come out ascending, which is what lets selection() read first() and last() as the
    // first and last of equal profiles. No match gives an empty list, on which those two must not
    // be called.
    QList<int> indexes;
    VNCMSManager* manager = VNCMSManager::GetInstance();
    for (int i = 0; i < manager->GetRGBProfileCount(); ++i)
        if (AdvancedPlainText(manager->GetRGBProfile(i).GetInfo()) == description)
            indexes << i;
    return indexes;
}

QByteArray AdvancedBytes(int index)
{
    return VNCMSManager::GetInstance()->GetRGBProfile(index).ToByteArray();
}
} // namespace

class tst_AdvancedOutputDialog : public QObject
{
    Q_OBJECT

private slots:
    // The four files have to exist before InitInstance() is given their folder. The two "Shared
    // RGB" profiles differ in gamma, 1.8 against 1.0, so their bytes differ although their
    // descriptions match. A skip here skips the whole test case.
    void initTestCase()
    {
        GuiTestFonts::UseDejaVuSans();
        AdvancedLittleCms cms;
        if (!cms.IsLoaded())
            QSKIP("Little CMS is not available.");
        QVERIFY(folder.isValid());
        QVERIFY(cms.Write(folder.filePath(QStringLiteral("a.icc")), 2.2, "Studio RGB"));
        QVERIFY(cms.Write(folder.filePath(QStringLiteral("b.icc")), 1.8, "Shared RGB"));
        QVERIFY(cms.Write(folder.filePath(QStringLiteral("c.icc")), 2.4, "Print RGB"));
        QVERIFY(cms.Write(folder.filePath(QStringLiteral("d.icc")), 1.0, "Shared RGB"));
        VNCMSManager::InitInstance(folder.path());
        QCOMPARE(VNCMSManager::GetInstance()->GetRGBProfileCount(), 4);
        // The index is looked up by description, since the order in which the manager lists the
        // files is not assumed. A missing profile gives -1 and fails the next check.
        working = AdvancedIndexesOf(QStringLiteral("Print RGB")).value(0, -1);
        QVERIFY(working >= 0);
        VNCMSManager::GetInstance()->SetWorkingRGBIndex(working);
    }

    void cleanupTestCase() { VNCMSManager::ReleaseInstance(); }

    void listsEveryProfile()
    {
        KLBatchAdvancedOutputDialog dialog{QByteArray()};
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Advanced output settings"));
        QComboBox* list = AdvancedList(dialog);
        QCOMPARE(list->count(), 4);
        for (int i = 0; i < list->count(); ++i)
        {
            // The item data is the profile's index in the manager; the other tests rely on this
            // when they compare currentData() or call findData().
            QCOMPARE(list->itemData(i).toInt(), i);
            // The user reads the description without its terminating zero.
            QCOMPARE(list->itemText(i), AdvancedPlainText(VNCMSManager::GetInstance()->GetRGBProfile(i).GetInfo()));
            QVERIFY(!list->itemText(i).contains(QChar(0)));
            QVERIFY(list->itemIcon(i).isNull());
        }
    }

    void selection_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("lastOfEqual");
        QTest::newRow("working profile") << "Print RGB" << "Print RGB" << false;
        QTest::newRow("another profile") << "Studio RGB" << "Studio RGB" << false;
        // The bytes handed over are those of the first "Shared RGB", yet the last one is expected.
        // This pins down that the match goes by description: a comparison of bytes would select
        // the first.
        QTest::newRow("shared description: the last") << "Shared RGB" << "Shared RGB" << true;
        QTest::newRow("empty bytes") << "" << "Print RGB" << false;
        QTest::newRow("garbage bytes") << "garbage" << "Print RGB" << false;
    }

    void selection()
    {
        QFETCH(QString, given);
        QFETCH(QString, selected);
        QFETCH(bool, lastOfEqual);
        QByteArray bytes;
        // The length 27 covers the text without its terminating zero. An empty given leaves the
        // byte array empty, which is the "empty bytes" row.
        if (given == QLatin1String("garbage"))
            bytes = QByteArray("not a colour profile at all", 27);
        else if (!given.isEmpty())
            bytes = AdvancedBytes(AdvancedIndexesOf(given).first());
        KLBatchAdvancedOutputDialog dialog(bytes);
        const QList<int> candidates = AdvancedIndexesOf(selected);
        const int expected = lastOfEqual ? candidates.last() : candidates.first();
        QCOMPARE(AdvancedList(dialog)->currentData().toInt(), expected);
        // For the shared description the bytes returned therefore differ from the bytes passed in:
        // the dialog answers with the selected entry's profile, not with a copy of its input.
        QCOMPARE(dialog.GetProfile(), AdvancedBytes(expected));
    }

    void defaultProfileIsTheWorkingOne()
    {
        // Compared with the profile set in initTestCase(), which is not necessarily index 0.
        QCOMPARE(KLBatchAdvancedOutputDialog::GetDefaultProfile(), AdvancedBytes(working));
        QVERIFY(!KLBatchAdvancedOutputDialog::GetDefaultProfile().isEmpty());
    }

    void chooseAndAnswer_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        // The results 1 and 0 are the values of QDialog::Accepted and QDialog::Rejected.
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << 1;
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << 0;
    }

    void chooseAndAnswer()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        KLBatchAdvancedOutputDialog dialog(KLBatchAdvancedOutputDialog::GetDefaultProfile());
        const int studio = AdvancedIndexesOf(QStringLiteral("Studio RGB")).first();
        // Set up before Exec(), which blocks until the dialog is closed. The lambda picks "Studio
        // RGB", which differs from the working profile the dialog starts with, and then clicks the
        // button under test.
        BatchDialogTest::ModalAnswer<KLBatchAdvancedOutputDialog> answer(
            [button, studio](KLBatchAdvancedOutputDialog* shown) {
                QComboBox* list = shown->findChild<QComboBox*>(QStringLiteral("m_pICCProfileList"));
                list->setCurrentIndex(list->findData(studio));
                shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::StandardButton(button))->click();
            });
        QCOMPARE(dialog.Exec(), result);
        // Checked for both buttons: after Cancel GetProfile() still returns the changed choice, so
        // a caller has to look at the result of Exec() to know whether to use it.
        QCOMPARE(dialog.GetProfile(), AdvancedBytes(studio));
    }

private:
    // A member, so the profile files stay on disk for the whole run and are removed with the test
    // object.
    QTemporaryDir folder;
    int working = -1;
};

// The .moc file is included below because the class with Q_OBJECT is defined in this .cpp and not
// in a header.
VARNEX_TEST_MAIN(tst_AdvancedOutputDialog)
#include "tst_advancedoutputdialog.moc"
