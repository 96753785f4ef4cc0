// The image style panel's questions: the save question before another preset
// replaces an edited style (each kind of previous selection with each answer),
// the close question, "Return back" on a new preset keeping document and
// selection, Save As naming, the log lines without a style manager.
#include "ImageStyleRig.h"

namespace
{
using StyleTest::DescribeEffects;
using StyleTest::PanelRig;

// The start states differ in how the style's uid relates to the stored presets: known
// (EditedPreset, RenamedPreset), the fixed "Normal", or unknown (MissingStyle). The test rows
// carry them as int, so each one is cast on the way into its data column.
enum QuestionStart
{
    EditedPreset,   // Red applied, its effect edited
    EditedNormal,   // Normal applied, an effect added
    MissingStyle,   // a style of its own that no preset has
    RenamedPreset   // Red's uid under another name, edited
};

// Opens the document in the given state; the panel then shows it.
KLDocumentInterface* QuestionDocument(PanelRig& rig, int start)
{
    // The style is loaded inside the callback, on the document that Open hands over, so callers
    // get back a document that already carries it.
    return rig.area.Open(rig.fixture, [&rig, start](KLDocumentInterface* document) {
        KLStyleProxy* proxy = document->GetStyleProxy();
        const QString red = rig.presets.red->GetUID();
        switch (start)
        {
        case EditedPreset: StyleTest::LoadStyle(proxy, rig.presets.red, QStringLiteral("Red"), red); break;
        // No source preset is passed, so this style starts without effects; "Normal" serves as
        // both its name and its uid.
        case EditedNormal: StyleTest::LoadStyle(proxy, nullptr, QStringLiteral("Normal"), QStringLiteral("Normal")); break;
        // The name holds markup on purpose: the expected question texts contain "<b>Mine</b>"
        // literally. The uid "{mine}" belongs to no preset, although the effects are Red's.
        case MissingStyle: StyleTest::LoadStyle(proxy, rig.presets.red, QStringLiteral("<b>Mine</b>"), QStringLiteral("{mine}")); break;
        // RenamedPreset: the uid still leads to the stored Red while the name doesn't. This
        // separates code that looks up by uid from code that shows the document's own name.
        default: StyleTest::LoadStyle(proxy, rig.presets.red, QStringLiteral("Old red"), red);
        }
    });
}

// The edit that makes the style differ from its preset.
void QuestionEdit(KLStyleProxy* proxy, int start)
{
    // A Normal style has no effect rows, so there is no row 0 whose data could be changed; an
    // effect has to be added instead. The other states start with Red's effect in row 0.
    if (start == EditedNormal)
        proxy->AddEffect(StyleTest::GreenUID(), QByteArray("n"), true);
    else
        proxy->SetSessionData(proxy->index(0, 0), QByteArray("edited"));
}

// Every stored style's name and effects, in the manager's order.
QStringList QuestionStored(KLStyleManager* manager)
{
    // Gives one line per style, so a changed, added or reordered preset shows up in a single list
    // comparison.
    QStringList lines;
    for (const KLStyle* style : manager->GetStyles())
    {
        QString line = style->GetName();
        // Each effect is shortened to two characters of its uid and its data: chopped(1) drops the
        // last character and right(2) keeps the two before it, so a uid ending in "a1}" with data
        // "r" gives " a1:r". The two-argument arg() fills both places in one pass, so a percent
        // sign in the data would not be expanded again.
        for (int i = 0; i < style->GetEffectCount(); ++i)
            line += QStringLiteral(" %1:%2").arg(style->EffectAt(i).chopped(1).right(2), QString::fromLatin1(style->DataAt(i)));
        lines << line;
    }
    return lines;
}

// What QuestionStored returns for the untouched presets. Tests compare against it to show that
// nothing was saved, and append to it because new styles land at the end.
const QStringList QuestionPresets{"Red a1:r", "Red Green a1:r a2:g", "Blue a3:b", "Loose 17:x"};
} // namespace

// The question tests queue their answers first and then trigger the action, since a modal dialog
// holds up the call that opens it. Afterwards they compare three things: what was asked, the
// document's style and the manager's stored styles.
class tst_StyleQuestions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }

    // Each row starts from an edited style and picks Blue. The last three columns are the state
    // afterwards: the selected preset, the document's effects and the stored styles.
    void askToSave_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("dialog"); // 0 none, 1 accepted, 2 cancelled
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("effects");
        QTest::addColumn<QStringList>("stored");
        const QString changedRed = QStringLiteral("Style Red has been changed. Would you like to save changes?");
        const QString changedNormal = QStringLiteral("Style Normal has been changed. Would you like to save changes?");
        const QString missing =
            QStringLiteral("The document's style \"<b>Mine</b>\" doesn't exist. Would you like to save changes?");
        const QString changedOld = QStringLiteral("Style Old red has been changed. Would you like to save changes?");
        // Saving changes the data in Red alone; "Red Green" uses the same effect a1 but keeps its
        // own "r".
        const QStringList savedRed{"Red a1:edited", "Red Green a1:r a2:g", "Blue a3:b", "Loose 17:x"};

        // Going back keeps both the selection and the unsaved edit, and stores nothing.
        QTest::newRow("edited preset, return back") << int(EditedPreset) << "Return back" << 0 << changedRed
                                                    << "Red" << "a1:edited:1" << QuestionPresets;
        QTest::newRow("edited preset, don't save") << int(EditedPreset) << "No, don't save" << 0 << changedRed
                                                   << "Blue" << "a3:b:1" << QuestionPresets;
        // The edit goes into Red before Blue replaces it in the document. No naming dialog
        // follows, because the uid already leads to a preset.
        QTest::newRow("edited preset, save") << int(EditedPreset) << "Yes, save" << 0 << changedRed << "Blue"
                                             << "a3:b:1" << savedRed;
        // There is no stored preset to write a Normal style back to, so saving asks for a name and
        // appends "Kept" with the added effect.
        QTest::newRow("edited Normal, save as new") << int(EditedNormal) << "Yes, save as new" << 1 << changedNormal
                                                    << "Blue" << "a3:b:1" << (QuestionPresets + QStringList{"Kept a2:n"});
        // Cancelling the naming dialog has the same result as going back: Normal stays selected,
        // the added effect survives and Blue is not applied.
        QTest::newRow("edited Normal, save as new cancelled") << int(EditedNormal) << "Yes, save as new" << 2
                                                              << changedNormal << "Normal" << "a2:n:1" << QuestionPresets;
        // The button reads "Yes, save" here, yet a naming dialog still follows, as the style has
        // no preset to be saved into.
        QTest::newRow("missing style, save") << int(MissingStyle) << "Yes, save" << 1 << missing << "Blue" << "a3:b:1"
                                             << (QuestionPresets + QStringList{"Kept a1:edited"});
        // The selection is expected to be empty, since no listed preset corresponds to this style.
        QTest::newRow("missing style, return back") << int(MissingStyle) << "Return back" << 0 << missing << QString()
                                                    << "a1:edited:1" << QuestionPresets;
        QTest::newRow("renamed preset, don't save") << int(RenamedPreset) << "No, don't save" << 0 << changedOld
                                                    << "Blue" << "a3:b:1" << QuestionPresets;
        // The question shows the document's name "Old red", but the save reaches the preset
        // through its uid. The stored style therefore gets the edit and keeps the name "Red".
        QTest::newRow("renamed preset, save") << int(RenamedPreset) << "Yes, save" << 0 << changedOld << "Blue"
                                              << "a3:b:1" << savedRed;
    }
    void askToSave()
    {
        QFETCH(int, start);
        QFETCH(QString, answer);
        QFETCH(int, dialog);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(QString, effects);
        QFETCH(QStringList, stored);
        PanelRig rig;
        KLDocumentInterface* document = QuestionDocument(rig, start);
        KLStyleProxy* proxy = document->GetStyleProxy();
        QuestionEdit(proxy, start);
        // The answers must be in place before Pick, which runs the question and doesn't return
        // until it has been dealt with.
        StyleTest::ModalAnswers answers;
        answers.Press(answer);
        // Queued after the button press because the naming dialog opens as a result of that
        // answer. Code 1 accepts the name, code 2 enters it and cancels.
        if (dialog)
            answers.NameStyle(QStringLiteral("Kept"), dialog == 1);
        rig.Pick(QStringLiteral("Blue"));
        QVERIFY(answers.Done());
        // value(0) yields a default entry if no question appeared, so the test then fails on the
        // comparison instead of reading past the end.
        QCOMPARE(answers.shown.value(0).text, text);
        QCOMPARE(answers.shown.value(0).title, QStringLiteral("Varnex"));
        QCOMPARE(rig.Selected(), selected);
        QCOMPARE(DescribeEffects(proxy), effects);
        QCOMPARE(QuestionStored(rig.presets.manager), stored);
        // An edited Normal style is offered the manager's name template, whether the dialog is
        // then accepted or cancelled.
        if (start == EditedNormal && dialog)
            QCOMPARE(answers.proposed, QStringList({rig.presets.manager->GetStyleNameTemplate()}));
    }

    // For a renamed preset the question offers no way back, so rejecting the box doesn't stop the
    // switch: Blue still ends up selected.
    void renamedPresetQuestionHasTwoButtons()
    {
        PanelRig rig;
        KLDocumentInterface* document = QuestionDocument(rig, RenamedPreset);
        QuestionEdit(document->GetStyleProxy(), RenamedPreset);
        StyleTest::ModalAnswers answers;
        answers.Add([](QWidget* box) { static_cast<KLDialog*>(box)->Reject(); });
        rig.Pick(QStringLiteral("Blue"));
        QCOMPARE(answers.shown.value(0).buttons, QStringList({"Yes, save", "No, don't save"}));
        QCOMPARE(rig.Selected(), QStringLiteral("Blue"));
    }

    // Adding a preset asks in the opposite order to picking one: the name comes first, and the
    // question about the edited style follows once the new preset exists. Hence the order of the
    // queued answers.
    void addAnsweredReturnBackChangesNothing()
    {
        PanelRig rig;
        KLDocumentInterface* document = QuestionDocument(rig, EditedPreset);
        KLStyleProxy* proxy = document->GetStyleProxy();
        QuestionEdit(proxy, EditedPreset);
        // Taken after the edit, so the later comparison also proves that the unsaved change is
        // still there.
        const QString before = StyleTest::Describe(proxy);
        StyleTest::ModalAnswers answers;
        answers.NameStyle(QStringLiteral("Empty one"));
        answers.Press(QStringLiteral("Return back"));
        rig.Button("m_pAddStyle")->click();
        QVERIFY(answers.Done());
        QCOMPARE(StyleTest::Describe(proxy), before);
        QCOMPARE(rig.Selected(), QStringLiteral("Red"));
        // The new preset stays stored and listed.
        QVERIFY(rig.Rows().contains(QStringLiteral("Empty one")));
        // Going back must not leave an undo step for a style change that didn't happen.
        QCOMPARE(StyleTest::Steps(rig.area.ViewOf(document)->GetHistory()), QStringList());
    }

    void saveAsNamesAndApplies_data()
    {
        QTest::addColumn<int>("start");
        // True expects the manager's name template as the proposed name, false expects the name of
        // the preset the document uses.
        QTest::addColumn<bool>("byTemplate");
        QTest::newRow("from Normal: the template") << int(EditedNormal) << true;
        QTest::newRow("from a preset: its name") << int(EditedPreset) << false;
    }
    void saveAsNamesAndApplies()
    {
        QFETCH(int, start);
        QFETCH(bool, byTemplate);
        PanelRig rig;
        KLDocumentInterface* document = QuestionDocument(rig, start);
        KLStyleProxy* proxy = document->GetStyleProxy();
        QuestionEdit(proxy, start);
        // Read before the save, so that the newly stored style can't influence the expected value.
        const QString proposal = rig.presets.manager->GetStyleNameTemplate();
        StyleTest::ModalAnswers answers;
        answers.NameStyle(QStringLiteral("Saved"));
        rig.Button("m_pSaveStyleAs")->click();
        QCOMPARE(answers.proposed, QStringList({byTemplate ? proposal : QStringLiteral("Red")}));
        // The new style is found by position, relying on the manager appending it to the list.
        KLStyle* saved = rig.presets.manager->GetStyles().last();
        QCOMPARE(saved->GetName(), QStringLiteral("Saved"));
        // The document moves over to the new preset: uid, name and selection all have to follow,
        // or the panel would go on treating it as an edited Red or Normal.
        QCOMPARE(proxy->GetStyleUID(), saved->GetUID());
        QCOMPARE(proxy->GetStyleName(), QStringLiteral("Saved"));
        QCOMPARE(rig.Selected(), QStringLiteral("Saved"));
        // The naming dialog is the one window shown. Save As must not ask the save question as
        // well, even though the style was edited.
        QVERIFY(answers.shown.size() == 1);
    }

    void removePresetQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("yes") << QStringLiteral("Yes, remove") << true;
        QTest::newRow("no") << QStringLiteral("No, don't remove") << false;
    }
    void removePresetQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, removed);
        PanelRig rig;
        // Makes Blue the current preset, the one the slot acts on. No document is open, so this
        // pick raises no save question.
        rig.Pick(QStringLiteral("Blue"));
        // The uid is copied while the style still exists; after the removal the check looks it up
        // by uid and doesn't touch the old pointer.
        const QString blue = rig.presets.blue->GetUID();
        StyleTest::ModalAnswers answers;
        answers.Press(answer);
        // Without a sub-window the button stays off; its slot still asks.
        QVERIFY(QMetaObject::invokeMethod(rig.panel.get(), "OnRemoveStyle"));
        QCOMPARE(answers.shown.value(0).title, QStringLiteral("Warning"));
        QCOMPARE(answers.shown.value(0).text, QStringLiteral("Do you want to remove the preset?"));
        // The list in the panel and the manager's storage must agree for both answers.
        QCOMPARE(rig.Rows().contains(QStringLiteral("Blue")), !removed);
        QCOMPARE(rig.presets.manager->GetStyle(blue) == nullptr, removed);
    }

    // The result column says whether closing may go on. It is false after going back, after a
    // cancelled naming dialog and when the new style can't be created.
    void canCloseDocument_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("dialog"); // 0 none, 1 accepted, 2 cancelled, 3 manager gone meanwhile
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("stored");
        const QString changedRed = QStringLiteral("Style Red has been changed. Would you like to save changes?");
        const QString missing =
            QStringLiteral("The document's style \"<b>Mine</b>\" doesn't exist. Would you like to save changes?");
        const QStringList savedRed{"Red a1:edited", "Red Green a1:r a2:g", "Blue a3:b", "Loose 17:x"};
        // A Normal style without effects has nothing to lose, so closing goes ahead unasked. The
        // empty text matches the default entry that value(0) returns when no question was shown.
        QTest::newRow("Normal without effects") << int(EditedNormal) << false << QString() << 0 << true << QString()
                                                << QuestionPresets;
        QTest::newRow("unchanged preset") << int(EditedPreset) << false << QString() << 0 << true << QString()
                                          << QuestionPresets;
        QTest::newRow("changed, save") << int(EditedPreset) << true << "Yes, save" << 0 << true << changedRed << savedRed;
        QTest::newRow("changed, don't save") << int(EditedPreset) << true << "No, don't save" << 0 << true << changedRed
                                             << QuestionPresets;
        QTest::newRow("changed, return back") << int(EditedPreset) << true << "Return back" << 0 << false << changedRed
                                              << QuestionPresets;
        // For a missing style the button here reads "Yes, save as", while the question on
        // switching presets has "Yes, save".
        QTest::newRow("missing, save as") << int(MissingStyle) << true << "Yes, save as" << 1 << true << missing
                                          << (QuestionPresets + QStringList{"Kept a1:edited"});
        QTest::newRow("missing, save as cancelled") << int(MissingStyle) << true << "Yes, save as" << 2 << false
                                                    << missing << QuestionPresets;
        // The stored list is a filler in this row: the presets are gone by the time it would be
        // compared, and the test skips that check.
        QTest::newRow("missing, not created") << int(MissingStyle) << true << "Yes, save as" << 3 << false << missing
                                              << QStringList();
        QTest::newRow("missing, don't save") << int(MissingStyle) << true << "No, don't save" << 0 << true << missing
                                             << QuestionPresets;
        QTest::newRow("missing, return back") << int(MissingStyle) << true << "Return back" << 0 << false << missing
                                              << QuestionPresets;
        // No preset has the uid "Normal": an edited Normal style is one of its own.
        QTest::newRow("edited Normal, save as") << int(EditedNormal) << true << "Yes, save as" << 1 << true
                                                << QStringLiteral("The document's style \"Normal\" doesn't exist. Would you like to save changes?")
                                                << (QuestionPresets + QStringList{"Kept a2:n"});
    }
    // CanCloseDocument is static and needs no panel, so the test builds just the effects, the
    // presets and a document.
    void canCloseDocument()
    {
        QFETCH(int, start);
        QFETCH(bool, edit);
        QFETCH(QString, answer);
        QFETCH(int, dialog);
        QFETCH(bool, result);
        QFETCH(QString, text);
        QFETCH(QStringList, stored);
        StyleTest::Effects effects;
        // Held by pointer so that one row can destroy the presets while a dialog is open. Being
        // declared after the effects, they are also destroyed before them at the end of the test.
        auto presets = std::make_unique<StyleTest::Presets>();
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(8, 8), {0xff808080});
        KLStyleProxy* proxy = document->GetStyleProxy();
        const QString red = presets->red->GetUID();
        switch (start)
        {
        case EditedPreset: StyleTest::LoadStyle(proxy, presets->red, QStringLiteral("Red"), red); break;
        case EditedNormal: StyleTest::LoadStyle(proxy, nullptr, QStringLiteral("Normal"), QStringLiteral("Normal")); break;
        default: StyleTest::LoadStyle(proxy, presets->red, QStringLiteral("<b>Mine</b>"), QStringLiteral("{mine}"));
        }
        if (edit)
            QuestionEdit(proxy, start);
        StyleTest::LogLines log;
        StyleTest::ModalAnswers answers;
        // Rows without a question queue nothing.
        if (!answer.isEmpty())
            answers.Press(answer);
        if (dialog == 3)
        {
            // The button press answers the question, so this callback meets the naming dialog. It
            // destroys the presets and then accepts, which makes the creation run without a
            // manager. The capture is by reference, so the test sees the emptied pointer
            // afterwards.
            answers.Add([&presets](QWidget* box) {
                presets.reset();
                static_cast<KLDialog*>(box)->Accept();
            });
        }
        else if (dialog)
        {
            answers.NameStyle(QStringLiteral("Kept"), dialog == 1);
        }
        // The close check must leave the document as it is, even after a successful save. Unlike
        // the Save As button, it doesn't move the document over to the new preset.
        const QString before = StyleTest::Describe(proxy);
        QCOMPARE(KLImageStyleWidget::CanCloseDocument(document, nullptr), result);
        QVERIFY(answers.Done());
        QCOMPARE(answers.shown.value(0).text, text);
        QCOMPARE(StyleTest::Describe(proxy), before);
        if (presets)
            QCOMPARE(QuestionStored(presets->manager), stored);
        // On closing, the proposal is the document's own style name, for Normal too; when
        // switching presets, an edited Normal gets the name template instead.
        if (dialog == 1)
            QCOMPARE(answers.proposed, QStringList({start == EditedNormal ? QStringLiteral("Normal") : QStringLiteral("<b>Mine</b>")}));
        // A failed creation is reported with the document's style name, not with the name given in
        // the dialog. The other rows, cancelling included, must log nothing.
        if (dialog == 3)
            QCOMPARE(log.Lines(), QStringList({"The style \"<b>Mine</b>\" could not be created."}));
        else
            QCOMPARE(log.Lines(), QStringList());
        // On closing, the question about a missing style has an empty title, unlike the one about
        // a changed style. When switching presets, both carry the application's title.
        if (!text.isEmpty())
            QCOMPARE(answers.shown.value(0).title,
                     text.contains(QLatin1String("doesn't exist")) ? QString() : QStringLiteral("Varnex"));
    }

    // Effects are set up but no presets, so there is no style manager. The panel must still open,
    // follow a document and let it close.
    void withoutManager()
    {
        StyleTest::Effects effects;
        DocumentFixture fixture;
        StyleTest::Area area;
        KLDocumentInterface* document = area.Open(fixture, [](KLDocumentInterface* opened) {
            opened->GetStyleProxy()->AddEffect(StyleTest::RedUID(), QByteArray("r"), true);
        });
        StyleTest::LogLines log;
        KLImageStyleWidget panel;
        panel.show();
        auto* groups = panel.findChild<QComboBox*>(QStringLiteral("m_pGroups"));
        // The group box keeps one entry even without a manager, while the style list is empty.
        QCOMPARE(groups->count(), 1);
        QCOMPARE(panel.findChild<QListView*>(QStringLiteral("m_pStyles"))->model()->rowCount(), 0);
        area.Activate(document);
        // The style has an effect that no preset holds, yet closing is allowed, since there is
        // nowhere to save it.
        QVERIFY(KLImageStyleWidget::CanCloseDocument(document, nullptr));
        StyleTest::ModalAnswers answers;
        // Covers the removal question in case the slot asks it. What was shown isn't compared, so
        // the test doesn't settle whether the question appears.
        answers.Press(QStringLiteral("Yes, remove"));
        for (const char* slot : {"OnAddStyle", "OnRemoveStyle", "OnSaveStyleAs"})
            QVERIFY(QMetaObject::invokeMethod(&panel, slot));
        // Exactly one line per slot. The comparison also shows that creating the panel, activating
        // the document and the close check logged nothing.
        QCOMPARE(log.Lines(), QStringList({"Style manager is not created.", "Style manager is not created.",
                                           "Style manager is not created."}));
        // The three failed actions must leave the document's effect in place.
        QCOMPARE(document->GetStyleProxy()->rowCount(), 1);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
VARNEX_TEST_MAIN(tst_StyleQuestions)
#include "tst_stylequestions.moc"
