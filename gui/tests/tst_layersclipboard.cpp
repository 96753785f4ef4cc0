// The clipboard tab of the layers panel: the clipboard tool's model and
// selection model shown in its list, and its four actions given to the tab's
// buttons; fewer actions, a null selection model and the release call when
// the tool goes.
#include "LayersWidget.h"
#include "LayersTestSupport.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

namespace
{
// Finds a button by its object name. The callers use the result unchecked, so each name passed in
// must be one the panel gives.
QToolButton* ClipboardButton(LayersWidget& panel, const char* name)
{
    return panel.findChild<QToolButton*>(QLatin1String(name));
}

// The order is part of the check: entry i must end up with action i of the list handed to
// setClipboardModel.
const char* const ClipboardButtons[] = {"m_pPasteToActiveBtn", "m_pPasteToNewBtn", "m_pDeleteBufferBtn",
                                        "m_pCopyToSystemClipboard"};
} // namespace

class tst_LayersClipboard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }

    void bindsModelAndActions_data()
    {
        QTest::addColumn<int>("actions");
        QTest::addColumn<bool>("withSelection");
        QTest::newRow("four actions") << 4 << true;
        QTest::newRow("five actions") << 5 << true;
        // Three is one short of the buttons, and then even the first three buttons keep what they
        // had: the list is taken for the four together or not at all.
        QTest::newRow("three actions") << 3 << true;
        QTest::newRow("no actions") << 0 << true;
        QTest::newRow("four actions, null selection model") << 4 << false;
    }
    void bindsModelAndActions()
    {
        QFETCH(int, actions);
        QFETCH(bool, withSelection);
        LayersWidget panel;
        auto* list = panel.findChild<QTableView*>(QStringLiteral("m_pClipboardList"));
        QVERIFY(list);
        QStandardItemModel model(2, 2);
        QItemSelectionModel selection(&model);
        QList<QAction*> list4;
        // The panel owns the actions, so they outlive the release call and the buttons can still
        // be compared with them.
        for (int i = 0; i < actions; ++i)
            list4 << new QAction(QStringLiteral("Action %1").arg(i), &panel);
        // What a button holds beforehand may be null; it is only compared by pointer.
        QList<QAction*> before;
        for (const char* name : ClipboardButtons)
            before << ClipboardButton(panel, name)->defaultAction();

        panel.setClipboardModel(&model, withSelection ? &selection : nullptr, list4);
        QCOMPARE(list->model(), &model);
        // A view that is given a new model creates a selection model of its own, and that one
        // stays when none is passed.
        if (withSelection)
            QCOMPARE(list->selectionModel(), &selection);
        else
            QVERIFY(list->selectionModel() && list->selectionModel() != &selection);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(ClipboardButton(panel, ClipboardButtons[i])->defaultAction(),
                     actions >= 4 ? list4.at(i) : before.at(i));
        // A tool button takes over the tool tip of its default action, which would read "Action 0"
        // here, so this text has to come from the panel.
        if (actions >= 4)
            QCOMPARE(ClipboardButton(panel, "m_pPasteToActiveBtn")->toolTip(), QStringLiteral("Paste as new layer"));

        // The tool goes: the list empties, the buttons keep their actions.
        panel.setClipboardModel(nullptr, nullptr, QList<QAction*>());
        QVERIFY(!list->model());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(ClipboardButton(panel, ClipboardButtons[i])->defaultAction(),
                     actions >= 4 ? list4.at(i) : before.at(i));
    }

    void laterSelectionModelReplacesTheFirst()
    {
        LayersWidget panel;
        auto* list = panel.findChild<QTableView*>(QStringLiteral("m_pClipboardList"));
        QStandardItemModel model(1, 2);
        QItemSelectionModel first(&model);
        QItemSelectionModel second(&model);
        panel.setClipboardModel(&model, &first, {});
        panel.setClipboardModel(&model, &second, {});
        QCOMPARE(list->selectionModel(), &second);
        // The model is the same as before, so a null selection model leaves the second one in
        // place and the view makes no new one.
        panel.setClipboardModel(&model, nullptr, {});
        QCOMPARE(list->selectionModel(), &second);
    }
};

VARNEX_TEST_MAIN(tst_LayersClipboard)
#include "tst_layersclipboard.moc"
