// The four colour profile questions: the answers the readers get back after
// each choice and way of closing, the policies "Don't ask again" stores, the
// enabling rules, the profile lists without the working profile (and, for the
// embedded profile's questions, without profiles described like it), empty
// lists, the placeholders and the file name shown as typed.
#include "KLConvertColorSpaceQuestion.h"
#include "KLEqualProfileQuestion.h"
#include "KLMissingProfileQuestion.h"
#include "KLNotEqualProfileQuestion.h"
#include "SettingsPagesSupport.h"
#include "VNCMSProfile.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <memory>

namespace
{
// One question of any of the four kinds, with its answers read uniformly.
struct QuestionUnderTest
{
    // Owns the question. The functions below hold the bare pointer, so they may be called only
    // while this pointer still keeps the dialog. Moving the struct out of MakeQuestion moves the
    // ownership but not the dialog itself, so the captured pointers stay valid.
    std::unique_ptr<KLDialog> dialog;
    std::function<int()> action;
    std::function<int()> custom;
    // MakeQuestion gives "missing" and "colorspace" a constant false here, so the converting
    // column can be compared for every kind without asking those two classes.
    std::function<bool()> converting;
    std::function<void(const QString&)> setFileName;
    // Says under which key a remembered answer is looked up after closing. MakeQuestion sets it
    // for each kind, because a wrong key would make a stored answer look like none.
    VNApplication::UseDataRole policy = VNApplication::MissingPolicyData;

    // Searches by object name and type, and gives null when the dialog has no such child. Callers
    // that look up a control not shared by all kinds have to test the result.
    template <class T>
    T* Child(const char* name) const
    {
        return dialog->findChild<T*>(QLatin1String(name));
    }
    // Joins each entry's text with its item data, the profile's number in the manager's list.
    // "Another RGB=1" therefore checks the visible name and the number behind it in a single
    // comparison.
    QStringList ListTexts() const
    {
        QStringList texts;
        auto* list = Child<QComboBox>("m_pProfileList");
        for (int i = 0; i < list->count(); ++i)
            texts << QStringLiteral("%1=%2").arg(list->itemText(i)).arg(list->itemData(i).toInt());
        return texts;
    }
};

// Takes the concrete class because each question is asked through its own GetAction, whose result
// is cast to int so that one table column can hold the answers of all kinds. The dialog is handed
// over to the struct here, so callers must not delete it.
template <class Question>
void QuestionWire(QuestionUnderTest& under, Question* question)
{
    under.dialog.reset(question);
    under.action = [question] { return int(question->GetAction()); };
    under.custom = [question] { return question->GetCustomProfileID(); };
    under.setFileName = [question](const QString& name) { question->SetFileName(name); };
}

// Only "notequal" and "colorspace" receive the embedded profile, which is why only their lists can
// leave out profiles described like it. Any kind other than the first three names falls through to
// the colour space question, so a misspelt row would quietly test that one.
QuestionUnderTest MakeQuestion(const QString& kind, const VNCMSProfile& embedded)
{
    QuestionUnderTest under;
    if (kind == QLatin1String("missing"))
    {
        QuestionWire(under, new KLMissingProfileQuestion(nullptr));
        under.converting = [] { return false; };
        under.policy = VNApplication::MissingPolicyData;
    }
    else if (kind == QLatin1String("equal"))
    {
        auto* question = new KLEqualProfileQuestion(nullptr);
        QuestionWire(under, question);
        under.converting = [question] { return question->NeedConverting(); };
        under.policy = VNApplication::EqualPolicyData;
    }
    else if (kind == QLatin1String("notequal"))
    {
        auto* question = new KLNotEqualProfileQuestion(embedded, nullptr);
        QuestionWire(under, question);
        under.converting = [question] { return question->NeedConverting(); };
        under.policy = VNApplication::NotEqualPolicyData;
    }
    else
    {
        QuestionWire(under, new KLConvertColorSpaceQuestion(embedded, nullptr));
        under.converting = [] { return false; };
        under.policy = VNApplication::ColorSpaceMismatchPolicyData;
    }
    return under;
}

VNCMSProfile QuestionEmbeddedProfile()
{
    VNCMSProfile profile;
    // The description has to equal that of entry 2 in the folder made by init. The lists expected
    // for "notequal" and "colorspace" lack that entry because of this match.
    profile.FromByteArray(SettingsTest::ProfileBytes("Embedded RGB", 2.6));
    return profile;
}
} // namespace

class tst_ProfileQuestions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before every data row, not just once per test function. Without the
    // clearing, a policy stored by a "remembered" row would still be found by the next row that
    // expects nothing stored.
    void init()
    {
        SettingsTest::ClearUserValues();
        // The manager's list: working (0), another (1), a copy described like
        // the embedded profile (2), a third (3).
        m_profiles = std::make_unique<SettingsTest::ProfileFolder>(
            QList<QByteArray>{"Working RGB", "Another RGB", "Embedded RGB", "Third RGB"}, 0);
        m_embedded = QuestionEmbeddedProfile();
    }
    // Also runs after each row. emptyLists may already have dropped the folder, in which case the
    // reset does nothing.
    void cleanup() { m_profiles.reset(); }

    // "result" is what Exec returns, 1 for accepted and 0 for refused. "action" is the kind's own
    // enumeration as a number, so 1 means another profile for "missing" but the working profile
    // for "notequal". "custom" is -1 unless another profile was chosen.
    void answers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<bool>("dontAsk");
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("custom");
        QTest::addColumn<bool>("converting");
        QTest::addColumn<QVariant>("stored");
        // An invalid variant stands for a policy that was not stored, which differs from a stored
        // 0.
        const QVariant none;
        // The stored number is not the action number: the action is 0 here while the policy
        // becomes 1.
        QTest::newRow("missing, working, remembered")
            << "missing" << "m_pAssignWorking" << false << true << "open" << 1 << 0 << -1 << false << QVariant(1);
        // Choosing another profile disables the box, so its tick must not store anything. The
        // custom number is 1 because the working profile, number 0, is left out and the first
        // entry left is "Another RGB=1".
        QTest::newRow("missing, another, box disabled")
            << "missing" << "m_pAssignCustom" << false << true << "open" << 1 << 1 << 1 << false << none;
        QTest::newRow("missing, working, asked again")
            << "missing" << "m_pAssignWorking" << false << false << "open" << 1 << 0 << -1 << false << none;
        // With no radio named, the question keeps the choice it starts with, and action 0 is read
        // back even though it was refused. The ticked box must not store a policy on this way out.
        QTest::newRow("missing, refused") << "missing" << "" << false << true << "cancel" << 0 << 0 << -1 << false << none;
        QTest::newRow("missing, escape") << "missing" << "" << false << true << "escape" << 0 << 0 << -1 << false << none;
        // The convert box is ticked but disabled while the working profile is kept, so
        // NeedConverting must still say false. The tick counts only together with a choice that
        // enables the box.
        QTest::newRow("equal, keep, remembered")
            << "equal" << "m_pKeepWorkingProfile" << true << true << "open" << 1 << 0 << -1 << false << QVariant(1);
        QTest::newRow("equal, another converted")
            << "equal" << "m_pAssignCustom" << true << true << "open" << 1 << 1 << 1 << true << none;
        QTest::newRow("equal, another assigned")
            << "equal" << "m_pAssignCustom" << false << false << "open" << 1 << 1 << 1 << false << none;
        QTest::newRow("equal, escape") << "equal" << "" << false << true << "escape" << 0 << 0 << -1 << false << none;
        // For this kind keeping the embedded profile is action 0 but is stored as 3. The values 1
        // and 2 belong to the two ways of taking the working profile in the next rows.
        QTest::newRow("notequal, keep, remembered")
            << "notequal" << "m_pKeepEmbedded" << true << true << "open" << 1 << 0 << -1 << false << QVariant(3);
        // This row and the next give the same action 1 and differ only in the convert box. The
        // policy has to tell them apart, so it stores 1 when converting and 2 when only assigning.
        QTest::newRow("notequal, working converted, remembered")
            << "notequal" << "m_pAssignWorkingProfile" << true << true << "open" << 1 << 1 << -1 << true << QVariant(1);
        QTest::newRow("notequal, working assigned, remembered")
            << "notequal" << "m_pAssignWorkingProfile" << false << true << "open" << 1 << 1 << -1 << false
            << QVariant(2);
        QTest::newRow("notequal, another converted")
            << "notequal" << "m_pAssignCustom" << true << true << "open" << 1 << 2 << 1 << true << none;
        // A choice is made before refusing, so this shows that cancelling drops the policy even
        // when the question could have been accepted.
        QTest::newRow("notequal, keep, refused")
            << "notequal" << "m_pKeepEmbedded" << false << true << "cancel" << 0 << 0 << -1 << false << none;
        QTest::newRow("colorspace, working, remembered")
            << "colorspace" << "m_pConvertIntoWorking" << false << true << "open" << 1 << 0 << -1 << false
            << QVariant(1);
        QTest::newRow("colorspace, another") << "colorspace" << "m_pConvertIntoCustom" << false << true << "open" << 1
                                             << 1 << 1 << false << none;
        QTest::newRow("colorspace, escape")
            << "colorspace" << "" << false << true << "escape" << 0 << 0 << -1 << false << none;
    }
    void answers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, radio);
        QFETCH(bool, convert);
        QFETCH(bool, dontAsk);
        QFETCH(QString, close);
        QuestionUnderTest question = MakeQuestion(kind, m_embedded);
        question.setFileName(QStringLiteral("photo.png"));
        KLDialog* dialog = question.dialog.get();
        // The steps are handed over before Exec is called, since Exec returns only with the result
        // and the dialog has to be answered while it is open.
        SettingsTest::Answer(dialog, [&] {
            // Ticked first: choosing "another profile" afterwards disables
            // the box but leaves it ticked.
            question.Child<QCheckBox>("m_pDontAsk")->setChecked(dontAsk);
            if (!radio.isEmpty())
                dialog->findChild<QRadioButton*>(radio)->setChecked(true);
            // Null for a kind without this box; the row's convert value then has no effect.
            if (auto* box = question.Child<QCheckBox>("m_pConvertIntoAssigned"))
                box->setChecked(convert);
            if (close == QLatin1String("open"))
                question.Child<QPushButton>("m_pOk")->click();
            else if (close == QLatin1String("cancel"))
                question.Child<QPushButton>("m_pCancel")->click();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // The answers are read after the dialog has closed, which works because the struct still
        // owns it. The action and custom number must therefore outlive closing.
        QTEST(dialog->Exec(), "result");
        QTEST(question.action(), "action");
        QTEST(question.custom(), "custom");
        QTEST(question.converting(), "converting");
        QTEST(SettingsTest::Stored(question.policy), "stored");
        // The tick survives in every row, even where the box became disabled. What keeps a policy
        // from being stored for another profile is thus the disabled state and not a cleared tick.
        QCOMPARE(question.Child<QCheckBox>("m_pDontAsk")->isChecked(), dontAsk);
    }

    // The last four columns are the enabled states expected after the radio is chosen, or straight
    // after creation when it is empty. In every row the list is enabled only for another profile,
    // and exactly then "Don't ask again" is not.
    void enablingRules_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<bool>("list");
        QTest::addColumn<bool>("dontAsk");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<bool>("open");
        QTest::newRow("missing, at start") << "missing" << "" << false << true << false << true;
        QTest::newRow("missing, another") << "missing" << "m_pAssignCustom" << true << false << false << true;
        QTest::newRow("missing, back") << "missing" << "m_pAssignWorking" << false << true << false << true;
        QTest::newRow("equal, at start") << "equal" << "" << false << true << false << true;
        QTest::newRow("equal, another") << "equal" << "m_pAssignCustom" << true << false << true << true;
        QTest::newRow("equal, back") << "equal" << "m_pKeepWorkingProfile" << false << true << false << true;
        // The one row with a disabled OK button: this question starts without a choice, so there
        // is nothing to accept yet. The other kinds can be accepted at once.
        QTest::newRow("notequal, at start") << "notequal" << "" << false << true << false << false;
        QTest::newRow("notequal, keep") << "notequal" << "m_pKeepEmbedded" << false << true << false << true;
        // Here even the working profile enables the convert box, because the image's profile
        // differs from it. For "equal" only another profile does so.
        QTest::newRow("notequal, working") << "notequal" << "m_pAssignWorkingProfile" << false << true << true << true;
        QTest::newRow("notequal, another") << "notequal" << "m_pAssignCustom" << true << false << true << true;
        QTest::newRow("colorspace, at start") << "colorspace" << "" << false << true << false << true;
        QTest::newRow("colorspace, another") << "colorspace" << "m_pConvertIntoCustom" << true << false << false << true;
    }
    void enablingRules()
    {
        QFETCH(QString, kind);
        QFETCH(QString, radio);
        QuestionUnderTest question = MakeQuestion(kind, m_embedded);
        if (!radio.isEmpty())
            question.dialog->findChild<QRadioButton*>(radio)->setChecked(true);
        QTEST(question.Child<QComboBox>("m_pProfileList")->isEnabled(), "list");
        QTEST(question.Child<QCheckBox>("m_pDontAsk")->isEnabled(), "dontAsk");
        auto* convert = question.Child<QCheckBox>("m_pConvertIntoAssigned");
        // A missing box counts as not enabled, so kinds with and without it share one column.
        QTEST(convert && convert->isEnabled(), "convert");
        QTEST(question.Child<QPushButton>("m_pOk")->isEnabled(), "open");
        // The embedded profile is named in this question but cannot be kept, so its radio button
        // is shown disabled.
        if (kind == QLatin1String("colorspace"))
            QVERIFY(!question.Child<QRadioButton>("m_pKeepEmbedded")->isEnabled());
    }

    // Walks through three choices in one dialog, where enablingRules makes a single choice in a
    // new one. The convert box has to follow each change in both directions, and OK must stay
    // enabled once any choice was made.
    void differingKeepsItsFirstChoiceRules()
    {
        QuestionUnderTest question = MakeQuestion(QStringLiteral("notequal"), m_embedded);
        auto* convert = question.Child<QCheckBox>("m_pConvertIntoAssigned");
        question.Child<QRadioButton>("m_pAssignCustom")->setChecked(true);
        question.Child<QRadioButton>("m_pKeepEmbedded")->setChecked(true);
        QVERIFY(!convert->isEnabled());
        question.Child<QRadioButton>("m_pAssignWorkingProfile")->setChecked(true);
        QVERIFY(convert->isEnabled());
        QVERIFY(question.Child<QPushButton>("m_pOk")->isEnabled());
    }

    // Each entry of "texts" is a radio button's object name, an equals sign and the text it must
    // show.
    void lists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("texts");
        // The numbers are positions in the manager's whole list and are not renumbered when
        // entries are left out. "Third RGB" stays 3 in the shorter list, although it is the second
        // entry there.
        const QStringList all{"Another RGB=1", "Embedded RGB=2", "Third RGB=3"};
        const QStringList withoutEmbedded{"Another RGB=1", "Third RGB=3"};
        QTest::newRow("missing") << "missing" << all
                                 << QStringList{"m_pAssignWorking=Assign the working profile:  Working RGB"};
        QTest::newRow("equal") << "equal" << all
                               << QStringList{"m_pKeepWorkingProfile=Keep the working profile:  Working RGB"};
        QTest::newRow("notequal") << "notequal" << withoutEmbedded
                                  << QStringList{"m_pKeepEmbedded=Keep the embedded profile:  Embedded RGB",
                                                 "m_pAssignWorkingProfile=Assign the working profile:  Working RGB"};
        QTest::newRow("colorspace") << "colorspace" << withoutEmbedded
                                    << QStringList{"m_pKeepEmbedded=Keep the embedded profile:  Embedded RGB",
                                                   "m_pConvertIntoWorking=Convert to the working profile:  Working RGB"};
    }
    void lists()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, texts);
        QuestionUnderTest question = MakeQuestion(kind, m_embedded);
        QTEST(question.ListTexts(), "list");
        // The first entry is selected from the start, so choosing another profile without touching
        // the list already gives a valid number.
        QCOMPARE(question.Child<QComboBox>("m_pProfileList")->currentIndex(), 0);
        // Splits at the first equals sign only: section 0 is the object name, and everything from
        // section 1 on is the text, so a further equals sign in the text would be kept.
        for (const QString& text : texts)
            QCOMPARE(question.dialog->findChild<QRadioButton*>(text.section(QLatin1Char('='), 0, 0))->text(),
                     text.section(QLatin1Char('='), 1));
    }

    // "manager" false means that no profile folder exists at all. With true there is one profile,
    // the working one, which the lists leave out, so both cases end with an empty list.
    void emptyLists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("another");
        QTest::addColumn<bool>("manager");
        QTest::newRow("missing, one profile") << "missing" << "m_pAssignCustom" << true;
        QTest::newRow("equal, one profile") << "equal" << "m_pAssignCustom" << true;
        QTest::newRow("notequal, one profile") << "notequal" << "m_pAssignCustom" << true;
        QTest::newRow("colorspace, one profile") << "colorspace" << "m_pConvertIntoCustom" << true;
        QTest::newRow("missing, no manager") << "missing" << "m_pAssignCustom" << false;
        QTest::newRow("notequal, no manager") << "notequal" << "m_pAssignCustom" << false;
    }
    void emptyLists()
    {
        QFETCH(QString, kind);
        QFETCH(QString, another);
        QFETCH(bool, manager);
        // init has already made the folder with four profiles. It has to go before the new one is
        // made, because make_unique builds the new object before the assignment would release the
        // old one.
        m_profiles.reset();
        if (manager)
            m_profiles = std::make_unique<SettingsTest::ProfileFolder>(QList<QByteArray>{"Working RGB"}, 0);
        QuestionUnderTest question = MakeQuestion(kind, m_embedded);
        QCOMPARE(question.ListTexts(), QStringList());
        auto* radio = question.dialog->findChild<QRadioButton*>(another);
        // The choice stays available although there is nothing to pick, and the custom number then
        // has to be -1 so that the reader can tell that no profile was selected.
        QVERIFY(radio->isEnabled());
        radio->setChecked(true);
        QCOMPARE(question.custom(), -1);
        // Without a name findChild returns the first radio button it finds. Its placeholder must
        // be gone even when no manager can supply a profile name.
        QVERIFY(question.dialog->findChild<QRadioButton*>()->text().indexOf(QLatin1String("[profileName]")) < 0);
    }

    void enterBeforeAChoiceDoesNothing()
    {
        KLNotEqualProfileQuestion question(m_embedded, nullptr);
        // Set inside the answering steps and checked after Exec, because a failing QVERIFY in the
        // lambda would only leave the lambda. It starts as false, so the test also fails if the
        // steps never run.
        bool openAfterFirstEnter = false;
        SettingsTest::Answer(&question, [&question, &openAfterFirstEnter] {
            // No choice has been made and OK is disabled, so this Return must leave the dialog
            // open. The same key after the choice below accepts it, which Exec reports as 1.
            QTest::keyClick(&question, Qt::Key_Return);
            openAfterFirstEnter = question.isVisible();
            question.findChild<QRadioButton*>(QStringLiteral("m_pKeepEmbedded"))->setChecked(true);
            QTest::keyClick(&question, Qt::Key_Return);
        });
        QCOMPARE(question.Exec(), 1);
        QVERIFY(openAfterFirstEnter);
        QCOMPARE(question.GetAction(), KLNotEqualProfileQuestion::KeepEmbedded);
    }

    // The %1 in each message is filled twice by the test, first with the placeholder and then with
    // the file name, so one string gives both expected texts.
    void fileName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing" << "Image \"%1\" doesn't have an embedded color profile.";
        QTest::newRow("equal") << "equal" << "Image \"%1\" has an embedded color profile that matches the working profile.";
        QTest::newRow("notequal")
            << "notequal" << "Image \"%1\" has an embedded color profile that doesn't match the working profile.";
        QTest::newRow("colorspace") << "colorspace" << "Image \"%1\" stored in non RGB color space data format.";
    }
    void fileName()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QuestionUnderTest question = MakeQuestion(kind, m_embedded);
        auto* label = question.Child<QLabel>("m_pMainMessage");
        QCOMPARE(label->text(), message.arg(QLatin1String("[fileName]")));
        // A name that looks like markup is shown as typed; a second name
        // finds no placeholder left.
        question.setFileName(QStringLiteral("<b>bold</b>.png"));
        question.setFileName(QStringLiteral("other.png"));
        QCOMPARE(label->text(), message.arg(QLatin1String("<b>bold</b>.png")));
        // With automatic format detection the label could take the name for rich text and swallow
        // its tags, so the format is checked besides the text.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // The dialog has to carry the title of the content it wraps.
        QCOMPARE(question.dialog->windowTitle(), question.dialog->Content()->windowTitle());
    }

private:
    // Declared before the profile folder so that it is created earlier and destroyed later than
    // anything made in init.
    SettingsTest::OwnUserFolder m_userFolder;
    std::unique_ptr<SettingsTest::ProfileFolder> m_profiles;
    VNCMSProfile m_embedded;
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_ProfileQuestions, SettingsTest::UseApplication)
#include "tst_profilequestions.moc"
