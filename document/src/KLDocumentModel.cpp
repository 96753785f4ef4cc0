/*
 * Presents a document's layers as rows of a Qt item model, one item per layer. Document index 0
 * gets no row, so row r stands for index r + 1 throughout. Edits go one way round: a setter calls
 * the document, the document sends a signal, and the handler for it updates the item. Selection
 * flags are the exception and live in the items alone. Thumbnails are made by background jobs that
 * read the document, so they are brought to rest before the document is changed or the model goes.
 */
#include "KLDocumentModel.h"

#include "KLChannelModel.h"
#include "KLDocumentInterface.h"
#include "KLRGBA32ColorProfileTransform.h"
#include "KLThumbnailWorkers.h"
#include "VNCMSManager.h"

#include <QtCore/QDataStream>
#include <QtCore/QFutureWatcher>
#include <QtCore/QMimeData>

namespace
{
// mimeTypes, mimeData and dropMimeData all use this one string; a drag is accepted only if they
// agree.
const QString LayersModelMimeType = QStringLiteral("application/layers");

// Runs call(document, row + 1) on the attached document, or gives fallback
// without one.
template <class Result, class Call>
Result CallForLayerRow(KLDocumentInterface* document, unsigned int row, Result fallback, Call call)
{
    // Row 0 becomes index 1. The row must be a real one: -1 passed as unsigned would wrap round to
    // index 0.
    return document ? call(document, uint(row + 1)) : fallback;
}

// The form for calls without a result; without a document it does nothing.
template <class Call>
void CallForLayerRow(KLDocumentInterface* document, unsigned int row, Call call)
{
    if (document)
        call(document, uint(row + 1));
}

// Whether every row from 0 to count - 1 appears exactly once.
bool IsLayerRowPermutation(const QList<int>& rows, int count)
{
    if (rows.size() != count)
        return false;
    // With the size already equal to count, no repeats and no value out of range mean that none is
    // missing. For count 3, {2, 0, 1} passes and {0, 0, 2} fails at the second 0.
    QVector<bool> seen(count, false);
    for (int row : rows)
    {
        // The range is tested first because seen.at(row) needs a valid position.
        if (row < 0 || row >= count || seen.at(row))
            return false;
        seen[row] = true;
    }
    return true;
}
} // namespace

// The watchers are children of the model and are deleted with it. Composition, styled composition,
// layer and mask thumbnails each have their own.
KLDocumentModel::KLDocumentModel(QObject* parent)
    : QStandardItemModel(parent)
    , m_documentWatcher(new QFutureWatcher<ThumbnailResult>(this))
    , m_styledWatcher(new QFutureWatcher<QSharedPointer<QImage>>(this))
    , m_layerWatcher(new QFutureWatcher<ThumbnailResult>(this))
    , m_maskWatcher(new QFutureWatcher<ThumbnailResult>(this))
{
    ConnectThumbnailWatchers();
}

KLDocumentModel::~KLDocumentModel()
{
    // Thumbnail work stops first, before the items and the colour transform are taken away.
    StopThumbnails();
    clear();
    delete m_thumbnailTransform;
    m_thumbnailTransform = nullptr;
    // Keeps the document's GetModel from returning a deleted model. If the document went first,
    // DocumentDestroyed has already set m_document to null.
    if (m_document)
        m_document->m_layersModel = nullptr;
}

// Swaps the attached document; null detaches, and the current document again is a no-op. The order
// matters: running thumbnail jobs are quieted while the old document is still attached, and that
// document is disconnected before m_document is replaced, since DisconnectDocument works on
// m_document.
void KLDocumentModel::SetDocument(KLDocumentInterface* document)
{
    if (document == m_document)
        return;
    QuiesceThumbnails();
    beginResetModel();
    if (m_document)
        DisconnectDocument();
    m_document = document;
    if (m_document)
    {
        m_document->m_layersModel = this;
        ConnectDocument();
        // The size is handed over by hand because SizeChanged reports later changes, not the
        // present value. The working RGB index below is passed for the same reason, if there is a
        // colour manager.
        OnDocumentSizeChanged(m_document->GetSize());
        if (VNCMSManager* manager = VNCMSManager::GetInstance())
            OnWorkingRGBIndexChanged(manager->GetWorkingRGBIndex());
    }
    endResetModel();
}

KLDocumentInterface* KLDocumentModel::GetDocument() const
{
    return m_document;
}

void KLDocumentModel::ConnectDocument()
{
    KLDocumentInterface* document = m_document;
    connect(document, &KLDocumentInterface::CompositionChanged, this, &KLDocumentModel::OnCompositionChanged);
    connect(document, &KLDocumentInterface::StyledCompositionChanged, this,
            &KLDocumentModel::OnStyledCompositionChanged);
    connect(document, &QObject::destroyed, this, &KLDocumentModel::DocumentDestroyed);
    // A closing document is freed right after this signal on the thread that
    // sends it: the jobs reading it must end before that.
    connect(document, &KLDocumentInterface::AboutToClose, this, &KLDocumentModel::OnDocumentAboutToClose,
            Qt::DirectConnection);
    // The rows are built before the layer signals are connected, so their handlers start from a
    // full set of rows.
    FillModel();
    connect(document, &KLDocumentInterface::BlendModeChanged, this, &KLDocumentModel::BlendingModeChanged);
    connect(document, &KLDocumentInterface::LayerNameChanged, this, &KLDocumentModel::NameChanged);
    connect(document, &KLDocumentInterface::LocksChanged, this, &KLDocumentModel::LocksChanged);
    connect(document, &KLDocumentInterface::OpacityChanged, this, &KLDocumentModel::OpacityChanged);
    connect(document, &KLDocumentInterface::VisibilityChanged, this, &KLDocumentModel::VisibilityChanged);
    connect(document, &KLDocumentInterface::MaskEnabled, this, &KLDocumentModel::MaskEnabledChanged);
    connect(document, &KLDocumentInterface::MaskLinkedChanged, this, &KLDocumentModel::MaskLinkedChanged);
    connect(document, &KLDocumentInterface::LayerCreated, this, &KLDocumentModel::LayerCreated);
    connect(document, &KLDocumentInterface::LayerDeleted, this, &KLDocumentModel::LayerDeleted);
    connect(document, &KLDocumentInterface::LayerDuplicated, this, &KLDocumentModel::LayerDuplicated);
    connect(document, &KLDocumentInterface::LayerMaskCreated, this, &KLDocumentModel::LayerMaskCreated);
    connect(document, &KLDocumentInterface::LayerMaskDeleted, this, &KLDocumentModel::LayerMaskDeleted);
    connect(document, &KLDocumentInterface::LayerPositionChanged, this, &KLDocumentModel::LayerPositionChanged);
    connect(document, &KLDocumentInterface::MaskPositionChanged, this, &KLDocumentModel::LayerMaskPositionChanged);
    connect(document, &KLDocumentInterface::SizeChanged, this, &KLDocumentModel::OnDocumentSizeChanged);
    connect(document, &KLDocumentInterface::LayerDataChanged, this, &KLDocumentModel::OnLayerDataChanged);
    connect(document, &KLDocumentInterface::LayerMaskChanged, this, &KLDocumentModel::OnMaskDataChanged);
    connect(document, &KLDocumentInterface::LayersSequenceChanged, this, &KLDocumentModel::OnLayersSequenceChanged);
    ConnectChannelModel();
}

void KLDocumentModel::DisconnectDocument()
{
    // Null for signal and slot drops every connection from this document to the model, including
    // destroyed and AboutToClose.
    disconnect(m_document, nullptr, this, nullptr);
    DisconnectChannelModel();
    m_document->m_layersModel = nullptr;
}

// QObject sends destroyed from its own destructor, when the derived parts of the document are
// already gone. No document method may be called here; the rows and the pointer are just dropped.
void KLDocumentModel::DocumentDestroyed()
{
    clear();
    m_document = nullptr;
}

// Index 3 gives the item of row 2. Index 0 and indexes past the last row give null, which callers
// must check.
QStandardItem* KLDocumentModel::ItemOfIndex(uint index) const
{
    return index == 0 ? nullptr : item(int(index - 1), 0);
}

// Reads a layer's whole state from the document into its item, for new rows and for refreshing old
// ones. The document must be attached. The selection roles are left alone, so a refresh does not
// deselect a row.
void KLDocumentModel::initializeItem(QStandardItem* item, uint index)
{
    item->setText(m_document->GetLayerName(index));
    // Thumbnail tasks get the index rather than the item, which may not be in the model yet.
    PushLayerThumbnailTask(index);
    item->setData(m_document->GetOpacity(index), OpacityRole);
    PushMaskThumbnailTask(index);
    item->setData(m_document->GetBlendingMode(index), BlendModeRole);
    item->setData(m_document->GetVisible(index), VisibleRole);
    item->setData(m_document->GetLockFlags(index), LockFlagsRole);
    item->setData(m_document->GetMaskLinked(index), MaskLinkedRole);
    item->setData(m_document->GetMaskEnabled(index), MaskEnabledRole);
    // This role keeps the layer's full rectangle, while the GetLayerOffset getter below returns
    // just its top left corner.
    item->setData(m_document->GetLayerOffset(index), LayerRectRole);
}

void KLDocumentModel::FillModel()
{
    clear();
    if (!m_document)
        return;
    const uint count = m_document->GetLayersCount();
    // A count of 4 gives indexes 1 to 3 in rows 0 to 2; a count of 0 or 1 leaves the model empty.
    for (uint index = 1; index < count; ++index)
    {
        QStandardItem* layerItem = new QStandardItem;
        initializeItem(layerItem, index);
        appendRow(layerItem);
    }
}

// Index 3 goes in at row 2 and pushes later rows down. Items do not store their index, so none
// needs renumbering. The model owns the item after insertRow.
void KLDocumentModel::InsertItemForIndex(uint index)
{
    if (!m_document || index == 0)
        return;
    QStandardItem* layerItem = new QStandardItem;
    initializeItem(layerItem, index);
    insertRow(int(index - 1), layerItem);
}

// Like the setters that follow, this changes the document and not the items. The new row appears
// when LayerCreated comes back from the document.
void KLDocumentModel::CreateLayer(const QString& name, unsigned int row)
{
    CallForLayerRow(m_document, row, [&](KLDocumentInterface* d, uint index) { d->CreateLayer(name, index); });
}

void KLDocumentModel::DeleteLayer(unsigned int row)
{
    CallForLayerRow(m_document, row, [](KLDocumentInterface* d, uint index) { d->DeleteLayer(index); });
}

void KLDocumentModel::DuplicateLayer(unsigned int row)
{
    CallForLayerRow(m_document, row, [](KLDocumentInterface* d, uint index) { d->DuplicateLayer(index, QString()); });
}

void KLDocumentModel::CreateMask(unsigned int row, bool maskType)
{
    CallForLayerRow(m_document, row, [&](KLDocumentInterface* d, uint index) {
        d->CreateMask(index, KLDocumentInterface::Image(), maskType);
    });
}

void KLDocumentModel::RemoveMask(unsigned int row)
{
    CallForLayerRow(m_document, row, [](KLDocumentInterface* d, uint index) { d->RemoveMask(index); });
}

void KLDocumentModel::SetName(unsigned int row, const QString& name)
{
    CallForLayerRow(m_document, row, [&](KLDocumentInterface* d, uint index) { d->SetLayerName(index, name); });
}

void KLDocumentModel::SetOpacity(unsigned int row, double opacity)
{
    CallForLayerRow(m_document, row, [&](KLDocumentInterface* d, uint index) { d->SetOpacity(index, opacity); });
}

void KLDocumentModel::SetBlendingMode(unsigned int row, unsigned int mode)
{
    CallForLayerRow(m_document, row, [&](KLDocumentInterface* d, uint index) { d->SetBlendingMode(index, mode); });
}

void KLDocumentModel::SetLockFlags(unsigned int row, unsigned int flags)
{
    CallForLayerRow(m_document, row, [&](KLDocumentInterface* d, uint index) { d->SetLockFlags(index, flags); });
}

void KLDocumentModel::SetVisible(unsigned int row, bool visible)
{
    CallForLayerRow(m_document, row, [&](KLDocumentInterface* d, uint index) { d->SetVisible(index, visible); });
}

void KLDocumentModel::SetMaskLinked(unsigned int row, bool linked)
{
    CallForLayerRow(m_document, row, [&](KLDocumentInterface* d, uint index) { d->SetMaskLinked(index, linked); });
}

void KLDocumentModel::SetMaskEnabled(unsigned int row, bool enabled)
{
    CallForLayerRow(m_document, row, [&](KLDocumentInterface* d, uint index) { d->SetMaskEnabled(index, enabled); });
}

void KLDocumentModel::SetLayerOffset(unsigned int row, const QPoint& position)
{
    CallForLayerRow(m_document, row,
                    [&](KLDocumentInterface* d, uint index) { d->SetLayerOffset(index, position); });
}

void KLDocumentModel::SetMaskOffset(unsigned int row, const QPoint& position)
{
    CallForLayerRow(m_document, row, [&](KLDocumentInterface* d, uint index) { d->SetMaskOffset(index, position); });
}

void KLDocumentModel::SetTextLayerOffset(unsigned int row, const QPoint& position)
{
    CallForLayerRow(m_document, row,
                    [&](KLDocumentInterface* d, uint index) { d->SetTextLayerOffset(index, position); });
}

// Asks the document directly instead of reading the item, so the answer does not depend on a
// signal having arrived. The fallback is returned without a document.
QString KLDocumentModel::GetName(unsigned int row) const
{
    return CallForLayerRow(m_document, row, QString(),
                           [](KLDocumentInterface* d, uint index) { return d->GetLayerName(index); });
}

unsigned int KLDocumentModel::GetBlendingMode(unsigned int row) const
{
    // The type of the fallback fixes the result type of the helper, hence 0u rather than 0.
    return CallForLayerRow(m_document, row, 0u,
                           [](KLDocumentInterface* d, uint index) { return d->GetBlendingMode(index); });
}

unsigned int KLDocumentModel::GetLockFlags(unsigned int row) const
{
    return CallForLayerRow(m_document, row, 0u,
                           [](KLDocumentInterface* d, uint index) { return d->GetLockFlags(index); });
}

bool KLDocumentModel::GetVisible(unsigned int row) const
{
    return CallForLayerRow(m_document, row, false,
                           [](KLDocumentInterface* d, uint index) { return d->GetVisible(index); });
}

bool KLDocumentModel::GetMaskLinked(unsigned int row) const
{
    return CallForLayerRow(m_document, row, false,
                           [](KLDocumentInterface* d, uint index) { return d->GetMaskLinked(index); });
}

bool KLDocumentModel::GetMaskEnabled(unsigned int row) const
{
    return CallForLayerRow(m_document, row, false,
                           [](KLDocumentInterface* d, uint index) { return d->GetMaskEnabled(index); });
}

QPoint KLDocumentModel::GetLayerOffset(unsigned int row) const
{
    return CallForLayerRow(m_document, row, QPoint(),
                           [](KLDocumentInterface* d, uint index) { return d->GetLayerOffset(index).topLeft(); });
}

QPoint KLDocumentModel::GetMaskOffset(unsigned int row) const
{
    return CallForLayerRow(m_document, row, QPoint(),
                           [](KLDocumentInterface* d, uint index) { return d->GetMaskOffset(index).topLeft(); });
}

QTransform KLDocumentModel::GetTextLayerTransformation(unsigned int row) const
{
    return CallForLayerRow(m_document, row, QTransform(), [](KLDocumentInterface* d, uint index) {
        return d->GetTextLayerTransformation(index).toTransform();
    });
}

// Unlike the getters above, this reads the copy kept in the item, which initializeItem and
// OpacityChanged write. A row that does not exist gives 0.0.
double KLDocumentModel::GetOpacity(unsigned int row) const
{
    const QModelIndex at = index(int(row), 0);
    return at.isValid() ? data(at, OpacityRole).toDouble() : 0.0;
}

// A missing row counts as not selected, and so does one whose role was never set, since an empty
// QVariant converts to false.
bool KLDocumentModel::GetLayerSelected(unsigned int row) const
{
    const QStandardItem* layerItem = item(int(row), 0);
    return layerItem && layerItem->data(LayerSelectedRole).toBool();
}

bool KLDocumentModel::GetMaskSelected(unsigned int row) const
{
    const QStandardItem* layerItem = item(int(row), 0);
    return layerItem && layerItem->data(MaskSelectedRole).toBool();
}

// Changes this row alone; others keep their selection. The signal carries the new flag but not the
// row, and is not sent when nothing changes.
void KLDocumentModel::SetLayerSelected(unsigned int row, bool selected)
{
    QStandardItem* layerItem = item(int(row), 0);
    if (!layerItem || layerItem->data(LayerSelectedRole).toBool() == selected)
        return;
    layerItem->setData(selected, LayerSelectedRole);
    emit LayerSelectedChanged(selected);
}

void KLDocumentModel::SetMaskSelected(unsigned int row, bool selected)
{
    QStandardItem* layerItem = item(int(row), 0);
    if (!layerItem || layerItem->data(MaskSelectedRole).toBool() == selected)
        return;
    layerItem->setData(selected, MaskSelectedRole);
    emit MaskSelectedChanged(selected);
}

Qt::ItemFlags KLDocumentModel::flags(const QModelIndex& index) const
{
    if (index.row() >= 0 && index.column() >= 0 && index.model() && m_document)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
               Qt::ItemIsEnabled;
    // An invalid index stands for the space outside the items, so drops there and between rows
    // remain possible.
    return Qt::ItemIsDropEnabled;
}

QStringList KLDocumentModel::mimeTypes() const
{
    return QStringList(LayersModelMimeType);
}

// Writes each valid index as a 32-bit row number, in the order given: rows 2 and 5 make 8 bytes,
// which a QDataStream reads back as two qint32 values. The caller owns the returned object.
QMimeData* KLDocumentModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QModelIndex& at : indexes)
    {
        if (at.row() >= 0 && at.column() >= 0 && at.model() && m_document)
            stream << qint32(at.row());
    }
    QMimeData* data = new QMimeData;
    data->setData(LayersModelMimeType, bytes);
    return data;
}

// Moves nothing itself: receivers of dropMimeDataSignal carry out the drop. True means the data
// had the right format, whatever the receivers then do.
bool KLDocumentModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                   const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !data->hasFormat(LayersModelMimeType))
        return false;
    emit dropMimeDataSignal(data, action, row, column, parent);
    return true;
}

Qt::DropActions KLDocumentModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

// Qt item views remove the dragged rows themselves after a move. Refusing here keeps a drag from
// taking out rows whose layers still exist.
bool KLDocumentModel::removeRows(int, int, const QModelIndex&)
{
    return false;
}

// This handler and the similar ones below write to the item alone and never back to the document,
// so a change cannot circle between the two. Index 0 finds no item and is ignored.
void KLDocumentModel::BlendingModeChanged(uint index, uint mode)
{
    if (QStandardItem* layerItem = ItemOfIndex(index))
        layerItem->setData(mode, BlendModeRole);
}

void KLDocumentModel::NameChanged(uint index, const QString&, const QString& newName)
{
    if (QStandardItem* layerItem = ItemOfIndex(index))
        layerItem->setText(newName);
}

void KLDocumentModel::LocksChanged(uint index, uint flags)
{
    if (QStandardItem* layerItem = ItemOfIndex(index))
        layerItem->setData(flags, LockFlagsRole);
}

void KLDocumentModel::OpacityChanged(uint index, double opacity)
{
    if (QStandardItem* layerItem = ItemOfIndex(index))
        layerItem->setData(opacity, OpacityRole);
}

void KLDocumentModel::VisibilityChanged(uint index, bool visible)
{
    if (QStandardItem* layerItem = ItemOfIndex(index))
        layerItem->setData(visible, VisibleRole);
}

void KLDocumentModel::MaskEnabledChanged(uint index, bool enabled)
{
    if (QStandardItem* layerItem = ItemOfIndex(index))
        layerItem->setData(enabled, MaskEnabledRole);
}

void KLDocumentModel::MaskLinkedChanged(uint index, bool linked)
{
    if (QStandardItem* layerItem = ItemOfIndex(index))
        layerItem->setData(linked, MaskLinkedRole);
}

void KLDocumentModel::LayerCreated(uint index)
{
    InsertItemForIndex(index);
}

void KLDocumentModel::LayerDeleted(uint index)
{
    // Only here do rows go: removeRows refuses everyone else.
    if (m_document && ItemOfIndex(index))
        QStandardItemModel::removeRows(int(index - 1), 1);
}

void KLDocumentModel::LayerDuplicated(uint index)
{
    InsertItemForIndex(index);
}

// The whole row is read again, which also requests a new mask thumbnail.
void KLDocumentModel::LayerMaskCreated(uint index, bool)
{
    if (QStandardItem* layerItem = ItemOfIndex(index))
        initializeItem(layerItem, index);
}

// With the mask gone its selection flag no longer applies, and initializeItem does not reset it.
// Both flags are written straight to the item, so LayerSelectedChanged and MaskSelectedChanged are
// not sent.
void KLDocumentModel::LayerMaskDeleted(uint index)
{
    QStandardItem* layerItem = ItemOfIndex(index);
    if (!layerItem)
        return;
    initializeItem(layerItem, index);
    layerItem->setData(false, MaskSelectedRole);
    layerItem->setData(false, LayerSelectedRole);
}

// The position in the signal is not used: initializeItem fetches the rectangle from the document
// and asks for new thumbnails.
void KLDocumentModel::LayerPositionChanged(uint index, const QPoint&)
{
    if (QStandardItem* layerItem = ItemOfIndex(index))
        initializeItem(layerItem, index);
}

void KLDocumentModel::LayerMaskPositionChanged(uint index, const QPoint&)
{
    if (QStandardItem* layerItem = ItemOfIndex(index))
        initializeItem(layerItem, index);
}

// Reorders rows by moving the existing items, so selection flags and finished thumbnails stored in
// them travel along. The number of rows stays the same.
void KLDocumentModel::OnLayersSequenceChanged(const QList<uint>& order)
{
    const int count = rowCount();
    // takeItem hands over ownership and leaves the row empty, so every item taken must be put back
    // below or it would leak.
    QList<QStandardItem*> taken;
    for (int row = 0; row < count; ++row)
        taken.append(takeItem(row, 0));
    // Entry 0 is skipped as it has no row, and the others become old row numbers. An order of {0,
    // 2, 3, 1} gives {1, 2, 0}: row 0 receives the item from old row 1, row 1 that from row 2, and
    // row 2 that from row 0. A stray 0 later in the list becomes -1 and fails the permutation
    // test.
    QList<int> target;
    for (int k = 1; k < order.size(); ++k)
        target.append(int(order.at(k)) - 1);
    // A list that does not name every row exactly once would drop or double
    // items: the rows then keep their order.
    const bool reorder = IsLayerRowPermutation(target, count);
    for (int row = 0; row < count; ++row)
        setItem(row, 0, taken.at(reorder ? target.at(row) : row));
}
