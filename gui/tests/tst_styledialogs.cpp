// The style dialogs and the effect list delegate: the text dialog's write
// back on both answers, the new preset dialog's groups and current group, the
// add-effect dialog's list by flags and name, and the check indicator's
// presses, double clicks and other events.
#include "KLAddEffectDialog.h"
#include "KLInputTextDialog.h"
#include "KLNewStyleDialog.h"
#include "KLStyleProxyDelegate.h"
#include "StyleTestSupport.h"

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

namespace
{
// Combo boxes are found by object name, so renaming one in a dialog changes what the tests see.
// Without such a box the loop does not run and the list is empty.
QStringList DialogItems(const QWidget& dialog, const char* combo)
{
    QStringList items;
    const auto* box = dialog.findChild<QComboBox*>(QLatin1String(combo));
    for (int i = 0; box && i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}
} // namespace

class tst_StyleDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }

    void inputText_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << true << 1;
        // Cancel changes only the returned value, 0 instead of 1; the edited text still reaches
        // the caller's variable.
        QTest::newRow("cancel writes back too") << false << 0;
    }
    void inputText()
    {
        QFETCH(bool, accept);
        QFETCH(int, result);
        StyleTest::ModalAnswers answers;
        QString label;
        // The answer is prepared before GetInputText() is called, because that call returns only
        // after the dialog has been closed by one of its buttons.
        answers.Add([&](QWidget* dialog) {
            // Copied out here and compared after the call, when the dialog's widgets may no longer
            // be there.
            label = dialog->findChild<QLabel*>(QStringLiteral("m_pTextLabel"))->text();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("m_pText"));
            // The caller's text goes in as the starting value, and the same variable later takes
            // the result.
            QCOMPARE(edit->text(), QStringLiteral("old"));
            edit->setText(QStringLiteral("edited"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox"));
            buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        QString text = QStringLiteral("old");
        QCOMPARE(KLInputTextDialog::GetInputText(QStringLiteral("Title"), QStringLiteral("Name:"), text, nullptr),
                 result);
        QCOMPARE(text, QStringLiteral("edited"));
        QCOMPARE(label, QStringLiteral("Name:"));
        QCOMPARE(answers.shown.value(0).title, QStringLiteral("Title"));
    }

    void newStyleGroups_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("expected");
        // The dash stands for leaving the group alone; the dialog then starts on the first group
        // in the list.
        QTest::newRow("first group until set") << QStringLiteral("-") << QStringLiteral("warm");
        QTest::newRow("matching uid") << QStringLiteral("cool") << QStringLiteral("cool");
        // Groups are matched by exact case. An identifier that matches none clears the selection,
        // so the dialog returns an empty string and does not keep the first group.
        QTest::newRow("other case") << QStringLiteral("COOL") << QString();
        QTest::newRow("null uid") << QString() << QString();
    }
    void newStyleGroups()
    {
        QFETCH(QString, set);
        QFETCH(QString, expected);
        StyleTest::Presets presets;
        // The data rows use short words because the identifiers are only known once the presets
        // exist; this map translates them.
        const QMap<QString, QString> uids{{QStringLiteral("warm"), presets.warm->GetUID()},
                                          {QStringLiteral("cool"), presets.cool->GetUID()},
                                          {QStringLiteral("COOL"), presets.cool->GetUID().toUpper()}};
        KLNewStyleDialog dialog;
        QCOMPARE(DialogItems(dialog, "m_pGroup"), QStringList({"Warm", "Cool"}));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New preset"));
        // A word without an entry is passed on as it is, which is how the null string of the last
        // row reaches the dialog.
        if (set != QLatin1String("-"))
            dialog.SetCurrentGroup(uids.value(set, set));
        QCOMPARE(dialog.GetSelectedGroup(), expected.isEmpty() ? QString() : uids.value(expected));
        // Markup in a name must come back character for character, not interpreted as rich text.
        dialog.SetName(QStringLiteral("<b>Name</b>"));
        QCOMPARE(dialog.GetName(), QStringLiteral("<b>Name</b>"));
    }

    void newStyleWithoutManager()
    {
        // No StyleTest::Presets is created in this test. The dialog must still open, with no
        // groups to offer and an empty identifier as its answer.
        KLNewStyleDialog dialog;
        QVERIFY(DialogItems(dialog, "m_pGroup").isEmpty());
        QCOMPARE(dialog.GetSelectedGroup(), QString());
    }

    void addEffectFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("listed");
        // Bit 4 alone decides: 4 and 12 (8 + 4) are listed, 0 and 8 are not.
        QTest::newRow("0") << 0 << false;
        QTest::newRow("4") << 4 << true;
        QTest::newRow("8") << 8 << false;
        QTest::newRow("12") << 12 << true;
    }
    void addEffectFlags()
    {
        QFETCH(int, flags);
        QFETCH(bool, listed);
        StyleTest::Effects effects;
        StyleTest::TintEffect probe(QStringLiteral("{probe}"), QStringLiteral("Probe"), flags, 0xff000000);
        // Registered before the dialog is built, so that the probe is there when the dialog fills
        // its list.
        VNAdjustmentManager::GetInstance()->Register(&probe);
        KLAddEffectDialog dialog;
        QCOMPARE(DialogItems(dialog, "m_pEffects").contains(QStringLiteral("Probe")), listed);
        // The manager was given the address of a local object, so the entry has to go before the
        // probe does.
        VNAdjustmentManager::GetInstance()->Unregister(probe.GetUID());
    }

    void addEffectSortedAndRemoved()
    {
        StyleTest::Effects effects;
        KLAddEffectDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add effect"));
        // Registered red, green, blue, colour replacement: listed by name.
        QCOMPARE(DialogItems(dialog, "m_pEffects"), QStringList({"Blue", "Color Replacement", "Green", "Red"}));
        // The dialog answers with the current entry, here the first by name.
        QCOMPARE(dialog.GetEffectUID(), StyleTest::BlueUID());
        dialog.RemoveEffect(StyleTest::BlueUID().toUpper());
        dialog.RemoveEffect(StyleTest::BlueUID());
        dialog.RemoveEffect(StyleTest::ExcludedUID());
        // Blue and Color Replacement are gone, the latter through ExcludedUID(). The current entry
        // moves on to Green, the new first one.
        QCOMPARE(DialogItems(dialog, "m_pEffects"), QStringList({"Green", "Red"}));
        QCOMPARE(dialog.GetEffectUID(), StyleTest::GreenUID());
        dialog.RemoveEffect(StyleTest::GreenUID());
        dialog.RemoveEffect(StyleTest::RedUID());
        // With the last entry removed there is no current effect, and the answer is an empty
        // string.
        QCOMPARE(dialog.GetEffectUID(), QString());
    }

    void addEffectWithoutManager()
    {
        // Neither effects nor a probe are set up here, so the dialog has nothing to list and
        // answers with an empty string.
        KLAddEffectDialog dialog;
        QVERIFY(DialogItems(dialog, "m_pEffects").isEmpty());
        QCOMPARE(dialog.GetEffectUID(), QString());
    }

    void delegateEvents_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("onIndicator");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("announced");
        QTest::newRow("press on the indicator") << int(QEvent::MouseButtonPress) << int(Qt::LeftButton) << true << true << 1;
        // A double click is treated like a press: it is handled, announced once and toggles the
        // check.
        QTest::newRow("double click on the indicator")
            << int(QEvent::MouseButtonDblClick) << int(Qt::LeftButton) << true << true << 1;
        QTest::newRow("press beside") << int(QEvent::MouseButtonPress) << int(Qt::LeftButton) << false << false << 0;
        QTest::newRow("right press on the indicator")
            << int(QEvent::MouseButtonPress) << int(Qt::RightButton) << true << false << 0;
        // The release is left alone. Were it handled too, a single click would toggle twice and
        // end where it began.
        QTest::newRow("release on the indicator")
            << int(QEvent::MouseButtonRelease) << int(Qt::LeftButton) << true << false << 0;
        QTest::newRow("key") << int(QEvent::KeyPress) << 0 << true << false << 0;
    }
    void delegateEvents()
    {
        QFETCH(int, type);
        QFETCH(int, button);
        QFETCH(bool, onIndicator);
        QFETCH(bool, handled);
        QFETCH(int, announced);
        QStandardItemModel model;
        auto* item = new QStandardItem(QStringLiteral("Effect"));
        item->setCheckable(true);
        item->setCheckState(Qt::Checked);
        model.appendRow(item);
        QListView view;
        view.setModel(&model);
        view.resize(200, 100);
        KLStyleProxyDelegate delegate;
        // editorEvent() is public in QAbstractItemDelegate, while Qt's ready-made delegates
        // declare it protected, so the call goes through a base pointer.
        QAbstractItemDelegate* base = &delegate;
        const QModelIndex index = model.index(0, 0);

        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.rect = view.visualRect(index);
        // The style gives an indicator rectangle only when the option says that the item has one.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect indicator = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
        // With an empty rectangle the point would not lie on an indicator, and the rows that
        // expect no reaction would prove nothing.
        QVERIFY(!indicator.isEmpty());
        // The point beside the indicator keeps its height and lies 40 pixels past its right edge.
        const QPoint at = onIndicator ? indicator.center() : QPoint(indicator.right() + 40, indicator.center().y());

        QList<int> seen;
        // The state is read while the signal is being sent. The item starts checked, so a recorded
        // Checked shows that AboutToChange comes before the model is altered.
        connect(&delegate, &KLStyleProxyDelegate::AboutToChange, this,
                [&] { seen << index.data(Qt::CheckStateRole).toInt(); });
        std::unique_ptr<QEvent> event;
        if (type == QEvent::KeyPress)
            event = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        else
            event = std::make_unique<QMouseEvent>(QEvent::Type(type), at, Qt::MouseButton(button),
                                                  Qt::MouseButtons(button), Qt::NoModifier);
        QCOMPARE(base->editorEvent(event.get(), &model, option, index), handled);
        QCOMPARE(seen.size(), announced);
        if (announced)
            QCOMPARE(seen.first(), int(Qt::Checked));
        // A handled event flips the starting state from checked to unchecked; an unhandled one
        // must leave the item as it was.
        QCOMPARE(item->checkState(), handled ? Qt::Unchecked : Qt::Checked);
    }

    // The second click of a double click reaches the delegate as a press and
    // a double click, and so leaves the effect as the first click made it; a
    // press on the indicator is consumed and selects nothing.
    void delegateDoubleClickInView()
    {
        QStandardItemModel model;
        auto* item = new QStandardItem(QStringLiteral("Effect"));
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
        model.appendRow(item);
        QListView view;
        view.setModel(&model);
        // setItemDelegate() does not take ownership, so the view is also made the delegate's
        // parent and deletes it.
        auto* delegate = new KLStyleProxyDelegate(&view);
        view.setItemDelegate(delegate);
        view.resize(200, 100);
        view.show();
        // The indicator's position is worked out only after the window is exposed, when the view
        // has its final layout.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy announced(delegate, &KLStyleProxyDelegate::AboutToChange);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.rect = view.visualRect(model.index(0, 0));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        // visualRect() gives viewport coordinates, so the mouse events below go to the viewport
        // and not to the view itself.
        const QPoint at = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view).center();
        // Sends a press and a release. Only the press toggles, so the item goes from unchecked to
        // checked once.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(item->checkState(), Qt::Checked);
        QVERIFY(!view.selectionModel()->isSelected(model.index(0, 0)));
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The first click checks the item, the second press unchecks it and the double click
        // checks it again: three announcements, ending as after the first click.
        QCOMPARE(announced.count(), 3);
        QCOMPARE(item->checkState(), Qt::Checked);
    }
};

VARNEX_TEST_MAIN(tst_StyleDialogs)
#include "tst_styledialogs.moc"
