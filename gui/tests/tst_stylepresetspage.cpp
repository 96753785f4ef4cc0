// The style presets page and the preset edit dialog on a real style manager:
// the group and preset lists following the manager and the presets' signals,
// groups and presets created and deleted from the page, the page without a
// manager; the dialog's working copy written back only on OK (order, enabled
// flags, an empty list, name and group), Cancel leaving the preset as it was,
// and the dialog destroyed while its preview still renders.
#include "KLAddEffectDialog.h"
#include "KLStyleEditDialog.h"
#include "KLStyleWidget.h"
#include "SettingsPagesSupport.h"
#include "StyleTestSupport.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <memory>

namespace
{
// Reads the display text through the view's own model, so the tests compare what the list shows
// and not what the manager holds. A list without rows gives an empty QStringList.
QStringList PresetsPageRows(const QListView* list)
{
    QStringList rows;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        rows << list->model()->index(row, 0).data().toString();
    return rows;
}

// A style's effects as "colour:data:enabled", e.g. "a1:r:1".
QString PresetsPageEffects(const KLStyle* style)
{
    // The first part is taken from the effect's UID: the last character is dropped and the two
    // before it are kept, so a UID ending in "a1}" gives a1. Empty data leaves nothing between the
    // colons, as in a3::1, and the flag prints as 1 or 0.
    QStringList parts;
    for (int i = 0; i < style->GetEffectCount(); ++i)
        parts << QStringLiteral("%1:%2:%3")
                     .arg(style->EffectAt(i).chopped(1).right(2), QString::fromLatin1(style->DataAt(i)))
                     .arg(style->IsEnabled(i));
    return parts.join(QLatin1Char(' '));
}

// Replaces the selection with this one row. The view's current index is left alone, so the tests
// depend on the selection only.
void PresetsPageSelect(QListView* list, int row)
{
    list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

// Searches all descendants, not just direct children, and gives null when none has both this type
// and this object name. The callers use the result directly, so a name here must match the one set
// in the form.
template <class T>
T* PresetsPageChild(const QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

// Closes the next modal dialog with its button box's button.
void PresetsPageClose(QDialogButtonBox::StandardButton button, const std::function<void(QWidget*)>& before = {})
{
    // Has to be called before the action that opens the dialog, since a modal dialog blocks its
    // caller until it closes. The callback runs after this function has returned, so it holds
    // copies of the button and of the preparation step.
    SettingsTest::WhenModal([button, before](QWidget* dialog) {
        // Calling an empty std::function would throw, and several tests close a dialog without
        // preparing anything in it.
        if (before)
            before(dialog);
        PresetsPageChild<QDialogButtonBox>(dialog, "m_pButtonBox")->button(button)->click();
    });
}

// Answers the next message box with the button of that text.
void PresetsPagePress(const QString& text)
{
    // Like the function above, this is set up before the box opens, and the text is captured by
    // copy for the later call.
    SettingsTest::WhenModal([text](QWidget* box) {
        for (QPushButton* button : box->findChildren<QPushButton*>())
        {
            if (button->text() == text)
            {
                button->click();
                // The box has been answered, so the fallback below must not run on it as well.
                return;
            }
        }
        // Without a button of that text the box is rejected, so the test goes on and fails in its
        // own check instead of waiting in the modal loop.
        static_cast<KLDialog*>(box)->Reject();
    });
}

// The page's lists and buttons.
struct PresetsPage
{
    // The two lists are looked up in the finished page and belong to it; the struct only keeps
    // pointers to them.
    PresetsPage()
        : groups(PresetsPageChild<QListView>(&page, "m_pGroupList"))
        , presets(PresetsPageChild<QListView>(&page, "m_pStyleList"))
    {
    }
    QPushButton* Button(const char* name) const { return PresetsPageChild<QPushButton>(&page, name); }

    // Declared before the two pointers, because members are initialised in this order and the
    // constructor searches the page for them.
    KLStyleWidget page;
    QListView* groups;
    QListView* presets;
};
} // namespace

// The effects and presets are members rebuilt for each run, so a test may rename, move or remove
// them freely. Every test makes its own page or dialog on top of them.
class tst_StylePresetsPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }
    // Runs before each test function and again before each of its data rows, so a row never sees
    // the library as the previous row left it.
    void init()
    {
        m_effects = std::make_unique<StyleTest::Effects>();
        m_presets = std::make_unique<StyleTest::Presets>();
    }
    void cleanup()
    {
        // Torn down in the reverse order of init(), so the effects outlive the presets that use
        // them. Two tests drop the presets themselves; a second reset of an empty pointer does
        // nothing.
        m_presets.reset();
        m_effects.reset();
    }

    void lists()
    {
        PresetsPage page;
        QCOMPARE(PresetsPageRows(page.groups), (QStringList{"All", "Warm", "Cool"}));
        // All is selected from the start, so the preset list is filled without any click.
        QCOMPARE(page.groups->selectionModel()->selectedRows().value(0).row(), 0);
        // Only the library's presets are listed: the Normal entry of the style panel does not
        // appear on this page.
        QCOMPARE(PresetsPageRows(page.presets), (QStringList{"Red", "Red Green", "Blue", "Loose"}));
        // All is not a group of the library and cannot be deleted, and with no preset selected
        // there is nothing to edit.
        QVERIFY(!page.Button("m_pDeleteGroup")->isEnabled());
        QVERIFY(!page.Button("m_pEditStyle")->isEnabled());
        PresetsPageSelect(page.groups, 1);
        QCOMPARE(PresetsPageRows(page.presets), (QStringList{"Red", "Red Green"}));
        QVERIFY(page.Button("m_pDeleteGroup")->isEnabled());
        PresetsPageSelect(page.presets, 1);
        QVERIFY(page.Button("m_pEditStyle")->isEnabled());
        QVERIFY(page.Button("m_pDeleteStyle")->isEnabled());
        // No selected group is not the same as All: the preset list becomes empty instead of
        // showing everything.
        page.groups->selectionModel()->clearSelection();
        QCOMPARE(PresetsPageRows(page.presets), QStringList());
        QVERIFY(!page.Button("m_pDeleteGroup")->isEnabled());
        // Goes back to All from an empty selection, to show that a selected row alone does not
        // enable the button; the row must be a real group.
        PresetsPageSelect(page.groups, 0);
        QVERIFY(!page.Button("m_pDeleteGroup")->isEnabled());
    }

    void followsTheManager()
    {
        PresetsPage page;
        // With Warm shown, each change below either touches the list or has to be left out of it.
        PresetsPageSelect(page.groups, 1);
        // A rename elsewhere shows at once.
        m_presets->red->SetName(QStringLiteral("Crimson"));
        QCOMPARE(PresetsPageRows(page.presets), (QStringList{"Crimson", "Red Green"}));
        // A preset moved away leaves the group's list, and stays under All.
        m_presets->red->SetGroup(m_presets->cool);
        QCOMPARE(PresetsPageRows(page.presets), QStringList{"Red Green"});
        // A style registered into another group is not listed here.
        m_presets->manager->CreateStyle(QStringLiteral("Ice"), m_presets->cool);
        m_presets->manager->CreateStyle(QStringLiteral("Sun"), m_presets->warm);
        // Ice went to Cool and is left out, Sun went to the shown group and is appended.
        QCOMPARE(PresetsPageRows(page.presets), (QStringList{"Red Green", "Sun"}));
        PresetsPageSelect(page.groups, 0);
        // Crimson is the former Red, which now belongs to Cool; under All it is found whatever its
        // group.
        QVERIFY(PresetsPageRows(page.presets).contains(QStringLiteral("Crimson")));
        m_presets->manager->RemoveStyle(m_presets->blue->GetUID());
        QVERIFY(!PresetsPageRows(page.presets).contains(QStringLiteral("Blue")));
        m_presets->manager->CreateGroup(QStringLiteral("Late"));
        m_presets->manager->RemoveGroup(m_presets->warm->GetUID());
        // The new group is added at the end, and removing Warm takes out only its own row.
        QCOMPARE(PresetsPageRows(page.groups), (QStringList{"All", "Cool", "Late"}));
    }

    void newGroup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("named") << "Hot" << true << QStringList{"All", "Warm", "Cool", "Hot"};
        // An empty name is not refused: OK creates a group whose row has an empty text.
        QTest::newRow("empty name passed on") << "" << true << QStringList{"All", "Warm", "Cool", ""};
        QTest::newRow("cancelled") << "Hot" << false << QStringList{"All", "Warm", "Cool"};
    }
    void newGroup()
    {
        QFETCH(QString, name);
        QFETCH(bool, accept);
        PresetsPage page;
        // Prepared before the click below, which returns only after the dialog has closed.
        PresetsPageClose(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel, [name](QWidget* dialog) {
            // A failing QCOMPARE returns from this lambda only. The helper then still presses its
            // button, so the dialog closes and the test does not hang.
            QCOMPARE(dialog->windowTitle(), QStringLiteral("New group"));
            PresetsPageChild<QLineEdit>(dialog, "m_pText")->setText(name);
        });
        page.Button("m_pNewGroup")->click();
        // The cancelled row types a name as well, so the unchanged list shows that Cancel discards
        // it.
        QTEST(PresetsPageRows(page.groups), "groups");
    }

    void deleteGroup()
    {
        PresetsPage page;
        page.page.show();
        page.page.activateWindow();
        // Keyboard focus takes effect only in an active window, so the page is shown and activated
        // before the key is sent.
        QVERIFY(QTest::qWaitForWindowActive(&page.page));
        // The All row names no group: the Delete key removes nothing.
        page.groups->setFocus();
        QTest::keyClick(page.groups, Qt::Key_Delete);
        QCOMPARE(PresetsPageRows(page.groups), (QStringList{"All", "Warm", "Cool"}));
        // Deleted without a question.
        const QString cool = m_presets->cool->GetUID();
        // Row 2 is Cool. Its UID is read before the deletion, while the group certainly exists.
        PresetsPageSelect(page.groups, 2);
        page.Button("m_pDeleteGroup")->click();
        QCOMPARE(PresetsPageRows(page.groups), (QStringList{"All", "Warm"}));
        // Looked up by the saved UID, since the pointer in m_presets may no longer lead to a group
        // after the deletion.
        QVERIFY(!m_presets->manager->GetGroup(cool));
    }

    // The group selected on the page decides what the dialog offers: under All it offers none, in
    // a group it offers that group. The expected preset names are joined with commas to fit one
    // string column.
    void newPreset_data()
    {
        QTest::addColumn<int>("groupRow");
        QTest::addColumn<QString>("dialogGroup");
        QTest::addColumn<QString>("listed");
        QTest::newRow("under All without group") << 0 << "" << "Red,Red Green,Blue,Loose,Fresh";
        QTest::newRow("in the shown group") << 2 << "Cool" << "Blue,Fresh";
    }
    void newPreset()
    {
        QFETCH(int, groupRow);
        QFETCH(QString, dialogGroup);
        PresetsPage page;
        PresetsPageSelect(page.groups, groupRow);
        QString offered;
        PresetsPageClose(QDialogButtonBox::Ok, [&offered](QWidget* dialog) {
            // Read while the dialog is open, before OK is pressed. An empty text means that no
            // group was preselected.
            offered = PresetsPageChild<QComboBox>(dialog, "m_pGroup")->currentText();
            PresetsPageChild<QLineEdit>(dialog, "m_pStyleName")->setText(QStringLiteral("Fresh"));
        });
        page.Button("m_pNewStyle")->click();
        QCOMPARE(offered, dialogGroup);
        QTEST(PresetsPageRows(page.presets).join(QLatin1Char(',')), "listed");
        KLStyle* fresh = nullptr;
        // The preset's UID is not known to the test, so the preset is found by its name, which no
        // other preset has.
        for (KLStyle* style : m_presets->manager->GetStyles())
            fresh = style->GetName() == QLatin1String("Fresh") ? style : fresh;
        QVERIFY(fresh);
        // A preset without a group gives an empty string, which is what the dialog showed in that
        // case, so one comparison covers both rows.
        QCOMPARE(fresh->GetGroup() ? fresh->GetGroup()->GetName() : QString(), dialogGroup);
    }

    // The -1 row leaves the list without a selection. Confirming the question must then remove
    // nothing.
    void deletePreset_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("presets");
        QTest::newRow("confirmed") << 1 << "Yes, remove" << QStringList{"Red", "Blue", "Loose"};
        QTest::newRow("refused") << 1 << "No, don't remove" << QStringList{"Red", "Red Green", "Blue", "Loose"};
        QTest::newRow("nothing selected") << -1 << "Yes, remove" << QStringList{"Red", "Red Green", "Blue", "Loose"};
    }
    void deletePreset()
    {
        QFETCH(int, selected);
        QFETCH(QString, answer);
        PresetsPage page;
        page.page.show();
        page.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page.page));
        if (selected >= 0)
            PresetsPageSelect(page.presets, selected);
        QString asked;
        // Two callbacks for the same box: this one reads the title and leaves the box open, the
        // next one answers it. The title has to be read before the answer closes the box.
        SettingsTest::WhenModal([&asked](QWidget* box) { asked = box->windowTitle(); });
        PresetsPagePress(answer);
        // The key asks also with nothing selected.
        page.presets->setFocus();
        QTest::keyClick(page.presets, Qt::Key_Delete);
        // The string starts empty, so this also proves that the question was asked at all.
        QCOMPARE(asked, QStringLiteral("Warning"));
        QTEST(PresetsPageRows(page.presets), "presets");
    }

    void editPresetKeepsItListed()
    {
        PresetsPage page;
        PresetsPageSelect(page.groups, 1);
        PresetsPageSelect(page.presets, 0);
        // Records changes of the preset's group from here on, to show at the end that OK did not
        // write a group that had stayed the same.
        QSignalSpy moved(m_presets->red, &KLStyle::GroupChanged);
        PresetsPageClose(QDialogButtonBox::Ok, [](QWidget* dialog) {
            QCOMPARE(PresetsPageChild<QComboBox>(dialog, "m_pGroup")->currentText(), QStringLiteral("Warm"));
            // This dialog's name field is m_pName, while the dialog for a new preset calls it
            // m_pStyleName.
            PresetsPageChild<QLineEdit>(dialog, "m_pName")->setText(QStringLiteral("Ruby"));
        });
        // Raises the view's double-click signal directly, without a mouse event. The call returns
        // after the edit dialog has been closed.
        QMetaObject::invokeMethod(page.presets, "doubleClicked", Q_ARG(QModelIndex, page.presets->model()->index(0, 0)));
        QCOMPARE(PresetsPageRows(page.presets), (QStringList{"Ruby", "Red Green"}));
        // The preset kept its group, so no change may be signalled, and its row stays first under
        // its new name.
        QVERIFY(moved.isEmpty());
    }

    void withoutManager()
    {
        // Destroying the presets takes the style manager with them, so the page has to be built
        // without one.
        m_presets.reset();
        // Registered twice because building the page logs the message two times. An expected
        // message that never comes fails the test, so the number of registrations is part of the
        // check.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(".*KLStyleWidget_p\". Style manager is not created."));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(".*KLStyleWidget_p\". Style manager is not created."));
        PresetsPage page;
        QCOMPARE(PresetsPageRows(page.groups), QStringList{"All"});
        // Unlike with a manager, All is listed but not selected.
        QVERIFY(!page.groups->selectionModel()->hasSelection());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(".*KLStyleWidget_p\". Style manager is not created."));
        page.Button("m_pNewGroup")->click();
        // The click has only logged its message; no dialog for a new group was opened.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void dialogForm()
    {
        // Loose has no group, which makes it the preset for checking the dialog's empty group
        // choice.
        KLStyleEditDialog dialog(m_presets->loose, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit preset"));
        QCOMPARE(PresetsPageChild<QLineEdit>(&dialog, "m_pName")->text(), QStringLiteral("Loose"));
        auto* groups = PresetsPageChild<QComboBox>(&dialog, "m_pGroup");
        // Warm and Cool only: the dialog has no All entry, and index -1 shows that the preset
        // belongs to neither.
        QCOMPARE(groups->count(), 2);
        QCOMPARE(groups->currentIndex(), -1);
        auto* effects = PresetsPageChild<QListView>(&dialog, "m_pEffectList");
        QCOMPARE(effects->model()->rowCount(), 1);
        QCOMPARE(effects->dragDropMode(), QAbstractItemView::InternalMove);
        auto* remove = PresetsPageChild<QToolButton>(&dialog, "m_pRemoveEffect");
        QVERIFY(!remove->isEnabled());
        PresetsPageSelect(effects, 0);
        QVERIFY(remove->isEnabled());
        auto* details = PresetsPageChild<QWidget>(&dialog, "m_pEffectDetails");
        // Selecting the effect has created exactly one settings widget, which the dialog then
        // places in its details box. The literal is a size_t because QCOMPARE wants the same type
        // on both sides.
        QCOMPARE(m_effects->excluded.widgets.size(), size_t(1));
        QCOMPARE(m_effects->excluded.widgets.begin()->second->parentWidget(), details);
        effects->selectionModel()->clearSelection();
        // With the selection gone the widget is taken out of the details box but not deleted: the
        // effect's map still holds it, without a parent.
        QVERIFY(!m_effects->excluded.widgets.begin()->second->parentWidget());
        QCOMPARE(PresetsPageChild<QGroupBox>(&dialog, "m_pEffectDetails")->title(), QStringLiteral(" Effect details"));
    }

    void dialogWithoutStyle()
    {
        // The dialog accepts a null style and then offers nothing to edit. Only Cancel is pressed
        // here, since OK is disabled.
        KLStyleEditDialog dialog(nullptr, nullptr);
        for (const char* name : {"m_pName", "m_pGroup", "m_pAddEffect", "m_pRemoveEffect"})
            QVERIFY(!PresetsPageChild<QWidget>(&dialog, name)->isEnabled());
        QVERIFY(!PresetsPageChild<QDialogButtonBox>(&dialog, "m_pButtonBox")->button(QDialogButtonBox::Ok)->isEnabled());
        QCOMPARE(PresetsPageChild<QListView>(&dialog, "m_pEffectList")->model()->rowCount(), 0);
        PresetsPageClose(QDialogButtonBox::Cancel);
        QCOMPARE(dialog.Exec(), 0);
    }

    // Each row gives the edits to make, how the dialog is closed and what the preset must hold
    // afterwards. The first row makes every edit and cancels, so it expects the untouched preset.
    void dialogWrites_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("effects");
        QTest::addColumn<QString>("group");
        QTest::newRow("cancel after edits") << "all" << false << "a1:r:1 a2:g:1" << "Warm";
        QTest::newRow("moved last to first") << "move" << true << "a2:g:1 a1:r:1" << "Warm";
        QTest::newRow("switched off") << "off" << true << "a1:r:0 a2:g:1" << "Warm";
        QTest::newRow("added") << "add" << true << "a1:r:1 a2:g:1 a3::1" << "Warm";
        // An empty list has to be written back like any other, and not be taken for "no change".
        QTest::newRow("removed all") << "empty" << true << "" << "Warm";
        QTest::newRow("moved to another group") << "group" << true << "a1:r:1 a2:g:1" << "Cool";
        QTest::newRow("unchanged") << "" << true << "a1:r:1 a2:g:1" << "Warm";
    }
    void dialogWrites()
    {
        QFETCH(QString, edit);
        QFETCH(bool, accept);
        KLStyle* style = m_presets->redGreen;
        KLStyleEditDialog dialog(style, nullptr);
        auto* list = PresetsPageChild<QListView>(&dialog, "m_pEffectList");
        QAbstractItemModel* proxy = list->model();
        const bool all = edit == QLatin1String("all");
        if (all || edit == QLatin1String("move"))
        {
            // The order a1 a2 becomes a2 a1 a2 after the drop at row 0, so the original a2 is then
            // in row 2 and is removed there.
            QMimeData* mime = proxy->mimeData({proxy->index(1, 0)});
            QVERIFY(proxy->dropMimeData(mime, Qt::MoveAction, 0, 0, QModelIndex()));
            delete mime;
            proxy->removeRow(2);
        }
        // The flag is meant for a1 in both cases. With all edits the move above has already put a1
        // in row 1; otherwise it is still in row 0.
        if (all || edit == QLatin1String("off"))
            QVERIFY(proxy->setData(proxy->index(all ? 1 : 0, 0), Qt::Unchecked, Qt::CheckStateRole));
        if (all || edit == QLatin1String("add"))
        {
            // Queued for the dialog that the add button opens on top of this one. It is used up
            // before the answer for the edit dialog itself is set up further down.
            PresetsPageClose(QDialogButtonBox::Ok, [](QWidget* add) {
                auto* effects = PresetsPageChild<QComboBox>(add, "m_pEffects");
                effects->setCurrentIndex(effects->findText(QStringLiteral("Blue")));
            });
            PresetsPageChild<QToolButton>(&dialog, "m_pAddEffect")->click();
            // The added effect is the last row, and it becomes the selected one.
            QCOMPARE(list->selectionModel()->selectedRows().value(0).row(), proxy->rowCount() - 1);
        }
        if (all || edit == QLatin1String("empty"))
        {
            // Row 0 is selected again on every pass, because the remove button works on the
            // selection and the rows move up after each removal.
            while (proxy->rowCount() > 0)
            {
                PresetsPageSelect(list, 0);
                PresetsPageChild<QToolButton>(&dialog, "m_pRemoveEffect")->click();
            }
        }
        // Index 0 is Warm, the preset's own group, so index 1 moves it to Cool.
        if (all || edit == QLatin1String("group"))
            PresetsPageChild<QComboBox>(&dialog, "m_pGroup")->setCurrentIndex(1);
        PresetsPageClose(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        // Exec gives 1 for OK and 0 for Cancel.
        QCOMPARE(dialog.Exec(), int(accept));
        // The preset is read after the dialog has closed, since the edits go to a working copy
        // until then.
        QTEST(PresetsPageEffects(style), "effects");
        QTEST(style->GetGroup()->GetName(), "group");
        QCOMPARE(style->GetName(), QStringLiteral("Red Green"));
    }

    void dialogGroupless_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::newRow("kept without group") << true;
        QTest::newRow("no manager writes nothing") << false;
    }
    void dialogGroupless()
    {
        QFETCH(bool, manager);
        // This style is held by the test and not by the library, so it is still alive when the
        // presets and their manager are gone.
        auto scratch = std::make_unique<KLStyle>(QStringLiteral("Scratch"), QStringLiteral("{scratch}"), nullptr, nullptr);
        scratch->AppendEffect(StyleTest::RedUID(), QByteArray("r"), true);
        if (!manager)
            m_presets.reset();
        // The pointer to the presets is followed only when they still exist; in the other row it
        // is null by now.
        KLStyleEditDialog dialog(manager ? m_presets->loose : scratch.get(), nullptr);
        PresetsPageClose(QDialogButtonBox::Ok, [](QWidget* edit) {
            PresetsPageChild<QLineEdit>(edit, "m_pName")->setText(QString());
        });
        // OK returns 1 in both rows, so the result alone does not tell whether anything was
        // written.
        QCOMPARE(dialog.Exec(), 1);
        if (manager)
        {
            // With a manager the empty name is written, and the missing group stays missing
            // instead of turning into the first entry of the box.
            QVERIFY(!m_presets->loose->GetGroup());
            QCOMPARE(m_presets->loose->GetName(), QString());
            QCOMPARE(PresetsPageEffects(m_presets->loose), QStringLiteral("17:x:1"));
        }
        else
        {
            // Without a manager there are no groups to offer, and the cleared name is not written
            // to the style.
            QCOMPARE(PresetsPageChild<QComboBox>(&dialog, "m_pGroup")->count(), 0);
            QCOMPARE(scratch->GetName(), QStringLiteral("Scratch"));
        }
    }

    void dialogDestroyedWhileRendering()
    {
        // Set before the dialog exists, so that the first render to reach this effect is already
        // held up in it.
        m_effects->red.blocking = true;
        {
            // The inner scope destroys the dialog while a render thread is still waiting inside
            // the effect.
            KLStyleEditDialog dialog(m_presets->red, nullptr);
            dialog.show();
            // The styled preview's render has reached the effect and waits.
            QTRY_VERIFY(m_effects->red.entered.available() > 0);
        }
        // Only now may the render go on, with the dialog that asked for it already gone.
        m_effects->red.Release();
        // Waits until the render has left the effect, because cleanup() destroys the effects right
        // after the test.
        QThreadPool::globalInstance()->waitForDone();
        // Lets anything the render has posted to the main thread arrive here, inside the test,
        // where a late access to the destroyed dialog would show.
        QCoreApplication::processEvents();
        // The held render really ran. The exact number is left open, as the preview may render
        // more than once.
        QVERIFY(m_effects->red.renders >= 1);
    }

private:
    // Declared before the presets, so the members are also destroyed in the order that cleanup()
    // uses.
    std::unique_ptr<StyleTest::Effects> m_effects;
    std::unique_ptr<StyleTest::Presets> m_presets;
};

VARNEX_TEST_MAIN(tst_StylePresetsPage)
#include "tst_stylepresetspage.moc"
