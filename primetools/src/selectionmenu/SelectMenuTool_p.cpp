/*
 * Builds the selection menu entries and turns each pixel selection entry into an undoable command.
 * A slot fills a data object with the old and new state, gives it to a command and passes both to
 * Record, which calls the test hook and then KLRecordCommand. Select all, deselect and invert do
 * this inside RunChange, which handles errors and the wait cursor; the align slots go through
 * Align and PushAlignMove instead. The layer entries act directly on the view's selection model
 * and record nothing. SetDocumentView moves the signal connections to the new view and then
 * recomputes which entries are enabled.
 */
#include "SelectMenuTool_p.h"

#include "IDocumentView.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLRecordCommand.h"
#include "KLMessageBox.h"
#include "KLSelectionMaskHelper.h"
#include "KeloUndoStack.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "MoveCommand.h"
#include "MoveCommandData.h"
#include "SelectionCommand.h"
#include "SelectionCommandData.h"
#include "VNDocumentView.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QItemSelectionModel>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

#include <exception>

namespace
{
const char* const kSelectMenuLogPath = "src/selectionmenu/SelectMenuTool_p";
const int kSelectMenuRole = 4;
const int kSelectMenuNotSourceAndDestination = 31;

// One hook for the whole process, shared by all instances; an empty function means no hook is set.
SelectionMenuToolPrivate::RecordHook& SelectMenuRecordHook()
{
    static SelectionMenuToolPrivate::RecordHook hook;
    return hook;
}

// The halvings truncate toward zero, as C++ integer division does.
int SelectMenuCentreX(const QRect& s, const QSize& canvas)
{
    // QRect::right() is the last pixel inside the rectangle, so both halves work on pixel indices.
    // Canvas width 100 and a selection from 10 to 29 give 99 / 2 - 39 / 2 = 49 - 19 = 30, which
    // moves the selection to 40..59 with 40 free pixels on either side.
    return (canvas.width() - 1) / 2 - (s.left() + s.right()) / 2;
}

int SelectMenuCentreY(const QRect& s, const QSize& canvas)
{
    return (canvas.height() - 1) / 2 - (s.top() + s.bottom()) / 2;
}

// The selection mask and its offset as the undo selection of a command.
void SelectMenuUndoSelection(KLDocumentInterface* document, QPoint& offset, KLDocumentInterface::Image& mask)
{
    // Must run before the command is recorded, since recording applies the change and the old
    // selection could no longer be read.
    offset = document->GetSelectionMaskOffset();
    mask = document->GetSelectionMask();
}
} // namespace

SelectionMenuToolPrivate::SelectionMenuToolPrivate(QObject* parent)
    : QObject(parent)
{
    CreateActions();
}

SelectionMenuToolPrivate::~SelectionMenuToolPrivate()
{
    // The view argument is ignored when disconnecting; the tracked objects decide what is undone.
    ConnectView(m_view, false);
    // The set holds an item for the submenu, so it is emptied before the submenu is deleted.
    m_menuItems.clear();
    // The submenu has no parent; its entries go with it.
    delete m_arrangeMenu;
}

void SelectionMenuToolPrivate::SetRecordHook(const RecordHook& hook)
{
    SelectMenuRecordHook() = hook;
}

void SelectionMenuToolPrivate::CreateActions()
{
    m_menuIds << kSelectMenuRole << 0;

    // Creates a disabled entry owned by this object and files it in the menu set under its
    // position. The slot is passed as a SLOT() string, so a renamed slot fails only at run time,
    // not when compiling.
    auto addAction = [this](int position, const QString& text, const QKeySequence& key, const char* slot) {
        auto* action = new QAction(text, this);
        if (!key.isEmpty())
        {
            action->setShortcut(key);
            // The application-wide context lets the shortcut work whichever of the program's
            // windows has the focus.
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        action->setEnabled(false);
        connect(action, SIGNAL(triggered()), this, slot);
        m_menuItems.insert(MainMenuItem(action, {kSelectMenuRole, position}));
        return action;
    };
    auto addSeparator = [this](int position) {
        auto* separator = new QAction(this);
        separator->setSeparator(true);
        m_menuItems.insert(MainMenuItem(separator, {kSelectMenuRole, position}));
    };

    // The order in m_actions matters: EnableSelectionEntries treats index 0 as the entry that
    // needs no selection and the rest as entries that need one.
    m_actions << addAction(0, tr("Select all"), QKeySequence(QKeySequence::SelectAll), SLOT(SelectAll()));
    m_actions << addAction(1, tr("Deselect"), QKeySequence(Qt::CTRL + Qt::Key_D), SLOT(Deselect()));
    m_actions << addAction(2, tr("Invert selection"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_I),
                           SLOT(InvertSelection()));
    addSeparator(3);

    // Created without a parent, so the destructor has to delete it. The entries added below belong
    // to the menu and go with it.
    m_arrangeMenu = new QMenu(tr("Arrange Selection"));
    m_alignCenter = m_arrangeMenu->addAction(tr("Center"), this, SLOT(AlignCenter()));
    m_alignHorizontalCenter = m_arrangeMenu->addAction(tr("Horizontal center"), this, SLOT(AlignHorizontalCenter()));
    m_alignVerticalCenter = m_arrangeMenu->addAction(tr("Vertical center"), this, SLOT(AlignVerticalCenter()));
    m_arrangeMenu->addSeparator();
    m_alignLeft = m_arrangeMenu->addAction(tr("Align left"), this, SLOT(AlignLeft()));
    m_alignRight = m_arrangeMenu->addAction(tr("Align right"), this, SLOT(AlignRight()));
    m_alignTop = m_arrangeMenu->addAction(tr("Align top"), this, SLOT(AlignTop()));
    m_alignBottom = m_arrangeMenu->addAction(tr("Align bottom"), this, SLOT(AlignBottom()));
    m_menus << m_arrangeMenu;
    m_menuItems.insert(MainMenuItem(m_arrangeMenu, {kSelectMenuRole, 4}));
    addSeparator(6);

    // The layer entries stay out of m_actions because their state follows the layer selection, not
    // the pixel selection.
    m_allLayers = addAction(7, tr("All layers"), QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_A), SLOT(OnAllLayers()));
    m_deselectLayers = addAction(8, tr("Deselect layers"), QKeySequence(), SLOT(OnDeselectLayers()));
    addSeparator(9);

    // Has to come last, as it touches the submenu and every align entry created above.
    EnableSelectionEntries(false, false);
}

// The first flag governs select all alone; the second governs the other pixel selection entries
// and the submenu. A document without a selection therefore gets (true, false).
void SelectionMenuToolPrivate::EnableSelectionEntries(bool all, bool withSelection)
{
    m_actions.at(0)->setEnabled(all);
    for (int i = 1; i < m_actions.size(); ++i)
        m_actions.at(i)->setEnabled(withSelection);
    m_arrangeMenu->setEnabled(withSelection);
    m_arrangeMenu->menuAction()->setEnabled(withSelection);
    for (QAction* align : {m_alignCenter, m_alignHorizontalCenter, m_alignVerticalCenter, m_alignLeft, m_alignRight,
                           m_alignTop, m_alignBottom})
        align->setEnabled(withSelection);
}

// Connects to the view's document, view widget and layer selection model, or drops whatever was
// connected before. Connecting twice without disconnecting in between would run each slot twice
// per signal, so SetDocumentView always disconnects first.
void SelectionMenuToolPrivate::ConnectView(IDocumentView* view, bool connectIt)
{
    if (!connectIt)
    {
        // The QPointer is null once the object has been destroyed, and Qt has then removed the
        // connections itself. The null signal and slot arguments remove every connection from that
        // object to this one.
        if (m_connectedDocument)
            disconnect(m_connectedDocument, nullptr, this, nullptr);
        if (m_connectedView)
            disconnect(m_connectedView, nullptr, this, nullptr);
        if (m_connectedLayerSelection)
            disconnect(m_connectedLayerSelection, nullptr, this, nullptr);
        m_connectedDocument = nullptr;
        m_connectedView = nullptr;
        m_connectedLayerSelection = nullptr;
        return;
    }
    if (!view)
        return;
    if (KLDocumentInterface* document = view->GetDocument())
    {
        // The selection and lock signals come from the document, while the layer signals come from
        // the view; each sender is remembered separately so that it can be disconnected even if
        // the view later returns another one.
        connect(document, &KLDocumentInterface::SelectionChanged, this,
                &SelectionMenuToolPrivate::DocumentSelectionChanged);
        connect(document, &KLDocumentInterface::Locked, this, &SelectionMenuToolPrivate::DocumentLocked);
        connect(document, &KLDocumentInterface::Unlocked, this, &SelectionMenuToolPrivate::DocumentUnlocked);
        m_connectedDocument = document;
    }
    if (VNDocumentView* documentView = view->GetView())
    {
        connect(documentView, &VNDocumentView::BlockLayerOrder, this, &SelectionMenuToolPrivate::OnBlockLayerOrder);
        m_connectedView = documentView;
        if (QItemSelectionModel* layers = documentView->GetLayerSelection())
        {
            connect(layers, &QItemSelectionModel::selectionChanged, this,
                    &SelectionMenuToolPrivate::OnLayersSelectionChanged);
            m_connectedLayerSelection = layers;
        }
    }
}

bool SelectionMenuToolPrivate::SetDocumentView(IDocumentView* view)
{
    // Setting the same view again changes nothing and keeps the existing connections.
    if (view == m_view)
        return true;
    // The old connections go before m_view changes, and the entries are recomputed only after it,
    // because both update methods read m_view.
    ConnectView(m_view, false);
    m_view = view;
    ConnectView(m_view, true);
    UpdateLayerActions();
    DocumentSelectionChanged();
    return true;
}

void SelectionMenuToolPrivate::UpdateLayerActions()
{
    // Enables both layer entries for any view, then lets the row counts narrow that down.
    const bool withView = m_view && m_view->GetView();
    m_allLayers->setEnabled(withView);
    m_deselectLayers->setEnabled(withView);
    if (withView)
        OnLayersSelectionChanged();
}

KLDocumentInterface* SelectionMenuToolPrivate::DocumentOrLog() const
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        KL_LOG_ERROR(kSelectMenuLogPath, QStringLiteral("Error in state machine."));
    return document;
}

// The command must already hold its data; the raw pointer only lets KLRecordCommand reach the same
// object. Without a view the stack is null.
void SelectionMenuToolPrivate::Record(std::unique_ptr<KeloCommand> command, KeloCommandData* data)
{
    // The hook runs before the hand-over. If it throws, the stack has not seen the command, and
    // the unique_ptr deletes it during unwinding.
    if (const RecordHook& hook = SelectMenuRecordHook())
        hook(command->text());
    KLRecordCommand(m_view ? m_view->GetHistory() : nullptr, std::move(command), data);
}

void SelectionMenuToolPrivate::RunChange(const QString& failure, const std::function<void()>& change)
{
    // Qt keeps override cursors on a stack, so restoring without having set one would pop somebody
    // else's. The flag prevents that and is cleared for the next change.
    auto restoreCursor = [this] {
        if (m_waitCursor)
            QGuiApplication::restoreOverrideCursor();
        m_waitCursor = false;
    };
    auto warn = [](const QString& text) {
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"), text, KLMessageBox::Close,
                              KLMessageBox::Close);
    };
    try
    {
        change();
        restoreCursor();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kSelectMenuLogPath, e);
        // The cursor goes back before the warning, so the message box does not open under a wait
        // cursor.
        restoreCursor();
        warn(failure);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kSelectMenuLogPath);
        restoreCursor();
        warn(failure + QStringLiteral("\n") + tr("Application will stop!"));
        // An exception of unknown type is passed on after the user has been told; the
        // std::exception branch ends here instead and the program carries on.
        throw;
    }
}

void SelectionMenuToolPrivate::SelectAll()
{
    KLDocumentInterface* document = DocumentOrLog();
    if (!document)
        return;
    RunChange(tr("Cannot select all pixels. Unexpected error occurred."), [this, document] {
        QPainterPath path;
        // A rectangle covering the whole canvas, combined by Replace, so the earlier selection has
        // no influence on the result.
        path.addRect(QRectF(0, 0, document->GetWidth(), document->GetHeight()));
        auto data = std::make_unique<SelectionCommandData>();
        data->SetSelectionOp(SelectionCommandData::Replace);
        data->SetSelectionGeometry(path);
        QPoint offset;
        KLDocumentInterface::Image mask;
        SelectMenuUndoSelection(document, offset, mask);
        data->SetUndoSel(offset, mask);
        auto command = std::make_unique<SelectionCommand>(document);
        command->setText(tr("Select all"));
        // The raw pointer has to be taken before release(), which leaves the unique_ptr null.
        KeloCommandData* raw = data.get();
        command->SetCommandData(data.release());
        Record(std::move(command), raw);
    });
}

void SelectionMenuToolPrivate::Deselect()
{
    KLDocumentInterface* document = DocumentOrLog();
    // Without a selection there is nothing to clear, so no empty step lands on the undo stack.
    if (!document || !document->HasSelection())
        return;
    RunChange(tr("Cannot deselect all pixels. Unexpected error occurred."), [this, document] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Set right after the cursor, so that RunChange restores it on success and on failure
        // alike.
        m_waitCursor = true;
        auto data = std::make_unique<SelectionCommandData>();
        data->SetSelectionOp(SelectionCommandData::Replace);
        // Replacing the selection with an empty path is what clears it.
        data->SetSelectionGeometry(QPainterPath());
        QPoint offset;
        KLDocumentInterface::Image mask;
        SelectMenuUndoSelection(document, offset, mask);
        data->SetUndoSel(offset, mask);
        auto command = std::make_unique<SelectionCommand>(document);
        command->setText(tr("Deselect"));
        KeloCommandData* raw = data.get();
        command->SetCommandData(data.release());
        Record(std::move(command), raw);
    });
}

void SelectionMenuToolPrivate::InvertSelection()
{
    KLDocumentInterface* document = DocumentOrLog();
    if (!document || !document->HasSelection())
        return;
    RunChange(tr("Cannot invert selection. Unexpected error occurred."), [this, document] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
        const QSize size = document->GetSize();
        KLDocumentInterface::Image inverted(unsigned(size.width()), unsigned(size.height()));
        // Starts with every canvas pixel selected, that is with full alpha; the blend below then
        // takes the old selection out.
        inverted.Fill(KLRGBA32i(0xFF000000u));
        QPoint offset;
        KLDocumentInterface::Image oldMask;
        SelectMenuUndoSelection(document, offset, oldMask);
        // The source rectangle is the canvas in the mask's own coordinates, as the mask starts at
        // its offset. With offset (10, 20), canvas pixel (10, 20) reads mask pixel (0, 0), so the
        // rectangle begins at (-10, -20).
        BlendOn(oldMask, inverted.GetRect().translated(-offset), kSelectMenuNotSourceAndDestination, inverted,
                inverted.GetRect(), 1.0, false);
        // Nothing left selected gives an empty mask: a copy of an empty
        // rectangle would be the whole image.
        const QRect bound = KLSelectionMaskHelper::GetSelectionBoundRect(inverted);
        const KLDocumentInterface::Image cropped =
            bound.isEmpty() ? KLDocumentInterface::Image() : inverted.Copy(bound);
        auto data = std::make_unique<MWSelectionCommandData>();
        data->SetNoUndoSelection(false);
        data->SetUndoSel(offset, oldMask);
        // The cropped mask begins at the corner of its bounding rectangle, which becomes its
        // offset. If the left 30 columns of a 100 x 100 canvas were selected, the inverse is a 70
        // x 100 mask at (30, 0).
        data->SetRedoSel(bound.isEmpty() ? QPoint() : bound.topLeft(), cropped, SelectionCommandData::Replace);
        auto command = std::make_unique<MWSelectionCommand>(document, true);
        command->setText(tr("Invert selection"));
        KeloCommandData* raw = data.get();
        command->SetCommandData(data.release());
        Record(std::move(command), raw);
    });
}

void SelectionMenuToolPrivate::DocumentSelectionChanged()
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    // The order of the tests matters: a null document ends the expression before its lock state is
    // read, and the next line relies on the same short circuit before HasSelection.
    const bool usable = document && m_view->GetView() && !document->GetLockState();
    EnableSelectionEntries(usable, usable && document->HasSelection());
}

void SelectionMenuToolPrivate::DocumentLocked()
{
    // Turns off the layer entries as well, which EnableSelectionEntries does not cover.
    EnableSelectionEntries(false, false);
    m_allLayers->setEnabled(false);
    m_deselectLayers->setEnabled(false);
}

void SelectionMenuToolPrivate::DocumentUnlocked()
{
    // The state is worked out afresh from the document and the layers, not restored from before
    // the lock, since either may have changed meanwhile.
    DocumentSelectionChanged();
    UpdateLayerActions();
}

void SelectionMenuToolPrivate::PushAlignMove(const QPoint& move, const QString& text)
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return;
    auto data = std::make_unique<MoveCommandData>();
    // The command stores only the distance to move, not a target position.
    data->SetDelta(move);
    auto command = std::make_unique<MoveCommand>(document, true);
    command->setText(text);
    KeloCommandData* raw = data.get();
    command->SetCommandData(data.release());
    Record(std::move(command), raw);
}

void SelectionMenuToolPrivate::Align(const std::function<QPoint(const QRect&, const QSize&)>& rule,
                                     const QString& text)
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return;
    // The rule gets the selection's bounding geometry and the canvas size and returns a distance.
    // A null move means the selection is already in place, so no undo step is made.
    const QPoint move = rule(document->GetSelectionGeometry(), document->GetSize());
    if (!move.isNull())
        PushAlignMove(move, text);
}

void SelectionMenuToolPrivate::AlignCenter()
{
    Align([](const QRect& s, const QSize& c) { return QPoint(SelectMenuCentreX(s, c), SelectMenuCentreY(s, c)); },
          tr("Align center"));
}

void SelectionMenuToolPrivate::AlignHorizontalCenter()
{
    Align([](const QRect& s, const QSize& c) { return QPoint(SelectMenuCentreX(s, c), 0); },
          tr("Align horizontal center"));
}

void SelectionMenuToolPrivate::AlignVerticalCenter()
{
    Align([](const QRect& s, const QSize& c) { return QPoint(0, SelectMenuCentreY(s, c)); },
          tr("Align vertical center"));
}

void SelectionMenuToolPrivate::AlignLeft()
{
    // Moves the left edge to column 0: a selection starting at 12 moves by -12, and one starting
    // at -5 moves by 5.
    Align([](const QRect& s, const QSize&) { return QPoint(-s.left(), 0); }, tr("Align left"));
}

void SelectionMenuToolPrivate::AlignRight()
{
    // right() is the last column inside the selection, hence the extra -1. On a canvas 100 wide, a
    // right edge at 29 moves by 100 - 29 - 1 = 70 and ends on column 99.
    Align([](const QRect& s, const QSize& c) { return QPoint(c.width() - s.right() - 1, 0); }, tr("Align right"));
}

void SelectionMenuToolPrivate::AlignTop()
{
    Align([](const QRect& s, const QSize&) { return QPoint(0, -s.top()); }, tr("Align top"));
}

void SelectionMenuToolPrivate::AlignBottom()
{
    // Same rule as for the right edge: the last row of the selection lands on row height - 1.
    Align([](const QRect& s, const QSize& c) { return QPoint(0, c.height() - s.bottom() - 1); }, tr("Align bottom"));
}

void SelectionMenuToolPrivate::OnAllLayers()
{
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    QItemSelectionModel* layers = view ? view->GetLayerSelection() : nullptr;
    QAbstractItemModel* model = layers ? layers->model() : nullptr;
    // With no rows, the last index would be asked for at row -1 and be invalid.
    if (!model || model->rowCount() == 0)
        return;
    // One range from the first to the last row of column 0 replaces the old selection in a single
    // call. The model's selectionChanged signal then brings the layer entries up to date through
    // OnLayersSelectionChanged.
    layers->select(QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
                   QItemSelectionModel::ClearAndSelect);
}

void SelectionMenuToolPrivate::OnDeselectLayers()
{
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    QItemSelectionModel* layers = view ? view->GetLayerSelection() : nullptr;
    QAbstractItemModel* model = layers ? layers->model() : nullptr;
    if (!model)
        return;
    // An empty model offers no valid range to deselect, so the selection is cleared as a whole.
    if (model->rowCount() == 0)
    {
        layers->clearSelection();
        return;
    }
    layers->select(QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
                   QItemSelectionModel::Clear);
}

void SelectionMenuToolPrivate::OnBlockLayerOrder(bool block)
{
    m_allLayers->setEnabled(!block);
    m_deselectLayers->setEnabled(!block);
}

// The arguments are unused: the state comes from the model's totals, not from the change. Their
// defaults let UpdateLayerActions call this directly.
void SelectionMenuToolPrivate::OnLayersSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    QItemSelectionModel* layers = view ? view->GetLayerSelection() : nullptr;
    QAbstractItemModel* model = layers ? layers->model() : nullptr;
    if (!model)
        return;
    const int selected = layers->selectedRows(0).size();
    // All layers is on unless every row is selected already. Of 5 rows, 5 selected leaves only
    // deselect on, 0 selected leaves only all layers on, and 2 selected leaves both on. An empty
    // model turns both off, as 0 equals 0.
    m_allLayers->setEnabled(selected != model->rowCount());
    m_deselectLayers->setEnabled(selected > 0);
}
