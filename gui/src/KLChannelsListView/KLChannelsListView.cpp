/*
 * Shows a document's channels as a list with its own mouse selection, thumbnail sizes, channel
 * shortcuts and commands. Changes of the selected rows or of the document's selection turn into
 * Allow signals that tell listeners which actions apply. Actions collect their data from the
 * model's document, build a command and hand it to Run, which pushes it on the history or executes
 * it directly. Composite channels fill the first rows, so a document channel number is the row
 * less GetCompositeChannelsCount(). The delegate is replaced, not altered, when the ratio,
 * transform or thumbnail type changes.
 */
#include "KLChannelsListView.h"

#include "DeleteChannelCommand.h"
#include "DeleteChannelCommandData.h"
#include "InsertChannelCommand.h"
#include "InsertChannelCommandData.h"
#include "KLChannelDelegate.h"
#include "KLChannelModel.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"
#include "KLShortcut.h"
#include "KeloUndoStack.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QMenu>

#include <memory>

namespace
{
const char* const ChannelsLogSource = "src\\KLChannelsListView";
} // namespace

KLChannelsListView::KLChannelsListView(QWidget* parent)
    : QListView(parent)
    , m_pDelegate(new KLChannelDelegate(1.0, KLChannelDelegate::SmallThumbnails, nullptr, this))
    , m_pMenu(new QMenu(this))
{
    setItemDelegate(m_pDelegate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* group = new QActionGroup(this);
    const auto addSize = [this, group](const QString& text, void (KLChannelsListView::*slot)(bool)) {
        QAction* action = m_pMenu->addAction(text);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::toggled, this, slot);
        return action;
    };
    m_pNoThumbnail = addSize(tr("No thumbnails"), &KLChannelsListView::OnNoThumbnail);
    m_pSmallThumbnail = addSize(tr("Small thumbnails"), &KLChannelsListView::OnSmallThumbnail);
    m_pMediumThumbnail = addSize(tr("Medium thumbnails"), &KLChannelsListView::OnMediumThumbnail);
    m_pLargeThumbnail = addSize(tr("Large thumbnails"), &KLChannelsListView::OnLargeThumbnail);
    {
        const QSignalBlocker blocker(m_pSmallThumbnail);
        m_pSmallThumbnail->setChecked(true);
    }

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &KLChannelsListView::OnCustomContextMenuRequested);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // NoSelection keeps QListView's own mouse and keyboard handling from altering the selection;
    // mousePressEvent changes the selection model directly instead.
    setSelectionMode(QAbstractItemView::NoSelection);
}

KLChannelsListView::~KLChannelsListView()
{
    ClearChannelShortcuts();
}

void KLChannelsListView::SetHistory(KeloUndoStack* stack)
{
    m_pHistory = stack;
}

void KLChannelsListView::SetColorTransformation(KLColorTransformBase* transform)
{
    m_pTransform = transform;
    ReplaceDelegate(m_pDelegate->GetRatio(), m_pDelegate->GetType());
}

void KLChannelsListView::OnSetCanvasSize(const QSize& size)
{
    const double ratio = size.height() == 0 ? 1.0 : double(size.width()) / size.height();
    ReplaceDelegate(ratio, m_pDelegate->GetType());
}

void KLChannelsListView::OnNoThumbnail(bool checked)
{
    // The toggled signal also fires for an action being unchecked, and that call must not replace
    // the delegate.
    if (checked)
        ReplaceDelegate(m_pDelegate->GetRatio(), KLChannelDelegate::NoThumbnails);
}

void KLChannelsListView::OnSmallThumbnail(bool checked)
{
    if (checked)
        ReplaceDelegate(m_pDelegate->GetRatio(), KLChannelDelegate::SmallThumbnails);
}

void KLChannelsListView::OnMediumThumbnail(bool checked)
{
    if (checked)
        ReplaceDelegate(m_pDelegate->GetRatio(), KLChannelDelegate::MediumThumbnails);
}

void KLChannelsListView::OnLargeThumbnail(bool checked)
{
    if (checked)
        ReplaceDelegate(m_pDelegate->GetRatio(), KLChannelDelegate::LargeThumbnails);
}

// With deleteLater the old delegate stays valid for calls still running in it until control
// returns to the event loop. The new form has a default width, so SetWidth has to run before rows
// are measured.
void KLChannelsListView::ReplaceDelegate(double ratio, int type)
{
    m_pDelegate->deleteLater();
    m_pDelegate = new KLChannelDelegate(ratio, KLChannelDelegate::Type(type), m_pTransform, this);
    m_pDelegate->SetWidth(viewport()->width());
    setItemDelegate(m_pDelegate);
    if (QAbstractItemModel* current = model())
    {
        // Every row is measured and painted again with the new delegate.
        if (current->rowCount() > 0)
            dataChanged(current->index(0, 0), current->index(current->rowCount() - 1, 0));
        scheduleDelayedItemsLayout();
    }
    scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
}

void KLChannelsListView::OnCustomContextMenuRequested(const QPoint& pos)
{
    m_pMenu->popup(viewport()->mapToGlobal(pos));
}

KLChannelModel* KLChannelsListView::ChannelModel() const
{
    return qobject_cast<KLChannelModel*>(model());
}

KLDocumentInterface* KLChannelsListView::Document() const
{
    KLChannelModel* channels = ChannelModel();
    return channels ? channels->GetDocument() : nullptr;
}

// Differs from ChannelModel by treating a model without a document as an error: it logs and
// returns null. A missing model gives null without a log entry.
KLChannelModel* KLChannelsListView::ModelWithDocument() const
{
    KLChannelModel* channels = ChannelModel();
    if (channels && !channels->GetDocument())
    {
        KL_LOG_ERROR(ChannelsLogSource, QStringLiteral("Channel model has null document."));
        return nullptr;
    }
    return channels;
}

// With 3 composite rows, rows 0 to 2 are rejected and row 3, the document's channel 0, is
// accepted. The model comparison rejects indexes that belong to another model, whose row numbers
// mean nothing here.
bool KLChannelsListView::IsExtraChannel(const QModelIndex& index) const
{
    KLChannelModel* channels = ChannelModel();
    return channels && index.isValid() && index.model() == channels &&
           index.row() >= channels->GetCompositeChannelsCount();
}

bool KLChannelsListView::IsNewLayerAllow() const
{
    return Document() != nullptr;
}

bool KLChannelsListView::IsSaveAsChannelAllow() const
{
    KLDocumentInterface* document = Document();
    return document && document->HasSelection();
}

// One extra channel among the selected rows is enough, because OnDeleteCurrentChannel skips the
// composite ones.
bool KLChannelsListView::IsDeleteAllow() const
{
    if (!Document() || !selectionModel())
        return false;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return std::any_of(rows.begin(), rows.end(), [this](const QModelIndex& row) { return IsExtraChannel(row); });
}

bool KLChannelsListView::IsLoadAsSelectionAllow() const
{
    if (!Document() || !selectionModel())
        return false;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.size() == 1 && IsExtraChannel(rows.first());
}

void KLChannelsListView::EmitAllowances()
{
    emit DeleteAllow(IsDeleteAllow());
    emit NewLayerAllow(IsNewLayerAllow());
    emit SaveAsChannelAllow(IsSaveAsChannelAllow());
    emit LoadAsSelectionAllow(IsLoadAsSelectionAllow());
}

// The old document is reached through the old model, so its signal has to be disconnected before
// QListView::setModel swaps the model. The Allow signals come last, when the new model, selection
// model and document are in place. A null model turns all four off.
void KLChannelsListView::setModel(QAbstractItemModel* newModel)
{
    if (KLDocumentInterface* document = Document())
        disconnect(document, &KLDocumentInterface::SelectionChanged, this,
                   &KLChannelsListView::OnDocumentSelectionChanged);
    ClearChannelShortcuts();
    QListView::setModel(newModel);
    MakeChannelShortcuts();
    if (KLDocumentInterface* document = Document())
        connect(document, &KLDocumentInterface::SelectionChanged, this,
                &KLChannelsListView::OnDocumentSelectionChanged);
    EmitAllowances();
}

void KLChannelsListView::ClearChannelShortcuts()
{
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
}

void KLChannelsListView::MakeChannelShortcuts()
{
    KLChannelModel* channels = ChannelModel();
    if (!channels)
        return;
    for (int row = 0; row < channels->rowCount(); ++row)
    {
        const QKeySequence key = channels->GetShortcut(channels->index(row, 0));
        if (key.isEmpty())
            continue;
        auto* shortcut = new KLShortcut(this, QKeySequence());
        shortcut->SetKey(key);
        connect(shortcut, &KLShortcut::Activated, this, &KLChannelsListView::OnChannelShortcut);
        m_shortcuts.append(shortcut);
    }
}

// One slot serves all the channel shortcuts: sender() gives the one that fired, and the model gets
// its key to act on. Called directly, without a sender, it does nothing.
void KLChannelsListView::OnChannelShortcut()
{
    auto* shortcut = qobject_cast<KLShortcut*>(sender());
    KLChannelModel* channels = ChannelModel();
    if (shortcut && channels)
        channels->OnTrigger(shortcut->Key());
}

void KLChannelsListView::OnDocumentSelectionChanged()
{
    emit SaveAsChannelAllow(IsSaveAsChannelAllow());
}

// A left press in the visibility zone is dropped here so that toggling visibility, done on
// release, leaves the selection alone. A press below the last row keeps the selection too.
// Modifiers are compared whole, so Ctrl together with Shift counts as a plain click.
void KLChannelsListView::mousePressEvent(QMouseEvent* event)
{
    if (!event || event->button() != Qt::LeftButton)
    {
        QListView::mousePressEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    const QPoint inRow = event->pos() - visualRect(index).topLeft();
    if (m_pDelegate->MouseClick(index, inRow) == KLChannelDelegate::VisibilityZone)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ShiftModifier)
        SelectContiguous(index);
    else if (modifiers == Qt::ControlModifier)
        AddToSelection(index);
    else
        SelectIndex(index);
    QListView::mousePressEvent(event);
}

void KLChannelsListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!event || event->button() != Qt::LeftButton)
    {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    KLChannelModel* channels = ChannelModel();
    if (!index.isValid() || !channels)
        return;
    const QPoint inRow = event->pos() - visualRect(index).topLeft();
    if (m_pDelegate->MouseClick(index, inRow) == KLChannelDelegate::VisibilityZone)
        channels->SetVisible(index, !channels->IsVisible(index));
}

void KLChannelsListView::resizeEvent(QResizeEvent* event)
{
    // The delegate gets the new width first, because the base class may lay the rows out again and
    // ask for size hints.
    m_pDelegate->SetWidth(event->size().width());
    QListView::resizeEvent(event);
}

void KLChannelsListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    emit LoadAsSelectionAllow(IsLoadAsSelectionAllow());
    emit DeleteAllow(IsDeleteAllow());
}

void KLChannelsListView::SelectAsCurrent(const QModelIndex& index)
{
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select);
}

// Returning early for a row that is already the sole selection avoids a clear and a reselect, each
// of which would send the Allow signals for no net change.
void KLChannelsListView::SelectIndex(const QModelIndex& index)
{
    QItemSelectionModel* selection = selectionModel();
    const QModelIndexList selected = selection->selectedIndexes();
    if (selected.size() == 1 && selected.first() == index)
        return;
    selection->clearSelection();
    SelectAsCurrent(index);
}

// Toggles one row and leaves the others as they are. The setCurrentIndex calls with NoUpdate move
// the current index without touching the selected rows.
void KLChannelsListView::AddToSelection(const QModelIndex& index)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection->hasSelection())
    {
        SelectAsCurrent(index);
        return;
    }
    if (!selection->isSelected(index))
    {
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        selection->select(index, QItemSelectionModel::Select);
        return;
    }
    selection->select(index, QItemSelectionModel::Deselect);
    const QModelIndexList left = selection->selectedIndexes();
    if (left.size() == 1)
        selection->setCurrentIndex(left.first(), QItemSelectionModel::NoUpdate);
    else if (left.isEmpty())
        selection->clearSelection();
}

// Selects from the top of the first remembered range to the clicked row. With row 5 selected,
// clicking 2 selects 2 to 5; clicking 7 next selects 2 to 7, because the anchor is now row 2. The
// selection is copied before clearSelection, which would otherwise lose the anchor.
void KLChannelsListView::SelectContiguous(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    QItemSelectionModel* selection = selectionModel();
    const QItemSelection remembered = selection->selection();
    selection->clearSelection();
    if (remembered.isEmpty())
    {
        SelectAsCurrent(index);
        return;
    }
    const QModelIndex anchor = remembered.first().topLeft();
    const int first = std::min(anchor.row(), index.row());
    const int last = std::max(anchor.row(), index.row());
    if (last > first)
        selection->select(QItemSelection(model()->index(first, 0), model()->index(last, 0)),
                          QItemSelectionModel::Select);
    else
        SelectAsCurrent(index);
}

// Takes the largest number in use plus one, without filling gaps: "New channel 2" and "New channel
// 7" lead to "New channel 8". With no match the number is 1. The two translated texts must agree:
// a generated name is recognised on the next call only if it contains the translated base, a space
// and digits.
QString KLChannelsListView::NewChannelName() const
{
    KLDocumentInterface* document = Document();
    if (!document)
        return QString();
    const QString base = tr("New channel");
    const QRegularExpression pattern(QStringLiteral("%1 \\d+").arg(base));
    static const QRegularExpression nonDigits(QStringLiteral("\\D+"));
    qint64 largest = 0;
    for (int channel = 0; channel < document->GetChannelsCount(); ++channel)
    {
        QString name = document->GetChannelName(uint(channel));
        if (!pattern.match(name).hasMatch())
            continue;
        // A number too long for 64 bits fails to convert and counts as 0, so it leaves the result
        // alone.
        bool ok = false;
        const qint64 number = name.remove(nonDigits).toLongLong(&ok);
        largest = std::max(largest, ok ? number : 0);
    }
    return tr("New channel %1").arg(largest + 1);
}

// Takes ownership of both pointers. With a history, the data goes to the command and the command
// to the stack, and owned lets go only after push returns. Without one, the command runs once
// through redoExec and both objects are deleted on return, so nothing is left to undo.
void KLChannelsListView::Run(KeloCommand* command, KeloCommandData* data, const QString& text)
{
    std::unique_ptr<KeloCommand> owned(command);
    std::unique_ptr<KeloCommandData> ownedData(data);
    owned->setText(text);
    if (m_pHistory)
    {
        owned->SetCommandData(ownedData.release());
        m_pHistory->push(owned.get());
        owned.release();
        return;
    }
    owned->redoExec(ownedData.get());
}

void KLChannelsListView::InsertChannel(int action, const QString& text)
{
    if (!ChannelModel() || !ModelWithDocument())
        return;
    KLDocumentInterface* document = Document();
    auto* data = new InsertChannelCommandData;
    data->SetActionType(InsertChannelCommandData::ActionType(action));
    // Channel numbers start at 0, so the current count is the position after the last channel:
    // with 3 channels the new one gets number 3.
    data->SetChannelNumber(unsigned(document->GetChannelsCount()));
    data->SetChannelName(NewChannelName());
    Run(new InsertChannelCommand(document), data, text);
}

void KLChannelsListView::OnNewChannel()
{
    InsertChannel(InsertChannelCommandData::NewChannel, tr("New channel"));
}

void KLChannelsListView::OnSaveSelectionAsChannel()
{
    InsertChannel(InsertChannelCommandData::SaveSelectionAsChannel, tr("Insert channel"));
}

// Works on the current index, not on the selected rows. The channel lock is held to the end of the
// function, because the image pointer comes from the document and is still read while the command
// data is built.
void KLChannelsListView::OnLoadChannelAsSelection()
{
    if (!ChannelModel() || !ModelWithDocument())
        return;
    const QModelIndex current = currentIndex();
    if (!IsExtraChannel(current))
        return;
    KLDocumentInterface* document = Document();
    const uint channel = uint(current.row() - ChannelModel()->GetCompositeChannelsCount());
    const KLDocumentChannelLockerForRead channelLock(document, channel);
    const MWSelectionCommandData::Image* image = document->GetChannelImage(channel);
    if (!image)
        return;
    auto* data = new MWSelectionCommandData;
    data->SetNoUndoSelection(!document->HasSelection());
    // An existing selection is recorded for undo; otherwise SetNoUndoSelection marks that there
    // was none. The selection lock ends with this block, so it is released before Run executes the
    // command that replaces the selection.
    if (document->HasSelection())
    {
        const KLDocumentSelectionLockerForRead selectionLock(document);
        data->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
    }
    data->SetRedoSel(document->GetChannelRect(channel).topLeft(), *image, SelectionCommandData::Replace);
    Run(new MWSelectionCommand(document, true), data, tr("Load selection"));
}

// With 3 composite rows and rows 1, 3 and 5 selected, row 1 is skipped, channels 0 and 2 are
// recorded, and the count of 2 picks the plural text. The unique_ptr frees the data on the early
// return at count 0.
void KLChannelsListView::OnDeleteCurrentChannel()
{
    KLChannelModel* channels = ChannelModel();
    if (!channels || !ModelWithDocument())
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    KLDocumentInterface* document = Document();
    auto data = std::make_unique<DeleteChannelCommandData>();
    int count = 0;
    for (const QModelIndex& row : rows)
    {
        if (!IsExtraChannel(row))
            continue;
        const uint channel = uint(row.row() - channels->GetCompositeChannelsCount());
        // Each channel is copied under its own read lock, released before the
        // push, which deletes the channel under the write lock.
        const KLDocumentChannelLockerForRead channelLock(document, channel);
        const DeleteChannelCommandData::Image* image = document->GetChannelImage(channel);
        // A channel without an image is still recorded and counted, with an empty image at the
        // origin.
        if (image)
            data->InsertUndoData(channel, document->GetChannelName(channel),
                                 document->GetChannelRect(channel).topLeft(), *image);
        else
            data->InsertUndoData(channel, document->GetChannelName(channel), QPoint(0, 0),
                                 DeleteChannelCommandData::Image());
        ++count;
    }
    if (count == 0)
        return;
    Run(new DeleteChannelCommand(document, selectionModel()), data.release(),
        count == 1 ? tr("Delete channel") : tr("Delete channels"));
}
