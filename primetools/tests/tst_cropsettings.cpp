// The crop tool's user values under the editor's application object: a round
// trip through "user.ini", and values of the wrong type or range read as the
// defaults (or clamped) without harm.
#include "CropToolTestSupport.h"

#include "VNApplication.h"

namespace CropSettingsTest
{
using namespace CropToolTest;

// The user values live in the application object.
void UseEditorApplication()
{
    // Handed to the main macro as its setup step, as the factory has to be in place before the
    // application object is created. argc is passed by reference because QApplication keeps
    // referring to it.
    VarnexTest::SetApplicationFactory(
        [](int& argc, char** argv) -> QApplication* { return new VNApplication(argc, argv); });
}
} // namespace CropSettingsTest

namespace CropSettingsTest
{
class tst_CropSettings : public QObject
{
    Q_OBJECT
private slots:
    void settingsRoundTrip()
    {
        {
            // The extra braces end this bench before the second one is built, so the values can
            // reach the second only through the saved settings.
            Bench b(QSize(100, 80), false);
            b.Bar<QCheckBox>("m_pShieldChb")->setChecked(false);
            // Called by name at run time: if the slot is renamed, this still compiles and only the
            // colour comparison below fails.
            QMetaObject::invokeMethod(b.d, "CurrendShielColorChanged", Q_ARG(QColor, QColor(200, 10, 20)));
            b.Bar<QSpinBox>("m_pOpacitySpin")->setValue(30);
            b.Bar<QRadioButton>("m_pHideChb")->setChecked(true);
            b.Bar<QComboBox>("m_pGuideOverlay")->setCurrentIndex(2);
            // Done before saving, so that the active state is among the saved values.
            VNToolGroupManager::Activate(b.tool->GetActivateAction());
            b.tool->SaveSettings();
        }
        Bench b(QSize(100, 80), false);
        QVERIFY(!b.tool->IsActivated());
        // The colour before loading differs from the saved one, which shows that LoadSettings()
        // brings it in and not the constructor.
        QCOMPARE(b.d->GetShieldColor(), QColor(128, 128, 128));
        b.tool->LoadSettings();
        QVERIFY(!b.Bar<QCheckBox>("m_pShieldChb")->isChecked());
        QCOMPARE(b.d->GetShieldColor(), QColor(200, 10, 20));
        QCOMPARE(b.Bar<QSpinBox>("m_pOpacitySpin")->value(), 30);
        QVERIFY(b.Bar<QRadioButton>("m_pHideChb")->isChecked());
        QCOMPARE(b.Bar<QComboBox>("m_pGuideOverlay")->currentIndex(), 2);
        QVERIFY(b.tool->GetActivateAction()->IsChecked());
        QVERIFY(b.d->GetToolButton()->isChecked());
        QVERIFY(b.tool->IsActivated());
    }

    void damagedSettingsReadAsDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("shield not a bool") << "CropTool/Shield" << QVariant(QStringLiteral("maybe"));
        QTest::newRow("colour not a colour") << "CropTool/Shield/Color" << QVariant(QStringLiteral("nonsense"));
        QTest::newRow("opacity not a number") << "CropTool/Shield/Opacity" << QVariant(QStringLiteral("abc"));
        // A proper number outside the range, unlike "abc" above: it is clamped to 100, whereas
        // text falls back to 50.
        QTest::newRow("opacity above 100") << "CropTool/Shield/Opacity" << QVariant(900);
        QTest::newRow("area not a bool") << "CropTool/Area" << QVariant(QStringLiteral("sideways"));
        QTest::newRow("overlay out of range") << "CropTool/GroupGide" << QVariant(7);
        QTest::newRow("active not a bool") << "CropTool/Active" << QVariant(QStringLiteral("yes please"));
    }
    void damagedSettingsReadAsDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        // User values outlast a bench, so those from other rows or from the round trip are reset
        // first. Then only the key under test can disturb the loading.
        for (const char* other : {"CropTool/Shield", "CropTool/Shield/Color", "CropTool/Shield/Opacity",
                                  "CropTool/Area", "CropTool/GroupGide", "CropTool/Active"})
            VNApplication::SetUserValue(QLatin1String(other), QVariant());
        VNApplication::SetUserValue(key, stored);
        Bench b(QSize(100, 80), false);
        b.tool->LoadSettings();
        QVERIFY(b.Bar<QCheckBox>("m_pShieldChb")->isChecked());
        // The default when loading, not the (128, 128, 128) that a bench has before
        // LoadSettings().
        QCOMPARE(b.d->GetShieldColor(), QColor(160, 160, 164));
        QCOMPARE(b.Bar<QSpinBox>("m_pOpacitySpin")->value(), key.endsWith("Opacity") && stored == 900 ? 100 : 50);
        QVERIFY(b.Bar<QRadioButton>("m_pDeleteChb")->isChecked());
        // An index of 7 falls back to the first entry. It is not clamped to the last one as the
        // opacity is.
        QCOMPARE(b.Bar<QComboBox>("m_pGuideOverlay")->currentIndex(), 0);
        QVERIFY(!b.tool->IsActivated());
    }

};
} // namespace CropSettingsTest

using CropSettingsTest::tst_CropSettings;

// The setup function runs before the application is made; without it the tests would not run under
// VNApplication.
VARNEX_TEST_MAIN_WITH_SETUP(tst_CropSettings, CropSettingsTest::UseEditorApplication)
#include "tst_cropsettings.moc"
