// The channels list over a factory document: names of new channels, the
// allowances, the selection rules, visibility clicks, shortcuts, thumbnail
// sizes and the four undoable channel operations.
#include "DocumentFixture.h"
#include "GuiTestFonts.h"
#include "KLChannelDelegate.h"
#include "KLChannelModel.h"
#include "KLChannelsListView.h"
#include "KLDocumentLockers.h"
#include "KLShortcut.h"
#include "KeloUndoStack.h"
#include "VarnexTestLog.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

namespace
{
using Image = KLDocumentInterface::Image;

// Builds a uniform image with the value in the top byte, which GetColor() gives back as the alpha,
// so 80 becomes 0x50000000. The cast to quint32 comes before the shift because 255 << 24 does not
// fit a signed int.
Image ChannelPattern(const QSize& size, int value)
{
    Image image(unsigned(size.width()), unsigned(size.height()));
    image.Fill(KLRGBA32i(quint32(value) << 24));
    return image;
}

// A selection of the given size at offset, fully selected.
void SelectArea(KLDocumentInterface* document, const QSize& size, const QPoint& offset)
{
    document->SetSelectionMask(ChannelPattern(size, 255), offset);
    document->EndEditSelection();
}

// A 40 x 20 document with one layer and the given extra channels.
KLDocumentInterface* ChannelDocument(DocumentFixture& fixture, const QStringList& channels)
{
    // The channel model lists four main rows first, 0 to 3, so the extra channel i is found in row
    // 4 + i. The row numbers in the tests below depend on this.
    KLDocumentInterface* document = fixture.CreateWithLayers(QSize(40, 20), {0xff336699});
    // Each channel gets its own value, 40 for the first and 80 for the second, so a test can tell
    // from a pixel which channel it reads.
    for (int i = 0; i < channels.size(); ++i)
        document->AddChannel(channels[i], ChannelPattern(QSize(40, 20), 40 * (i + 1)));
    return document;
}

// The list shown at a known size over the document's channels model.
struct ChannelsListSetup
{
    explicit ChannelsListSetup(KLDocumentInterface* document)
        : stack(nullptr)
    {
        // Rows get their rectangles from the layout of the view, so the size is fixed and the view
        // shown before RowPoint() is used.
        view.resize(300, 400);
        view.setModel(document->GetChannelModel());
        view.SetHistory(&stack);
        view.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&view), "list shown");
    }
    // The default x of 150 is the middle of the 300 wide view and clear of the visibility column;
    // tests pass x = 10 to hit that column.
    QPoint RowPoint(int row, int x = 150) const
    {
        const QRect rect = view.visualRect(view.model()->index(row, 0));
        return QPoint(x, rect.center().y());
    }
    // The selection model returns rows in the order of its ranges, so they are sorted to compare
    // with a plain list.
    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Sent to the viewport, since an item view receives its mouse events there and visualRect()
    // gives viewport coordinates.
    void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int x = 150)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, RowPoint(row, x));
    }
    KeloUndoStack* Undo() { return &stack; }

    // Declared before the view, so it is destroyed after it and the pointer given to SetHistory()
    // stays valid for the view's whole life.
    KeloUndoStack stack;
    KLChannelsListView view;
};
} // namespace

class tst_ChannelsListView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { GuiTestFonts::UseDejaVuSans(); }

    // The new number is one above the highest found, so gaps are not filled: 1 and 3 give 4. All
    // digits after the phrase "New channel" are joined into one number, so "2 copy 5" reads as 25
    // and gives 26. Names without the exact phrase do not count.
    void newChannelName_data()
    {
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << QStringList() << "New channel 1";
        QTest::newRow("gap") << QStringList{"New channel 1", "New channel 3"} << "New channel 4";
        QTest::newRow("other name") << QStringList{"Alpha 1"} << "New channel 1";
        QTest::newRow("match anywhere") << QStringList{"My New channel 7"} << "New channel 8";
        QTest::newRow("all digits count") << QStringList{"New channel 2 copy 5"} << "New channel 26";
        QTest::newRow("case-sensitive") << QStringList{"new channel 9"} << "New channel 1";
        // 2147483647 is the largest 32-bit int, so adding one needs a wider type. The next row has
        // a number that does not fit 32 bits even before the addition.
        QTest::newRow("beyond 32 bits") << QStringList{"New channel 2147483647"} << "New channel 2147483648";
        QTest::newRow("eleven digits") << QStringList{"New channel 99999999999"} << "New channel 100000000000";
    }
    void newChannelName()
    {
        QFETCH(QStringList, channels);
        QFETCH(QString, name);
        DocumentFixture fixture;
        KLDocumentInterface* document = ChannelDocument(fixture, channels);
        KLChannelsListView view;
        // Without a model there is nothing to number, and the name is empty.
        QCOMPARE(view.NewChannelName(), QString());
        view.setModel(document->GetChannelModel());
        QCOMPARE(view.NewChannelName(), name);
    }

    void allowances()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ChannelDocument(fixture, {"Alpha 1"});
        KLChannelsListView view;
        // The spies are connected before setModel(), because the first values are sent from within
        // that call. takeLast() reads the newest value, so it does not matter how often a signal
        // was sent on the way.
        QSignalSpy remove(&view, &KLChannelsListView::DeleteAllow);
        QSignalSpy create(&view, &KLChannelsListView::NewLayerAllow);
        QSignalSpy save(&view, &KLChannelsListView::SaveAsChannelAllow);
        QSignalSpy load(&view, &KLChannelsListView::LoadAsSelectionAllow);
        view.setModel(document->GetChannelModel());
        QCOMPARE(create.takeLast().at(0).toBool(), true);
        QCOMPARE(save.takeLast().at(0).toBool(), false);
        QCOMPARE(remove.takeLast().at(0).toBool(), false);
        QCOMPARE(load.takeLast().at(0).toBool(), false);

        // The change is made in the document alone; the view has to notice it and allow saving.
        SelectArea(document, QSize(10, 10), QPoint(2, 2));
        QCOMPARE(save.takeLast().at(0).toBool(), true);

        KLChannelModel* model = document->GetChannelModel();
        // Row 4 is "Alpha 1", the one extra channel, and selecting it alone allows both deleting
        // and loading.
        view.selectionModel()->select(model->index(4, 0), QItemSelectionModel::Select);
        QCOMPARE(remove.takeLast().at(0).toBool(), true);
        QCOMPARE(load.takeLast().at(0).toBool(), true);
        // Adding main row 1 keeps deleting allowed, as an extra channel is still among the
        // selected rows, but loading is refused with two rows selected.
        view.selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select);
        QCOMPARE(remove.takeLast().at(0).toBool(), true);
        QCOMPARE(load.takeLast().at(0).toBool(), false);
        // Only a main channel is left selected, and those cannot be deleted.
        view.selectionModel()->select(model->index(4, 0), QItemSelectionModel::Deselect);
        QCOMPARE(remove.takeLast().at(0).toBool(), false);

        // A model of another kind allows nothing.
        QStandardItemModel foreign;
        foreign.appendRow(new QStandardItem(QStringLiteral("x")));
        view.setModel(&foreign);
        QCOMPARE(create.takeLast().at(0).toBool(), false);
        QCOMPARE(view.IsDeleteAllow(), false);
        // Both commands must do nothing with a foreign model, so the document keeps its one
        // channel.
        view.OnNewChannel();
        view.OnDeleteCurrentChannel();
        QCOMPARE(document->GetChannelsCount(), 1);
    }

    // Shift replaces the selection with the range from the anchor, the top of the first selected
    // range, to the clicked row. With 2 and 5 selected, a shift click on 4 gives 2 to 4 and drops
    // 5. Ctrl toggles one row and may leave nothing selected. Both keys together act like a plain
    // click.
    void selectionByClicks_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QList<int>>("after");
        const int shift = int(Qt::ShiftModifier);
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("plain") << QList<int>{1, 2} << 4 << 0 << QList<int>{4};
        QTest::newRow("plain on the only selected") << QList<int>{4} << 4 << 0 << QList<int>{4};
        QTest::newRow("shift from the first range's top") << QList<int>{2, 5} << 4 << shift << QList<int>{2, 3, 4};
        QTest::newRow("shift upwards") << QList<int>{4} << 1 << shift << QList<int>{1, 2, 3, 4};
        QTest::newRow("shift on the anchor") << QList<int>{3, 5} << 3 << shift << QList<int>{3};
        QTest::newRow("shift with nothing selected") << QList<int>{} << 2 << shift << QList<int>{2};
        QTest::newRow("ctrl adds") << QList<int>{1} << 4 << ctrl << QList<int>{1, 4};
        QTest::newRow("ctrl removes") << QList<int>{1, 4} << 4 << ctrl << QList<int>{1};
        QTest::newRow("ctrl on the only selected") << QList<int>{4} << 4 << ctrl << QList<int>{};
        QTest::newRow("ctrl with nothing selected") << QList<int>{} << 5 << ctrl << QList<int>{5};
        QTest::newRow("ctrl and shift act plainly") << QList<int>{1, 2} << 5 << (ctrl | shift) << QList<int>{5};
    }
    // The list's own press handling makes the pressed row current afterwards.
    void selectionByClicks()
    {
        QFETCH(QList<int>, before);
        QFETCH(int, row);
        QFETCH(int, modifiers);
        QFETCH(QList<int>, after);
        DocumentFixture fixture;
        KLDocumentInterface* document = ChannelDocument(fixture, {"A", "B"});
        ChannelsListSetup list(document);
        QAbstractItemModel* model = list.view.model();
        // Rows are selected through the selection model, which does not move the current index, so
        // the current row checked at the end comes from the click.
        for (int selected : before)
            list.view.selectionModel()->select(model->index(selected, 0), QItemSelectionModel::Select);
        list.Click(row, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(list.SelectedRows(), after);
        // Holds even where Ctrl has just deselected the row: the selection is then empty while row
        // 4 is current.
        QCOMPARE(list.view.currentIndex().row(), row);
    }

    void visibilityColumn()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ChannelDocument(fixture, {"A"});
        ChannelsListSetup list(document);
        KLChannelModel* model = document->GetChannelModel();
        // Gives the list a known selection, so a press in the column that changed it would be
        // noticed.
        list.Click(2);
        QVERIFY(model->IsVisible(model->index(3, 0)));
        // A press in the column changes neither selection nor visibility; the
        // release toggles visibility.
        QTest::mousePress(list.view.viewport(), Qt::LeftButton, Qt::NoModifier, list.RowPoint(3, 10));
        QCOMPARE(list.SelectedRows(), QList<int>{2});
        QVERIFY(model->IsVisible(model->index(3, 0)));
        QTest::mouseRelease(list.view.viewport(), Qt::LeftButton, Qt::NoModifier, list.RowPoint(3, 10));
        QVERIFY(!model->IsVisible(model->index(3, 0)));
        QCOMPARE(list.SelectedRows(), QList<int>{2});
        list.Click(3, Qt::NoModifier, 10);
        QVERIFY(model->IsVisible(model->index(3, 0)));
        // A release elsewhere in the row toggles nothing.
        list.Click(3);
        QVERIFY(model->IsVisible(model->index(3, 0)));
    }

    void shortcutsFollowTheModel()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = ChannelDocument(fixture, {"A"});
        KLChannelsListView view;
        view.setModel(document->GetChannelModel());
        QList<QKeySequence> keys;
        // The document has five rows but four shortcuts are expected, Ctrl+2 to Ctrl+5: the extra
        // channel "A" gets none.
        for (KLShortcut* shortcut : view.findChildren<KLShortcut*>())
            keys.append(shortcut->Key());
        QCOMPARE(keys, (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+2")), QKeySequence(QStringLiteral("Ctrl+3")),
                                             QKeySequence(QStringLiteral("Ctrl+4")), QKeySequence(QStringLiteral("Ctrl+5"))}));
        KLChannelModel* model = document->GetChannelModel();
        // Emitting the signal directly avoids the need for an active window and real key events.
        // The second shortcut, Ctrl+3, hides row 1, and row 0 turns invisible along with it.
        emit view.findChildren<KLShortcut*>().at(1)->Activated();
        QVERIFY(!model->IsVisible(model->index(1, 0)));
        QVERIFY(!model->IsVisible(model->index(0, 0)));
        QStandardItemModel foreign;
        // The old shortcuts must be gone when setModel() returns, as no events are processed
        // before the check.
        view.setModel(&foreign);
        QVERIFY(view.findChildren<KLShortcut*>().isEmpty());
    }

    void thumbnailSizes()
    {
        KLChannelsListView view;
        // Asks the view for its delegate on every call, so the checks stay right if the view
        // replaces the delegate on a change of size or ratio.
        auto delegate = [&view] { return qobject_cast<KLChannelDelegate*>(view.itemDelegate()); };
        QCOMPARE(delegate()->GetType(), KLChannelDelegate::SmallThumbnails);
        QCOMPARE(delegate()->GetRatio(), 1.0);
        // The menu lists none, small, medium and large in that order; the loop below relies on
        // these positions. Small is the checked one at the start.
        const QList<QAction*> sizes = view.findChild<QMenu*>()->actions();
        QCOMPARE(sizes.size(), 4);
        QVERIFY(sizes[1]->isChecked());
        // The ratio is width over height, here 300 / 100 = 3.
        view.OnSetCanvasSize(QSize(300, 100));
        QCOMPARE(delegate()->GetRatio(), 3.0);
        const KLChannelDelegate::Type types[] = {KLChannelDelegate::LargeThumbnails, KLChannelDelegate::NoThumbnails,
                                                 KLChannelDelegate::MediumThumbnails};
        const int actions[] = {3, 0, 2};
        // Each new thumbnail type has to keep the ratio set before, not fall back to 1.
        for (int i = 0; i < 3; ++i)
        {
            sizes[actions[i]]->trigger();
            QCOMPARE(delegate()->GetType(), types[i]);
            QCOMPARE(delegate()->GetRatio(), 3.0);
        }
        // A height of 0 allows no division, so the ratio returns to 1, while the type stays at
        // medium, the last one triggered.
        view.OnSetCanvasSize(QSize(300, 0));
        QCOMPARE(delegate()->GetRatio(), 1.0);
        QCOMPARE(delegate()->GetType(), KLChannelDelegate::MediumThumbnails);
    }

    void newAndInsertedChannels_data()
    {
        QTest::addColumn<bool>("fromSelection");
        QTest::addColumn<QString>("text");
        QTest::newRow("new") << false << "New channel";
        QTest::newRow("from the selection") << true << "Insert channel";
    }
    void newAndInsertedChannels()
    {
        QFETCH(bool, fromSelection);
        QFETCH(QString, text);
        DocumentFixture fixture;
        // The existing 2 makes the expected name "New channel 3" in both cases.
        KLDocumentInterface* document = ChannelDocument(fixture, {"New channel 2"});
        // Selected in both cases, so that the two runs differ only in the method called.
        SelectArea(document, QSize(10, 10), QPoint(2, 2));
        ChannelsListSetup list(document);
        if (fromSelection)
            list.view.OnSaveSelectionAsChannel();
        else
            list.view.OnNewChannel();
        QCOMPARE(document->GetChannelsCount(), 2);
        QCOMPARE(document->GetChannelName(1), QStringLiteral("New channel 3"));
        QCOMPARE(list.Undo()->count(), 1);
        QCOMPARE(list.Undo()->text(0), text);
        list.Undo()->undo();
        QCOMPARE(document->GetChannelsCount(), 1);
        // Redo has to bring back the same name, not number the channel anew.
        list.Undo()->redo();
        QCOMPARE(document->GetChannelName(1), QStringLiteral("New channel 3"));

        // Without a stack the command runs once and leaves no step.
        list.view.SetHistory(nullptr);
        list.view.OnNewChannel();
        QCOMPARE(document->GetChannelsCount(), 3);
        QCOMPARE(list.Undo()->count(), 1);
    }

    // Row 4 is "A" and row 5 is "B". Main rows in the selection are passed over, and the step's
    // text follows the number of channels deleted, not of rows selected: 1 and 5 give the
    // singular. An empty text means that no undo step is expected.
    void deleteChannels_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("main channels only") << QList<int>{0, 2} << QString() << QStringList{"A", "B"};
        QTest::newRow("one among main channels") << QList<int>{1, 5} << "Delete channel" << QStringList{"A"};
        QTest::newRow("two") << QList<int>{4, 5} << "Delete channels" << QStringList();
        QTest::newRow("none selected") << QList<int>{} << QString() << QStringList{"A", "B"};
    }
    void deleteChannels()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, text);
        QFETCH(QStringList, left);
        DocumentFixture fixture;
        KLDocumentInterface* document = ChannelDocument(fixture, {"A", "B"});
        ChannelsListSetup list(document);
        for (int row : rows)
            list.view.selectionModel()->select(list.view.model()->index(row, 0), QItemSelectionModel::Select);
        list.view.OnDeleteCurrentChannel();
        QStringList names;
        for (int i = 0; i < document->GetChannelsCount(); ++i)
            names.append(document->GetChannelName(uint(i)));
        QCOMPARE(names, left);
        QCOMPARE(list.Undo()->count(), text.isEmpty() ? 0 : 1);
        if (text.isEmpty())
            return;
        QCOMPARE(list.Undo()->text(0), text);
        list.Undo()->undo();
        // Undo must put both channels back at their old places, whichever of them was deleted.
        QCOMPARE(document->GetChannelsCount(), 2);
        QCOMPARE(document->GetChannelName(0), QStringLiteral("A"));
        QCOMPARE(document->GetChannelName(1), QStringLiteral("B"));
        // The image is read under the read lock, which is held to the end of the test. Being
        // declared last, the lock is released before the list and the document go.
        const KLDocumentChannelLockerForRead lock(document, 1);
        // "B" was filled with 40 * 2 = 80, so its pixels came back and not just its name.
        QCOMPARE(document->GetChannelImage(1)->GetColor(3, 3).a, quint8(80));
    }

    void loadChannelAsSelection_data()
    {
        QTest::addColumn<bool>("selectionBefore");
        QTest::newRow("no selection before") << false;
        QTest::newRow("a selection before") << true;
    }
    void loadChannelAsSelection()
    {
        QFETCH(bool, selectionBefore);
        DocumentFixture fixture;
        KLDocumentInterface* document = ChannelDocument(fixture, {"A"});
        if (selectionBefore)
            SelectArea(document, QSize(5, 5), QPoint(1, 1));
        ChannelsListSetup list(document);
        // A main channel as current loads nothing.
        list.Click(1);
        // Loading works on the current row, and row 1 is a main channel, so no undo step may
        // appear.
        list.view.OnLoadChannelAsSelection();
        QCOMPARE(list.Undo()->count(), 0);
        list.Click(4);
        list.view.OnLoadChannelAsSelection();
        QCOMPARE(list.Undo()->count(), 1);
        QCOMPARE(list.Undo()->text(0), QStringLiteral("Load selection"));
        QVERIFY(document->HasSelection());
        // The channel holds 40 in every pixel, so the selection it gives spans the whole 40 x 20
        // document.
        QCOMPARE(document->GetSelectionGeometry().size(), QSize(40, 20));
        list.Undo()->undo();
        // Undo returns to the state before loading: no selection at all, or the 5 x 5 area at (1,
        // 1) with both its place and size.
        QCOMPARE(document->HasSelection(), selectionBefore);
        if (selectionBefore)
            QCOMPARE(document->GetSelectionGeometry(), QRect(1, 1, 5, 5));
    }

    void modelWithoutDocumentIsLogged()
    {
        KLChannelModel model(nullptr);
        KLChannelsListView view;
        view.setModel(&model);
        // Created after setModel(), just before the four calls whose messages it is compared with.
        VarnexTestLog log;
        view.OnNewChannel();
        view.OnSaveSelectionAsChannel();
        view.OnLoadChannelAsSelection();
        view.OnDeleteCurrentChannel();
        const QString line = QStringLiteral("Channel model has null document.");
        // The whole list is compared, so each of the four commands must log the line exactly once,
        // and nothing else may be logged.
        QCOMPARE(log.Messages(), (QStringList{line, line, line, line}));
    }
};

VARNEX_TEST_MAIN(tst_ChannelsListView)
#include "tst_channelslistview.moc"
