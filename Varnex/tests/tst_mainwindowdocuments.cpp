// Documents and batches in the main window: adding, the document list, the
// records and lookups, the current sub-window with the actions that follow
// it, default names, the colour relays, the undo wiring and duplicating.

#include "MainWindowFixture.h"

#include "KLApplicationDocumentManager.h"
#include "KLBatchDocument.h"
#include "KLColorControl.h"
#include "KLDocumentArea.h"
#include "KLDocumentModel.h"
#include "KLDocumentsComboBox.h"
#include "KLMainToolBarManager.h"
#include "KLMdiSubWindow.h"
#include "KeloCommand.h"
#include "KeloCommandData.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNRecentManager.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <memory>

namespace
{
// A step that changes nothing, with a text for the Edit menu.
class DocumentsTestCommand : public KeloCommand
{
public:
    // The text is what the tests read back from the Undo and Redo entries, so it has to be set
    // before the step is pushed. The step also gets an empty data object, since both execute
    // functions take one.
    explicit DocumentsTestCommand(const QString& text)
    {
        setText(text);
        SetCommandData(new EmptyCommandData);
    }

protected:
    // Both directions leave the document alone, so pushing, undoing or redoing moves the stack's
    // index and nothing in the picture. Tests that need changed pixels use a real menu entry
    // instead.
    void RedoExecute(KeloCommandData*) override {}
    void UndoExecute(KeloCommandData*) override {}
};

// Asks the tool bar manager again at each call instead of keeping a pointer, because the tests
// each build a main window of their own.
KLDocumentsComboBox* DocumentsList()
{
    return KLMainToolBarManager::Instance()->GetDocumentList();
}

// Walks from the document to its sub-window, to the widget inside it and on to the view. The
// result is null when the document has no sub-window or the sub-window holds another kind of
// widget, so call it after AddDocument has succeeded; several tests use the result without a
// check.
VNDocumentView* DocumentsView(MainWindow* window, KLDocumentInterface* document)
{
    KLMdiSubWindow* subWindow = window->FindDocumentSubWindow(document);
    VNDocumentWidget* widget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
    return widget ? widget->GetView() : nullptr;
}

// Closes the sub-window as a user would and then waits for nothing: the deletion is carried out
// before it returns. QVERIFY leaves only the function it stands in, so a failure here is recorded
// while the calling test runs on.
void DocumentsClose(MainWindow* window, KLDocumentInterface* document)
{
    KLMdiSubWindow* subWindow = window->FindDocumentSubWindow(document);
    QVERIFY(subWindow);
    QVERIFY(subWindow->close());
    // Objects released with deleteLater normally live until control returns to the event loop,
    // which does not happen in the middle of a test. Sending the deferred deletes by hand, for all
    // receivers, lets the next line of a test see the state after the deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// QTest runs the private slots one after the other, and a slot with a twin ending in _data once
// for each row of that twin. Tests build their own window and documents, so they share no state
// beyond the application-wide instances and the user settings.
class TestMainWindowDocuments : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init before each test function and again before each data row, so settings
    // written by one case do not reach the next.
    void init() { MainWindowFixture::ClearUserSettings(); }

    void refusesNullAndLayerless()
    {
        MainWindowFixture::Window window;
        QVERIFY(!window.Main()->AddDocument(nullptr, QString(), QByteArray()));
        // This document gets a size but no layer, so the missing layer is what AddDocument has to
        // refuse.
        KLDocumentInterface* empty = window.Documents().Create();
        empty->SetSize(QSize(10, 10));
        QVERIFY(!window.Main()->AddDocument(empty, QString(), QByteArray()));
        // A refusal must leave nothing behind: neither a sub-window nor an entry in the list.
        QVERIFY(!window.Main()->FindDocumentSubWindow(empty));
        QCOMPARE(DocumentsList()->GetItemCount(), 0);
    }

    // The first size fits the document area and stays at 1.0, where filling the area would enlarge
    // it. The second is larger than the area and has to be scaled down.
    void fitsWithoutEnlarging_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("actual");
        QTest::newRow("100 x 100") << QSize(100, 100) << true;
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << false;
    }

    void fitsWithoutEnlarging()
    {
        QFETCH(QSize, size);
        QFETCH(bool, actual);
        MainWindowFixture::Window window;
        KLDocumentInterface* document = window.MakeDocument(size, QStringLiteral("a.png"));
        QVERIFY(window.Main()->AddDocument(document, QString(), QByteArray()));
        VNDocumentView* view = DocumentsView(window.Main(), document);
        QVERIFY(view);
        QVERIFY(window.Main()->FindDocumentSubWindow(document)->IsMaximized());
        // The exact scale of the large picture depends on the size of the window, so only the
        // upper bound is checked. For the small one exactly 1.0 is expected, which rules out
        // enlarging.
        if (actual)
            QCOMPARE(view->GetScale(), 1.0);
        else
            QVERIFY(view->GetScale() < 1.0);
    }

    // Follows the list through its whole life: hidden while empty, shown with the first document,
    // newest entry at index 0, hidden again after the last close.
    void newestOnTopListShownAndHidden()
    {
        MainWindowFixture::Window window;
        KLDocumentsComboBox* list = DocumentsList();
        QVERIFY(list->isHidden());
        KLDocumentInterface* first = window.MakeDocument(QSize(20, 20), QStringLiteral("first.png"));
        KLDocumentInterface* second = window.MakeDocument(QSize(20, 20), QStringLiteral("second.png"));
        QVERIFY(window.Main()->AddDocument(first, QString(), QByteArray()));
        QVERIFY(!list->isHidden());
        QVERIFY(window.Main()->AddDocument(second, QString(), QByteArray()));
        QCOMPARE(list->GetItemCount(), 2);
        QCOMPARE(list->GetDocumentPointer(0), second);
        // The list shows the name without its suffix, \"second\", while the window title below
        // keeps the whole \"second.png\".
        QCOMPARE(list->GetDocumentName(0), QStringLiteral("second"));
        QCOMPARE(list->GetDocumentPointer(1), first);
        QCOMPARE(window.Main()->GetCurrentDocument(), second);
        QCOMPARE(window.Top()->windowTitle(), QStringLiteral("Varnex: second.png"));
        // The current document goes first, so the window has to fall back to the remaining one
        // before that is closed too.
        DocumentsClose(window.Main(), second);
        DocumentsClose(window.Main(), first);
        QCOMPARE(list->GetItemCount(), 0);
        QVERIFY(list->isHidden());
        QCOMPARE(window.Top()->windowTitle(), QStringLiteral("Varnex"));
    }

    // The document list opens tall enough for every entry, each whole, as far
    // as the screen reaches below it; only then does it scroll.
    void listShowsItsEntries_data()
    {
        QTest::addColumn<int>("documents");
        QTest::newRow("2 documents") << 2;
        QTest::newRow("20 documents") << 20;
    }

    void listShowsItsEntries()
    {
        QFETCH(int, documents);
        MainWindowFixture::Window window;
        for (int i = 0; i < documents; ++i)
            QVERIFY(window.Main()->AddDocument(window.MakeDocument(QSize(20, 20), QStringLiteral("d%1.png").arg(i)),
                                               QString(), QByteArray()));
        KLDocumentsComboBox* list = DocumentsList();
        QCOMPARE(list->GetItemCount(), documents);
        // The popup is placed relative to the window on the screen, so the window has to be
        // exposed before the click opens the list.
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        QTest::mouseClick(list, Qt::LeftButton);
        auto* entries = list->findChild<QListView*>();
        QVERIFY(entries && entries->isVisible());
        // The list view sits inside a top-level popup. Position and frame are read from that
        // popup, while the rows are measured in the view's viewport.
        QWidget* popup = entries->window();
        const QRect screen = list->screen()->availableGeometry();
        QVERIFY(screen.contains(popup->frameGeometry()));
        // Rows have no height until the view has laid them out, and a height of 0 would make the
        // comparison below hold for any number of documents.
        QTRY_VERIFY(entries->visualRect(entries->model()->index(0, 0)).height() > 0);
        const int rowHeight = entries->visualRect(entries->model()->index(0, 0)).height();
        // Works out whether all rows fit below the popup's top edge. QRect::bottom() is the last
        // row inside the rectangle, hence the + 1, and the popup's own borders are taken off. With
        // a screen bottom of 1079, a popup at y 100 and 2 pixels of border, 978 pixels remain: 20
        // rows of 40 need 800 and fit, 20 rows of 50 need 1000 and do not.
        if (rowHeight * documents <= screen.bottom() + 1 - popup->y() - (popup->height() - entries->viewport()->height()))
        {
            // When all rows fit, the viewport is exactly as tall as they are together, with no cut
            // row, no empty strip and no scroll bar.
            QCOMPARE(entries->viewport()->height(), rowHeight * documents);
            QVERIFY(!entries->verticalScrollBar()->isVisible());
        }
        else
        {
            // When they do not fit, the popup must use the screen down to its last row before it
            // starts to scroll.
            QCOMPARE(popup->frameGeometry().bottom(), screen.bottom());
            QTRY_VERIFY(entries->verticalScrollBar()->isVisible());
        }
        // The last entry lies whole inside the list, or scrolls into it.
        entries->scrollTo(entries->model()->index(documents - 1, 0));
        // Asking for the whole row rectangle makes a row cut off at the lower edge fail. The check
        // is repeated because the scrolling may take effect only after events are handled.
        QTRY_VERIFY(entries->viewport()->rect().contains(entries->visualRect(entries->model()->index(documents - 1, 0))));
        QVERIFY(!entries->horizontalScrollBar()->isVisible());
        // Closes the popup, which would otherwise still be open and hold the input while the
        // window is taken down.
        QTest::keyClick(popup, Qt::Key_Escape);
    }

    // A zoom typed into the document's zoom field keeps the view's centre on
    // the same point of the picture, as the zoom keys do.
    void typedZoomKeepsTheCentre_data()
    {
        // At 33 % the 1024 x 768 picture is about 338 x 253 pixels on the screen, at 100 % it has
        // its full size. The jump to 300 % is therefore tried from a small picture and from a
        // large one.
        QTest::addColumn<int>("from");
        QTest::newRow("from 33 %") << 33;
        QTest::newRow("from 100 %") << 100;
    }

    void typedZoomKeepsTheCentre()
    {
        QFETCH(int, from);
        MainWindowFixture::Window window;
        KLDocumentInterface* document = window.MakeDocument(QSize(1024, 768), QStringLiteral("centred.png"));
        QVERIFY(window.Main()->AddDocument(document, QString(), QByteArray()));
        VNDocumentView* view = DocumentsView(window.Main(), document);
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        // The same viewport point is mapped before and after the zoom, so the rounding inside
        // QRect::center() affects both results alike.
        const QPoint middle = view->viewport()->rect().center();
        // Scale takes a factor on top of the current scale, not a target, so the wanted value is
        // divided by the present one. From 0.5 to 33 % the factor is 0.33 / 0.5 = 0.66. The point
        // 512, 384 is the middle of the picture.
        view->Scale(from / 100.0 / view->GetScale(), QPointF(512, 384));
        // The division and multiplication may leave a value slightly off 0.33, so whole percents
        // are compared.
        QCOMPARE(qRound(view->GetScale() * 100), from);
        const QPointF before = view->mapToScene(middle);
        auto* field = window.Main()->FindDocumentSubWindow(document)->GetWidget()->findChild<QSpinBox*>(
            QStringLiteral("m_pScale"));
        QVERIFY(field);
        field->setFocus();
        // With the old text selected the typed digits replace it; otherwise 300 would be added to
        // what is already in the field.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("300"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(view->GetScale(), 3.0);
        const QPointF after = view->mapToScene(middle);
        // A view scrolls by whole screen pixels, so the centre cannot be met exactly. One unit of
        // the picture is three screen pixels at 300 %, which leaves room for that rounding but not
        // for a visible jump.
        QVERIFY2(qAbs(after.x() - before.x()) <= 1 && qAbs(after.y() - before.y()) <= 1,
                 qPrintable(QStringLiteral("the centre moved from %1, %2 to %3, %4")
                                .arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
    }

    // Enter in the zoom field gives the keys back to the canvas: the undo and
    // redo shortcuts typed next reach the document's history, not the field.
    void typedZoomGivesTheKeysBack()
    {
        // The plugin's own report is checked first, so a failed load shows up here and not as a
        // puzzling failure further down.
        MainWindowFixture::PluginWindow window(QStringLiteral(VARNEX_PLUGIN_PRIMETOOLS));
        QCOMPARE(window.PluginInfo(), QStringLiteral("Plugin OK."));

        // Width and height differ, so a turn by 90 degrees can be seen from the size alone: 200 x
        // 120 becomes 120 x 200.
        KLDocumentInterface* document = window->MakeDocument(QSize(200, 120), QStringLiteral("keys.png"), 0xFF3070B0u);
        QVERIFY(window->Main()->AddDocument(document, QString(), QByteArray()));
        VNDocumentView* view = DocumentsView(window->Main(), document);
        QVERIFY(view);
        // Widgets take the keyboard focus only in an active window. Exposure alone would not be
        // enough for the hasFocus checks and the keys sent to focusWidget().
        QVERIFY(QTest::qWaitForWindowActive(window->Top()));
        // Starts at 50 %, so that the typed 100 really changes the scale.
        view->Scale(0.5 / view->GetScale(), QPointF(100, 60));
        const QImage before = document->GetLayerQImage(1, QRect(QPoint(0, 0), document->GetSize()));

        auto* field = window->Main()->FindDocumentSubWindow(document)->GetWidget()->findChild<QSpinBox*>(
            QStringLiteral("m_pScale"));
        QVERIFY(field);
        // The click goes to the line edit inside the spin box, where a person would click. Its
        // focus proxy is the spin box, which is why the field itself is asked for the focus
        // afterwards.
        auto* text = field->findChild<QLineEdit*>();
        QVERIFY(text);
        QTest::mouseClick(text, Qt::LeftButton);
        QTRY_VERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(view->GetScale(), 1.0);
        // Both halves matter: the field has to let go of the focus, and the view has to be the one
        // that gets it. A focus landing elsewhere would leave the shortcuts without the document.
        QVERIFY(!field->hasFocus());
        QVERIFY(view->hasFocus());

        QMenu* image = window->Menu(QStringLiteral("I&mage"));
        QVERIFY(image);
        // EntriesNamed gives a list, and value(0) turns an empty one into a null pointer that the
        // next line catches.
        QAction* rotate = MainWindowFixture::EntriesNamed(image->actions(), QStringLiteral("Rotate 90 CW")).value(0);
        QVERIFY(rotate);
        QTRY_VERIFY(rotate->isEnabled());
        rotate->trigger();
        KeloUndoStack* history = view->GetHistory();
        // The rotation may finish after trigger() has returned. The step in the history is awaited
        // first, because a lock state read too early could be free simply because the work has not
        // begun.
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QTRY_COMPARE(document->GetSize(), QSize(120, 200));
        const QImage rotated = document->GetLayerQImage(1, QRect(QPoint(0, 0), document->GetSize()));

        // The keys as a person types them: to the widget with the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!document->GetLockState());
        QTRY_COMPARE(history->index(), 0);
        QTRY_COMPARE(document->GetSize(), QSize(200, 120));
        // Undo must bring back the layer's pixels as well as the size, so the whole image is
        // compared with the one taken before the rotation.
        QCOMPARE(document->GetLayerQImage(1, QRect(QPoint(0, 0), document->GetSize())), before);

        // Redo's key follows the platform (Ctrl+Shift+Z or Ctrl+Y): the one
        // the Edit menu shows.
        QTest::keySequence(QApplication::focusWidget(), window->Menu(QStringLiteral("&Edit"))->actions().at(1)->shortcut());
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->index(), 1);
        QTRY_COMPARE(document->GetSize(), QSize(120, 200));
        QCOMPARE(document->GetLayerQImage(1, QRect(QPoint(0, 0), document->GetSize())), rotated);
    }

    // Only the last suffix is split off and shown in capitals: \"photo.final.jpg\" gives
    // \"photo.final\" and \"JPG\". Without a suffix the info ends after the size, with no comma,
    // and a path is cut down to its file name.
    void infoTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("info");
        QTest::newRow("suffix") << "photo.final.jpg" << "photo.final" << "640x480,  JPG";
        QTest::newRow("no suffix") << "Untitled-1" << "Untitled-1" << "640x480";
        QTest::newRow("path") << "/tmp/a b/x.tif" << "x" << "640x480,  TIF";
    }

    void infoTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, info);
        MainWindowFixture::Window window;
        KLDocumentInterface* document = window.MakeDocument(QSize(640, 480), QStringLiteral("start.png"));
        QVERIFY(window.Main()->AddDocument(document, QString(), QByteArray()));
        // The name is changed after the document was added, so the new text can reach the entry
        // only through the change being passed on to the list.
        document->SetDocumentName(name);
        QCOMPARE(DocumentsList()->GetDocumentName(0), shown);
        QCOMPARE(DocumentsList()->GetDocumentInfo(0), info);
        document->SetSize(QSize(10, 20));
        // A new size must replace only the size part: \"640x480,  JPG\" becomes \"10x20,  JPG\".
        QCOMPARE(DocumentsList()->GetDocumentInfo(0), QString(info).replace(QStringLiteral("640x480"), QStringLiteral("10x20")));
    }

    // Covers the path and raw settings kept for each added document, and which of these paths
    // enter the recent files. One document has a file on disk, one has a path without a file, and
    // one is not added at all.
    void recordsAndRecentFiles()
    {
        MainWindowFixture::Window window;
        QTemporaryDir folder;
        const QString existing = folder.filePath(QStringLiteral("kept.png"));
        QVERIFY(QImage(4, 4, QImage::Format_ARGB32).save(existing));
        const QString missing = folder.filePath(QStringLiteral("gone.png"));
        KLDocumentInterface* opened = window.MakeDocument(QSize(20, 20), QStringLiteral("kept.png"));
        KLDocumentInterface* lost = window.MakeDocument(QSize(20, 20), QStringLiteral("gone.png"));
        KLDocumentInterface* stranger = window.MakeDocument(QSize(20, 20), QStringLiteral("x.png"));
        QVERIFY(window.Main()->AddDocument(opened, existing, QByteArray("raw")));
        QVERIFY(window.Main()->AddDocument(lost, missing, QByteArray()));
        // The missing file was added last, yet the existing one is at the front, because a path
        // without a file is left out when a document is added.
        QCOMPARE(VNRecentManager::GetRecent().value(0), existing);
        QVERIFY(!VNRecentManager::GetRecent().contains(missing));

        // Both variables start with a recognisable value, so a failed lookup that clears or
        // overwrites them is noticed.
        QString path = QStringLiteral("untouched");
        QByteArray settings("untouched");
        QVERIFY(!window.Main()->GetDocumentPath(stranger, path, settings));
        QCOMPARE(path, QStringLiteral("untouched"));
        QCOMPARE(settings, QByteArray("untouched"));
        QVERIFY(window.Main()->GetDocumentPath(opened, path, settings));
        QCOMPARE(path, existing);
        QCOMPARE(settings, QByteArray("raw"));

        // Taken as a copy, so the refused call below can be shown to leave the order and the
        // content of the recent files alone.
        const QStringList recent = VNRecentManager::GetRecent();
        QVERIFY(!window.Main()->SetDocumentPath(stranger, QStringLiteral("/tmp/other.png"), QByteArray()));
        QCOMPARE(VNRecentManager::GetRecent(), recent);
        QVERIFY(window.Main()->SetDocumentPath(lost, existing + QStringLiteral(".tif"), QByteArray("t")));
        // Unlike adding, setting a path puts it at the front although this test never creates that
        // file.
        QCOMPARE(VNRecentManager::GetRecent().value(0), existing + QStringLiteral(".tif"));

        // The record goes with its document.
        DocumentsClose(window.Main(), lost);
        // The record may be dropped somewhat later than the sub-window, so the lookup is repeated
        // until it fails.
        QTRY_VERIFY(!window.Main()->GetDocumentPath(lost, path, settings));
    }

    // Reverting needs a file, a modified state of 1 and an unlocked document. The first row meets
    // all three, and each other row takes away exactly one.
    void revert_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("can");
        QTest::newRow("modified file") << true << 1 << false << true;
        QTest::newRow("unmodified") << true << 0 << false << false;
        QTest::newRow("never saved") << false << 1 << false << false;
        QTest::newRow("locked") << true << 1 << true << false;
    }

    void revert()
    {
        QFETCH(bool, withFile);
        QFETCH(int, state);
        QFETCH(bool, locked);
        QFETCH(bool, can);
        MainWindowFixture::Window window;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("r.png"));
        QVERIFY(QImage(4, 4, QImage::Format_ARGB32).save(path));
        KLDocumentInterface* document = window.MakeDocument(QSize(20, 20), QStringLiteral("r.png"));
        QVERIFY(window.Main()->AddDocument(document, withFile ? path : QString(), QByteArray()));
        // The entry is fetched before the state changes, so the checks below also show that it
        // follows the document without being looked up again.
        QAction* revert = window.Entry("&File", "Re&vert");
        document->SetDocumentState(state);
        if (locked)
            document->Lock();
        // The window's answer and the menu entry are compared separately, since the entry could
        // keep an outdated state while the function already answers correctly.
        QCOMPARE(window.Main()->CanRevertCurrentDocument(), can);
        QCOMPARE(revert->isEnabled(), can);
        // Once unlocked, the fourth row is in the same condition as the first. In these two rows
        // only the removed file can then turn the answer to no.
        if (locked)
            document->Unlock();
        // A deleted file cannot be reverted to.
        QFile::remove(path);
        QVERIFY(!window.Main()->CanRevertCurrentDocument());
    }

    // A locked document switches off undo, redo, the entries that would open or leave something,
    // the list and the document area. Unlocking has to restore what the undo stack says, not
    // simply enable everything.
    void lockFollowsTheStack()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* document = window.MakeDocument(QSize(20, 20), QStringLiteral("l.png"));
        QVERIFY(window.Main()->AddDocument(document, QString(), QByteArray()));
        // Without a step Undo would be disabled anyway and could not show the effect of the lock.
        DocumentsView(window.Main(), document)->GetHistory()->push(new DocumentsTestCommand(QStringLiteral("Paint")));
        // The trailing spaces belong to the entry's text, so the lookup needs them too.
        QAction* undo = window.Entry("&Edit", "Undo Paint     ");
        QVERIFY(undo);
        // Redo is taken by its position, index 1, because its text changes with the stack.
        QAction* redo = window.Menu("&Edit")->actions().at(1);
        QAction* newFile = window.Entry("&File", "New file");
        QAction* exit = window.Entry("&File", "E&xit");
        QAction* batch = window.Entry("Module", "Batch processing");
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        QVERIFY(document->Lock());
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QVERIFY(!newFile->isEnabled());
        QVERIFY(!exit->isEnabled());
        QVERIFY(!batch->isEnabled());
        QVERIFY(!DocumentsList()->isEnabled());
        QVERIFY(KLDocumentManager::GetDocumentArea()->IsBlocked());

        QVERIFY(document->Unlock());
        QVERIFY(undo->isEnabled());
        // There is nothing to redo, so this entry stays disabled after the unlock while Undo comes
        // back.
        QVERIFY(!redo->isEnabled());
        QVERIFY(newFile->isEnabled());
        QVERIFY(exit->isEnabled());
        QVERIFY(batch->isEnabled());
        QVERIFY(DocumentsList()->isEnabled());
        QVERIFY(!KLDocumentManager::GetDocumentArea()->IsBlocked());
    }

    // Checks that the two entries name the step they would act on, fall back to the bare words
    // when there is none, and obey attaching and detaching of the stack.
    void undoTextsAndAttachTwice()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* document = window.MakeDocument(QSize(20, 20), QStringLiteral("u.png"));
        QVERIFY(window.Main()->AddDocument(document, QString(), QByteArray()));
        KeloUndoStack* stack = DocumentsView(window.Main(), document)->GetHistory();
        // Both entries are picked by position and kept, because their texts are what changes
        // during the test.
        QAction* undo = window.Menu("&Edit")->actions().at(0);
        QAction* redo = window.Menu("&Edit")->actions().at(1);
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        stack->push(new DocumentsTestCommand(QStringLiteral("Brush")));
        QCOMPARE(undo->text(), QStringLiteral("Undo Brush     "));
        QVERIFY(undo->isEnabled());
        undo->trigger();
        // The only step is now undone, so its name moves from the Undo entry to the Redo entry.
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        QVERIFY(!undo->isEnabled());
        QCOMPARE(redo->text(), QStringLiteral("Redo Brush     "));
        QVERIFY(redo->isEnabled());

        // Attaching the watched stack again connects nothing twice.
        VNDocumentWidget* widget = qobject_cast<VNDocumentWidget*>(window.Main()->FindDocumentSubWindow(document)->GetWidget());
        window.Main()->AttachHistory(widget, true);
        redo->trigger();
        QCOMPARE(undo->text(), QStringLiteral("Undo Brush     "));
        QCOMPARE(redo->text(), QStringLiteral("Redo"));
        QCOMPARE(stack->index(), 1);

        // A step named with an "&" shows it, without a mnemonic.
        stack->push(new DocumentsTestCommand(QStringLiteral("Black & White")));
        QCOMPARE(undo->text(), QStringLiteral("Undo Black && White     "));
        // In a menu text \"&&\" stands for one visible ampersand, while a single one would mark
        // the next character as a shortcut. The empty mnemonic confirms that none was made.
        QVERIFY(QKeySequence::mnemonic(undo->text()).isEmpty());
        undo->trigger();
        QCOMPARE(redo->text(), QStringLiteral("Redo Black && White     "));
        redo->trigger();
        // Two steps were pushed, the second was undone and redone: the index went 2, 1, 2.
        QCOMPARE(stack->index(), 2);

        // The stack still stands at index 2 with steps to undo. The entries must go blank all the
        // same, since they no longer follow it.
        window.Main()->AttachHistory(widget, false);
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
    }

    // Closing the only document lets its stack go: Undo stays disabled, and
    // a later stack at any address drives the entries again.
    void closingTheOnlyDocumentLeavesUndoDisabled()
    {
        MainWindowFixture::Window window;
        // This one action outlives the documents of all three rounds, so anything left over from a
        // closed stack would show in it.
        QAction* undo = window.Menu("&Edit")->actions().at(0);
        // A new stack can be given the memory of the one just deleted. Repeating the round makes
        // it likely that a leftover pointer would match and the new stack be taken for one already
        // connected.
        for (int round = 0; round < 3; ++round)
        {
            KLDocumentInterface* document = window.MakeDocument(QSize(20, 20), QStringLiteral("u.png"));
            QVERIFY(window.Main()->AddDocument(document, QString(), QByteArray()));
            DocumentsView(window.Main(), document)->GetHistory()->push(new DocumentsTestCommand(QStringLiteral("Step")));
            QVERIFY(undo->isEnabled());
            QCOMPARE(undo->text(), QStringLiteral("Undo Step     "));
            // The helper also carries out the deferred deletes, so the checks below run with the
            // widget's deletion already handled.
            DocumentsClose(window.Main(), document);
            QVERIFY(!undo->isEnabled());
            QCOMPARE(undo->text(), QStringLiteral("Undo"));
        }
    }

    // Closing a window in the background must remove its own entry, at index 1 here, and not the
    // current one at index 0.
    void closingANonCurrentWindowDropsItsEntry()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* first = window.MakeDocument(QSize(20, 20), QStringLiteral("first.png"));
        KLDocumentInterface* second = window.MakeDocument(QSize(20, 20), QStringLiteral("second.png"));
        QVERIFY(window.Main()->AddDocument(first, QString(), QByteArray()));
        QVERIFY(window.Main()->AddDocument(second, QString(), QByteArray()));
        QCOMPARE(window.Main()->GetCurrentDocument(), second);
        DocumentsClose(window.Main(), first);
        QCOMPARE(DocumentsList()->GetItemCount(), 1);
        QCOMPARE(DocumentsList()->GetDocumentPointer(0), second);
        QCOMPARE(window.Main()->GetCurrentDocument(), second);
    }

    // Close All shuts several windows in a row, during which the current document may change. At
    // the end there must be neither an entry nor a current document.
    void closeAllOfThreeHidesTheList()
    {
        MainWindowFixture::Window window;
        for (const QString& name : {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")})
            QVERIFY(window.Main()->AddDocument(window.MakeDocument(QSize(20, 20), name), QString(), QByteArray()));
        window.Entry("&File", "Close All")->trigger();
        // The windows were closed through the menu and not through the helper, so their deferred
        // deletes have to be sent here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(DocumentsList()->GetItemCount(), 0);
        QVERIFY(DocumentsList()->isHidden());
        QVERIFY(!window.Main()->GetCurrentDocument());
    }

    // Documents and batches share the list and the sub-window area, but only one of them is
    // current. With a batch in front there is no current document, and entries that need one are
    // disabled.
    void batchActivation()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* document = window.MakeDocument(QSize(20, 20), QStringLiteral("d.png"));
        QVERIFY(window.Main()->AddDocument(document, QString(), QByteArray()));
        // The starting point: with a document in front the entry is enabled, so the later check
        // shows a real change.
        QVERIFY(window.Entry("&File", "File properties")->isEnabled());
        window.Entry("Module", "Batch processing")->trigger();
        KLBatchDocument* batch = window.Main()->GetCurrentBatchDocument();
        QVERIFY(batch);
        QVERIFY(!window.Main()->GetCurrentDocument());
        QCOMPARE(batch->GetDocumentName(), QStringLiteral("UntitledBatch-1"));
        QCOMPARE(batch->ModificationState(), 0);
        QCOMPARE(window.Top()->windowTitle(), QStringLiteral("Varnex: UntitledBatch-1"));
        QVERIFY(!window.Entry("&File", "File properties")->isEnabled());
        QVERIFY(!window.Entry("&File", "Re&vert")->isEnabled());
        QVERIFY(!window.Entry("I&mage", "Duplicate image  ")->isEnabled());
        QCOMPARE(DocumentsList()->GetBatchPointer(0), batch);
        // Batch names count on their own: with UntitledBatch-1 open the next is UntitledBatch-2.
        QCOMPARE(window.Main()->MakeNewBatchName(), QStringLiteral("UntitledBatch-2"));
        // A new batch has a record with an empty path. Starting from \"x\" tells this success,
        // which empties the variable, from a failed lookup, which leaves it as it was.
        QString path = QStringLiteral("x");
        QVERIFY(window.Main()->GetBatchDocumentPath(batch, path));
        QVERIFY(path.isEmpty());
        QVERIFY(window.Main()->SetBatchDocumentPath(batch, QStringLiteral("/tmp/b.batch")));
        QVERIFY(window.Main()->GetBatchDocumentPath(batch, path));
        QCOMPARE(path, QStringLiteral("/tmp/b.batch"));

        // Choosing the document's entry brings its sub-window back.
        DocumentsList()->SetCurrentIndex(DocumentsList()->IndexOf(document));
        QCOMPARE(window.Main()->GetCurrentDocument(), document);
        // The chosen entry has moved to the top, where the batch stood before. Code that keeps an
        // index across an activation would point at the wrong entry.
        QCOMPARE(DocumentsList()->GetDocumentPointer(0), document);
    }

    // The batch page opened with no document before it fills the area as
    // every page does, with the title bar buttons of a full page.
    void batchPageOpenedFirstFillsTheArea()
    {
        MainWindowFixture::Window window;
        KLMdiAreaWidget* area = KLDocumentManager::GetDocumentArea();
        // With nothing open the area is in its normal state, so the page cannot simply take over a
        // maximized state from an earlier one.
        QCOMPARE(area->GetState(), KLMdiAreaWidget::Normal);
        window.Entry("Module", "Batch processing")->trigger();
        QVERIFY(window.Main()->GetCurrentBatchDocument());
        KLMdiSubWindow* page = area->ActiveSubWindow();
        QVERIFY(page);
        QVERIFY(page->IsMaximized());
        QCOMPARE(area->GetState(), KLMdiAreaWidget::Maximized);
        // The state changes at once, but the geometry may follow with later events, hence the
        // repeated comparison.
        QTRY_COMPARE(page->geometry(), area->viewport()->rect());
        const auto* restore = page->findChild<QToolButton*>(QStringLiteral("RESTOREBUTTON"));
        const auto* maximize = page->findChild<QToolButton*>(QStringLiteral("MAXIMIZEBUTTON"));
        // isVisibleTo asks whether the button would show if the page did, so the result does not
        // depend on the window being on the screen. A full page offers Restore and hides Maximize.
        QVERIFY(restore && restore->isVisibleTo(page));
        QVERIFY(maximize && !maximize->isVisibleTo(page));
    }

    void styleThumbnails()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* document = window.MakeDocument(QSize(20, 20), QStringLiteral("s.png"));
        QVERIFY(window.Main()->AddDocument(document, QString(), QByteArray()));
        KLDocumentModel* model = document->GetModel();
        // The small red image stands in for neither thumbnail. If it is still in the entry after a
        // signal, the signal was ignored; if it is gone, the entry was refreshed.
        QImage marker(3, 3, QImage::Format_ARGB32);
        marker.fill(Qt::red);
        document->EnableStyle(true);
        QTRY_VERIFY(document->GetStyleState());
        // The thumbnails are made again in jobs of their own after the switch.
        QTRY_COMPARE(DocumentsList()->GetThumbnail(0), model->GetStyledThumbnail());
        // While the style is on, only the styled thumbnail reaches the entry.
        DocumentsList()->SetThumbnail(0, marker);
        // The signal is emitted by hand, so the test decides which of the two arrives and needs no
        // change to the picture.
        emit model->DocumentThumbnailChanged();
        QCOMPARE(DocumentsList()->GetThumbnail(0), marker);
        emit model->StyledThumbnailChanged();
        QCOMPARE(DocumentsList()->GetThumbnail(0), model->GetStyledThumbnail());
        document->EnableStyle(false);
        QTRY_VERIFY(!document->GetStyleState());
        // After the switch back the roles are reversed: the plain thumbnail is shown, and the
        // signal for the styled one has to be ignored.
        QTRY_COMPARE(DocumentsList()->GetThumbnail(0), model->GetDocumentThumbnail());
        DocumentsList()->SetThumbnail(0, marker);
        emit model->StyledThumbnailChanged();
        QCOMPARE(DocumentsList()->GetThumbnail(0), marker);
        emit model->DocumentThumbnailChanged();
        QCOMPARE(DocumentsList()->GetThumbnail(0), model->GetDocumentThumbnail());
    }

    void minimizedEntryChosen()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* first = window.MakeDocument(QSize(20, 20), QStringLiteral("a.png"));
        KLDocumentInterface* second = window.MakeDocument(QSize(20, 20), QStringLiteral("b.png"));
        QVERIFY(window.Main()->AddDocument(first, QString(), QByteArray()));
        QVERIFY(window.Main()->AddDocument(second, QString(), QByteArray()));
        KLMdiSubWindow* firstWindow = window.Main()->FindDocumentSubWindow(first);
        // New pages open maximized. Showing one normally takes the whole area out of that state,
        // so that the other window can be minimized on its own.
        window.Main()->FindDocumentSubWindow(second)->ShowNormal();
        QCOMPARE(KLDocumentManager::GetDocumentArea()->GetState(), KLMdiAreaWidget::Normal);
        firstWindow->ShowMinimized();
        QVERIFY(firstWindow->IsMinimized());
        // Choosing an entry has to restore a minimized window as well as make it current, or the
        // user would see no picture.
        DocumentsList()->SetCurrentIndex(DocumentsList()->IndexOf(first));
        QCOMPARE(window.Main()->GetCurrentDocument(), first);
        QVERIFY(!firstWindow->IsMinimized());
    }

    // Slots reached without their sender, or with indexes of no entry, do
    // nothing.
    void wrongSendersAndIndexes()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* document = window.MakeDocument(QSize(20, 20), QStringLiteral("w.png"));
        QVERIFY(window.Main()->AddDocument(document, QString(), QByteArray()));
        const QString name = DocumentsList()->GetDocumentName(0);
        const QString info = DocumentsList()->GetDocumentInfo(0);
        // invokeMethod calls the slot directly, so there is no sender to tell which document
        // changed. Its result only says that a slot of this name and signature was found; whether
        // the slot did anything is checked at the end.
        QVERIFY(QMetaObject::invokeMethod(window.Main(), "OnDocumentNameChanged", Q_ARG(QString, QStringLiteral("z.jpg"))));
        QVERIFY(QMetaObject::invokeMethod(window.Main(), "OnDocumentSizeChanged", Q_ARG(QSize, QSize(1, 1))));
        QVERIFY(QMetaObject::invokeMethod(window.Main(), "OnDocumentStyleStateChanged", Q_ARG(bool, true)));
        QVERIFY(QMetaObject::invokeMethod(window.Main(), "OnDocumentThumbnailChanged"));
        QVERIFY(QMetaObject::invokeMethod(window.Main(), "OnBatchDocumentNameChanged", Q_ARG(QString, QStringLiteral("b"))));
        // With one entry the only valid index is 0. The three values lie below the range, just
        // past its end and far beyond it.
        for (int index : {-5, 1, 99})
            QVERIFY(QMetaObject::invokeMethod(window.Main(), "OnDocumentListIndexChanged", Q_ARG(int, index)));
        QCOMPARE(DocumentsList()->GetItemCount(), 1);
        QCOMPARE(DocumentsList()->GetDocumentName(0), name);
        QCOMPARE(DocumentsList()->GetDocumentInfo(0), info);
        QCOMPARE(window.Main()->GetCurrentDocument(), document);
    }

    void managerRelaysOncePerActivation()
    {
        MainWindowFixture::Window window;
        KLDocumentManager* manager = KLDocumentManager::Instance();
        QVERIFY(manager);
        // The spy is set up before the first document, so its count includes that activation.
        QSignalSpy changed(manager, &KLDocumentManager::CurrentDocumentChanged);
        KLDocumentInterface* first = window.MakeDocument(QSize(20, 20), QStringLiteral("a.png"));
        KLDocumentInterface* second = window.MakeDocument(QSize(20, 20), QStringLiteral("b.png"));
        QVERIFY(manager->AddDocument(first, QString(), QByteArray()));
        // Adding creates a window, an entry and an activation, yet the manager must report a
        // single change for all of it.
        QCOMPARE(changed.count(), 1);
        QVERIFY(manager->AddDocument(second, QString(), QByteArray()));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(manager->GetCurrentDocument(), second);
        // Activation through the list has to be reported once too, although it changes both the
        // list and the sub-window.
        DocumentsList()->SetCurrentIndex(DocumentsList()->IndexOf(first));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(manager->GetCurrentDocument(), first);
        QVERIFY(!manager->GetCurrentBatchDocument());
        // Neither a.png nor b.png takes up a number, so counting starts at 1.
        QCOMPARE(manager->MakeNewDocumentName(), QStringLiteral("Untitled-1"));
    }

    void managerWithoutWindowAnswersNothing()
    {
        MainWindowFixture::Window window(false);
        DocumentFixture& documents = window.Documents();
        // Built with null for both arguments, this manager has no window to pass its calls to.
        // Each call must then answer false, null or empty and leave the output path alone.
        KLApplicationDocumentManager manager(nullptr, nullptr);
        QSignalSpy changed(&manager, &KLDocumentManager::CurrentDocumentChanged);
        KLDocumentInterface* document = documents.CreateWithLayers(QSize(4, 4), {0xFF000000u});
        KLBatchDocument batch(nullptr);
        QString path = QStringLiteral("x");
        QByteArray settings("y");
        QVERIFY(!manager.AddDocument(document, QString(), QByteArray()));
        QVERIFY(!manager.AddBatchDocument(&batch, QString()));
        QVERIFY(!manager.SetDocumentPath(document, QStringLiteral("p"), QByteArray()));
        QVERIFY(!manager.SetBatchDocumentPath(&batch, QStringLiteral("p")));
        QVERIFY(!manager.GetDocumentPath(document, path, settings));
        QVERIFY(!manager.GetBatchDocumentPath(&batch, path));
        QCOMPARE(path, QStringLiteral("x"));
        QVERIFY(!manager.GetCurrentDocument());
        QVERIFY(!manager.GetCurrentBatchDocument());
        QVERIFY(manager.MakeNewDocumentName().isEmpty());
        // Refused calls must not announce a change of document.
        QCOMPARE(changed.count(), 0);
    }

    // The next name takes the lowest free number: with 1 and 3 open it is 2. The comparison minds
    // the case, so \"untitled-2\" does not occupy Untitled-2, and batch names do not count.
    void documentNames_data()
    {
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList() << "Untitled-1";
        QTest::newRow("1 and 3") << QStringList{"Untitled-1", "Untitled-3"} << "Untitled-2";
        QTest::newRow("case") << QStringList{"Untitled-1", "untitled-2"} << "Untitled-2";
        QTest::newRow("others") << QStringList{"photo.png"} << "Untitled-1";
        QTest::newRow("batch name") << QStringList{"UntitledBatch-1"} << "Untitled-1";
    }

    void documentNames()
    {
        QFETCH(QStringList, open);
        QFETCH(QString, next);
        MainWindowFixture::Window window;
        for (const QString& name : open)
            QVERIFY(window.Main()->AddDocument(window.MakeDocument(QSize(8, 8), name), QString(), QByteArray()));
        QCOMPARE(window.Main()->MakeNewDocumentName(), next);
        // A document named like a batch does not take the batch's name.
        QCOMPARE(window.Main()->MakeNewBatchName(), QStringLiteral("UntitledBatch-1"));
    }

    // Colours pass both ways between the application and the colour control, and the control's
    // mode decides whether the image colours or the mask colours are meant. The counts of 1 show
    // that a change is not sent back and forth.
    void colourRelays()
    {
        MainWindowFixture::Window window;
        KLColorControl* control = window.Main()->findChild<KLColorControl*>();
        QVERIFY(control);
        VNApplication* application = VNApplication::GetInstance();
        QSignalSpy background(application, &VNApplication::BackgroundChanged);
        QSignalSpy foreground(application, &VNApplication::ForegroundChanged);
        QSignalSpy maskBackground(application, &VNApplication::MaskBackgroundChanged);
        QSignalSpy maskForeground(application, &VNApplication::MaskForegroundChanged);
        // The signal is overloaded, and the empty qOverload picks the version without arguments.
        QSignalSpy controlBackground(control, qOverload<>(&KLColorControl::BackgroundChanged));

        VNApplication::SetBackground(QColor(10, 20, 30));
        QCOMPARE(control->GetBackground(), QColor(10, 20, 30));
        QCOMPARE(background.count(), 1);
        QCOMPARE(controlBackground.count(), 1);

        control->SetForeground(QColor(1, 2, 3));
        QCOMPARE(VNApplication::GetForeground(), QColor(1, 2, 3));
        QCOMPARE(foreground.count(), 1);

        // Mask mode: picks reach the mask colours and nothing else.
        const QColor imageBackground = VNApplication::GetBackground();
        // From here on the control shows and edits the mask colours. The image background is
        // remembered above so that it can be shown to stay the same.
        control->SetMode(1);
        control->SetBackground(QColor(200, 200, 200));
        QCOMPARE(VNApplication::GetMaskBackground(), QColor(200, 200, 200));
        QCOMPARE(VNApplication::GetBackground(), imageBackground);
        QCOMPARE(maskBackground.count(), 1);
        // Still the one change from the start: the pick in mask mode sent no signal for the image
        // background.
        QCOMPARE(background.count(), 1);
        VNApplication::SetMaskForeground(QColor(50, 50, 50));
        QCOMPARE(control->GetForeground(), QColor(50, 50, 50));
        QCOMPARE(maskForeground.count(), 1);
        // Image colours set elsewhere leave the mask view alone.
        VNApplication::SetForeground(QColor(9, 9, 9));
        QCOMPARE(control->GetForeground(), QColor(50, 50, 50));
    }

    void duplicate()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* source = window.MakeDocument(QSize(30, 20), QStringLiteral("src.png"));
        QVERIFY(window.Main()->AddDocument(source, QStringLiteral("/nowhere/src.png"), QByteArray("settings")));
        KeloUndoStack* stack = DocumentsView(window.Main(), source)->GetHistory();
        // A delayed step waits outside the history, so the count is still 0. Duplicating has to
        // bring it in first, which is why the count is 1 right after the trigger.
        stack->pushDelayed(new DocumentsTestCommand(QStringLiteral("Pending")));
        QCOMPARE(stack->count(), 0);
        window.Entry("I&mage", "Duplicate image  ")->trigger();
        QCOMPARE(stack->count(), 1);
        KLDocumentInterface* copy = window.Main()->GetCurrentDocument();
        QVERIFY(copy && copy != source);
        // The copy has no file of its own yet, so it starts out as modified.
        QCOMPARE(copy->GetDocumentState(), 1);
        QCOMPARE(copy->GetSize(), QSize(30, 20));
        QVERIFY(copy->GetDocumentName() != source->GetDocumentName());
        QString path = QStringLiteral("x");
        QByteArray settings;
        QVERIFY(window.Main()->GetDocumentPath(copy, path, settings));
        // The copy takes over the settings but not the path. Keeping the path would tie two
        // documents to the same file.
        QVERIFY(path.isEmpty());
        QCOMPARE(settings, QByteArray("settings"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so moc's output has to be included after the class
// definition; without it the meta object would be missing when linking.
VARNEX_TEST_MAIN(TestMainWindowDocuments)
#include "tst_mainwindowdocuments.moc"
