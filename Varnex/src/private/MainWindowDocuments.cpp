// The main window's side of the open documents and batches: adding them to
// the document area and the document list, their records, the lookups, and
// the slots that keep the list, the current sub-window and the document
// actions in step.
#include "mainwindow.h"

#include "KLBatchDocument.h"
#include "KLBatchOutputSettings.h"
#include "KLBatchView.h"
#include "KLColorControl.h"
#include "KLDocumentArea.h"
#include "KLDocumentFactory.h"
#include "KLDocumentManager.h"
#include "KLDocumentModel.h"
#include "KLDocumentSubwindow.h"
#include "KLDocumentsComboBox.h"
#include "KLMdiSubWindow.h"
#include "KLPathsListModel.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "MainWindowPrivate.h"
#include "VNCMSManager.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNIconHelper.h"
#include "VNImageFileManager.h"
#include "VNRecentManager.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

namespace
{
// Ties each open document or batch to a sub-window, a row in the document list and a record of its
// path. Adding one builds all three, and the destroyed signals later remove the records.
// Activating a sub-window first releases the previous one, then connects the new document's
// signals and sets the panels, actions and title to match. The list and the area drive each other,
// so the row changes made here run with the list's index signal disconnected. The current
// sub-window pointer is the shared state that the lookups, the title and the Revert test all read.
QString DocumentsListName(const QString& name)
{
    // Drops the folder and only the last suffix: "photo.final.jpg" is listed as "photo.final", and
    // "Untitled-1" stays whole.
    return QFileInfo(name).completeBaseName();
}

// What a document lock blocks and its end gives back; Undo and Redo only when
// the watched stack has a step to offer.
void EnableWhileUnlocked(MainWindowPrivate& d, bool enable)
{
    d.m_pAreaWidget->BlockMdiArea(!enable);
    d.m_pNewFile->setEnabled(enable);
    d.m_pExit->setEnabled(enable);
    if (KLDocumentsComboBox* list = d.DocumentList())
        list->setEnabled(enable);
    // Unlocking alone is not enough here: with no current sub-window there is nothing to
    // duplicate, so the action stays off.
    d.m_pDuplicate->setEnabled(enable && d.m_pCurrentSubWindow != nullptr);
    if (d.m_pWatchedStack)
    {
        // An action without a step is left as it is, so the end of a lock cannot switch on an Undo
        // that has nothing to undo.
        if (d.m_pWatchedStack->canUndo())
            d.m_pUndo->setEnabled(enable);
        if (d.m_pWatchedStack->canRedo())
            d.m_pRedo->setEnabled(enable);
    }
    d.m_pRecentMenu->setEnabled(enable);
    d.m_pBatch->setEnabled(enable);
}
} // namespace

// Builds the widget, list row, sub-window and record for a document. False is returned only by the
// first test, before anything is created, so the caller still owns the document then and must
// release it. Past that test the method always succeeds.
bool MainWindow::AddDocument(KLDocumentInterface* document, const QString& path, const QByteArray& readerSettings)
{
    // The count includes the composite at index 0: a document without a
    // layer of its own counts 1.
    if (!document || document->GetLayersCount() < 2)
        return false;
    VNDocumentWidget* widget = new VNDocumentWidget(d->m_pAreaWidget);
    widget->setAttribute(Qt::WA_MouseTracking);
    VNDocumentView* view = widget->GetView();

    KLDocumentsComboBox* list = d->DocumentList();
    // New entries go in at row 0 and push the others down, which is why the calls below address
    // the row as 0.
    if (list)
        list->InsertItem(0);
    KLDocumentModel* model = view->GetModel();
    view->SetDocument(document);
    if (list)
    {
        list->SetDocumentName(0, DocumentsListName(document->GetDocumentName()));
        UpdateDocumentInfo(0, document);
        list->SetChecked(0, false);
        // The pointer is what links the row to its document: OnDocumentListIndexChanged reads it
        // back to find the sub-window to activate.
        list->SetDocumentPointer(0, document);
        list->SetThumbnail(0, model ? model->GetDocumentThumbnail() : QImage());
    }
    if (model)
    {
        connect(model, &KLDocumentModel::DocumentThumbnailChanged, this, &MainWindow::OnDocumentThumbnailChanged);
        connect(model, &KLDocumentModel::StyledThumbnailChanged, this, &MainWindow::OnStyledThumbnailChanged);
    }
    connect(document, &KLDocumentInterface::DocumentNameChanged, this, &MainWindow::OnDocumentNameChanged);
    connect(document, &KLDocumentInterface::SizeChanged, this, &MainWindow::OnDocumentSizeChanged);
    connect(document, &KLDocumentInterface::StyleStateChanged, this, &MainWindow::OnDocumentStyleStateChanged);

    KLDocumentSubwindow* subWindow = new KLDocumentSubwindow(nullptr);
    // Queued, so the drop event has returned to its sender before the files are handled from the
    // event loop.
    connect(subWindow, &KLDocumentSubwindow::DropFiles, this, qOverload<QStringList, int>(&MainWindow::OnDropFiles),
            Qt::QueuedConnection);
    connect(subWindow, &KLDocumentSubwindow::DropImage, this, qOverload<QImage, int>(&MainWindow::OnDropImage),
            Qt::QueuedConnection);
    subWindow->setWindowIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:Varnex.ico")));
    // Closing deletes the sub-window, so pointers to it must be dropped while it closes;
    // OnSubWindowAboutClose does this for the current one.
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    subWindow->setAttribute(Qt::WA_MouseTracking);

    connect(document, &KLDocumentInterface::Exception, this, &MainWindow::OnBlendingError);

    subWindow->SetWidget(widget);
    widget->installEventFilter(this);
    // MakeNewDocumentName walks this set for the names in use. The destroyed signal takes the
    // widget out again, so the set never keeps a dangling pointer.
    d->m_documentWidgets.insert(widget);
    connect(widget, &QObject::destroyed, this, &MainWindow::onDocumentFromSetDestroyed);

    connect(view, &VNDocumentView::DropFiles, this, qOverload<QStringList, int>(&MainWindow::OnDropFiles),
            Qt::QueuedConnection);
    connect(view, &VNDocumentView::DropImage, this, qOverload<QImage, int>(&MainWindow::OnDropImage),
            Qt::QueuedConnection);

    d->m_pAreaWidget->AddSubWindow(subWindow);
    // Shown maximised before the fit below, because the view port has to have its real size when
    // the scale is worked out from it.
    subWindow->ShowMaximized();

    // A picture smaller than the view is shown at 100 %, never enlarged.
    view->FitSizeToViewPort();
    // A picture 400 pixels wide in a view of 800 would fit at 2.0 and is put back to 100 %; one of
    // 1600 fits at 0.5 and keeps that scale.
    if (view->GetScale() > 1.0)
        view->ActualPixels();

    KLDocumentRecord* record = new KLDocumentRecord;
    record->document = document;
    record->path = path;
    record->readerSettings = readerSettings;
    // A record already held for this document is freed before it is replaced. For an unknown
    // document value() gives null, and deleting null does nothing.
    delete d->m_documents.value(document);
    d->m_documents.insert(document, record);
    connect(document, &QObject::destroyed, this, &MainWindow::OnDocumentDestroyed);

    // A new or duplicated document comes with an empty path, fails this test and so stays out of
    // the recent files.
    if (QFile::exists(path))
        VNRecentManager::Add(path);
    return true;
}

// The batch counterpart of AddDocument, which refuses only a null batch. It needs no view scale or
// document model, and shows a fixed picture in place of a thumbnail.
bool MainWindow::AddBatchDocument(KLBatchDocument* batch, const QString& path)
{
    if (!batch)
        return false;
    if (KLDocumentsComboBox* list = d->DocumentList())
    {
        list->InsertItem(0);
        list->SetDocumentName(0, DocumentsListName(batch->GetDocumentName()));
        list->SetChecked(0, false);
        list->SetBatchPointer(0, batch);
        list->SetThumbnail(0, QImage(QStringLiteral("theme:batchdoc.png")));
    }
    connect(batch, &KLBatchDocument::DocumentNameChanged, this, &MainWindow::OnBatchDocumentNameChanged);

    KLDocumentSubwindow* subWindow = new KLDocumentSubwindow(nullptr);
    connect(subWindow, &KLDocumentSubwindow::DropFiles, this, qOverload<QStringList, int>(&MainWindow::OnDropFiles),
            Qt::QueuedConnection);
    connect(subWindow, &KLDocumentSubwindow::DropImage, this, qOverload<QImage, int>(&MainWindow::OnDropImage),
            Qt::QueuedConnection);
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    subWindow->setWindowIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:Varnex.ico")));
    subWindow->setAttribute(Qt::WA_MouseTracking);

    KLBatchView* view = new KLBatchView(nullptr, Qt::WindowFlags());
    view->SetDocument(batch);
    // Set after the view has taken the batch, so that a batch just added starts at state 0
    // whatever that step did to it.
    batch->SetModificationState(0);
    subWindow->SetWidget(view);
    d->m_pAreaWidget->AddSubWindow(subWindow);

    // Batch records are held by value, unlike the document records, which are allocated and have
    // to be deleted.
    d->m_batches.insert(batch, KLBatchRecord{batch, path});
    connect(batch, &QObject::destroyed, this, &MainWindow::OnBatchDestroyed);
    // The view cannot close its own frame, so its Close signal closes the sub-window around it,
    // which then deletes itself.
    connect(view, &KLBatchView::Close, subWindow, &QWidget::close);

    subWindow->ShowMaximized();
    return true;
}

// For an unknown document the method returns false and leaves both output arguments as they were.
// onDuplicateDocument relies on this: it ignores the result and goes on with its empty values.
bool MainWindow::GetDocumentPath(QObject* document, QString& path, QByteArray& readerSettings) const
{
    const KLDocumentRecord* record = d->m_documents.value(document);
    if (!record)
        return false;
    path = record->path;
    readerSettings = record->readerSettings;
    return true;
}

bool MainWindow::GetBatchDocumentPath(QObject* batch, QString& path) const
{
    // Looked up with an iterator so that an unknown batch can be told from a known one that has no
    // path yet.
    const auto found = d->m_batches.constFind(batch);
    if (found == d->m_batches.constEnd())
        return false;
    path = found->path;
    return true;
}

// Only updates an existing record. An unknown document gives false, and no record is created for
// it.
bool MainWindow::SetDocumentPath(QObject* document, const QString& path, const QByteArray& readerSettings)
{
    KLDocumentRecord* record = d->m_documents.value(document);
    if (!record)
        return false;
    record->path = path;
    record->readerSettings = readerSettings;
    // The new path joins the recent files here; SetBatchDocumentPath leaves that list alone.
    VNRecentManager::Add(path);
    return true;
}

bool MainWindow::SetBatchDocumentPath(QObject* batch, const QString& path)
{
    auto found = d->m_batches.find(batch);
    if (found == d->m_batches.end())
        return false;
    found->path = path;
    return true;
}

KLDocumentInterface* MainWindow::GetCurrentDocument() const
{
    return MainWindowPrivate::DocumentOf(MainWindowPrivate::DocumentWidgetOf(d->m_pCurrentSubWindow));
}

KLBatchDocument* MainWindow::GetCurrentBatchDocument() const
{
    if (!d->m_pCurrentSubWindow)
        return nullptr;
    // The cast gives null when the sub-window shows a document instead of a batch, so callers can
    // use the result as the test for which kind is current.
    KLBatchView* view = qobject_cast<KLBatchView*>(d->m_pCurrentSubWindow->GetWidget());
    return view ? view->GetDocument() : nullptr;
}

KLMdiSubWindow* MainWindow::FindDocumentSubWindow(KLDocumentInterface* document) const
{
    // The null test is needed for the comparison below: a sub-window without a document yields
    // null too, and would pass for a match.
    if (!document || !d->m_pAreaWidget)
        return nullptr;
    for (KLMdiSubWindow* subWindow : d->m_pAreaWidget->SubWindows())
        if (MainWindowPrivate::DocumentOf(MainWindowPrivate::DocumentWidgetOf(subWindow)) == document)
            return subWindow;
    return nullptr;
}

KLMdiSubWindow* MainWindow::FindBatchSubWindow(KLBatchDocument* batch) const
{
    if (!batch || !d->m_pAreaWidget)
        return nullptr;
    for (KLMdiSubWindow* subWindow : d->m_pAreaWidget->SubWindows())
    {
        KLBatchView* view = qobject_cast<KLBatchView*>(subWindow->GetWidget());
        // Compares pointers, not names, so two batches of the same name are still told apart.
        if (view && view->GetDocument() == batch)
            return subWindow;
    }
    return nullptr;
}

bool MainWindow::CanRevertCurrentDocument() const
{
    KLDocumentInterface* document = GetCurrentDocument();
    if (!document)
        return false;
    const KLDocumentRecord* record = d->m_documents.value(document);
    // Revert needs a file to return to and something to undo by it. A new picture fails on its
    // empty path, an opened file in state 0 has no change to drop, and a file deleted meanwhile or
    // a locked document is refused as well.
    return record && !record->path.isEmpty() && QFile::exists(record->path) && document->GetDocumentState() != 0
           && !document->GetLockState();
}

// Without a colour manager an empty profile is returned, so callers need no test of their own
// before they set it.
VNCMSProfile MainWindow::GetWorkingProfile() const
{
    VNCMSManager* manager = VNCMSManager::GetInstance();
    if (!manager)
        return VNCMSProfile();
    return manager->GetRGBProfile(manager->GetWorkingRGBIndex());
}

void MainWindow::OpenFiles(const QStringList& paths)
{
    if (VNImageFileManager* manager = VNImageFileManager::GetInstance())
        manager->Open(paths);
}

void MainWindow::OnBatchNew()
{
    if (!KLDocumentManager::Instance())
        return;
    // Created without a parent, the batch belongs to this method until the manager accepts it; a
    // refusal deletes it below.
    KLBatchDocument* batch = new KLBatchDocument(nullptr);
    if (batch->GetOutputSettings() && VNCMSManager::GetInstance())
    {
        batch->GetOutputSettings()->SetICCProfile(GetWorkingProfile().ToByteArray());
        // Giving the batch its default profile is not an edit by the user, so the modification
        // state is put back to 0 afterwards.
        batch->SetModificationState(0);
    }
    batch->SetDocumentName(MakeNewBatchName());
    if (!KLDocumentManager::Instance()->AddBatchDocument(batch, QString()))
        delete batch;
}

// Moves the window's attention from one sub-window to another. The old one is released while the
// pointer still names it, then the pointer changes, and only then are the actions worked out,
// since the lookups read that pointer. A null argument means no sub-window is active and takes the
// second branch.
void MainWindow::OnSubWindowActivated(KLMdiSubWindow* subWindow)
{
    if (subWindow == d->m_pCurrentSubWindow)
        return;
    LeaveSubWindow(d->m_pCurrentSubWindow);
    d->m_pCurrentSubWindow = subWindow;

    if (VNDocumentWidget* widget = MainWindowPrivate::DocumentWidgetOf(subWindow))
    {
        VNDocumentView* view = widget->GetView();
        KLDocumentInterface* document = MainWindowPrivate::DocumentOf(widget);
        AttachHistory(widget, true);
        if (d->m_pLayersWidget)
            d->m_pLayersWidget->setDocumentView(view);
        view->EnableSelectionAnts(true);
        if (document)
        {
            // Only the current document may drive the lock and Revert state, so these connections
            // last from activation to LeaveSubWindow. The unique flag keeps a repeated connect
            // from running a slot twice.
            connect(document, &KLDocumentInterface::Locked, this, &MainWindow::OnDocumentLocked, Qt::UniqueConnection);
            connect(document, &KLDocumentInterface::Unlocked, this, &MainWindow::OnDocumentUnlocked, Qt::UniqueConnection);
            connect(document, &KLDocumentInterface::DocumentStateChanged, this, &MainWindow::OnDocumentStateChanged,
                    Qt::UniqueConnection);
        }
        d->m_pFileProperties->setEnabled(true);
        // Comes after LeaveSubWindow, which switched Revert off, and after the pointer was
        // changed, because the test asks for the current document.
        d->m_pRevert->setEnabled(CanRevertCurrentDocument());
        d->m_pDuplicate->setEnabled(true);
        if (view->GetPathSelection() && d->m_pLayersWidget && document)
            d->m_pLayersWidget->setPathsModel(document->GetPathListModel(), view->GetPathSelection());
        if (QItemSelectionModel* selection = view->GetLayerSelection())
        {
            // The selection signal reports later changes only, so the colour mode for the
            // selection already present has to be set by hand first.
            SetColorModeFromSelection(widget);
            connect(selection, &QItemSelectionModel::selectionChanged, this, &MainWindow::currentSelectionLayerChanged,
                    Qt::UniqueConnection);
        }
        if (KLDocumentsComboBox* list = d->DocumentList())
            RaiseListEntry(list->IndexOf(document));
    }
    else
    {
        // Reached for a batch and for no sub-window at all. Neither has layers or a revertible
        // picture, so the panel is emptied, the document actions go off and the colour control
        // returns to mode 0.
        ClearLayersPanel();
        d->m_pFileProperties->setEnabled(false);
        d->m_pRevert->setEnabled(false);
        d->m_pDuplicate->setEnabled(false);
        if (d->m_pColorControl)
            d->m_pColorControl->SetMode(0);
        KLBatchView* view = subWindow ? qobject_cast<KLBatchView*>(subWindow->GetWidget()) : nullptr;
        KLDocumentsComboBox* list = d->DocumentList();
        if (view && list)
            RaiseListEntry(list->IndexOf(view->GetDocument()));
    }
    // Both steps come last, so the title and whoever listens to the signal see the new current
    // document and finished panels.
    UpdateWindowTitle();
    emit CurrentDocumentChanged();
}

// Undoes what OnSubWindowActivated connected. It returns at once for a batch or a null pointer,
// which have no such connections, and it leaves the current pointer for the caller to change.
void MainWindow::LeaveSubWindow(KLMdiSubWindow* subWindow)
{
    VNDocumentWidget* widget = MainWindowPrivate::DocumentWidgetOf(subWindow);
    if (!widget)
        return;
    AttachHistory(widget, false);
    VNDocumentView* view = widget->GetView();
    view->EnableSelectionAnts(false);
    if (QItemSelectionModel* selection = view->GetLayerSelection())
        disconnect(selection, &QItemSelectionModel::selectionChanged, this, &MainWindow::currentSelectionLayerChanged);
    if (KLDocumentInterface* document = MainWindowPrivate::DocumentOf(widget))
    {
        disconnect(document, &KLDocumentInterface::Locked, this, &MainWindow::OnDocumentLocked);
        disconnect(document, &KLDocumentInterface::Unlocked, this, &MainWindow::OnDocumentUnlocked);
        disconnect(document, &KLDocumentInterface::DocumentStateChanged, this, &MainWindow::OnDocumentStateChanged);
    }
    d->m_pRevert->setEnabled(false);
}

// Splits the work in two: the current sub-window also gives up the panels, actions and title,
// while for a background one only the list row is removed.
void MainWindow::OnSubWindowAboutClose(KLMdiSubWindow* subWindow)
{
    // Every closing sub-window loses its list entry, current or not: the
    // entry would otherwise outlive the document or batch it points to.
    const bool current = subWindow && subWindow == d->m_pCurrentSubWindow;
    if (current)
    {
        // The closing window's stack and document signals are let go, so a
        // later stack is watched afresh and a freed document drives nothing.
        LeaveSubWindow(subWindow);
        // Cleared because the sub-window is about to be deleted. A later sub-window could be given
        // the same address, and OnSubWindowActivated would then take it for the current one and
        // return early.
        d->m_pCurrentSubWindow = nullptr;
        ClearLayersPanel();
        d->m_pFileProperties->setEnabled(false);
        d->m_pRevert->setEnabled(false);
        d->m_pDuplicate->setEnabled(false);
        if (d->m_pColorControl)
            d->m_pColorControl->SetMode(0);
    }
    if (KLDocumentsComboBox* list = subWindow ? d->DocumentList() : nullptr)
    {
        int index = -1;
        if (VNDocumentWidget* widget = MainWindowPrivate::DocumentWidgetOf(subWindow))
            index = list->IndexOf(MainWindowPrivate::DocumentOf(widget));
        else if (KLBatchView* view = qobject_cast<KLBatchView*>(subWindow->GetWidget()))
            index = list->IndexOf(view->GetDocument());
        // If neither kind of content was found the index is still -1, which RemoveListEntry
        // ignores.
        RemoveListEntry(index);
    }
    // Closing a background sub-window changes neither the title nor the current document, so
    // nothing is announced.
    if (!current)
        return;
    UpdateWindowTitle();
    emit CurrentDocumentChanged();
}

void MainWindow::RaiseListEntry(int index)
{
    KLDocumentsComboBox* list = d->DocumentList();
    if (!list || index < 0)
        return;
    // Moving a row can change the list's current index, and the slot would answer by activating a
    // sub-window while an activation is still being handled. The connection is restored as soon as
    // the row has moved.
    disconnect(list, qOverload<int>(&KLComboBox::CurrentIndexChanged), this, &MainWindow::OnDocumentListIndexChanged);
    list->RaiseItem(index);
    connect(list, qOverload<int>(&KLComboBox::CurrentIndexChanged), this, &MainWindow::OnDocumentListIndexChanged);
}

void MainWindow::RemoveListEntry(int index)
{
    KLDocumentsComboBox* list = d->DocumentList();
    if (!list || index < 0)
        return;
    // Removing a row can make a neighbour current. With the slot connected, that neighbour's
    // sub-window would be activated in the middle of the closing of another.
    disconnect(list, qOverload<int>(&KLComboBox::CurrentIndexChanged), this, &MainWindow::OnDocumentListIndexChanged);
    list->RemoveItem(index);
    connect(list, qOverload<int>(&KLComboBox::CurrentIndexChanged), this, &MainWindow::OnDocumentListIndexChanged);
}

void MainWindow::ClearLayersPanel()
{
    if (!d->m_pLayersWidget)
        return;
    // The layers and the paths are set separately, so both are cleared; otherwise the panel would
    // keep pointers into a document that may be about to go.
    d->m_pLayersWidget->setDocumentView(nullptr);
    d->m_pLayersWidget->setPathsModel(nullptr, nullptr);
}

void MainWindow::OnDocumentListIndexChanged(int index)
{
    KLDocumentsComboBox* list = d->DocumentList();
    // An emptied list has no valid row, and an index outside 0 to count - 1 must not reach the
    // pointer lookups below.
    if (!list || index < 0 || index >= list->GetItemCount())
        return;
    KLMdiSubWindow* subWindow = nullptr;
    // A row stands for either a document or a batch; a null document pointer means the batch
    // pointer is the one to use.
    if (KLDocumentInterface* document = list->GetDocumentPointer(index))
        subWindow = FindDocumentSubWindow(document);
    else
        subWindow = FindBatchSubWindow(list->GetBatchPointer(index));
    if (!subWindow)
        return;
    // This activation leads back to OnSubWindowActivated, which moves the row with the index
    // signal disconnected, so the round ends there.
    d->m_pAreaWidget->SetActiveSubWindow(subWindow);
    // A minimised sub-window would stay an icon after being activated, so it is restored, but only
    // while the area is in its Normal state.
    if (d->m_pAreaWidget->GetState() == KLMdiAreaWidget::Normal && subWindow->IsMinimized())
        subWindow->ShowNormal();
}

// Together with OnDocumentListRemoved this keeps the list on screen only while it has rows: the
// first insertion shows it and the removal of the last row hides it.
void MainWindow::OnDocumentListInserted(int)
{
    KLDocumentsComboBox* list = d->DocumentList();
    if (list && !list->isVisible())
        list->show();
}

void MainWindow::OnDocumentListRemoved(int)
{
    KLDocumentsComboBox* list = d->DocumentList();
    if (list && list->isVisible() && list->GetItemCount() == 0)
        list->hide();
}

// The row is found through the signal's sender, so this works for background documents too. Called
// directly, without a sender, it would only refresh the title.
void MainWindow::OnDocumentNameChanged(const QString& name)
{
    KLDocumentInterface* document = qobject_cast<KLDocumentInterface*>(sender());
    KLDocumentsComboBox* list = d->DocumentList();
    const int index = document && list ? list->IndexOf(document) : -1;
    if (index >= 0)
    {
        list->SetDocumentName(index, DocumentsListName(name));
        UpdateDocumentInfo(index, document);
    }
    // The title is made from the current document, not from the name passed in, so renaming a
    // background document leaves it unchanged.
    UpdateWindowTitle();
}

void MainWindow::OnBatchDocumentNameChanged(const QString& name)
{
    KLBatchDocument* batch = qobject_cast<KLBatchDocument*>(sender());
    KLDocumentsComboBox* list = d->DocumentList();
    const int index = batch && list ? list->IndexOf(batch) : -1;
    if (index >= 0)
        list->SetDocumentName(index, DocumentsListName(name));
    UpdateWindowTitle();
}

// The size appears only in the row's information text, so neither the row's name nor the title is
// touched.
void MainWindow::OnDocumentSizeChanged(QSize)
{
    KLDocumentInterface* document = qobject_cast<KLDocumentInterface*>(sender());
    KLDocumentsComboBox* list = d->DocumentList();
    const int index = document && list ? list->IndexOf(document) : -1;
    if (index >= 0)
        UpdateDocumentInfo(index, document);
}

void MainWindow::OnDocumentStyleStateChanged(bool styled)
{
    KLDocumentInterface* document = qobject_cast<KLDocumentInterface*>(sender());
    KLDocumentsComboBox* list = d->DocumentList();
    const int index = document && list ? list->IndexOf(document) : -1;
    if (index < 0 || !document->GetModel())
        return;
    KLDocumentModel* model = document->GetModel();
    // Switching the style on or off changes which of the two pictures stands for the document, so
    // the row is given the matching one at once, without waiting for a thumbnail signal.
    list->SetThumbnail(index, styled ? model->GetStyledThumbnail() : model->GetDocumentThumbnail());
}

void MainWindow::OnDocumentThumbnailChanged()
{
    KLDocumentModel* model = qobject_cast<KLDocumentModel*>(sender());
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    KLDocumentsComboBox* list = d->DocumentList();
    const int index = document && list ? list->IndexOf(document) : -1;
    // While a style is shown, the row carries the styled picture, and a fresh plain thumbnail must
    // not replace it. OnDocumentStyleStateChanged fetches the plain one when the style ends.
    if (index < 0 || document->GetStyleState())
        return;
    list->SetThumbnail(index, model->GetDocumentThumbnail());
}

void MainWindow::OnStyledThumbnailChanged()
{
    KLDocumentModel* model = qobject_cast<KLDocumentModel*>(sender());
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    KLDocumentsComboBox* list = d->DocumentList();
    const int index = document && list ? list->IndexOf(document) : -1;
    // The reverse test: a styled thumbnail that arrives while the style is off is dropped, so
    // exactly one of the two slots may write to the row at a time.
    if (index < 0 || !document->GetStyleState())
        return;
    list->SetThumbnail(index, model->GetStyledThumbnail());
}

void MainWindow::OnDocumentDestroyed(QObject* object)
{
    // When destroyed is emitted only the QObject part of the document is left, so the pointer
    // serves as a key and is not cast. An unknown key gives null, which delete accepts.
    delete d->m_documents.take(object);
}

void MainWindow::OnBatchDestroyed(QObject* object)
{
    // The record is held by value, so removing it frees it; the batch pointer inside is not
    // followed.
    d->m_batches.remove(object);
}

void MainWindow::onDocumentFromSetDestroyed(QObject* object)
{
    d->m_documentWidgets.remove(object);
}

void MainWindow::OnDocumentLocked()
{
    EnableWhileUnlocked(*d, false);
    // Revert is handled apart from the shared helper because its return depends on more than the
    // lock.
    d->m_pRevert->setEnabled(false);
}

void MainWindow::OnDocumentUnlocked()
{
    EnableWhileUnlocked(*d, true);
    // Worked out afresh, not simply switched on: a document without a file, or one in state 0,
    // must not gain Revert when its lock ends.
    if (d->m_pCurrentSubWindow)
        d->m_pRevert->setEnabled(CanRevertCurrentDocument());
}

void MainWindow::OnDocumentStateChanged(int)
{
    // The state is one of the conditions for Revert, so each change repeats the whole test for the
    // current document.
    d->m_pRevert->setEnabled(CanRevertCurrentDocument());
}

void MainWindow::OnUnregisteredActivated(QKeySequence sequence, int)
{
    // The shortcut is read from the action on every call, so a reassigned key takes effect at
    // once. Other sequences, and the close key with no current sub-window, are ignored.
    if (sequence == d->m_pClose->shortcut() && d->m_pCurrentSubWindow)
        d->m_pCurrentSubWindow->close();
}

void MainWindow::OnUnregisteredActivatedAmbiguously(QKeySequence sequence, int shortcutID)
{
    // An ambiguous key press is treated as a plain one, so the close key still works when
    // something else claims the same sequence.
    OnUnregisteredActivated(sequence, shortcutID);
}
