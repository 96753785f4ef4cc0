/*
 * Keeps a list of copied pictures and runs copy, cut and the list's own commands, offered as
 * actions in the edit menu and the layers panel. A copy or cut request only starts a timer; when
 * it fires, or before the view changes, RunPendingOperation calls Copy or Cut according to the
 * markers set by the request. Copied pixels pass through StoreItem into m_items and a model row,
 * then to the system clipboard, whose change signal reaches DataChanged, which also takes in other
 * programs' pictures. A row number serves as the index into m_items, so both must change together;
 * m_currentItem names the entry to paste.
 */
#include "clipboardtool.h"

#include "IDocumentView.h"
#include "KLCompositing.h"
#include "KLConvertImage.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLShortcut.h"
#include "KLStraightImage.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "LayersWidget.h"
#include "MainMenuItem.h"
#include "VNDocumentView.h"
#include "VNIconHelper.h"
#include "selectionmenu/KLRecordCommand.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QMimeData>
#include <QtCore/QTime>
#include <QtCore/QTimerEvent>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

#include <exception>
#include <memory>

namespace
{
const char* const kClipboardLogPath = "src/clipboardprivate/clipboardtool";
const int kClipboardEditMenu = 1;
// Milliseconds between the request for a copy or cut and its run.
const int kClipboardOperationDelay = 500;
// Largest side, in pixels, that is handled in full. Beyond it Copy gives the system clipboard a
// reduced picture and Cut leaves the layer alone.
const int kClipboardPreviewLimit = 5000;
const int kClipboardIconPicture = 32;
const unsigned kClipboardSourceOver = 0;
const unsigned kClipboardDestinationOut = 8;
const Qt::Alignment kClipboardCellAlignment = Qt::AlignHCenter | Qt::AlignVCenter;

QStandardItem* ClipboardCell(const QString& text)
{
    auto* cell = new QStandardItem(text);
    cell->setTextAlignment(kClipboardCellAlignment);
    cell->setEditable(false);
    return cell;
}

QIcon ClipboardThemeIcon(const char* name)
{
    return VNIconHelper::DisabledIcon(QPixmap(QLatin1String(name)));
}

// One side is enough: 5000x5000 passes, 5001x10 is too large.
bool ClipboardTooLarge(const QRect& rect)
{
    return rect.width() > kClipboardPreviewLimit || rect.height() > kClipboardPreviewLimit;
}
} // namespace

// Life --------------------------------------------------------------------------

ClipboardTool::ClipboardTool()
    : QObject(nullptr)
{
    // Starts with two columns; the first row that StoreItem appends has four cells and widens it.
    m_ownModel = new QStandardItemModel(0, 2, this);
    m_ownSelectionModel = new QItemSelectionModel(m_ownModel, this);
    // These two may later point to models given through SetModel, so the tool's own pair is kept
    // apart for the destructor.
    m_model = m_ownModel;
    m_selectionModel = m_ownSelectionModel;
    connect(m_ownSelectionModel, &QItemSelectionModel::currentRowChanged, this, &ClipboardTool::CurrentRowChanged);
    // Has to come before the panel call below, which hands over the m_panelActions filled here.
    CreateActions();
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &ClipboardTool::DataChanged);
    if (LayersWidget* panel = LayersWidget::GetInstance())
        panel->setClipboardModel(m_model, m_selectionModel, m_panelActions);
}

ClipboardTool::~ClipboardTool()
{
    // A copy or cut that is still waiting is dropped, not run.
    StopOperationTimer();
    ConnectDocument(false);
    delete m_copyShortcut;
    delete m_pasteShortcut;
    m_menuItems.clear();
    delete m_pasteAsMenu;
    m_items.clear();
    // Only our own picture is taken off the system clipboard: another
    // program's data stays.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && m_holdsSystemClipboard && clipboard->mimeData(QClipboard::Clipboard) == m_writtenMimeData)
    {
        // Without the block, clearing would send dataChanged to a tool that is being destroyed.
        const bool blocked = clipboard->blockSignals(true);
        clipboard->clear(QClipboard::Clipboard);
        clipboard->blockSignals(blocked);
    }
    // The panel lets go of the models before they are deleted below, the selection model first
    // because it refers to the other.
    if (LayersWidget* panel = LayersWidget::GetInstance())
        panel->setClipboardModel(nullptr, nullptr, QList<QAction*>());
    delete m_ownSelectionModel;
    delete m_ownModel;
}

void ClipboardTool::CreateActions()
{
    // Actions start disabled; the enabling passes turn on those that fit. A key gets
    // application-wide context, so it is not bound to the window that shows the action.
    auto makeAction = [this](const QString& text, const QKeySequence& key, const char* icon) {
        auto* action = new QAction(text, this);
        action->setCheckable(false);
        if (!key.isEmpty())
        {
            action->setShortcut(key);
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        if (icon)
            action->setIcon(ClipboardThemeIcon(icon));
        action->setEnabled(false);
        return action;
    };
    m_copy = makeAction(tr("Copy"), QKeySequence(Qt::CTRL + Qt::Key_C), nullptr);
    m_copyMerged = makeAction(tr("Copy Merged"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_C), nullptr);
    m_cut = makeAction(tr("Cut"), QKeySequence(Qt::CTRL + Qt::Key_X), nullptr);
    m_paste = makeAction(tr("Paste"), QKeySequence(Qt::CTRL + Qt::Key_V), nullptr);
    m_newImage = makeAction(tr("New image"), QKeySequence(), nullptr);
    m_newLayer = makeAction(tr("New layer"), QKeySequence(), "theme:layers.png");
    m_pasteAsNewImage = makeAction(tr("Paste as a new image"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V),
                                   "theme:picture.png");
    m_deleteFromClipboard = makeAction(tr("Delete from clipboard"), QKeySequence(), "theme:deletecurrentpath.png");
    m_copyToSystemClipboard =
        makeAction(tr("Copy to system clipboard"), QKeySequence(), "theme:export_clipboard.png");
    // Usable until the first enabling pass.
    m_newImage->setEnabled(true);
    m_newLayer->setEnabled(true);

    connect(m_copy, &QAction::triggered, this, &ClipboardTool::StartCopy);
    connect(m_copyMerged, &QAction::triggered, this, &ClipboardTool::StartCopyMerged);
    connect(m_cut, &QAction::triggered, this, &ClipboardTool::StartCut);
    connect(m_paste, &QAction::triggered, this, &ClipboardTool::Paste);
    // Two actions lead to PasteAsNew: m_newImage sits in the "Paste as" menu, m_pasteAsNewImage in
    // the layers panel. m_newLayer is shared by both places.
    connect(m_newImage, &QAction::triggered, this, &ClipboardTool::PasteAsNew);
    connect(m_newLayer, &QAction::triggered, this, &ClipboardTool::PasteAsNewLayer);
    connect(m_pasteAsNewImage, &QAction::triggered, this, &ClipboardTool::PasteAsNew);
    connect(m_deleteFromClipboard, &QAction::triggered, this, &ClipboardTool::Delete);
    connect(m_copyToSystemClipboard, &QAction::triggered, this, &ClipboardTool::OnCopyToSystemClipboard);

    // Created without a parent, hence the delete in the destructor.
    m_pasteAsMenu = new QMenu(tr("Paste as"));
    m_pasteAsMenu->addAction(m_newImage);
    m_pasteAsMenu->addAction(m_newLayer);
    m_pasteAsMenu->setEnabled(false);
    m_pasteAsMenu->menuAction()->setEnabled(false);

    m_panelActions << m_newLayer << m_pasteAsNewImage << m_deleteFromClipboard << m_copyToSystemClipboard;

    auto* topSeparator = new QAction(this);
    topSeparator->setSeparator(true);
    m_separatorGroup = new QActionGroup(this);
    auto* bottomSeparator = new QAction(m_separatorGroup);
    bottomSeparator->setSeparator(true);
    m_menuItems.insert(MainMenuItem(topSeparator, {kClipboardEditMenu, 2}));
    m_menuItems.insert(MainMenuItem(m_copy, {kClipboardEditMenu, 3}));
    m_menuItems.insert(MainMenuItem(m_copyMerged, {kClipboardEditMenu, 4}));
    m_menuItems.insert(MainMenuItem(m_cut, {kClipboardEditMenu, 5}));
    m_menuItems.insert(MainMenuItem(m_paste, {kClipboardEditMenu, 6}));
    m_menuItems.insert(MainMenuItem(m_pasteAsMenu, {kClipboardEditMenu, 7}));
    m_menuItems.insert(MainMenuItem(bottomSeparator, {kClipboardEditMenu, 8}));

    // The extra keys live on the main window; without one there are none.
    if (QMainWindow* window = KLMdiArea::MainWindow())
    {
        // The extra keys trigger the existing actions instead of calling slots, so Ctrl+Insert
        // gets the same delayed copy as the menu entry.
        m_copyShortcut = new KLShortcut(window, QKeySequence(Qt::CTRL + Qt::Key_Insert));
        m_copyShortcut->SetShortcutContext(Qt::ApplicationShortcut);
        connect(m_copyShortcut, &KLShortcut::Activated, m_copy, &QAction::trigger);
        m_pasteShortcut = new KLShortcut(window, QKeySequence(Qt::SHIFT + Qt::Key_Insert));
        m_pasteShortcut->SetShortcutContext(Qt::ApplicationShortcut);
        connect(m_pasteShortcut, &KLShortcut::Activated, m_paste, &QAction::trigger);
    }
}

// Interfaces ---------------------------------------------------------------------

QList<QMenu*> ClipboardTool::GetMenus()
{
    return m_menus;
}

QList<int> ClipboardTool::GetMenuIds()
{
    return m_menuIds;
}

std::set<MainMenuItem> ClipboardTool::GetMenuItems()
{
    return m_menuItems;
}

// Ownership stays with the caller. StoreItem and Delete work on these models from now on and test
// both pointers for null.
void ClipboardTool::SetModel(QStandardItemModel* model, QItemSelectionModel* selectionModel)
{
    m_model = model;
    m_selectionModel = selectionModel;
}

QList<QAction*> ClipboardTool::GetActions()
{
    return m_panelActions;
}

quint64 ClipboardTool::GetDocumentStateFlags()
{
    return 0;
}

void ClipboardTool::DocumentStateChanged(quint64, quint64)
{
    SelectionChanged();
    UpdatePasteActions(!m_items.isEmpty());
}

void ClipboardTool::ConnectDocument(bool connectIt)
{
    if (!connectIt)
    {
        // Disconnecting goes by the stored pointers, so it has to run while they still name the
        // old document, model and selection. SetDocumentView keeps to this order.
        if (m_document)
            disconnect(m_document, nullptr, this, nullptr);
        if (m_connectedModel)
            disconnect(m_connectedModel, nullptr, this, nullptr);
        if (m_layerSelection)
            disconnect(m_layerSelection, nullptr, this, nullptr);
        m_connectedModel = nullptr;
        return;
    }
    KLDocumentModel* model = m_documentView ? m_documentView->GetModel() : nullptr;
    // Remembered so that the later disconnect reaches the very model connected here, whatever the
    // view returns by then.
    m_connectedModel = model;
    if (m_document)
    {
        connect(m_document, &KLDocumentInterface::SelectionChanged, this, &ClipboardTool::SelectionChanged);
        connect(m_document, &KLDocumentInterface::Locked, this, &ClipboardTool::DocumentLocked);
        connect(m_document, &KLDocumentInterface::Unlocked, this, &ClipboardTool::DocumentUnlocked);
    }
    if (model)
    {
        connect(model, &KLDocumentModel::LayerSelectedChanged, this, &ClipboardTool::OnLayerSelectionChanged);
        connect(model, &KLDocumentModel::MaskSelectedChanged, this, &ClipboardTool::OnMaskSelectionChanged);
    }
    if (m_layerSelection)
        connect(m_layerSelection, &QItemSelectionModel::currentRowChanged, this, &ClipboardTool::CurrentLayerChanged);
}

bool ClipboardTool::SetDocumentView(IDocumentView* documentView)
{
    // A copy or cut asked for on the old view runs there now, before the
    // tool follows the new one.
    RunPendingOperation();
    VNDocumentView* view = documentView ? documentView->GetView() : nullptr;
    if (documentView != m_view || view != m_documentView)
    {
        // The old connections go, then the pointers change, then the new connections are made.
        // Without a view the pointers become null, and the enabling passes below turn off copy,
        // cut and pasting into a layer.
        ConnectDocument(false);
        m_view = documentView;
        m_document = documentView ? documentView->GetDocument() : nullptr;
        m_documentView = view;
        m_layerSelection = view ? view->GetLayerSelection() : nullptr;
        ConnectDocument(true);
    }
    SelectionChanged();
    UpdatePasteActions(!m_items.isEmpty());
    return true;
}

// Deferred copy and cut ----------------------------------------------------------------

void ClipboardTool::StartOperationTimer(int interval)
{
    if (m_operationTimerId == -1)
        m_operationTimerId = startTimer(interval, Qt::CoarseTimer);
}

void ClipboardTool::RestartOperationTimer(int interval)
{
    // The first request sets the time: a second one 300 ms later starts no new timer, and the
    // single run comes about 500 ms after the first.
    if (m_operationPending)
        return;
    m_operationPending = true;
    if (m_operationTimerId != -1)
        killTimer(m_operationTimerId);
    m_operationTimerId = startTimer(interval, Qt::CoarseTimer);
}

void ClipboardTool::StopOperationTimer()
{
    if (m_operationTimerId != -1)
        killTimer(m_operationTimerId);
    m_operationTimerId = -1;
}

void ClipboardTool::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_operationTimerId)
    {
        QObject::timerEvent(event);
        return;
    }
    RunPendingOperation();
}

void ClipboardTool::RunPendingOperation()
{
    if (!m_operationPending)
        return;
    // Stopped first: a box shown by the operation must not let it run twice.
    StopOperationTimer();
    m_operationPending = false;
    // A cut asked for while a copy is still waiting only sets the marker, and so turns the waiting
    // run into a cut, which copies as well.
    if (m_cutMarker)
    {
        Cut();
        // StoreItem clears the marker too, but Cut can return before anything is stored. Left set,
        // it would make the next requested copy run as a cut.
        m_cutMarker = false;
    }
    else
    {
        Copy();
    }
}

void ClipboardTool::StartCopy()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->blockSignals(false);
    RestartOperationTimer(kClipboardOperationDelay);
}

void ClipboardTool::StartCopyMerged()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->blockSignals(false);
    // Stays set until Copy reads it after the delay; Copy then takes index 0 instead of the
    // current layer.
    m_mergedMarker = true;
    RestartOperationTimer(kClipboardOperationDelay);
}

void ClipboardTool::StartCut()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->blockSignals(false);
    m_cutMarker = true;
    RestartOperationTimer(kClipboardOperationDelay);
}

// Guarded work ------------------------------------------------------------------------

void ClipboardTool::SetWaitCursor()
{
    // Qt stacks override cursors; the flag lets the tool push at most one. Nested operations can
    // therefore each call this, and a single RestoreCursor is enough.
    if (m_waitCursor)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_waitCursor = true;
}

void ClipboardTool::RestoreCursor()
{
    if (!m_waitCursor)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_waitCursor = false;
}

// Runs the operation and restores the cursor however it ends. Standard exceptions are logged and
// stop here, so the caller carries on as after a success; others are logged and thrown on. Guards
// may nest, and the inner one then restores the cursor for the outer one too.
void ClipboardTool::RunGuarded(const std::function<void()>& operation)
{
    try
    {
        operation();
        RestoreCursor();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kClipboardLogPath, e);
        RestoreCursor();
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kClipboardLogPath);
        RestoreCursor();
        throw;
    }
}

// Copy and cut ------------------------------------------------------------------------------

int ClipboardTool::GetCurrentLayerIndex() const
{
    if (!m_documentView || !m_layerSelection)
        return -1;
    // Exactly one selected cell counts; none or several give -1. Row 0 becomes 1, which leaves 0
    // free for the merged picture.
    const QModelIndexList selected = m_layerSelection->selectedIndexes();
    return selected.size() == 1 ? selected.first().row() + 1 : -1;
}

void ClipboardTool::StoreItem(const Image& picture, const QImage& preview)
{
    ClipboardItem item;
    item.image = picture;
    item.checksum = ClipboardImageChecksum(picture);
    const QString size = QStringLiteral("%1x%2 px").arg(picture.GetWidth()).arg(picture.GetHeight());
    // With no active window of this program the picture is named as imported. The number is the
    // list's size plus one, so it can come up again after a deletion.
    const QString name = (QApplication::activeWindow() ? tr("Untitled ") : tr("Imported "))
                         + QString::number(m_items.size() + 1) + QStringLiteral("\n") + size;
    // Four bytes a pixel, multiplied in 64 bits: 30000x20000 pixels give 2400000000, more than a
    // 32-bit int holds.
    const QString timeAndSize = QTime::currentTime().toString(Qt::TextDate) + QStringLiteral("\n")
                                + QString::number(qint64(picture.GetWidth()) * picture.GetHeight() * 4)
                                + tr(" bytes");
    // The cut marker is read here and cleared right after, also for a picture that turns out to be
    // stored already.
    item.status = QStringLiteral("ARGB32\n") + (m_cutMarker ? tr("Cut") : tr("Copied"));
    m_cutMarker = false;
    for (const ClipboardItem& stored : qAsConst(m_items))
    {
        // A duplicate adds no row and leaves m_currentItem as it was.
        if (stored.IsSame(item))
            return;
    }
    m_items.append(item);
    // No entry is current while the list and its rows are brought into step; the new one becomes
    // current at the end.
    m_currentItem = -1;
    if (m_model)
    {
        auto* previewCell = new QStandardItem;
        previewCell->setIcon(VNIconHelper::DisabledIcon(ClipboardIconPixmap(preview)));
        previewCell->setTextAlignment(kClipboardCellAlignment);
        previewCell->setEditable(false);
        previewCell->setCheckable(false);
        m_model->appendRow({previewCell, ClipboardCell(name), ClipboardCell(timeAndSize), ClipboardCell(item.status)});
        if (m_selectionModel)
        {
            // The row is selected silently, as m_currentItem is set below without the help of
            // CurrentRowChanged. Afterwards the former blocking state is put back, which need not
            // have been "unblocked".
            const bool blocked = m_selectionModel->blockSignals(true);
            m_selectionModel->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_selectionModel->blockSignals(blocked);
        }
    }
    m_currentItem = m_items.size() - 1;
}

void ClipboardTool::WriteSystemClipboard(const QImage& picture)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (picture.isNull() || !clipboard)
        return;
    // Set just before the write: a write that does not happen must not make
    // the tool skip the next foreign picture.
    m_ownClipboardWrite = !clipboard->signalsBlocked();
    // If the clipboard's signals are blocked, the flag above stays false, as no dataChanged would
    // come to clear it.
    clipboard->setImage(picture, QClipboard::Clipboard);
    m_holdsSystemClipboard = true;
    m_writtenMimeData = clipboard->mimeData(QClipboard::Clipboard);
}

void ClipboardTool::Copy()
{
    if (!m_document || !m_documentView)
        return;
    // Index 0 asks for the merged picture and needs no current layer. The marker is cleared before
    // the checks below, so that a copy that stops there does not make the next one merged.
    const int index = m_mergedMarker ? 0 : GetCurrentLayerIndex();
    m_mergedMarker = false;
    if (index < 0 || !m_document->HasSelection())
        return;
    KLDocumentInterface* document = m_document;
    RunGuarded([this, document, index] {
        SetWaitCursor();
        const QRect selection = document->GetSelectionGeometry();
        Image copied(unsigned(selection.width()), unsigned(selection.height()));
        {
            KLDocumentLayerLockerForRead locker(document, unsigned(index));
            // An additional layer under this index comes first; otherwise the layer's own image is
            // used. Each has its own rectangle.
            const Image* source = document->GetAdditionalLayer(unsigned(index));
            QRect sourceRect;
            if (source)
                sourceRect = document->GetAdditionalLayerRect(unsigned(index));
            else
            {
                source = document->GetLayerImage(unsigned(index));
                sourceRect = document->GetLayerOffset(unsigned(index));
            }
            const QRect common = selection & sourceRect;
            if (source && !common.isEmpty())
            {
                const Image selectionMask = document->GetSelectionMask();
                // A 100x100 selection at (50, 50) and a 200x200 layer at (100, 0) share 50x100
                // pixels at (100, 50). That part starts at (50, 0) in the copy and the selection
                // mask, and at (0, 50) in the layer.
                const QRect inCopy = common.translated(-selection.topLeft());
                BlendMaskOn(*source, common.translated(-sourceRect.topLeft()), kClipboardSourceOver, copied, inCopy,
                            1.0, selectionMask, inCopy, false, false);
            }
        }
        // The read lock is released by now. A selection that misses the layer is stored as well,
        // with nothing blended into it.
        StoreItem(copied, ClipboardMakePreview(copied, kClipboardIconPicture));
        UpdatePasteActions(!m_items.isEmpty());
        WriteSystemClipboard(ClipboardTooLarge(selection) ? ClipboardMakePreview(copied, kClipboardPreviewLimit)
                                                          : ConvertImage<Image, QImage>(copied));
    });
}

void ClipboardTool::Cut()
{
    m_cutMarker = true;
    if (!m_document || !m_documentView)
        return;
    const int index = GetCurrentLayerIndex();
    if (index < 1 || !m_document->HasSelection())
        return;
    // Guarded pointers, because the document or the view may be gone when Copy returns; they are
    // tested before the layer is touched.
    QPointer<KLDocumentInterface> document = m_document.data();
    QPointer<VNDocumentView> view = m_documentView.data();
    Copy();
    // The picture is stored; the layer changes only where its pixels may.
    if (!document || !view || document->GetLayerType(unsigned(index)) != KLDocumentInterface::RasterLayer
        || !LayerAcceptsChange(unsigned(index)))
        return;
    RunGuarded([this, document, view, index] {
        SetWaitCursor();
        // Held while the layer's pixels are read. Unlock gives it back before the command is
        // recorded, since the command's first redo changes the same layer.
        KLDocumentLayerLockerForRead locker(document, unsigned(index));
        const Image* layer = document->GetLayerImage(unsigned(index));
        const QRect layerRect = document->GetLayerOffset(unsigned(index));
        const QRect selection = document->GetSelectionGeometry();
        // Too large to cut: the copy is all.
        if (!layer || ClipboardTooLarge(selection))
            return;
        const QRect common = selection & layerRect;
        const QRect inLayer = common.translated(-layerRect.topLeft());
        const QRect inSelection = common.translated(-selection.topLeft());
        Image undo(unsigned(common.width()), unsigned(common.height()));
        Image redo(unsigned(selection.width()), unsigned(selection.height()));
        if (!common.isEmpty())
        {
            BlendOn(*layer, inLayer, kClipboardSourceOver, undo, undo.GetRect(), 1.0, false);
            const Image selectionMask = document->GetSelectionMask();
            // The weight of what stays: white all over, then the selection is taken out of it. A
            // selection alpha of 255 leaves 0 and the pixel goes; 64 leaves 191, about three
            // quarters of it.
            Image inverted(unsigned(selection.width()), unsigned(selection.height()));
            inverted.Fill(KLRGBA32i(0xFFFFFFFFu));
            BlendOn(selectionMask, selectionMask.GetRect(), kClipboardDestinationOut, inverted, inverted.GetRect(),
                    1.0, false);
            BlendMaskOn(*layer, inLayer, kClipboardSourceOver, redo, inSelection, 1.0, inverted, inSelection, false,
                        false);
        }
        locker.Unlock();
        auto data = std::make_unique<LayerPaintCommandData>();
        data->SetLayerID(unsigned(index));
        data->SetUndoGeometry(layerRect);
        data->SetRedoGeometry(selection);
        data->SetUndoImage(undo, QRect());
        data->SetRedoImage(redo, QRect());
        // Unlike in Paste, nothing has been put into the layer beforehand, so the first redo has
        // to make the change.
        auto command = std::make_unique<LayerPaintCommand>(document, true);
        command->setText(tr("Cut"));
        KeloCommandData* raw = data.get();
        command->SetCommandData(data.release());
        RestoreCursor();
        KLRecordCommand(view->GetHistory(), std::move(command), raw);
    });
}

// The list -------------------------------------------------------------------------------------

void ClipboardTool::Delete()
{
    if (m_currentItem < 0 || m_currentItem >= m_items.size())
        return;
    // Taking out a row can move the selection model's current row, and CurrentRowChanged must not
    // act on that while m_items and the rows are out of step.
    m_ignoreRowChange = true;
    const int removed = m_currentItem;
    m_items.remove(removed);
    // takeRow passes the cells to its caller, so they are deleted here.
    if (m_model && removed < m_model->rowCount())
        qDeleteAll(m_model->takeRow(removed));
    m_ignoreRowChange = false;
    if (m_items.isEmpty())
    {
        m_currentItem = -1;
    }
    else
    {
        // The entry that moves up becomes current, or else the last one: of three entries,
        // removing number 0 keeps 0, and removing number 2 gives min(2, 1) = 1.
        m_currentItem = std::min(removed, m_items.size() - 1);
        if (m_selectionModel && m_model)
        {
            const bool blocked = m_selectionModel->blockSignals(true);
            m_selectionModel->setCurrentIndex(m_model->index(m_currentItem, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_selectionModel->blockSignals(blocked);
        }
    }
    UpdatePasteActions(!m_items.isEmpty());
}

void ClipboardTool::CurrentRowChanged(const QModelIndex& current, const QModelIndex&)
{
    if (m_ignoreRowChange)
    {
        m_ignoreRowChange = false;
        return;
    }
    // An invalid index has row -1 and changes nothing, so the last entry stays the one to paste
    // even when the row selection has been cleared.
    if (current.row() >= 0 && current.row() < m_items.size())
        m_currentItem = current.row();
}

void ClipboardTool::DataChanged()
{
    // The signal of the tool's own write is used up here; that picture went through StoreItem
    // before.
    if (m_ownClipboardWrite)
    {
        m_ownClipboardWrite = false;
        return;
    }
    m_holdsSystemClipboard = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    // A picture that comes with text is not taken in. Only the row selection is cleared then; the
    // stored entries stay.
    if (!data || !data->hasImage() || data->hasText())
    {
        if (m_selectionModel)
        {
            m_selectionModel->clearSelection();
            m_selectionModel->setCurrentIndex(QModelIndex(),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        return;
    }
    RunGuarded([this, data] {
        QImage picture = qvariant_cast<QPixmap>(data->imageData()).toImage();
        if (!picture.isNull())
        {
            // The pixmap hands back premultiplied pixels; the list keeps plain ones.
            picture = KLStraightImage(picture);
            const Image image = ConvertImage<QImage, Image>(picture);
            StoreItem(image, picture.scaled(kClipboardIconPicture, kClipboardIconPicture, Qt::KeepAspectRatio,
                                            Qt::FastTransformation));
        }
        UpdatePasteActions(!m_items.isEmpty());
    });
}

void ClipboardTool::OnCopyToSystemClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (m_currentItem < 0 || m_currentItem >= m_items.size() || !clipboard)
        return;
    RunGuarded([this, clipboard] {
        const QImage picture = ConvertImage<Image, QImage>(m_items.at(m_currentItem).image);
        // Here the connection is cut for the write, instead of setting m_ownClipboardWrite. It has
        // to be made again afterwards, or pictures from other programs would no longer arrive.
        disconnect(clipboard, &QClipboard::dataChanged, this, &ClipboardTool::DataChanged);
        clipboard->setImage(picture, QClipboard::Clipboard);
        connect(clipboard, &QClipboard::dataChanged, this, &ClipboardTool::DataChanged);
        m_holdsSystemClipboard = true;
        m_writtenMimeData = clipboard->mimeData(QClipboard::Clipboard);
    });
}

// Enabling ------------------------------------------------------------------------------------------

void ClipboardTool::SelectionChanged()
{
    const int index = GetCurrentLayerIndex();
    // The document is tested first, because the later terms call it. An adjustment layer or a
    // missing selection turns off all three actions.
    const bool enable = m_document && index >= 0
                        && m_document->GetLayerType(unsigned(index)) != KLDocumentInterface::AdjustmentLayer
                        && m_document->HasSelection();
    m_copy->setEnabled(enable);
    m_copyMerged->setEnabled(enable);
    m_cut->setEnabled(enable);
}

// b tells that there is an entry and no locked document, c that the current layer can take it, in
// its pixels or its mask, and d that a single layer is current. Pasting into the document needs
// all three; a new image needs only b, so it works with no document open.
void ClipboardTool::UpdatePasteActions(bool hasItems)
{
    bool b = hasItems && !(m_document && m_document->GetLockState());
    bool c = false;
    bool d = false;
    if (m_document)
    {
        const int index = GetCurrentLayerIndex();
        d = index >= 0 && b;
        KLDocumentModel* model = m_documentView ? m_documentView->GetModel() : nullptr;
        const bool raster = m_document->GetLayerType(unsigned(index)) == KLDocumentInterface::RasterLayer;
        const bool mask = model && index >= 1 && model->GetMaskSelected(unsigned(index - 1));
        c = (raster || mask) && b;
    }
    m_paste->setEnabled(b && c && d);
    m_newLayer->setEnabled(b && c && d);
    m_pasteAsNewImage->setEnabled(b);
    m_newImage->setEnabled(b);
    // These two leave the document alone: a locked one keeps them usable.
    m_deleteFromClipboard->setEnabled(hasItems);
    m_copyToSystemClipboard->setEnabled(hasItems);
    m_pasteAsMenu->setEnabled(hasItems);
    m_pasteAsMenu->menuAction()->setEnabled(hasItems);
}

void ClipboardTool::PasteAsMenuAboutToShow()
{
    m_pasteAsMenu->setEnabled(!m_items.isEmpty());
}

void ClipboardTool::CurrentLayerChanged(const QModelIndex&, const QModelIndex&)
{
    SelectionChanged();
    UpdatePasteActions(!m_items.isEmpty());
}

void ClipboardTool::DocumentLocked()
{
    // The former states are not saved, as DocumentUnlocked works them out anew from the document
    // and the list.
    for (QAction* action : {m_newImage, m_newLayer, m_copy, m_copyMerged, m_cut, m_paste, m_pasteAsNewImage})
        action->setEnabled(false);
    m_pasteAsMenu->setEnabled(false);
    m_pasteAsMenu->menuAction()->setEnabled(false);
}

void ClipboardTool::DocumentUnlocked()
{
    SelectionChanged();
    UpdatePasteActions(!m_items.isEmpty());
}

void ClipboardTool::OnMaskSelectionChanged(bool)
{
    // Copy and cut do not depend on the mask being selected, so only the paste side is worked out
    // again.
    UpdatePasteActions(!m_items.isEmpty());
}

void ClipboardTool::OnLayerSelectionChanged(bool)
{
    UpdatePasteActions(!m_items.isEmpty());
}
