// The image style panel over real document views: what a fresh panel shows,
// which preset an activated document's style selects and the buttons that
// follow, the lists in step with the style library, preset switches as one
// undoable step, the removal of the applied preset, each effect edit as its
// undo step, and a change whose older pending step fails to push.
#include "ImageStyleRig.h"
#include "KLStyleProxyDelegate.h"
#include "PushFailureTestSupport.h"

#include <QtCore/QMimeData>

namespace
{
using StyleTest::Describe;
using StyleTest::PanelRig;
using StyleTest::Steps;

// The values travel through the data table as int. UnknownStyle has no case of its own in
// activation(): the switch's default handles it.
enum ActivatedStyle
{
    NormalStyle,
    EmptyStyle,
    MatchingStyle,
    RenamedStyle,
    UnknownStyle
};

// The proxy stays the same object through style switches and undo, so a test fetches it once and
// keeps the pointer.
KLStyleProxy* WidgetProxyOf(KLDocumentInterface* document)
{
    return document->GetStyleProxy();
}

// The document opened with the Red preset applied as if loaded from a file.
KLDocumentInterface* WidgetRedDocument(PanelRig& rig)
{
    // The style loaded is Red Green, with its library name and UID, so the document starts with
    // the effects a1:r:1 a2:g:1 and the panel selects that preset. Loading makes no undo step: the
    // tests that follow find only their own steps on the stack.
    return rig.area.Open(rig.fixture, [&rig](KLDocumentInterface* document) {
        StyleTest::LoadStyle(document->GetStyleProxy(), rig.presets.redGreen, QStringLiteral("Red Green"),
                             rig.presets.redGreen->GetUID());
    });
}

// The settings widget of an effect of the document's style.
VNAdjustmentWidget* WidgetSettings(KLStyleProxy* proxy, int row)
{
    // The widget is created before it is fetched, so a test gets it without first selecting the
    // row in the effects list. Its AboutUserParamsChanged signal is what the tests use to announce
    // a parameter edit.
    const QModelIndex index = proxy->index(row, 0);
    proxy->CreateSessionWidget(index);
    return proxy->GetSessionWidget(index);
}
} // namespace

// Each test builds its own PanelRig, so the library, the documents and their undo stacks are not
// shared between tests or data rows.
class tst_StylePanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }

    void freshPanel()
    {
        // No document has been opened here, so what the panel shows comes from the style library
        // alone.
        PanelRig rig;
        QCOMPARE(rig.GroupNames(), QStringList({"All", "Warm", "Cool"}));
        // The All entry also carries the string All under Qt::UserRole + 1, apart from the text
        // the combo box displays.
        QCOMPARE(rig.Groups()->currentData(Qt::UserRole + 1).toString(), QStringLiteral("All"));
        // Normal comes first and is added by the panel; the other four are the library's presets,
        // with Loose, which has no group, at the end.
        QCOMPARE(rig.Rows(), QStringList({"Normal", "Red", "Red Green", "Blue", "Loose"}));
        QCOMPARE(rig.Selected(), QStringLiteral("Normal"));
        // One digit stands for each of five buttons, 1 meaning enabled, and the last two are the
        // effect buttons. The button that adds a style is not among the five, so it is checked
        // separately and is enabled even without a document.
        QCOMPARE(rig.ButtonStates(), QStringLiteral("00000"));
        QVERIFY(rig.Button("m_pAddStyle")->isEnabled());
    }

    // A preset is selected only when both the UID and the name stored in the document match it.
    // Red's UID under the name "Old red" selects nothing, just as a UID the library does not have.
    // The UID Normal and an empty UID both select the Normal entry.
    void activation_data()
    {
        // The enum value is stored as int, so the column needs no metatype declaration for
        // ActivatedStyle.
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("uid Normal") << int(NormalStyle) << QStringLiteral("Normal") << QStringLiteral("01010");
        QTest::newRow("empty uid") << int(EmptyStyle) << QStringLiteral("Normal") << QStringLiteral("01010");
        // This is the only row with all five digits on: a preset is selected, and so is one of its
        // effects. With Normal there is no effect to select, and the last digit stays 0.
        QTest::newRow("matching preset") << int(MatchingStyle) << QStringLiteral("Red") << QStringLiteral("11111");
        QTest::newRow("renamed preset") << int(RenamedStyle) << QString() << QStringLiteral("00000");
        QTest::newRow("unknown uid") << int(UnknownStyle) << QString() << QStringLiteral("00000");
    }
    void activation()
    {
        QFETCH(int, style);
        QFETCH(QString, selected);
        QFETCH(QString, buttons);
        PanelRig rig;
        KLDocumentInterface* document = rig.area.Open(rig.fixture, [&](KLDocumentInterface* opened) {
            KLStyleProxy* proxy = opened->GetStyleProxy();
            const QString red = rig.presets.red->GetUID();
            // The first two cases load a style without a preset behind it. The other three load
            // the Red preset and differ only in the name and UID stored with it, so the selection
            // can only depend on those two strings.
            switch (style)
            {
            case NormalStyle: StyleTest::LoadStyle(proxy, nullptr, QStringLiteral("Normal"), QStringLiteral("Normal")); break;
            case EmptyStyle: StyleTest::LoadStyle(proxy, nullptr, QString(), QString()); break;
            case MatchingStyle: StyleTest::LoadStyle(proxy, rig.presets.red, QStringLiteral("Red"), red); break;
            case RenamedStyle: StyleTest::LoadStyle(proxy, rig.presets.red, QStringLiteral("Old red"), red); break;
            // Stands for UnknownStyle: the name is that of an existing preset, but no preset has
            // the UID, and the name alone must not select Red.
            default: StyleTest::LoadStyle(proxy, rig.presets.red, QStringLiteral("Red"), QStringLiteral("{gone}"));
            }
        });
        QCOMPARE(rig.Selected(), selected);
        QCOMPARE(rig.ButtonStates(), buttons);
        // The list works directly on the document's proxy, not on a copy, so an edit in the list
        // is an edit of the document's style.
        QCOMPARE(rig.EffectsList()->model(), WidgetProxyOf(document));
        QVERIFY(qobject_cast<KLStyleProxyDelegate*>(rig.EffectsList()->itemDelegate()));
        // Effects can be reordered by dragging only because the list shows a document's style;
        // presetShownWithoutDocument() expects NoDragDrop for a preset that is merely shown.
        QCOMPARE(rig.EffectsList()->dragDropMode(), QAbstractItemView::InternalMove);
        // Activation asks nothing and changes nothing of the document.
        QCOMPARE(Steps(rig.area.ViewOf(document)->GetHistory()), QStringList());
        if (style == RenamedStyle)
        {
            // An effect selected enables the two effect buttons again.
            rig.EffectsList()->selectionModel()->clear();
            // Cleared beforehand, so this call really changes the selection and its signal fires
            // even if row 0 was already selected.
            rig.EffectsList()->selectionModel()->select(WidgetProxyOf(document)->index(0, 0), QItemSelectionModel::Select);
            // The first three digits stay 0 because still no preset is selected; an effect
            // selection affects only the last two.
            QCOMPARE(rig.ButtonStates(), QStringLiteral("00011"));
        }
    }

    void listsFollowTheLibraryInAll()
    {
        PanelRig rig;
        KLStyleManager* manager = rig.presets.manager;
        // A new style goes to the end of the list, whatever its group.
        manager->CreateStyle(QStringLiteral("Fresh"), rig.presets.cool);
        QCOMPARE(rig.Rows(), QStringList({"Normal", "Red", "Red Green", "Blue", "Loose", "Fresh"}));
        // Under All a change of group must leave the row where it is, so Red is still expected
        // right after Normal below.
        rig.presets.red->SetGroup(rig.presets.cool);
        rig.presets.loose->SetName(QStringLiteral("Renamed"));
        manager->RemoveStyle(rig.presets.blue->GetUID());
        // Renaming keeps the row's place: Loose becomes Renamed ahead of Fresh, and the removed
        // Blue leaves no gap.
        QCOMPARE(rig.Rows(), QStringList({"Normal", "Red", "Red Green", "Renamed", "Fresh"}));
        manager->CreateGroup(QStringLiteral("Extra"));
        QCOMPARE(rig.GroupNames(), QStringList({"All", "Warm", "Cool", "Extra"}));
        manager->RemoveGroup(rig.presets.warm->GetUID());
        QCOMPARE(rig.GroupNames(), QStringList({"All", "Cool", "Extra"}));
        // The selection has to survive the insertions, removals and renames above, none of which
        // touched the Normal entry.
        QCOMPARE(rig.Selected(), QStringLiteral("Normal"));
    }

    void listsFollowTheLibraryInAGroup()
    {
        PanelRig rig;
        KLStyleManager* manager = rig.presets.manager;
        // Index 0 is All, so index 1 is Warm. Normal is listed in a group as well, although it
        // belongs to none.
        rig.Groups()->setCurrentIndex(1);
        QCOMPARE(rig.Rows(), QStringList({"Normal", "Red", "Red Green"}));
        QCOMPARE(rig.Selected(), QStringLiteral("Normal"));
        // The four changes cover both directions: Red Green leaves the shown group, Cool one is
        // created outside it and must not appear, Warm one is created inside it, and Blue moves
        // in.
        rig.presets.redGreen->SetGroup(rig.presets.cool);
        manager->CreateStyle(QStringLiteral("Cool one"), rig.presets.cool);
        manager->CreateStyle(QStringLiteral("Warm one"), rig.presets.warm);
        rig.presets.blue->SetGroup(rig.presets.warm);
        // Rows are appended in the order in which they arrive. Blue is older in the library than
        // Warm one but joined Warm later, so it comes last.
        QCOMPARE(rig.Rows(), QStringList({"Normal", "Red", "Warm one", "Blue"}));
        // The shown group goes: the combo box moves on to the next group.
        manager->RemoveGroup(rig.presets.warm->GetUID());
        QCOMPARE(rig.Groups()->currentText(), QStringLiteral("Cool"));
        // Blue is missing because it had been moved to Warm before that group was removed; Red
        // Green and Cool one are what Cool still holds.
        QCOMPARE(rig.Rows(), QStringList({"Normal", "Red Green", "Cool one"}));
    }

    void twoQuickSwitchesMakeOneStep()
    {
        PanelRig rig;
        KLDocumentInterface* document = WidgetRedDocument(rig);
        KLStyleProxy* proxy = WidgetProxyOf(document);
        const QString before = Describe(proxy);
        // The second pick comes while the first switch is still pending, so both end up in the
        // same step instead of making two.
        rig.Pick(QStringLiteral("Blue"));
        rig.Pick(QStringLiteral("Red"));
        // Describe gives name, UID and effects separated by bars, each effect as id, data and
        // enabled flag. The switch is visible in the document at once, before its step is asked
        // for.
        QCOMPARE(Describe(proxy), QStringLiteral("Red|%1|a1:r:1").arg(rig.presets.red->GetUID()));
        QCOMPARE(rig.ButtonStates(), QStringLiteral("11111"));
        KeloUndoStack* stack = rig.area.ViewOf(document)->GetHistory();
        // Steps also reports a step that was still pending, so no test here has to wait for a
        // delay to run out.
        QCOMPARE(Steps(stack), QStringList({"Change style"}));
        stack->undo();
        // The merged step goes back to the state before the first switch, Red Green, and not to
        // Blue, which was only passed through.
        QCOMPARE(Describe(proxy), before);
        // Undo changes the document, and the panel's selection has to follow it back.
        QCOMPARE(rig.Selected(), QStringLiteral("Red Green"));
        stack->redo();
        QCOMPARE(Describe(proxy), QStringLiteral("Red|%1|a1:r:1").arg(rig.presets.red->GetUID()));
    }

    void removingTheAppliedPresetResetsToNormal()
    {
        PanelRig rig;
        StyleTest::ModalAnswers answers;
        KLDocumentInterface* document = WidgetRedDocument(rig);
        KLStyleProxy* proxy = WidgetProxyOf(document);
        const QString before = Describe(proxy);
        // The preset is removed through the manager, not through the panel, so the reset must come
        // from following the library.
        rig.presets.manager->RemoveStyle(rig.presets.redGreen->GetUID());
        // Normal is both the name and the UID here, and the empty last part means that no effects
        // are left.
        QCOMPARE(Describe(proxy), QStringLiteral("Normal|Normal|"));
        // Nothing was asked, although the document's style was replaced.
        QVERIFY(answers.shown.isEmpty());
        KeloUndoStack* stack = rig.area.ViewOf(document)->GetHistory();
        QCOMPARE(Steps(stack), QStringList({"Change style"}));
        // The step keeps its own record of the old style: name, UID and both effects come back
        // although the library no longer has the preset.
        stack->undo();
        QCOMPARE(Describe(proxy), before);
    }

    void addAndRemoveEffects()
    {
        PanelRig rig;
        StyleTest::ModalAnswers answers;
        KLDocumentInterface* document = WidgetRedDocument(rig);
        KLStyleProxy* proxy = WidgetProxyOf(document);
        QStringList offered;
        // The answer is queued before the click, because the dialog is modal and click() does not
        // return until it has closed.
        answers.Add([&](QWidget* dialog) {
            auto* effects = dialog->findChild<QComboBox*>(QStringLiteral("m_pEffects"));
            for (int i = 0; i < effects->count(); ++i)
                offered << effects->itemText(i);
            // The entry is looked up by its text, so the choice does not depend on the order of
            // the offered effects, which is checked on its own below.
            effects->setCurrentIndex(effects->findText(QStringLiteral("Blue")));
            static_cast<KLDialog*>(dialog)->Accept();
        });
        rig.Button("m_pAddEffect")->click();
        QCOMPARE(offered, QStringList({"Blue", "Green", "Red"}));
        // The new effect goes to the end, enabled and with empty data, hence nothing between the
        // two colons of a3::1.
        QCOMPARE(StyleTest::DescribeEffects(proxy), QStringLiteral("a1:r:1 a2:g:1 a3::1"));
        // The added effect becomes the only selected one, which keeps both effect buttons enabled.
        QCOMPARE(rig.EffectsList()->selectionModel()->selectedIndexes(), QModelIndexList({proxy->index(2, 0)}));
        QCOMPARE(rig.ButtonStates().right(2), QStringLiteral("11"));

        // The selection stands on the new effect in row 2. It is moved to row 0 so that the button
        // removes a1 and not the effect just added.
        rig.EffectsList()->selectionModel()->setCurrentIndex(proxy->index(0, 0), QItemSelectionModel::ClearAndSelect);
        rig.Button("m_pRemoveEffect")->click();
        QCOMPARE(StyleTest::DescribeEffects(proxy), QStringLiteral("a2:g:1 a3::1"));

        KeloUndoStack* stack = rig.area.ViewOf(document)->GetHistory();
        // Adding and removing are not merged the way quick style switches are: each is a step and
        // needs its own undo.
        QCOMPARE(Steps(stack), QStringList({"Add effect", "Remove effect"}));
        stack->undo();
        stack->undo();
        QCOMPARE(StyleTest::DescribeEffects(proxy), QStringLiteral("a1:r:1 a2:g:1"));
        // A cancelled dialog changes nothing.
        answers.Add([](QWidget* dialog) { static_cast<KLDialog*>(dialog)->Reject(); });
        rig.Button("m_pAddEffect")->click();
        // Two rows are what the two undos left behind, so the rejected dialog added none.
        QCOMPARE(proxy->rowCount(), 2);
    }

    // A push that throws leaves the effects and the stack as they were, and
    // the command the stack never took is deleted (the leak checker sees it).
    void refusedEffectPushes_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("remove") << "remove";
        QTest::newRow("move") << "move";
    }

    void refusedEffectPushes()
    {
        QFETCH(QString, gesture);
        PanelRig rig;
        KLDocumentInterface* document = WidgetRedDocument(rig);
        KLStyleProxy* proxy = WidgetProxyOf(document);
        const QString before = StyleTest::DescribeEffects(proxy);
        KeloUndoStack* stack = rig.area.ViewOf(document)->GetHistory();
        // The remove button acts on the selected effect, so row 0 is selected for it. The move
        // names its rows itself and does not need this.
        rig.EffectsList()->selectionModel()->setCurrentIndex(proxy->index(0, 0), QItemSelectionModel::ClearAndSelect);
        // From here on a push on this stack throws an int. The connection is kept so that the
        // throwing can be ended before the checks.
        const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(stack, false);
        bool thrown = false;
        try
        {
            if (gesture == QLatin1String("remove"))
            {
                // The click's signal, not a click: Qt's widget code does not
                // unwind, so an exception through it would leak its guards.
                emit rig.Button("m_pRemoveEffect")->clicked(false);
            }
            else
            {
                // Row 1 is dropped at row 0. The inserted copy pushes the original from row 1 to
                // row 2, which is why row 2 is the one removed.
                std::unique_ptr<QMimeData> dragged(proxy->mimeData({proxy->index(1, 0)}));
                proxy->dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, QModelIndex());
                proxy->removeRows(2, 1);
            }
        }
        catch (int)
        {
            thrown = true;
        }
        // Comes before the checks, because a failing QVERIFY returns from the function at once and
        // would leave the throwing connection in place.
        QObject::disconnect(throwing);
        QVERIFY(thrown);
        QCOMPARE(stack->count(), 0);
        if (gesture == QLatin1String("remove"))
            QCOMPARE(StyleTest::DescribeEffects(proxy), before);
    }

    void dragMakesOneMoveStep()
    {
        PanelRig rig;
        KLDocumentInterface* document = WidgetRedDocument(rig);
        KLStyleProxy* proxy = WidgetProxyOf(document);
        // Added directly on the proxy, which makes no undo step: only the move is expected on the
        // stack below. The third effect starts switched off, which shows that a move carries the
        // data and the flag along.
        proxy->AddEffect(StyleTest::BlueUID(), QByteArray("b"), false);
        const QString before = StyleTest::DescribeEffects(proxy);
        // What the list does for a drop: the proxy inserts, the list removes.
        std::unique_ptr<QMimeData> dragged(proxy->mimeData({proxy->index(2, 0)}));
        // The rows a1 a2 a3 become a3 a1 a2 a3 with the drop at 0, so the original is then in row
        // 3 and has to be removed there.
        QVERIFY(proxy->dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, QModelIndex()));
        proxy->removeRows(3, 1);
        QCOMPARE(StyleTest::DescribeEffects(proxy), QStringLiteral("a3:b:0 a1:r:1 a2:g:1"));
        KeloUndoStack* stack = rig.area.ViewOf(document)->GetHistory();
        QCOMPARE(Steps(stack), QStringList({"Move effect"}));
        // Compared again after Steps has read the stack, so that a move applied a second time on
        // its way to becoming a step would show.
        QCOMPARE(StyleTest::DescribeEffects(proxy), QStringLiteral("a3:b:0 a1:r:1 a2:g:1"));
        stack->undo();
        QCOMPARE(StyleTest::DescribeEffects(proxy), before);
    }

    void burstsOfChangesMakeOneStep()
    {
        PanelRig rig;
        KLDocumentInterface* document = WidgetRedDocument(rig);
        KLStyleProxy* proxy = WidgetProxyOf(document);
        VNAdjustmentWidget* settings = WidgetSettings(proxy, 0);
        QVERIFY(settings);
        for (const char* bytes : {"r1", "r2", "r3"})
        {
            // The announcement comes before the new data is written, so the step can still record
            // the old state. Undo below returns to r, the value before the first of the three
            // announcements, not to r2.
            emit settings->AboutUserParamsChanged();
            proxy->SetSessionData(proxy->index(0, 0), QByteArray(bytes));
        }
        // Ticks through the effects list's delegate.
        auto* delegate = qobject_cast<KLStyleProxyDelegate*>(rig.EffectsList()->itemDelegate());
        QVERIFY(delegate);
        for (int i = 0; i < 2; ++i)
        {
            // The delegate announces a tick just as the settings widget announces an edit, again
            // before the data changes.
            emit delegate->AboutToChange();
            proxy->setData(proxy->index(1, 0), i == 0 ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        // This change has no announcement of its own and still belongs to the pending step: redo
        // below ends with a2 switched off.
        proxy->setData(proxy->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
        KeloUndoStack* stack = rig.area.ViewOf(document)->GetHistory();
        // Three parameter edits on the first effect and two announced ticks on the second, five
        // announcements in all, give one step.
        QCOMPARE(Steps(stack), QStringList({"Change style data"}));
        QCOMPARE(StyleTest::DescribeEffects(proxy), QStringLiteral("a1:r3:1 a2:g:0"));
        stack->undo();
        QCOMPARE(StyleTest::DescribeEffects(proxy), QStringLiteral("a1:r:1 a2:g:1"));
        stack->redo();
        QCOMPARE(StyleTest::DescribeEffects(proxy), QStringLiteral("a1:r3:1 a2:g:0"));
    }

    void parameterChangeWhileAStyleChangeIsPending()
    {
        PanelRig rig;
        KLDocumentInterface* document = WidgetRedDocument(rig);
        KLStyleProxy* proxy = WidgetProxyOf(document);
        rig.Pick(QStringLiteral("Red"));
        // Fetched after the pick, because the switch replaces the document's effects; a widget
        // fetched earlier would belong to an effect of Red Green.
        VNAdjustmentWidget* settings = WidgetSettings(proxy, 0);
        // The pending switch is a step of another kind, so it cannot absorb the edit. It is pushed
        // first, which puts Change style below Change style data on the stack.
        emit settings->AboutUserParamsChanged();
        proxy->SetSessionData(proxy->index(0, 0), QByteArray("edited"));
        KeloUndoStack* stack = rig.area.ViewOf(document)->GetHistory();
        QCOMPARE(Steps(stack), QStringList({"Change style", "Change style data"}));
        stack->undo();
        // The first undo takes back only the edit. The switch recorded Red as it was loaded,
        // without the edited data, and the second undo returns to Red Green.
        QCOMPARE(StyleTest::DescribeEffects(proxy), QStringLiteral("a1:r:1"));
        stack->undo();
        QCOMPARE(StyleTest::DescribeEffects(proxy), QStringLiteral("a1:r:1 a2:g:1"));
    }

    // After a failed hand-over nothing is pending any more: the next style
    // switch is a step of its own.
    void switchAfterAFailedHandOver()
    {
        PanelRig rig;
        KLDocumentInterface* document = WidgetRedDocument(rig);
        KeloUndoStack* stack = rig.area.ViewOf(document)->GetHistory();
        auto* delegate = qobject_cast<KLStyleProxyDelegate*>(rig.EffectsList()->itemDelegate());
        QVERIFY(delegate);
        rig.Pick(QStringLiteral("Blue"));
        // The switch is only pending at this point. Without this the test would prove nothing
        // about a hand-over that fails.
        QVERIFY(stack->hasDelayed());
        const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(stack, false);
        bool thrown = false;
        try
        {
            // Announcing a data change hands the pending style step to the stack, and this push is
            // the one that throws.
            emit delegate->AboutToChange();
        }
        catch (int)
        {
            thrown = true;
        }
        QObject::disconnect(throwing);
        QVERIFY(thrown);
        // A step left pending here would be merged with the next switch or pushed a second time.
        QVERIFY(!stack->hasDelayed());
        rig.Pick(QStringLiteral("Red"));
        QVERIFY(stack->hasDelayed());
        // One step only: the lost switch to Blue does not come back with the switch to Red.
        QCOMPARE(Steps(stack), QStringList({"Change style"}));
    }

    void failingOlderStep_data()
    {
        // The flag decides which kind of change is pending first. Both orders are run because each
        // kind has to push the other.
        QTest::addColumn<bool>("styleFirst");
        QTest::newRow("style data after a style switch") << true;
        QTest::newRow("style switch after style data") << false;
    }

    // The pending step of the other kind fails when the next change pushes
    // it: the failure reaches the caller, the next change's step is dropped
    // with it (not leaked), and the change after that is a step again.
    void failingOlderStep()
    {
        QFETCH(bool, styleFirst);
        PanelRig rig;
        KLDocumentInterface* document = WidgetRedDocument(rig);
        KeloUndoStack* stack = rig.area.ViewOf(document)->GetHistory();
        auto* delegate = qobject_cast<KLStyleProxyDelegate*>(rig.EffectsList()->itemDelegate());
        QVERIFY(delegate);
        const auto changeData = [delegate]() { emit delegate->AboutToChange(); };
        const auto switchStyle = [&rig]() { rig.Pick(QStringLiteral("Blue")); };
        // Two lambdas have different types, so one side is made a std::function explicitly to give
        // the conditional operator a common type.
        const std::function<void()> older = styleFirst ? std::function<void()>(switchStyle) : changeData;
        const std::function<void()> next = styleFirst ? std::function<void()>(changeData) : switchStyle;
        older();
        QVERIFY(stack->hasDelayed());

        const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(stack, false);
        bool thrown = false;
        try
        {
            // Pushes the step that older() left pending. With styleFirst that is the switch to
            // Blue, pushed by a data announcement; otherwise it is the data step, pushed by the
            // switch.
            next();
        }
        catch (int)
        {
            thrown = true;
        }
        QObject::disconnect(throwing);
        QVERIFY(thrown);
        // Covers both steps: the older one, whose push failed, and the next one, which must not
        // have become pending after the failure.
        QVERIFY(!stack->hasDelayed());
        QCOMPARE(stack->count(), 0);

        StyleTest::ModalAnswers answers;
        if (!styleFirst)
        {
            // The failed switch loaded nothing: the document's style differs
            // from the shown preset, which the panel offers to save.
            answers.Press(QStringLiteral("No, don't save"));
            rig.Pick(QStringLiteral("Red"));
        }
        else
        {
            next();
        }
        QVERIFY(stack->hasDelayed());
        // Exactly one step, of the kind made last, so nothing of the two dropped ones has reached
        // the stack.
        QCOMPARE(Steps(stack), QStringList({styleFirst ? "Change style data" : "Change style"}));
    }

    void lockedDocumentDisablesThePanel()
    {
        PanelRig rig;
        KLDocumentInterface* document = WidgetRedDocument(rig);
        // The document's signals are emitted directly; the panel has to react to them alone, with
        // no real lock taken.
        emit document->Locked();
        QVERIFY(!rig.panel->isEnabled());
        emit document->Unlocked();
        QVERIFY(rig.panel->isEnabled());
    }

    void presetShownWithoutDocument()
    {
        PanelRig rig;
        // A plain widget in the active subwindow makes a window without a document, unlike the
        // fresh panel, where nothing has been opened.
        auto* other = new QWidget;
        auto* subwindow = new KLDocumentSubwindow(nullptr);
        subwindow->SetWidget(other);
        rig.area.area->AddSubWindow(subwindow);
        rig.area.area->SetActiveSubWindow(subwindow);
        rig.Pick(QStringLiteral("Red Green"));
        // With no document to supply a proxy, the list still shows the picked preset through a
        // KLStyleProxy. The cast is checked before the rows are read.
        auto* shown = qobject_cast<KLStyleProxy*>(rig.EffectsList()->model());
        QVERIFY(shown);
        QCOMPARE(shown->rowCount(), 2);
        QCOMPARE(rig.EffectsList()->dragDropMode(), QAbstractItemView::NoDragDrop);
        // Only the third button is on. Both effect buttons stay off, since the effects are shown
        // here and cannot be edited.
        QCOMPARE(rig.ButtonStates(), QStringLiteral("00100"));
        // The settings widget exists without the test creating it, but it is disabled, so the
        // parameters can be seen and not changed.
        QWidget* settings = shown->GetSessionWidget(shown->index(0, 0));
        QVERIFY(settings);
        QVERIFY(!settings->isEnabled());
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in this source
// file and not in a header.
VARNEX_TEST_MAIN(tst_StylePanel)
#include "tst_stylepanel.moc"
