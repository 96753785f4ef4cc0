// The path operations of the layers panel: new path names, duplicating with
// a typed, an empty or a cancelled name, deleting on Yes, No, a disabled
// button and the Delete key, making a selection by each choice, stroking with
// a chosen or the main brush tool, and the buttons and menu entries the path
// selection enables.
#include "DocumentFixture.h"
#include "KLDocumentModel.h"
#include "KLMessageBox.h"
#include "KLPathsListModel.h"
#include "LayerListOpsSupport.h"
#include "LayersPanelSupport.h"
#include "LayersTestSupport.h"
#include "SelectionOpsSupport.h"
#include "VNBrushPlugin.h"
#include "VNBrushToolManager.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

namespace
{
// A square of side 10 at (10, 10) as one subpath, and a second subpath
// beside it.
KLPath PathsSquares()
{
    // The squares span x 10 to 20 and 30 to 40, both y 10 to 20. The tests count on this: size()
    // is 2 for a complete copy, (15, 15) and (35, 15) lie inside, (50, 35) lies outside.
    KLPath path;
    for (int left : {10, 30})
    {
        KLPathNodes nodes;
        nodes.append(KLPathElement(QPointF(left, 10), KLPathElement::ElementType(0)));
        nodes.append(KLPathElement(QPointF(left + 10, 10), KLPathElement::ElementType(1)));
        nodes.append(KLPathElement(QPointF(left + 10, 20), KLPathElement::ElementType(1)));
        nodes.append(KLPathElement(QPointF(left, 20), KLPathElement::ElementType(1)));
        // The fifth node repeats the first one, which closes the square.
        nodes.append(KLPathElement(QPointF(left, 10), KLPathElement::ElementType(1)));
        path.append(qMakePair(nodes, int(KLPathsListModel::Add)));
    }
    return path;
}

// A tool that records the paths it is asked to stroke.
class PathsRecordingTool : public VNBrushPlugin
{
public:
    // The uid also serves as the name, so one string is enough to tell two tools apart.
    explicit PathsRecordingTool(const QString& uid)
        : m_uid(uid)
    {
    }
    QString GetName() override { return m_uid; }
    int GetVersion() override { return 1; }
    QString GetUID() override { return m_uid; }
    QPixmap GetIcon() override
    {
        QPixmap pixmap(16, 16);
        // A new QPixmap has undefined content until it is filled.
        pixmap.fill(Qt::red);
        return pixmap;
    }
    // Draws nothing and touches no document, so strokes() can expect an empty undo stack even
    // after paths were stroked.
    void StrokePath(const QPainterPath& path) override { strokes.append(path); }

    QList<QPainterPath> strokes;

private:
    QString m_uid;
};

// Binds the panel to the document's own path list and the view's path selection, and brings the
// paths page to the front. Paths pushed into the list before binding are the starting state and
// add no undo step.
struct PathsBound : LayersPanel::Bound
{
    explicit PathsBound(KLDocumentInterface* document)
        : LayersPanel::Bound(document)
    {
        paths = document->GetPathListModel();
        panel.setPathsModel(paths, view.GetPathSelection());
        panel.findChild<QTabWidget*>()->setCurrentWidget(panel.findChild<QWidget*>(QStringLiteral("m_pPathsWidget")));
    }
    // The menu is recognised by its content, five actions with "Duplicate path" first, so a
    // changed entry count or first text has to be changed here as well. Only direct children of
    // the panel are searched, not submenus.
    QMenu* Menu() const
    {
        for (QMenu* menu : panel.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            if (menu->actions().size() == 5 && menu->actions().first()->text() == QStringLiteral("Duplicate path"))
                return menu;
        return nullptr;
    }
    // Counts from 0 in menu order: the tests use 0 for duplicating and 2 for making a selection.
    // Menu() must find its menu, since the result is used without a check.
    QAction* Entry(int i) const { return Menu()->actions().at(i); }
    // Makes the row current and the only selected one. Both matter, as the two are separate in a
    // QItemSelectionModel: select() alone, as in the two path case of statesBySelection(), leaves
    // the current index as it was.
    void SelectPath(int row)
    {
        QItemSelectionModel* selection = view.GetPathSelection();
        selection->setCurrentIndex(paths->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Current | QItemSelectionModel::Rows);
    }
    QStringList Names() const { return paths->GetPathsNames(); }
    // Gives -1 when no path is current, the row of an invalid index.
    int CurrentRow() const { return view.GetPathSelection()->currentIndex().row(); }

    // Belongs to the document, so it is only good while the fixture lives.
    KLPathsListModel* paths = nullptr;
};

// Clicks the button of the dialog's button box with that text.
void PathsAnswer(const QString& button, std::function<void(QWidget*)> before = nullptr)
{
    // Call this before the action that opens the dialog, because that action returns only when the
    // dialog has closed. Both arguments are captured by value, as the answer runs after this
    // function has returned; whatever a caller's own lambda holds by reference must still exist
    // then.
    LayerListOps::AnswerModal([button, before](QWidget* modal) {
        // An empty std::function counts as false, so callers that only want the click can leave it
        // out. It runs before the click, while the dialog's widgets can still be read and changed.
        if (before)
            before(modal);
        LayerListOps::ClickButton(modal, button);
    });
}
} // namespace

class tst_LayersPaths : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }
    // Runs after each data row and fails it when a dialog was left open, which would otherwise
    // disturb the next one.
    void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

    void newPathNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty list") << QStringList() << "Path 1";
        // With 1 and 3 taken the gap at 2 is used, not the number after the highest.
        QTest::newRow("lowest free") << QStringList{"Path 1", "Path 3"} << "Path 2";
        // "path 2" differs from "Path 2" in case, so it does not occupy the number.
        QTest::newRow("case counts") << QStringList{"Path 1", "path 2"} << "Path 2";
        // "Path 1 copy" only begins like a numbered name; the whole name has to match to take the
        // number.
        QTest::newRow("other names") << QStringList{"Outline", "Path 1 copy"} << "Path 1";
    }
    void newPathNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(60, 40), {0xff000000u});
        for (const QString& path : existing)
            document->GetPathListModel()->PushBackPath(PathsSquares(), path);
        PathsBound bound(document);
        auto* button = bound.panel.findChild<QToolButton*>(QStringLiteral("m_pMakeNewPath"));
        QVERIFY(button->isEnabled());
        button->click();
        QCOMPARE(bound.Names(), existing + QStringList{name});
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Add new path"));
        // The new path is appended, so its row equals the former number of paths, and it becomes
        // current.
        QCOMPARE(bound.CurrentRow(), existing.size());
        QCOMPARE(bound.view.GetPathSelection()->selectedRows().size(), 1);
        bound.Stack()->undo();
        QCOMPARE(bound.Names(), existing);
    }

    void duplicate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        // A null string means that the proposed name is left in the edit. The test asks isNull()
        // and not isEmpty(), so an empty name still counts as typed.
        QTest::newRow("typed") << "Outline" << true;
        QTest::newRow("proposed") << QString() << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("cancelled") << "Outline" << false;
    }
    void duplicate()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(60, 40), {0xff000000u});
        document->GetPathListModel()->PushBackPath(PathsSquares(), QStringLiteral("Path 1"));
        document->GetPathListModel()->PushBackPath(PathsSquares(), QStringLiteral("Path 2"));
        PathsBound bound(document);
        // The first of two paths is the source, which shows that the copy goes to the end, row 2,
        // and not right behind its source.
        bound.SelectPath(0);
        QString proposed;
        QString title;
        PathsAnswer(accept ? QStringLiteral("OK") : QStringLiteral("Cancel"), [&](QWidget* modal) {
            title = modal->windowTitle();
            auto* edit = modal->findChild<QLineEdit*>();
            proposed = edit->text();
            if (!typed.isNull())
                edit->setText(typed);
        });
        // trigger() does nothing on a disabled action; the prepared answer would then stay without
        // a dialog.
        QVERIFY(bound.Entry(0)->isEnabled());
        // Returns after the dialog has closed, so title and proposed are filled in for the checks
        // that follow.
        bound.Entry(0)->trigger();
        QCOMPARE(title, QStringLiteral("Duplicate path"));
        QCOMPARE(proposed, QStringLiteral("Path 1 copy"));
        if (!accept)
        {
            // The parentheses are needed: the preprocessor does not see braces as grouping and
            // would split the macro's arguments at the comma in the list.
            QCOMPARE(bound.Names(), (QStringList{"Path 1", "Path 2"}));
            QCOMPARE(bound.Stack()->count(), 0);
            return;
        }
        QCOMPARE(bound.Names(), (QStringList{"Path 1", "Path 2", typed.isNull() ? proposed : typed}));
        // Both subpaths must be in the copy, not just the first.
        QCOMPARE(bound.paths->GetPath(2).size(), 2);
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Duplicate path"));
        QCOMPARE(bound.CurrentRow(), 2);
        bound.Stack()->undo();
        QCOMPARE(bound.Names(), (QStringList{"Path 1", "Path 2"}));
    }

    void deletePath_data()
    {
        QTest::addColumn<QString>("way");
        // "asked" says whether the question appears at all, "removed" whether the path is gone
        // afterwards; "no" is the row where the two differ.
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("removed");
        QTest::newRow("yes") << "yes" << true << true;
        QTest::newRow("no") << "no" << true << false;
        QTest::newRow("by key") << "key" << true << true;
        QTest::newRow("no path selected") << "none" << false << false;
        QTest::newRow("document locked") << "locked" << false << false;
    }
    void deletePath()
    {
        QFETCH(QString, way);
        QFETCH(bool, asked);
        QFETCH(bool, removed);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(60, 40), {0xff000000u});
        document->GetPathListModel()->PushBackPath(PathsSquares(), QStringLiteral("Path 1"));
        document->GetPathListModel()->PushBackPath(PathsSquares(), QStringLiteral("Outline"));
        PathsBound bound(document);
        if (way != "none")
            bound.SelectPath(1);
        // The path is selected before the lock, so in this row the lock alone is what prevents the
        // question.
        if (way == "locked")
            document->Lock();
        QString text;
        QString title;
        QString defaultButton;
        // Prepared for every row, also for those where no question may appear; the branch for rows
        // that are not asked uses it up.
        PathsAnswer(way == "no" ? QStringLiteral("No") : QStringLiteral("Yes"), [&](QWidget* modal) {
            title = modal->windowTitle();
            text = SelectionOps::MessageText(modal);
            for (QPushButton* button : modal->findChildren<QPushButton*>())
                if (button->isDefault())
                    defaultButton = button->text().remove(QLatin1Char('&'));
        });
        // The key goes through the panel's action for the Delete shortcut. The other rows call the
        // slot by name, past any disabled button, so the slot itself has to refuse when no path is
        // selected or the document is locked.
        if (way == "key")
            SelectionOps::PanelAction(bound.panel, QKeySequence(QKeySequence::Delete))->trigger();
        else
            QMetaObject::invokeMethod(&bound.panel, "DeleteCurrentPath");
        if (!asked)
        {
            // The pending answer finds no box; close it with one of ours.
            QCOMPARE(text, QString());
            // Offers Yes because that is the button the pending answer clicks in both rows that
            // get here. It comes after the check of text, which the answer writes to, and before
            // the function ends, as the answer refers to local variables.
            KLMessageBox::Information(nullptr, QString(), QString(), KLMessageBox::Yes, KLMessageBox::Yes);
        }
        else
        {
            QCOMPARE(title, QStringLiteral("Warning"));
            QCOMPARE(text, QStringLiteral("Do you want to delete the path \"Outline\"?"));
            QCOMPARE(defaultButton, QStringLiteral("Yes"));
        }
        QCOMPARE(bound.Names(), removed ? QStringList{"Path 1"} : (QStringList{"Path 1", "Outline"}));
        QCOMPARE(bound.Stack()->count(), removed ? 1 : 0);
        if (removed)
        {
            QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Remove path"));
            bound.Stack()->undo();
            QCOMPARE(bound.Names(), (QStringList{"Path 1", "Outline"}));
            // Undo brings back the shape with both subpaths at its old row, not just the name.
            QCOMPARE(bound.paths->GetPath(1).size(), 2);
        }
        if (way == "locked")
            document->Unlock();
    }

    // With selected pixels and a selected path at once, the Delete key clears the pixels and
    // leaves the path. No answer is prepared, since no question may appear.
    void deleteKeyTakesPixelsFirst()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(60, 40), {0xff000000u});
        document->GetPathListModel()->PushBackPath(PathsSquares(), QStringLiteral("Path 1"));
        // Covers x and y from 5 to 14, so the point (7, 7) checked at the end lies inside. The
        // layer is opaque there before the key is used.
        SelectionOps::Select(document, DocumentFixture::Filled(QSize(10, 10), 0xff000000u), QPoint(5, 5));
        PathsBound bound(document);
        bound.Select({0});
        bound.SelectPath(0);
        SelectionOps::PanelAction(bound.panel, QKeySequence(QKeySequence::Delete))->trigger();
        QCOMPARE(bound.Names(), QStringList{"Path 1"});
        QCOMPARE(bound.Stack()->count(), 1);
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Delete selection"));
        QCOMPARE(SelectionOps::Alpha(SelectionOps::LayerState(document, 1).At(QPoint(7, 7))), quint8(0));
    }

    // The existing selection covers the whole canvas. Subtracting the squares therefore leaves 0
    // inside and 255 outside, adding them leaves 255 in both places, and intersecting keeps only
    // the squares.
    void selectionFromPath_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("inside");
        QTest::addColumn<int>("outside");
        QTest::newRow("new, no selection") << false << "New selection" << 255 << 0;
        QTest::newRow("new") << true << "New selection" << 255 << 0;
        QTest::newRow("add") << true << "Add to selection" << 255 << 255;
        QTest::newRow("subtract") << true << "Subtract from selection" << 0 << 255;
        QTest::newRow("intersect") << true << "Intersect with selection" << 255 << 0;
    }
    void selectionFromPath()
    {
        QFETCH(bool, existing);
        QFETCH(QString, choice);
        QFETCH(int, inside);
        QFETCH(int, outside);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(60, 40), {0xff000000u});
        document->GetPathListModel()->PushBackPath(PathsSquares(), QStringLiteral("Path 1"));
        if (existing)
            SelectionOps::Select(document, DocumentFixture::Filled(QSize(60, 40), 0xff000000u), QPoint(0, 0));
        PathsBound bound(document);
        bound.SelectPath(0);
        QStringList enabled;
        PathsAnswer(QStringLiteral("OK"), [&](QWidget* modal) {
            // Notes which choices are offered before the wanted one is checked. Without a
            // selection only one may be enabled, with one all four.
            for (QRadioButton* radio : modal->findChildren<QRadioButton*>())
            {
                if (radio->isEnabled())
                    enabled << radio->text();
                if (radio->text() == choice)
                    radio->setChecked(true);
            }
        });
        QVERIFY(bound.Entry(2)->isEnabled());
        bound.Entry(2)->trigger();
        QCOMPARE(enabled.size(), existing ? 4 : 1);
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Make selection from path"));
        // The command also drops the path selection, the current index as well as the selected
        // rows.
        QVERIFY(!bound.view.GetPathSelection()->currentIndex().isValid());
        QVERIFY(bound.view.GetPathSelection()->selectedRows().isEmpty());
        // Reads the document anew on each call, so it also serves after the undo. The mask starts
        // at the corner of the selection's geometry: if that is (10, 10), the point (15, 15) is
        // read at (5, 5). Without a selection, or outside the geometry, the result is 0.
        const auto alphaAt = [document](const QPoint& point) {
            const QRect rect = document->GetSelectionGeometry();
            if (!document->HasSelection() || !rect.contains(point))
                return 0;
            // The cast gives both returns the type int, which the lambda needs to deduce its
            // result type.
            return int(SelectionOps::Alpha(document->GetSelectionMask().GetColor(point - rect.topLeft()).argb));
        };
        QCOMPARE(alphaAt(QPoint(15, 15)), inside);
        // Lies in the second square, so the second subpath must count too.
        QCOMPARE(alphaAt(QPoint(35, 15)), inside);
        QCOMPARE(alphaAt(QPoint(50, 35)), outside);
        bound.Stack()->undo();
        // Undo restores the former selection: full coverage where one existed, none otherwise.
        QCOMPARE(alphaAt(QPoint(50, 35)), existing ? 255 : 0);
    }

    void strokes()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(60, 40), {0xff000000u});
        document->GetPathListModel()->PushBackPath(PathsSquares(), QStringLiteral("Path 1"));
        PathsBound bound(document);
        bound.SelectPath(0);
        // What a tool should receive: both subpaths in a single QPainterPath, handed over in one
        // call.
        QPainterPath joined;
        for (const auto& subpath : PathsSquares())
            joined.addPath(ConvertFrom(subpath.first));

        // No brush tools at all, then none chosen as the main one.
        QMetaObject::invokeMethod(&bound.panel, "OnStrokeWithBrush");
        // Comes only after the first stroke call, which thus ran before this test had set up the
        // manager. From here on the manager exists, but no main tool is chosen yet.
        VNBrushToolManager::InitInstance();
        PathsRecordingTool first(QStringLiteral("{00000000-0000-0000-0000-0000000000a1}"));
        PathsRecordingTool second(QStringLiteral("{00000000-0000-0000-0000-0000000000a2}"));
        VNBrushToolManager::GetInstance()->Register(&first);
        VNBrushToolManager::GetInstance()->Register(&second);
        QMetaObject::invokeMethod(&bound.panel, "OnStrokeWithBrush");
        QVERIFY(first.strokes.isEmpty() && second.strokes.isEmpty());

        // Now the same slot strokes with the main tool at once, with no dialog to answer.
        VNBrushToolManager::GetInstance()->SetMainBrushPlugin(&first);
        QMetaObject::invokeMethod(&bound.panel, "OnStrokeWithBrush");
        QCOMPARE(first.strokes, QList<QPainterPath>{joined});

        // Index 1 is the tool registered second. It must get the path although the first one is
        // the main tool, so the choice in the dialog counts.
        PathsAnswer(QStringLiteral("OK"), [](QWidget* modal) { modal->findChild<QComboBox*>()->setCurrentIndex(1); });
        QMetaObject::invokeMethod(&bound.panel, "StrokePath");
        QCOMPARE(second.strokes, QList<QPainterPath>{joined});

        PathsAnswer(QStringLiteral("Cancel"));
        QMetaObject::invokeMethod(&bound.panel, "StrokePath");
        // Still one stroke for each tool: cancelling reached neither of them.
        QCOMPARE(second.strokes.size(), 1);
        QCOMPARE(first.strokes.size(), 1);
        QCOMPARE(bound.Stack()->count(), 0);
        // The registered tools are local objects, so the manager is released before they are
        // destroyed.
        VNBrushToolManager::ReleaseInstance();
    }

    void statesBySelection_data()
    {
        QTest::addColumn<QString>("situation");
        // Delete, load as selection, new path, then the five menu entries.
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing selected") << "none" << "001 00000";
        // The first three menu entries are on. The last two stay off in every row here, where no
        // layer is selected.
        QTest::newRow("one path") << "one" << "111 11100";
        // A path without a shape can be deleted and duplicated, but there is nothing to make a
        // selection from: the load button and the third menu entry are both off.
        QTest::newRow("empty shape") << "empty" << "101 11000";
        QTest::newRow("two paths") << "two" << "001 00000";
        QTest::newRow("document locked") << "locked" << "000 00000";
        // New path stays on without a view, while the path selected afterwards turns on nothing
        // else.
        QTest::newRow("no view") << "no view" << "001 00000";
    }
    void statesBySelection()
    {
        QFETCH(QString, situation);
        QFETCH(QString, line);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(60, 40), {0xff000000u});
        document->GetPathListModel()->PushBackPath(PathsSquares(), QStringLiteral("Path 1"));
        document->GetPathListModel()->PushBackPath(KLPath(), QStringLiteral("Path 2"));
        PathsBound bound(document);
        bound.Select({});
        // Locking and unbinding come before the path is selected, so the selection change meets a
        // panel that is already in that state and must not turn the buttons on.
        if (situation == "locked")
            document->Lock();
        if (situation == "no view")
            bound.panel.setDocumentView(nullptr);
        QItemSelectionModel* selection = bound.view.GetPathSelection();
        if (situation == "one" || situation == "locked" || situation == "no view")
            bound.SelectPath(0);
        if (situation == "empty")
            bound.SelectPath(1);
        if (situation == "two")
            selection->select(QItemSelection(bound.paths->index(0, 0), bound.paths->index(1, 0)),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QString states;
        for (const char* name : {"m_pDeletePath", "m_pLoadAsSelection", "m_pMakeNewPath"})
            states += bound.panel.findChild<QToolButton*>(QLatin1String(name))->isEnabled() ? QLatin1Char('1')
                                                                                             : QLatin1Char('0');
        states += QLatin1Char(' ');
        for (int i = 0; i < 5; ++i)
            states += bound.Entry(i)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(states, line);
        if (situation == "locked")
            document->Unlock();
    }

    void nullModelDisablesNewPath()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(60, 40), {0xff000000u});
        PathsBound bound(document);
        auto* button = bound.panel.findChild<QToolButton*>(QStringLiteral("m_pMakeNewPath"));
        QVERIFY(button->isEnabled());
        bound.panel.setPathsModel(nullptr, nullptr);
        QVERIFY(!button->isEnabled());
        // click() does nothing on a disabled button, so the slot is also called directly
        // afterwards: it has to cope with the null model by itself and add no step.
        button->click();
        QMetaObject::invokeMethod(&bound.panel, "NewPath");
        QCOMPARE(bound.Stack()->count(), 0);
    }
};

VARNEX_TEST_MAIN(tst_LayersPaths)
#include "tst_layerspaths.moc"
