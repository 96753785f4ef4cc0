// The colour management settings page: the stored policies shown by its
// controls and stored again by Accept (values out of range or of the wrong
// kind fall back as the form has them), the working profile list and its
// change signalled once, the page without profiles, and Reject storing nothing.
#include "KLColorManagementSettings.h"
#include "SettingsPagesSupport.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>

#include <memory>

namespace
{
// Returns nullptr for an unknown name or another widget type. The callers use the result directly,
// so names and types here must match the form.
template <class T>
T* ColorPageChild(const KLColorManagementSettings& page, const char* name)
{
    return page.findChild<T*>(QLatin1String(name));
}

// The control state of the page in one text: the two boxes, then the object
// name of the selected radio button of each group.
QString ColorPageState(const KLColorManagementSettings& page)
{
    QStringList state;
    // A ticked box reads "ask" for both policies. Unticked, the missing profile policy reads
    // "assign" and the equal profile policy "keep".
    state << (ColorPageChild<QCheckBox>(page, "m_pMissignAsk")->isChecked() ? "ask" : "assign");
    state << (ColorPageChild<QCheckBox>(page, "m_pMatchesAsk")->isChecked() ? "ask" : "keep");
    // The first four names form one group and the last two another. Each group contributes the
    // name of its selected button, so a complete state has four words.
    for (const char* name : {"m_pMismatchPreserve", "m_pMismatchAssignWorking", "m_pMismatchToWorking", "m_pMismatchAsk",
                             "m_pMismatchSpaceConvertWorking", "m_pMismatchSpaceAsk"})
    {
        if (ColorPageChild<QRadioButton>(page, name)->isChecked())
            state << QLatin1String(name);
    }
    return state.join(QLatin1Char(' '));
}

// The order matters: the four values in the "stored" and "accepted" columns of
// storedPolicies_data() are matched to these roles by position.
const VNApplication::UseDataRole ColorPagePolicies[] = {VNApplication::MissingPolicyData, VNApplication::EqualPolicyData,
                                                        VNApplication::NotEqualPolicyData,
                                                        VNApplication::ColorSpaceMismatchPolicyData};
} // namespace

class tst_ColorManagementPage : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so every case starts with no stored
    // values, three profiles and index 1 as the working profile.
    void init()
    {
        SettingsTest::ClearUserValues();
        m_profiles = std::make_unique<SettingsTest::ProfileFolder>(
            QList<QByteArray>{"Working RGB", "Another RGB", "Third RGB"}, 1);
    }
    // Removes the old folder before init() makes the next one. Without this, the assignment there
    // would build the new folder while the old one still existed.
    void cleanup() { m_profiles.reset(); }

    void storedPolicies_data()
    {
        QTest::addColumn<QVariantList>("stored");
        QTest::addColumn<QString>("controls");
        QTest::addColumn<QVariantList>("accepted");
        // An invalid QVariant marks a policy that storedPolicies() leaves unset, so the page has
        // to use its own default.
        const QVariant never;
        // The defaults are 0, 1, 0, 0: ask about a missing profile, keep an equal one, and ask in
        // both mismatch cases. Accept writes them out even though nothing was changed.
        QTest::newRow("never stored") << QVariantList{never, never, never, never}
                                      << "ask keep m_pMismatchAsk m_pMismatchSpaceAsk" << QVariantList{0, 1, 0, 0};
        QTest::newRow("all asking") << QVariantList{0, 0, 0, 0} << "ask ask m_pMismatchAsk m_pMismatchSpaceAsk"
                                    << QVariantList{0, 0, 0, 0};
        // For unequal profiles, 3 stands for preserving, 2 for assigning the working profile, 1
        // for converting to it and 0 for asking; the next two rows cover 1 and 2.
        QTest::newRow("keep image profile")
            << QVariantList{1, 1, 3, 1} << "assign keep m_pMismatchPreserve m_pMismatchSpaceConvertWorking"
            << QVariantList{1, 1, 3, 1};
        QTest::newRow("convert") << QVariantList{0, 1, 1, 0} << "ask keep m_pMismatchToWorking m_pMismatchSpaceAsk"
                                 << QVariantList{0, 1, 1, 0};
        QTest::newRow("assign") << QVariantList{1, 0, 2, 1}
                                << "assign ask m_pMismatchAssignWorking m_pMismatchSpaceConvertWorking"
                                << QVariantList{1, 0, 2, 1};
        // The boxes and the radio groups fall back differently. Any value but 0 unticks a box, so
        // -1 and 7 are stored again as 1, while an unknown radio value selects "ask" and is stored
        // as 0.
        QTest::newRow("out of range") << QVariantList{-1, 7, 7, 7} << "assign keep m_pMismatchAsk m_pMismatchSpaceAsk"
                                      << QVariantList{1, 1, 0, 0};
        // Text that isn't a number counts as 0, hence "ask" everywhere. For the equal profile
        // policy this differs from a value never stored, which gives 1.
        QTest::newRow("not numbers") << QVariantList{"abc", "abc", "abc", "abc"}
                                     << "ask ask m_pMismatchAsk m_pMismatchSpaceAsk" << QVariantList{0, 0, 0, 0};
    }
    void storedPolicies()
    {
        QFETCH(QVariantList, stored);
        QFETCH(QVariantList, accepted);
        for (int i = 0; i < 4; ++i)
        {
            if (stored[i].isValid())
                VNApplication::SetUserValue(VNApplication::GetName(ColorPagePolicies[i]), stored[i]);
        }
        KLColorManagementSettings page;
        // The state is read before Accept(), so it shows what the page loaded and not what it
        // wrote.
        QTEST(ColorPageState(page), "controls");
        page.Accept();
        // Compared as numbers, so the type in which the settings return a value doesn't matter.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(SettingsTest::Stored(ColorPagePolicies[i]).toInt(), accepted[i].toInt());
    }

    void controlsStored()
    {
        KLColorManagementSettings page;
        // All four choices differ from the defaults: 1, 0, 2, 1 against 0, 1, 0, 0. A control that
        // isn't stored would therefore be noticed.
        ColorPageChild<QCheckBox>(page, "m_pMissignAsk")->setChecked(false);
        ColorPageChild<QCheckBox>(page, "m_pMatchesAsk")->setChecked(true);
        ColorPageChild<QRadioButton>(page, "m_pMismatchAssignWorking")->setChecked(true);
        ColorPageChild<QRadioButton>(page, "m_pMismatchSpaceConvertWorking")->setChecked(true);
        page.Accept();
        QCOMPARE(VNApplication::GetColorManagementMissingPolicy(), 1);
        QCOMPARE(VNApplication::GetColorManagementEqualPolicy(), 0);
        QCOMPARE(VNApplication::GetColorManagementNotEqualPolicy(), 2);
        QCOMPARE(VNApplication::GetColorManagementColorSpaceMismatchPolicy(), 1);
        // A page opened afterwards shows the stored choices.
        KLColorManagementSettings again;
        QCOMPARE(ColorPageState(again), QStringLiteral("assign ask m_pMismatchAssignWorking m_pMismatchSpaceConvertWorking"));
        // The trailing space is part of the expected label.
        QCOMPARE(ColorPageChild<QCheckBox>(again, "m_pMissignAsk")->text(), QStringLiteral("Ask "));
    }

    void workingProfile()
    {
        KLColorManagementSettings page;
        auto* list = ColorPageChild<QComboBox>(page, "m_pWorkingProfile");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("Working RGB"));
        QCOMPARE(list->itemText(2), QStringLiteral("Third RGB"));
        // The list opens at the manager's working profile, which init() set to 1, and not at its
        // first entry.
        QCOMPARE(list->currentIndex(), 1);
        QSignalSpy changed(VNCMSManager::GetInstance(), &VNCMSManager::WorkingRGBIndexChanged);
        // Choosing an entry has no effect outside the page until Accept() is called.
        list->setCurrentIndex(2);
        QVERIFY(changed.isEmpty());
        page.Accept();
        // The second Accept finds index 2 already in place and must not signal again.
        page.Accept();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 2);
        QCOMPARE(VNCMSManager::GetInstance()->GetWorkingRGBIndex(), 2);
        QCOMPARE(SettingsTest::Stored(VNApplication::WorkingProfileIDData), QVariant(2));
    }

    void withoutProfiles_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::newRow("empty folder") << true;
        QTest::newRow("no manager") << false;
    }
    void withoutProfiles()
    {
        QFETCH(bool, manager);
        // The old folder goes first, so that the "no manager" case runs with none and the "empty
        // folder" case doesn't overlap with the one from init().
        m_profiles.reset();
        if (manager)
            m_profiles = std::make_unique<SettingsTest::ProfileFolder>(QList<QByteArray>(), -1);
        KLColorManagementSettings page;
        QCOMPARE(ColorPageChild<QComboBox>(page, "m_pWorkingProfile")->count(), 0);
        page.Accept();
        // An empty list has no selection to store, so the profile setting stays unset.
        QCOMPARE(SettingsTest::Stored(VNApplication::WorkingProfileIDData), QVariant());
        if (manager)
            QCOMPARE(VNCMSManager::GetInstance()->GetWorkingRGBIndex(), -1);
        // The policies don't depend on profiles and are stored in both cases.
        for (VNApplication::UseDataRole role : ColorPagePolicies)
            QVERIFY(SettingsTest::Stored(role).isValid());
    }

    void rejectStoresNothing()
    {
        KLColorManagementSettings page;
        ColorPageChild<QCheckBox>(page, "m_pMissignAsk")->setChecked(false);
        ColorPageChild<QComboBox>(page, "m_pWorkingProfile")->setCurrentIndex(0);
        page.Reject();
        // init() cleared the stored values, so a user file found here could only come from the
        // page.
        QVERIFY(!QFile::exists(SettingsTest::UserFile()));
        // Reject() doesn't put the controls back; the box keeps what was set.
        QVERIFY(!ColorPageChild<QCheckBox>(page, "m_pMissignAsk")->isChecked());
        QCOMPARE(VNCMSManager::GetInstance()->GetWorkingRGBIndex(), 1);
    }

private:
    // Declared before m_profiles, so it is destroyed after it: members go in reverse order, and
    // the user folder outlasts the profile folder.
    SettingsTest::OwnUserFolder m_userFolder;
    std::unique_ptr<SettingsTest::ProfileFolder> m_profiles;
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_ColorManagementPage, SettingsTest::UseApplication)
#include "tst_colormanagementpage.moc"
