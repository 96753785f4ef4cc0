// The appearance, messages and miscellaneous settings pages: stored values
// shown by the controls (with the fallbacks for values of the wrong kind or
// unknown), the restart messages shown once per page, Reject restoring the
// messages page only, and Accept storing exactly what each page stores.
#include "../../primetools/tests/MessageBoxAnswerer.h"
#include "KLAppearanceWidget.h"
#include "KLMessagesAndConfirmationsSettings.h"
#include "KLMiscellaneousSettings.h"
#include "SettingsPagesSupport.h"
#include "VarnexTestInstallation.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>

#include <memory>

namespace
{
// Before the application object is built: three installed languages, so the
// application lists them (their folders need no translation files), in an
// installation of the test's own.
void SettingsPagesSetUp()
{
    VarnexTest::RunInOwnInstallation([](const QDir& resources) {
        for (const char* code : {"en", "de", "pt"})
            resources.mkpath(QStringLiteral("translations/%1.lproj").arg(QLatin1String(code)));
    });
    SettingsTest::UseApplication();
}

// The order fixes the digits in the state text: "0 1 1" means PNG off, JPG and TIF on.
const char* const SettingsPagesBoxes[] = {"m_pShowPNG", "m_pShowJPG", "m_pShowTIF"};

// The state of a page's controls in one text.
QString SettingsPageState(const QWidget& page)
{
    // The kind of page is told by the controls it contains: a dark theme button means appearance,
    // an update box miscellaneous, and anything else is taken for the messages page.
    if (auto* dark = page.findChild<QToolButton*>(QStringLiteral("m_pDarkTheme")))
    {
        auto* light = page.findChild<QToolButton*>(QStringLiteral("m_pLightTheme"));
        auto* languages = page.findChild<QComboBox*>(QStringLiteral("m_pLanguageList"));
        const QString theme = dark->isChecked() ? "dark" : light->isChecked() ? "light" : "none";
        // With no language selected, currentData() is invalid and gives an empty text, so the
        // result ends in a space, as in "dark ".
        return theme + QLatin1Char(' ') + languages->currentData().toString();
    }
    if (auto* update = page.findChild<QCheckBox*>(QStringLiteral("m_pCheckForUpdate")))
        return update->isChecked() ? "update" : "no update";
    QStringList ticks;
    for (const char* name : SettingsPagesBoxes)
        ticks << QString::number(page.findChild<QCheckBox*>(QLatin1String(name))->isChecked());
    return ticks.join(QLatin1Char(' '));
}

// Runs one gesture on the page: "accept", "reject", "press:<button>",
// "tick:<box>", "untick:<box>" or "language:<code>".
void SettingsPageGesture(QWidget& page, const QString& gesture)
{
    // The part after the first colon: "press:m_pLightTheme" gives "m_pLightTheme", while "accept"
    // and "reject" give an empty name. Text that matches none of the prefixes below ends in the
    // last branch, where "tick:" sets the box and anything else clears it.
    const QString name = gesture.section(QLatin1Char(':'), 1);
    if (gesture == QLatin1String("accept"))
        QMetaObject::invokeMethod(&page, "Accept");
    else if (gesture == QLatin1String("reject"))
        QMetaObject::invokeMethod(&page, "Reject");
    else if (gesture.startsWith(QLatin1String("press:")))
        page.findChild<QToolButton*>(name)->click();
    else if (gesture.startsWith(QLatin1String("language:")))
    {
        auto* languages = page.findChild<QComboBox*>(QStringLiteral("m_pLanguageList"));
        // findData() returns -1 for a code that is not in the list, and that index clears the
        // selection.
        languages->setCurrentIndex(languages->findData(name));
    }
    else
        page.findChild<QCheckBox*>(name)->setChecked(gesture.startsWith(QLatin1String("tick:")));
}

// Any kind other than "appearance" and "messages" gives the miscellaneous page, so a misspelt page
// name in a row would not fail here.
std::unique_ptr<QWidget> SettingsPageMake(const QString& kind)
{
    if (kind == QLatin1String("appearance"))
        return std::make_unique<KLAppearanceWidget>();
    if (kind == QLatin1String("messages"))
        return std::make_unique<KLMessagesAndConfirmationsSettings>();
    return std::make_unique<KLMiscellaneousSettings>();
}
} // namespace

class tst_SettingsPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Fills the language names.
        VNApplication::GetInstance()->LoadLanguage(QStringLiteral("en"));
        // The order matters as well: languageList() looks entries up by index, and it is not
        // alphabetical.
        QCOMPARE(VNApplication::GetInstance()->GetLanguages(), (QStringList{"en", "de", "pt"}));
    }
    // Qt Test calls this before every test function and every data row, so values stored by one
    // row do not reach the next.
    void init() { SettingsTest::ClearUserValues(); }

    void languageList()
    {
        KLAppearanceWidget page;
        auto* languages = page.findChild<QComboBox*>(QStringLiteral("m_pLanguageList"));
        QCOMPARE(languages->count(), 3);
        QCOMPARE(languages->itemText(0), QStringLiteral("English"));
        QCOMPARE(languages->itemText(2), QStringLiteral("Portuguese"));
        // The visible text is the language's name, while the item data holds the code that is
        // stored and searched for.
        QCOMPARE(languages->itemData(1).toString(), QStringLiteral("de"));
        // Nothing stored: the installation's default language.
        QCOMPARE(languages->currentData().toString(), VNApplication::GetDefaultLanguage());
    }

    void chosenThemeStandsOut()
    {
        // Under the application's own style sheet the chosen theme's button
        // looks unlike the other one.
        QVERIFY(VNApplication::GetInstance()->LoadTheme());
        KLAppearanceWidget page;
        page.show();
        auto* dark = page.findChild<QToolButton*>(QStringLiteral("m_pDarkTheme"));
        auto* light = page.findChild<QToolButton*>(QStringLiteral("m_pLightTheme"));
        // Nothing is stored, so the dark theme is the default; the colours compared below depend
        // on this start.
        QVERIFY(dark->isChecked());
        const auto background = [](QToolButton* button) {
            const QImage image = button->grab().toImage();
            // Samples near the left edge at half height, to get the button's background and not
            // what is drawn in its middle.
            return image.pixelColor(2, image.height() / 2);
        };
        const QColor chosen = background(dark);
        QVERIFY(chosen != background(light));
        {
            // Without the restart message, which is not under test here.
            const QSignalBlocker quietDark(dark);
            // Both buttons are blocked because a change of one can change the other, and either
            // signal could bring up the message.
            const QSignalBlocker quietLight(light);
            light->setChecked(true);
        }
        // The highlight must have moved: the light button now has the colour the dark one had
        // while it was chosen.
        QCOMPARE(background(light), chosen);
        // The style sheet belongs to the whole application and would otherwise stay in force for
        // the tests that follow.
        qApp->setStyleSheet(QString());
    }

    // A row gives the values stored before the page is built, the gestures in order, the resulting
    // state text, the message boxes in order of appearance, and the values stored afterwards. Only
    // keys listed in the last column are checked.
    void pages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QStringList>("gestures");
        QTest::addColumn<QString>("controls");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QVariantMap>("after");
        const QString theme = QStringLiteral("Theme/Path");
        const QString language = QStringLiteral("Language/Index");
        const QString png = QStringLiteral("MessagesAndConfirmationsSettings/ShowPNGCompressionSettings");
        const QString jpg = QStringLiteral("MessagesAndConfirmationsSettings/ShowJPGCompressionSettings");
        const QString tif = QStringLiteral("MessagesAndConfirmationsSettings/ShowTIFFCompressionSettings");
        const QString update = QStringLiteral("Miscellaneous/CheckForUpdate");
        const QString remind = QStringLiteral("Update/Remind");
        const QString themeBox = QStringLiteral("Varnex|New theme will be applied after Varnex restarted.");
        const QString languageBox = QStringLiteral("Varnex|New language will be applied after Varnex restarted.");
        // An invalid variant turns into an empty text, so a key paired with it is expected to have
        // nothing stored.
        const QVariant none;

        // The second press brings back the stored theme but no second message.
        QTest::newRow("theme there and back, one message")
            << "appearance" << QVariantMap{{theme, ":/Dark"}, {language, "de"}}
            << QStringList{"press:m_pLightTheme", "press:m_pDarkTheme", "accept"} << "dark de" << QStringList{themeBox}
            << QVariantMap{{theme, ":/Dark"}, {language, "de"}};
        // Accept writes both keys, including the language that was never touched.
        QTest::newRow("theme switched")
            << "appearance" << QVariantMap{} << QStringList{"press:m_pLightTheme", "accept"} << "light en"
            << QStringList{themeBox} << QVariantMap{{theme, ":/Light"}, {language, "en"}};
        // An unknown value falls back to light, while a missing one gives dark; Accept then
        // replaces the unknown value.
        QTest::newRow("unknown theme shows light")
            << "appearance" << QVariantMap{{theme, "x"}} << QStringList{"accept"} << "light en" << QStringList()
            << QVariantMap{{theme, ":/Light"}};
        // Only the part before the underscore is matched, and Accept stores the shortened code.
        QTest::newRow("language with a country part")
            << "appearance" << QVariantMap{{language, "pt_BR"}} << QStringList{"accept"} << "dark pt" << QStringList()
            << QVariantMap{{language, "pt"}};
        // No entry is selected, so there is no code to write: the old value stays, while the theme
        // is still stored.
        QTest::newRow("unknown language not written")
            << "appearance" << QVariantMap{{language, "xx"}} << QStringList{"accept"} << "dark " << QStringList()
            << QVariantMap{{language, "xx"}, {theme, ":/Dark"}};
        // Language and theme each have their own message, so one of them having been shown does
        // not hold back the other.
        QTest::newRow("languages changed twice, one message")
            << "appearance" << QVariantMap{} << QStringList{"language:de", "language:pt", "press:m_pLightTheme", "accept"}
            << "light pt" << QStringList{languageBox, themeBox} << QVariantMap{{language, "pt"}, {theme, ":/Light"}};
        // The message comes with the choice, not with Accept, so it appears although nothing is
        // stored. Reject leaves the combo box on "de".
        QTest::newRow("appearance cancel keeps controls")
            << "appearance" << QVariantMap{} << QStringList{"language:de", "reject"} << "dark de"
            << QStringList{languageBox} << QVariantMap{{language, none}, {theme, none}};

        // Boxes without a stored value are ticked, and Accept writes all three of them even if
        // none was changed.
        QTest::newRow("messages never stored") << "messages" << QVariantMap{} << QStringList{"accept"} << "1 1 1"
                                               << QStringList() << QVariantMap{{png, true}, {jpg, true}, {tif, true}};
        QTest::newRow("messages stored")
            << "messages" << QVariantMap{{png, false}, {jpg, true}, {tif, false}} << QStringList{"tick:m_pShowTIF", "accept"}
            << "0 1 1" << QStringList() << QVariantMap{{png, false}, {jpg, true}, {tif, true}};
        // PNG goes back to its stored false and JPG to the default true; going back must not write
        // the default, so JPG and TIF stay unset.
        QTest::newRow("messages cancel restores")
            << "messages" << QVariantMap{{png, false}} << QStringList{"tick:m_pShowPNG", "untick:m_pShowJPG", "reject"}
            << "0 1 1" << QStringList() << QVariantMap{{png, false}, {jpg, none}, {tif, none}};
        // A text that is no flag counts as shown, and Accept replaces it with a real one.
        QTest::newRow("messages not a flag, shown")
            << "messages" << QVariantMap{{jpg, "abc"}} << QStringList{"accept"} << "1 1 1" << QStringList()
            << QVariantMap{{png, true}, {jpg, true}, {tif, true}};

        // Accept writes only after a change: the update key stays unset and the reminder keeps its
        // value.
        QTest::newRow("update unchanged writes nothing")
            << "miscellaneous" << QVariantMap{{remind, true}} << QStringList{"accept"} << "update" << QStringList()
            << QVariantMap{{update, none}, {remind, true}};
        QTest::newRow("update switched off clears the reminder")
            << "miscellaneous" << QVariantMap{{remind, true}} << QStringList{"untick:m_pCheckForUpdate", "accept"}
            << "no update" << QStringList() << QVariantMap{{update, false}, {remind, false}};
        // A change in either direction resets the reminder, here writing false where nothing was
        // stored.
        QTest::newRow("update switched back on")
            << "miscellaneous" << QVariantMap{{update, false}} << QStringList{"tick:m_pCheckForUpdate", "accept"}
            << "update" << QStringList() << QVariantMap{{update, true}, {remind, false}};
        QTest::newRow("update cancel keeps the control")
            << "miscellaneous" << QVariantMap{} << QStringList{"untick:m_pCheckForUpdate", "reject"} << "no update"
            << QStringList() << QVariantMap{{update, none}, {remind, none}};
    }
    void pages()
    {
        QFETCH(QString, page);
        QFETCH(QVariantMap, stored);
        QFETCH(QStringList, gestures);
        QFETCH(QVariantMap, after);
        // Stored before the page is made below, so that the page finds these values when it is
        // constructed.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            VNApplication::SetUserValue(it.key(), it.value());
        // In place before the page exists, so boxes are recorded from its construction on.
        MessageBoxAnswerer answerer({}, false);
        std::unique_ptr<QWidget> widget = SettingsPageMake(page);
        for (const QString& gesture : gestures)
            SettingsPageGesture(*widget, gesture);
        QTEST(SettingsPageState(*widget), "controls");
        QTEST(answerer.boxes, "boxes");
        // Compared as text, so true matches whether it comes back as a flag or as the word "true".
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QCOMPARE(SettingsTest::Stored(it.key()).toString(), it.value().toString());
    }

private:
    // A member, so it is set up with the test object, before initTestCase() runs, and lasts until
    // after the last test.
    SettingsTest::OwnUserFolder m_userFolder;
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_SettingsPages, SettingsPagesSetUp)
#include "tst_settingspages.moc"
