// The batch view's style and effect panel as one script over two groups of
// presets: the group list, choosing styles, edits that move the choice to
// "<Current style>" and leave the preset alone, styles registered, renamed,
// moved and unregistered while a group is shown, and effects added through
// the dialog and removed, with their settings widget.

#include "BatchViewFilesSupport.h"
#include "StyleTestSupport.h"

#include "KLAddEffectDialog.h"
#include "KLStyleGroup.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

namespace
{
// Reads display texts in two ways: by default all rows of the model, and with all set to false
// just the given indexes. StylesPanel uses the second form for selections, so an empty selection
// gives an empty list and not the whole model.
QStringList StylesRows(QAbstractItemModel* model, const QModelIndexList& rows = {}, bool all = true)
{
    QStringList texts;
    if (all)
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
    for (const QModelIndex& index : rows)
        texts << index.data().toString();
    return texts;
}

// What the panel shows: the listed styles, the chosen one, the effects, the
// selected effect with Remove and its settings widget, the batch's state.
QString StylesPanel(KLBatchView* view)
{
    // The widgets are looked up afresh on each call, so the text describes the panel as it is
    // after the step just made.
    auto* styles = BatchViewFiles::Settings<QListView>(view, "m_pStyles");
    auto* effects = BatchViewFiles::Settings<QListView>(view, "m_pStyleDetails");
    auto* details = BatchViewFiles::Settings<QWidget>(view, "m_pEffectDetails");
    auto* remove = BatchViewFiles::Settings<QToolButton>(view, "m_pRemoveEffect");
    auto* grid = qobject_cast<QGridLayout*>(details->layout());
    // The settings widget of an effect sits in the first cell of the grid. A missing layout, an
    // empty cell or a hidden widget all count as widget=0.
    QLayoutItem* cell = grid ? grid->itemAtPosition(0, 0) : nullptr;
    // isHidden() is needed here because the script never shows the view, and isVisible() would be
    // false for every widget in it.
    const bool widget = cell && cell->widget() && !cell->widget()->isHidden();
    // The first arg() call fills %1 to %4 in one pass, so a percent sign in a style's name is not
    // taken for a marker. Each later call fills the lowest marker left, so their order has to stay
    // remove, widget, state.
    return QStringLiteral("styles=%1 | chosen=%2 | effects=%3 | selected=%4 remove=%5 widget=%6 | state=%7")
        .arg(StylesRows(styles->model()).join(QLatin1Char(',')),
             StylesRows(styles->model(), styles->selectionModel()->selectedRows(), false).join(QLatin1Char(',')),
             StylesRows(effects->model()).join(QLatin1Char(',')),
             StylesRows(effects->model(), effects->selectionModel()->selectedRows(), false).join(QLatin1Char(',')))
        .arg(remove->isEnabled() ? 1 : 0)
        .arg(widget ? 1 : 0)
        .arg(view->GetDocument()->ModificationState());
}

// Chooses a style through the list's selection, as a click would. The name must be in the list as
// it is now, so a style outside the shown group cannot be chosen, and a renamed one is found under
// its new name.
void StylesChoose(KLBatchView* view, const QString& name)
{
    auto* styles = BatchViewFiles::Settings<QListView>(view, "m_pStyles");
    // Searches from the first row for the whole text and stops at one hit. An exact match is
    // needed because "Red" is also the beginning of "Red Green".
    const QModelIndexList found =
        styles->model()->match(styles->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    // Selecting the row that is already selected changes nothing in the selection, which the step
    // "choose it again" depends on.
    styles->selectionModel()->select(found.first(), QItemSelectionModel::ClearAndSelect);
}

// A negative row stands for no selection. Any other row replaces the selected effect.
void StylesSelectEffect(KLBatchView* view, int row)
{
    auto* effects = BatchViewFiles::Settings<QListView>(view, "m_pStyleDetails");
    if (row < 0)
        effects->selectionModel()->clearSelection();
    else
        effects->selectionModel()->select(effects->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}
} // namespace

// A single test holds the whole script, because each step starts from the panel that the step
// before it left.
class tst_BatchViewStyles : public QObject
{
    Q_OBJECT

private slots:
    void script()
    {
        // Effects and presets are made before the view and so are destroyed after it, which keeps
        // the styles it lists alive for as long as it exists.
        StyleTest::Effects effects;
        StyleTest::Presets presets;
        KLBatchView view;
        KLBatchDocument* batch = new KLBatchDocument(nullptr);
        view.SetDocument(batch);
        // Clears the mark after the document is set, so that the first step starts from state=0
        // whatever loading did.
        batch->SetModificationState(0);
        auto* groups = BatchViewFiles::Settings<QComboBox>(&view, "m_pGroups");
        // The group steps below use these positions: 0 is "All", 1 is "Warm" and 2 is "Cool".
        QCOMPARE(StylesRows(groups->model()), QStringList({"All", "Warm", "Cool"}));
        QCOMPARE(groups->currentIndex(), 0);
        KLStyleGroup* warm = presets.warm;
        KLStyleGroup* cool = presets.cool;
        KLStyleManager* manager = presets.manager;
        // Filled by the step that creates "Cold" and used by the later step that moves it. The
        // actions hold it by reference, so the second sees what the first has stored.
        KLStyle* cold = nullptr;

        const QString current = QStringLiteral("<Current style>");
        // The action is run in the loop below and not while the list is built. Expected texts are
        // whole panels, so a step also fails when it changes something it should leave alone.
        struct Step
        {
            const char* what;
            std::function<void()> action;
            QString shown;
        };
        // Steps cannot be reordered or left out. Removing Red from "Red Green" leaves Green in the
        // current style, so choosing the current style two steps later shows Green again, although
        // the preset was chosen in between. Changing the group clears the choice but keeps the
        // effects on show.
        const QList<Step> steps = {
            // The batch's own stack, loaded with it, is the current style.
            {"start", [] {}, "styles=" + current + ",Red,Red Green,Blue,Loose | chosen=" + current
                                 + " | effects= | selected= remove=0 widget=0 | state=0"},
            {"group Warm", [&] { groups->setCurrentIndex(1); },
             "styles=" + current + ",Red,Red Green | chosen= | effects= | selected= remove=0 widget=0 | state=0"},
            {"choose Red Green", [&] { StylesChoose(&view, QStringLiteral("Red Green")); },
             "styles=" + current + ",Red,Red Green | chosen=Red Green | effects=Red,Green | selected= remove=0 widget=0 | state=1"},
            {"choose it again", [&] {
                 // With the mark cleared first, state=0 afterwards shows that choosing the chosen
                 // style again does not count as a change.
                 batch->SetModificationState(0);
                 StylesChoose(&view, QStringLiteral("Red Green"));
             },
             "styles=" + current + ",Red,Red Green | chosen=Red Green | effects=Red,Green | selected= remove=0 widget=0 | state=0"},
            {"select the first effect", [&] { StylesSelectEffect(&view, 0); },
             "styles=" + current + ",Red,Red Green | chosen=Red Green | effects=Red,Green | selected=Red remove=1 widget=1 | state=0"},
            {"remove it", [&] { BatchViewFiles::Settings<QToolButton>(&view, "m_pRemoveEffect")->click(); },
             "styles=" + current + ",Red,Red Green | chosen=" + current + " | effects=Green | selected= remove=0 widget=0 | state=1"},
            {"choose the preset again", [&] {
                 // The panel has just dropped Red, but the preset must still have both of its
                 // effects.
                 QCOMPARE(presets.redGreen->GetEffectCount(), 2);
                 StylesChoose(&view, QStringLiteral("Red Green"));
             },
             "styles=" + current + ",Red,Red Green | chosen=Red Green | effects=Red,Green | selected= remove=0 widget=0 | state=1"},
            {"choose the current style", [&] { StylesChoose(&view, current); },
             "styles=" + current + ",Red,Red Green | chosen=" + current + " | effects=Green | selected= remove=0 widget=0 | state=1"},
            {"a style of the other group registered", [&] { cold = manager->CreateStyle(QStringLiteral("Cold"), cool); },
             "styles=" + current + ",Red,Red Green | chosen=" + current + " | effects=Green | selected= remove=0 widget=0 | state=1"},
            {"a style of the shown group registered", [&] { manager->CreateStyle(QStringLiteral("Hot"), warm); },
             "styles=" + current + ",Red,Red Green,Hot | chosen=" + current + " | effects=Green | selected= remove=0 widget=0 | state=1"},
            {"a listed style renamed", [&] { presets.red->SetName(QStringLiteral("Crimson")); },
             "styles=" + current + ",Crimson,Red Green,Hot | chosen=" + current + " | effects=Green | selected= remove=0 widget=0 | state=1"},
            {"the chosen style unregistered", [&] {
                 // "Crimson" is the preset Red under its new name, so the panel shows the effect
                 // Red. Unregistering the style takes away the row and the choice but leaves the
                 // effect, which stays through the group steps that follow.
                 StylesChoose(&view, QStringLiteral("Crimson"));
                 QVERIFY(manager->RemoveStyle(presets.red->GetUID()));
             },
             "styles=" + current + ",Red Green,Hot | chosen= | effects=Red | selected= remove=0 widget=0 | state=1"},
            {"group Cool", [&] { groups->setCurrentIndex(2); },
             "styles=" + current + ",Blue,Cold | chosen= | effects=Red | selected= remove=0 widget=0 | state=1"},
            {"a listed style leaves the group", [&] { presets.blue->SetGroup(warm); },
             "styles=" + current + ",Cold | chosen= | effects=Red | selected= remove=0 widget=0 | state=1"},
            {"group All", [&] { groups->setCurrentIndex(0); },
             "styles=" + current + ",Red Green,Blue,Loose,Cold,Hot | chosen= | effects=Red | selected= remove=0 widget=0 | state=1"},
            {"with All a style changes its group", [&] { cold->SetGroup(warm); },
             "styles=" + current + ",Red Green,Blue,Loose,Cold,Hot | chosen= | effects=Red | selected= remove=0 widget=0 | state=1"},
            {"an effect added through the dialog", [&] {
                 // Cleared so that state=1 can come from nothing but the added effect.
                 batch->SetModificationState(0);
                 // Has to exist before the click that opens the dialog. It picks the effect by its
                 // text and closes the dialog with 1. Green then joins the Red left over from the
                 // unregistered style, and the result becomes the current style with Green
                 // selected.
                 BatchViewFiles::Answer<KLAddEffectDialog> add([](KLAddEffectDialog* dialog) {
                     auto* list = dialog->findChild<QComboBox*>(QStringLiteral("m_pEffects"));
                     list->setCurrentIndex(list->findText(QStringLiteral("Green")));
                     dialog->Done(1);
                 });
                 BatchViewFiles::Settings<QToolButton>(&view, "m_pAddEffect")->click();
                 // Exactly one dialog must have been answered by the time the click returns.
                 QCOMPARE(add.Answered(), 1);
             },
             "styles=" + current + ",Red Green,Blue,Loose,Cold,Hot | chosen=" + current
                 + " | effects=Red,Green | selected=Green remove=1 widget=1 | state=1"},
            {"no effect selected", [&] { StylesSelectEffect(&view, -1); },
             "styles=" + current + ",Red Green,Blue,Loose,Cold,Hot | chosen=" + current
                 + " | effects=Red,Green | selected= remove=0 widget=0 | state=1"},
        };
        for (const Step& step : steps)
        {
            step.action();
            // Stops at the first mismatch, as later steps would start from a wrong panel, and
            // prints both texts under the step's name.
            QVERIFY2(StylesPanel(&view) == step.shown,
                     qPrintable(QStringLiteral("%1:\n  got  %2\n  want %3").arg(QLatin1String(step.what), StylesPanel(&view), step.shown)));
        }
        // Groups come and go in the group list.
        manager->CreateGroup(QStringLiteral("Mild"));
        QCOMPARE(StylesRows(groups->model()), QStringList({"All", "Warm", "Cool", "Mild"}));
        // Cool is removed while "All" is shown, so a group other than the shown one goes, and
        // "Mild" moves up from row 3 to row 2.
        QVERIFY(manager->RemoveGroup(cool->GetUID()));
        QCOMPARE(StylesRows(groups->model()), QStringList({"All", "Warm", "Mild"}));
        // The edited stack goes into the batch's own style, never a preset's.
        view.SyncStyle();
        // The two counts are equal for different reasons: the batch's style received the leftover
        // Red and the added Green, while the preset still has the pair it started with.
        QCOMPARE(batch->GetStyle()->GetEffectCount(), 2);
        QCOMPARE(presets.redGreen->GetEffectCount(), 2);
    }
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_BatchViewStyles, BatchDialogTest::UseEditorApplication)
#include "tst_batchviewstyles.moc"
