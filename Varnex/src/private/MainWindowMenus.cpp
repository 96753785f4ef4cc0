// The main window's own menu entries, the main tool bar's buttons and the
// document list, and the wiring of Undo and Redo to the current view's stack.
#include "mainwindow.h"

#include "KLDocumentArea.h"
#include "KLDocumentInterface.h"
#include "KLDocumentsComboBox.h"
#include "KLFileInfoDialog.h"
#include "KLMainToolBarManager.h"
#include "KLMdiSubWindow.h"
#include "KeloUndoStack.h"
#include "MainWindowPrivate.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNIconHelper.h"
#include "VNMenuManager.h"
#include "VNRecentManager.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QToolButton>

namespace
{
// An entry of the main window: text, shortcut in the application-wide
// context, enabled state and slot.
template <typename Slot>
QAction* MenusEntry(MainWindow* window, VNMenuManager::MenuRole role, int position, const QString& text,
                    const QKeySequence& key, bool enabled, Slot slot)
{
    // A position already taken (by an earlier window of this run) leaves the
    // command out of the menu but keeps it working.
    QAction* action = VNMenuManager::CreateAction(role, position);
    // The window becomes the parent of this action, so callers get a usable pointer in either case
    // and may set icons or enabled state on it without a test.
    if (!action)
        action = new QAction(window);
    action->setText(text);
    if (!key.isEmpty())
    {
        action->setShortcut(key);
        // With this context the key works while any window of the application is active, not just
        // the main one.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    // Entries that need a document or an undo step are created disabled and switched on later.
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, window, slot);
    return action;
}

void MenusSeparator(VNMenuManager::MenuRole role, int position)
{
    // A position already taken simply goes without its separator; unlike a command, it needs no
    // replacement.
    if (QAction* separator = VNMenuManager::CreateAction(role, position))
        separator->setSeparator(true);
}

// The step's name stands as itself: an "&" in it ("Black & White") marks no
// mnemonic.
QString MenusHistoryText(const QString& word, const QString& prefix, const QString& text)
{
    // An empty text gives the bare word without padding. For a step named "Crop", the prefix "Undo
    // " already brings its own space and the result is "Undo Crop" followed by five spaces.
    return text.isEmpty() ? word : prefix + VNMenuManager::EntryText(text) + QStringLiteral("     ");
}
} // namespace

// Builds the menus from left to right and makes each top menu before the entries that use its
// role. Adjust, Select, Filter and View get no entries here. The tool bar extras come last.
void MainWindow::CreateMenus()
{
    CreateFileMenu();
    CreateEditMenu();

    d->MakeTopMenu(VNMenuManager::ImageMenu, tr("I&mage"));
    d->m_pDuplicate = MenusEntry(this, VNMenuManager::ImageMenu, 0, tr("Duplicate image  "),
                                 QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_A), false, &MainWindow::onDuplicateDocument);

    d->MakeTopMenu(VNMenuManager::AdjustMenu, tr("A&djust"));
    d->MakeTopMenu(VNMenuManager::SelectMenu, tr("&Select"));
    d->MakeTopMenu(VNMenuManager::FilterMenu, tr("Filter"));

    d->MakeTopMenu(VNMenuManager::ModuleMenu, tr("Module"));
    d->m_pBatch = MenusEntry(this, VNMenuManager::ModuleMenu, 5, tr("Batch processing"), QKeySequence(), true,
                             &MainWindow::OnBatchNew);
    d->m_pBatch->setIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:batch-icon.png")));
    MenusSeparator(VNMenuManager::ModuleMenu, 4);
    // The button is built from the batch action, so the action has to exist first. Its key is
    // repeated in SaveToolbarButtons.
    if (d->m_pMainToolBar)
        d->m_pNewBatchButton = d->MakeToolBarButton(this, d->m_pBatch, false, 600, QStringLiteral("ToolbarButton/NewBatch"), true);

    d->MakeTopMenu(VNMenuManager::ViewMenu, tr("&View"));

    d->MakeTopMenu(VNMenuManager::SettingsMenu, tr("Se&ttings"));
    d->m_pPreferences = MenusEntry(this, VNMenuManager::SettingsMenu, 2, tr("Preferences"), QKeySequence(Qt::Key_F11),
                                   true, &MainWindow::showPreferences);

    CreateWindowMenu();
    CreateHelpMenu();
    CreateToolBarExtras();
}

void MainWindow::CreateFileMenu()
{
    d->MakeTopMenu(VNMenuManager::FileMenu, tr("&File"));
    // The standard key follows the platform's own binding for New, unlike the fixed keys of Revert
    // and Close below.
    d->m_pNewFile = MenusEntry(this, VNMenuManager::FileMenu, 0, tr("New file"), QKeySequence(QKeySequence::New), true,
                               &MainWindow::OnFileNew);
    d->m_pNewFile->setIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:file_new.png")));
    if (d->m_pMainToolBar)
        d->m_pNewFileButton = d->MakeToolBarButton(d->m_pMainToolBar, d->m_pNewFile, false, 100,
                                                   QStringLiteral("ToolbarButton/NewFile"), true);
    // Starts disabled, like File properties below, as both act on an open document.
    d->m_pRevert = MenusEntry(this, VNMenuManager::FileMenu, 4, tr("Re&vert"), QKeySequence(Qt::Key_F12), false,
                              &MainWindow::OnDocumentRevert);
    d->m_pFileProperties = MenusEntry(this, VNMenuManager::FileMenu, 7, tr("File properties"), QKeySequence(), false,
                                      &MainWindow::ShowFileInfo);
    d->m_pRecentMenu = VNMenuManager::CreateMenu(VNMenuManager::FileMenu, 3);
    // If the position is taken, a menu owned by the window stands in, so setTitle here and
    // UpdateRecentMenu later still have a menu to work on.
    if (!d->m_pRecentMenu)
        d->m_pRecentMenu = new QMenu(this);
    d->m_pRecentMenu->setTitle(tr("Recent files"));
    d->m_pClose = MenusEntry(this, VNMenuManager::FileMenu, 124, tr("Close"), QKeySequence(QStringLiteral("Ctrl+F4")),
                             true, &MainWindow::Close);
    // An entry made by MenusEntry carries a single key, so a second one needs its own shortcut
    // tied to the same action: here Ctrl+W beside Ctrl+F4.
    d->m_pCloseExtra = d->MakeExtraShortcut(QKeySequence(Qt::CTRL + Qt::Key_W), d->m_pClose);
    d->m_pCloseAll = MenusEntry(this, VNMenuManager::FileMenu, 125, tr("Close All"),
                                QKeySequence(QStringLiteral("Ctrl+Alt+W")), true, &MainWindow::CloseAll);
    d->m_pCloseAllExtra = d->MakeExtraShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_F4), d->m_pCloseAll);
    MenusSeparator(VNMenuManager::FileMenu, 126);
    d->m_pExit = MenusEntry(this, VNMenuManager::FileMenu, 127, tr("E&xit"), QKeySequence(QStringLiteral("Alt+F4")), true,
                            &MainWindow::exitProgramm);
    d->m_pExitExtra = d->MakeExtraShortcut(QKeySequence(Qt::CTRL + Qt::Key_Q), d->m_pExit);
}

void MainWindow::CreateEditMenu()
{
    d->MakeTopMenu(VNMenuManager::EditMenu, tr("&Edit"));
    // Undo and Redo start disabled because no stack is watched yet. AttachHistory later sets their
    // state and replaces these texts.
    d->m_pUndo = MenusEntry(this, VNMenuManager::EditMenu, 0, tr("&Undo"), QKeySequence(QKeySequence::Undo), false,
                            &MainWindow::UndoTriggered);
    d->m_pRedo = MenusEntry(this, VNMenuManager::EditMenu, 1, tr("&Redo"), QKeySequence(QKeySequence::Redo), false,
                            &MainWindow::RedoTriggered);
}

void MainWindow::CreateHelpMenu()
{
    d->MakeTopMenu(VNMenuManager::HelpMenu, tr("&Help"));
    d->m_pHelp = MenusEntry(this, VNMenuManager::HelpMenu, 0, tr("Help"), QKeySequence(Qt::Key_F1), true,
                            &MainWindow::showHelp);
    d->m_pInfo = MenusEntry(this, VNMenuManager::HelpMenu, 1, tr("Info"), QKeySequence(), true, &MainWindow::OnShowInfo);
    MenusSeparator(VNMenuManager::HelpMenu, 3);
    d->m_pCheckForUpdate = MenusEntry(this, VNMenuManager::HelpMenu, 4, tr("Check for update"), QKeySequence(), true,
                                      &MainWindow::OnCheckForUpdate);
    d->m_pSendReport = MenusEntry(this, VNMenuManager::HelpMenu, 5, tr("Send report"), QKeySequence(), true,
                                  &MainWindow::OnSendReport);
    MenusSeparator(VNMenuManager::HelpMenu, 6);
    d->m_pAbout = MenusEntry(this, VNMenuManager::HelpMenu, 7, tr("A&bout"), QKeySequence(Qt::SHIFT + Qt::Key_F1), true,
                             &MainWindow::showAboutDlg);
}

void MainWindow::CreateToolBarExtras()
{
    // The export actions carry no command and appear in no menu.
    auto exportAction = [this](const QString& text, const QString& icon) {
        QAction* action = new QAction(VNIconHelper::DisabledIcon(icon), text, this);
        action->setEnabled(false);
        return action;
    };
    d->m_pExportFacebook = exportAction(tr("Export to Facebook"), QStringLiteral("theme:export_facebook.png"));
    d->m_pExportTwitter = exportAction(tr("Export to Twitter"), QStringLiteral("theme:export_twitter.png"));
    d->m_pExportFlickr = exportAction(tr("Export to Flickr"), QStringLiteral("theme:export_flickr.png"));

    // Created without a parent, so until the tool bar receives it nothing else would delete it.
    KLDocumentsComboBox* list = new KLDocumentsComboBox(nullptr);
    list->HidePopupTitleBar();
    list->HidePopupFooterBar();
    list->hide();
    // Connected before the list is handed to the tool bar, so no insertion or index change from
    // then on goes unnoticed by the window.
    connect(list, qOverload<int>(&KLComboBox::CurrentIndexChanged), this, &MainWindow::OnDocumentListIndexChanged);
    connect(list, &KLComboBox::ItemInserted, this, &MainWindow::OnDocumentListInserted);
    connect(list, &KLComboBox::ItemRemoved, this, &MainWindow::OnDocumentListRemoved);
    list->SetPopupTitle(tr("Documents"));
    // Without a tool bar the list is deleted by hand and the three export buttons are not made.
    // The export actions above exist either way.
    if (!d->m_pMainToolBar)
    {
        delete list;
        return;
    }
    d->m_pMainToolBar->SetDocumentList(list);

    d->m_pFacebookButton = d->MakeToolBarButton(this, d->m_pExportFacebook, true, 200,
                                                QStringLiteral("ToolbarButton/ExportToFaceBook"), false);
    d->m_pTwitterButton = d->MakeToolBarButton(this, d->m_pExportTwitter, true, 300,
                                               QStringLiteral("ToolbarButton/ExportToTwitter"), false);
    d->m_pFlickrButton = d->MakeToolBarButton(this, d->m_pExportFlickr, true, 300,
                                              QStringLiteral("ToolbarButton/ExportToFlicker"), false);
}

void MainWindow::SaveToolbarButtons()
{
    // These keys have to match, letter for letter, the ones given to MakeToolBarButton, including
    // "ExportToFaceBook" and "ExportToFlicker". A key changed on one side only would store the
    // value under a name the button does not use.
    const QList<QPair<QToolButton*, QString>> buttons = {
        {d->m_pNewFileButton, QStringLiteral("ToolbarButton/NewFile")},
        {d->m_pNewBatchButton, QStringLiteral("ToolbarButton/NewBatch")},
        {d->m_pFacebookButton, QStringLiteral("ToolbarButton/ExportToFaceBook")},
        {d->m_pTwitterButton, QStringLiteral("ToolbarButton/ExportToTwitter")},
        {d->m_pFlickrButton, QStringLiteral("ToolbarButton/ExportToFlicker")}};
    QVariantMap values;
    for (const auto& button : buttons)
        if (button.first && d->m_pMainToolBar)
            values.insert(button.second, button.first->isVisibleTo(d->m_pMainToolBar));
    VNApplication::SetUserValues(values);
}

// Writes the size and file type beside a document's entry in the list. A 1920 by 1080 document
// named "photo.jpg" gives "1920x1080,  JPG", and one whose name has no suffix gives "1920x1080".
// Without a list or a document nothing happens.
void MainWindow::UpdateDocumentInfo(int index, KLDocumentInterface* document)
{
    KLDocumentsComboBox* list = d->DocumentList();
    if (!list || !document)
        return;
    const QString suffix = QFileInfo(document->GetDocumentName()).suffix();
    QString info = QStringLiteral("%1x%2").arg(document->GetWidth()).arg(document->GetHeight());
    if (!suffix.isEmpty())
        info = QStringLiteral("%1x%2,  %3").arg(document->GetWidth()).arg(document->GetHeight()).arg(suffix.toUpper());
    list->SetDocumentInfo(index, info);
}

void MainWindow::UpdateRecentMenu()
{
    if (!d->m_pRecentMenu)
        return;
    // The menu is rebuilt from scratch on each change. clear also deletes the actions the menu
    // owns, and their connections go with them.
    d->m_pRecentMenu->clear();
    for (const QString& path : VNRecentManager::GetRecent())
    {
        // The padding is part of the text that OnRecentFile reads back, and it removes exactly
        // these three spaces. The tool tip keeps the bare path.
        QAction* entry = d->m_pRecentMenu->addAction(path + QStringLiteral("   "));
        entry->setToolTip(path);
        connect(entry, &QAction::triggered, this, &MainWindow::OnRecentFile);
    }
}

void MainWindow::OnRecentListChanged()
{
    UpdateRecentMenu();
}

void MainWindow::exitProgramm()
{
    // Goes through the window's close event, so leaving by the menu takes the same path as closing
    // the window by its frame and can still be refused.
    close();
}

void MainWindow::Close()
{
    if (d->m_pCurrentSubWindow)
        d->m_pCurrentSubWindow->close();
}

void MainWindow::CloseAll()
{
    CloseAllWithPrompts();
}

void MainWindow::ShowFileInfo()
{
    if (!d->m_pCurrentSubWindow)
        return;
    KLFileInfoDialog dialog(this);
    KLDocumentInterface* document = GetCurrentDocument();
    // A sub-window without a document still shows the dialog, but unfilled, and nothing is saved
    // from it. Changes are written back only when Exec answers 1.
    if (document)
        dialog.Load(document);
    if (dialog.Exec() == 1 && document)
        dialog.Save(document);
}

// Acts on the stack of the current sub-window, looked up afresh, rather than on the watched one.
// The wait cursor is set before the lookup and restored whether or not a stack was found, because
// override cursors are stacked and each needs its own restore.
void MainWindow::UndoTriggered(bool)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    VNDocumentWidget* widget = MainWindowPrivate::DocumentWidgetOf(d->m_pCurrentSubWindow);
    if (widget && widget->GetView()->GetHistory())
        widget->GetView()->GetHistory()->undo();
    QApplication::restoreOverrideCursor();
}

void MainWindow::RedoTriggered(bool)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    VNDocumentWidget* widget = MainWindowPrivate::DocumentWidgetOf(d->m_pCurrentSubWindow);
    if (widget && widget->GetView()->GetHistory())
        widget->GetView()->GetHistory()->redo();
    QApplication::restoreOverrideCursor();
}

void MainWindow::CanUndoChanged(bool enabled)
{
    d->m_pUndo->setEnabled(enabled);
}

void MainWindow::CanRedoChanged(bool enabled)
{
    d->m_pRedo->setEnabled(enabled);
}

void MainWindow::UndoTextChanged(const QString& text)
{
    d->m_pUndo->setText(MenusHistoryText(tr("Undo"), tr("Undo "), text));
}

void MainWindow::RedoTextChanged(const QString& text)
{
    d->m_pRedo->setText(MenusHistoryText(tr("Redo"), tr("Redo "), text));
}

// Blocking detaches the actions from the current view's stack, which greys them out but leaves the
// steps in it alone. Unblocking attaches again and reads the stack's state anew, so changes made
// meanwhile are not missed.
void MainWindow::BlockHisotyActions(bool block)
{
    AttachHistory(MainWindowPrivate::DocumentWidgetOf(d->m_pCurrentSubWindow), !block);
}

// Connects the Undo and Redo entries to a view's stack, or disconnects and resets them. Attaching
// and detaching have to go through here, as m_pWatchedStack records which stack the entries
// follow.
void MainWindow::AttachHistory(VNDocumentWidget* widget, bool attach)
{
    auto release = [this]() {
        d->m_pUndo->setEnabled(false);
        d->m_pRedo->setEnabled(false);
        d->m_pUndo->setText(tr("Undo"));
        d->m_pRedo->setText(tr("Redo"));
        // Forgetting the stack matters: if it stayed noted, attaching the same one again would be
        // taken for a repeat and the actions would remain disabled.
        d->m_pWatchedStack = nullptr;
    };
    // With no widget there is no stack to disconnect from, so the entries are just reset, even
    // when attach is true.
    if (!widget)
    {
        release();
        return;
    }
    KeloUndoStack* stack = widget->GetView() ? widget->GetView()->GetHistory() : nullptr;
    if (attach)
    {
        // Attaching the watched stack a second time would double its connections, and each slot
        // would then run twice for one signal. A view without a stack leaves the entries as they
        // are.
        if (!stack || stack == d->m_pWatchedStack)
            return;
        d->m_pWatchedStack = stack;
        connect(stack, &KeloUndoStack::canUndoChanged, this, &MainWindow::CanUndoChanged);
        connect(stack, &KeloUndoStack::canRedoChanged, this, &MainWindow::CanRedoChanged);
        connect(stack, &KeloUndoStack::undoTextChanged, this, &MainWindow::UndoTextChanged);
        connect(stack, &KeloUndoStack::redoTextChanged, this, &MainWindow::RedoTextChanged);
        // The signals report changes only, so the present state and texts are copied by hand.
        // Otherwise a stack that already holds steps would leave Undo disabled until its next
        // change.
        d->m_pUndo->setEnabled(stack->canUndo());
        d->m_pRedo->setEnabled(stack->canRedo());
        UndoTextChanged(stack->undoText());
        RedoTextChanged(stack->redoText());
        return;
    }
    if (stack)
    {
        // These four pairs mirror the connections made above; a signal added there needs its
        // disconnect here, or a detached stack would go on changing the entries.
        disconnect(stack, &KeloUndoStack::canUndoChanged, this, &MainWindow::CanUndoChanged);
        disconnect(stack, &KeloUndoStack::canRedoChanged, this, &MainWindow::CanRedoChanged);
        disconnect(stack, &KeloUndoStack::undoTextChanged, this, &MainWindow::UndoTextChanged);
        disconnect(stack, &KeloUndoStack::redoTextChanged, this, &MainWindow::RedoTextChanged);
    }
    // Runs even if the view has no stack, so detaching leaves both entries disabled with their
    // plain texts.
    release();
}
