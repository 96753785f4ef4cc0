/*
 * Lists styles with preview thumbnails that are rendered when a view asks for them. A worker
 * copies the source picture into m_shared, all rows are then marked dirty, and the next read of a
 * row's picture makes its KLStyleProxy render. The finished image passes through a colour
 * conversion on worker threads and is stored in the row, with dataChanged telling the view.
 * m_rows, m_dirty and m_serials run in parallel and must be changed together. Rows move while work
 * is under way, so results are matched by serial and not by row number.
 */
#include "private/KLStyleItemModel.h"

#include "KLStyle.h"
#include "KLStyleManager.h"
#include "KLStyleProxy.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

namespace
{
constexpr int ItemNameRole = Qt::UserRole + 1;
constexpr int ItemUIDRole = Qt::UserRole + 2;
constexpr int ItemPreviewRole = Qt::UserRole + 3;
// Holds the row's KLStyleProxy as a void pointer. The row owns that proxy: removeRows and the
// destructor delete it.
constexpr int ItemProxyRole = Qt::UserRole + 4;
constexpr int ItemFilterRole = Qt::UserRole + 5;

// Translated once, when the library is loaded.
const QString ItemNormalName = QObject::tr("Normal");

// Registration lets the image pointer travel through queued signals, which need the type by name.
const int ItemMetaType = qRegisterMetaType<QSharedPointer<QImage>>("QSharedPointer<QImage>");
} // namespace

QString NormalStyleName()
{
    return ItemNormalName;
}

QString NormalStyleUID()
{
    // Unlike the name, the UID is not translated, so lookups work in every language.
    return QStringLiteral("Normal");
}

KLStyleItemModel::ColorTransformation::ColorTransformation(const KLRGBA32ColorProfileTransform& transform)
    : m_transform(transform)
{
}

KLStyleItemModel::ColorTask KLStyleItemModel::ColorTransformation::operator()(const ColorTask& task) const
{
    ColorTask result;
    // The row field carries the serial given in OnImageReady and must come through unchanged, even
    // for a null image.
    result.row = task.row;
    if (task.image)
    {
        // The transform writes in place, so it gets a deep copy; other holders of the rendered
        // image keep their pixels.
        result.image = QSharedPointer<QImage>::create(task.image->copy());
        m_transform(*result.image);
    }
    return result;
}

KLStyleItemModel::KLStyleItemModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_imageSize(-1, -1)
    , m_copyWatcher(new QFutureWatcher<QRect>(this))
    , m_convertWatcher(new QFutureWatcher<ColorTask>(this))
{
    Q_UNUSED(ItemMetaType)
    connect(m_copyWatcher, &QFutureWatcher<QRect>::resultReadyAt, this, &KLStyleItemModel::OnSharedPreviewReady);
    connect(m_copyWatcher, &QFutureWatcher<QRect>::finished, this, &KLStyleItemModel::OnSharedPreviewComplete);
    connect(m_convertWatcher, &QFutureWatcher<ColorTask>::resultReadyAt, this, &KLStyleItemModel::OnConvertReady);
    connect(m_convertWatcher, &QFutureWatcher<ColorTask>::finished, this, &KLStyleItemModel::OnConvertComplete);
}

KLStyleItemModel::~KLStyleItemModel()
{
    // Nothing starts again from here on.
    m_busy = true;
    m_restartPending = false;
    // Every proxy lets go of the shared picture before it goes: deleting a
    // proxy waits for its render.
    for (int row = 0; row < m_rows.size(); ++row)
    {
        KLStyleProxy* proxy = ProxyAt(row);
        proxy->DetachImage();
        delete proxy;
    }
    m_rows.clear();
    // Disconnecting stops late results from reaching a half-destroyed model. The wait is needed
    // because the copy task uses this object and writes to m_shared.
    m_copyWatcher->disconnect(this);
    m_copyWatcher->waitForFinished();
    delete m_copyWatcher;
    m_pending.clear();
    m_convertWatcher->disconnect(this);
    m_convertWatcher->waitForFinished();
    delete m_convertWatcher;
}

int KLStyleItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int KLStyleItemModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return 1;
}

QModelIndex KLStyleItemModel::index(int row, int column, const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    if (column != 0 || row < 0 || row >= m_rows.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex KLStyleItemModel::parent(const QModelIndex& index) const
{
    Q_UNUSED(index)
    return QModelIndex();
}

QVariant KLStyleItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const QMap<int, QVariant>& row = m_rows.at(index.row());
    // A role that is not stored ends here without a render. insertRows stores an empty decoration
    // image so that the first read gets past this point.
    if (!row.contains(role))
        return QVariant();
    // The value returned below is the one stored so far. The new picture comes later, through
    // OnConvertReady and its dataChanged.
    if (role == Qt::DecorationRole || role == ItemPreviewRole)
        RenderIfDirty(index);
    return row.value(role);
}

bool KLStyleItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Overwriting the proxy role would lose the pointer the row owns, so it is refused.
    if (!index.isValid() || index.row() >= m_rows.size() || role == ItemProxyRole)
        return false;
    m_rows[index.row()].insert(role, value);
    return true;
}

QMap<int, QVariant> KLStyleItemModel::itemData(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Hands out the stored values as they are and, unlike data(), starts no render.
    return m_rows.at(index.row());
}

bool KLStyleItemModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1)
        return false;
    // Out-of-range positions are moved to the nearest end: -1 inserts at the front, a large value
    // at the back.
    row = qBound(0, row, m_rows.size());
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i)
    {
        auto* proxy = new KLStyleProxy(nullptr, this);
        proxy->AttachImage(&m_shared);
        connect(proxy, &KLStyleProxy::ImageReady, this, &KLStyleItemModel::OnImageReady);
        QMap<int, QVariant> map;
        map.insert(ItemProxyRole, QVariant::fromValue(static_cast<void*>(proxy)));
        map.insert(Qt::DecorationRole, QImage());
        m_rows.insert(row + i, map);
        // A new row starts out dirty so that its first picture is rendered on demand.
        m_dirty.insert(row + i, 1);
        // Serials are handed out in rising order and not reused, so a late result cannot land in a
        // newer row.
        m_serials.insert(row + i, ++m_lastSerial);
    }
    endInsertRows();
    return true;
}

bool KLStyleItemModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid())
        return false;
    if (row >= m_rows.size())
        return true;
    if (row < 0)
    {
        // The part before row 0 is cut off: removing 5 rows from -2 becomes removing 3 rows from
        // 0.
        count += row;
        row = 0;
    }
    // The far end is cut as well: with 4 rows, removing 5 from row 3 removes 1.
    count = qMin(count, m_rows.size() - row);
    if (count <= 0)
        return true;
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i)
    {
        // Each removal moves the next row up, so the same position is used every time.
        KLStyleProxy* proxy = ProxyAt(row);
        proxy->DetachImage();
        delete proxy;
        m_rows.remove(row);
        m_dirty.remove(row);
        m_serials.remove(row);
    }
    endRemoveRows();
    return true;
}

bool KLStyleItemModel::insertColumns(int, int, const QModelIndex&)
{
    return false;
}

bool KLStyleItemModel::removeColumns(int, int, const QModelIndex&)
{
    return false;
}

void KLStyleItemModel::SetPreviewImage(QSharedPointer<QImage> image, const KLRGBA32ColorProfileTransform& transform,
                                       const QSize& imageSize)
{
    // These values must be stored before the start below, which captures m_source for the worker.
    m_imageSize = imageSize;
    m_source = image;
    m_transform = transform;
    StartSharedPreview();
}

void KLStyleItemModel::SetColorTransform(const KLRGBA32ColorProfileTransform& transform)
{
    m_transform = transform;
    // The picture is unchanged, but a new shared copy marks all rows dirty, so they are rendered
    // and converted again with the new transform.
    StartSharedPreview();
}

void KLStyleItemModel::AddNormalStyle()
{
    const int row = m_rows.size();
    insertRows(row, 1);
    KLStyleProxy* proxy = ProxyAt(row);
    proxy->ProcessImage(m_source, m_imageSize);
    SetNames(row, NormalStyleName(), NormalStyleUID());
    m_rows[row].insert(ItemFilterRole, false);
    proxy->SetStyleName(NormalStyleName());
    proxy->SetStyleUID(NormalStyleUID());
}

void KLStyleItemModel::AddStyle(const QString& uid)
{
    KLStyleManager* manager = KLStyleManager::Instance();
    KLStyle* style = manager ? manager->GetStyle(uid) : nullptr;
    if (!style)
        return;
    const int row = m_rows.size();
    insertRows(row, 1);
    KLStyleProxy* proxy = ProxyAt(row);
    LoadStyle(proxy, *style);
    SetNames(row, style->GetName(), style->GetUID());
    // Read after LoadStyle, so the flag describes the effects that remain once the excluded ones
    // are gone.
    m_rows[row].insert(ItemFilterRole, proxy->IsFilter());
}

void KLStyleItemModel::UpdateStyle(const QString& uid)
{
    const QModelIndex found = FindStyleIndex(uid);
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!found.isValid() || !manager)
        return;
    KLStyle* style = manager->GetStyle(uid);
    KLStyleProxy* proxy = ProxyAt(found.row());
    if (!style)
        return;
    if (proxy)
    {
        LoadStyle(proxy, *style);
        m_rows[found.row()].insert(ItemFilterRole, proxy->IsFilter());
    }
    SetNames(found.row(), style->GetName(), style->GetUID());
}

void KLStyleItemModel::RemoveStyle(const QString& uid)
{
    const QModelIndex found = FindStyleIndex(uid);
    if (found.isValid())
        removeRows(found.row(), 1);
}

void KLStyleItemModel::AddExcludedEffect(const QString& effectUID)
{
    // Applies to styles loaded from now on. A row already present keeps the effect until
    // UpdateStyle loads it again.
    m_excluded.insert(effectUID);
}

QModelIndex KLStyleItemModel::FindProxyIndex(QObject* proxy) const
{
    for (int row = 0; row < m_rows.size(); ++row)
    {
        if (m_rows.at(row).value(ItemProxyRole).value<void*>() == static_cast<void*>(proxy))
            return index(row, 0);
    }
    return QModelIndex();
}

QModelIndex KLStyleItemModel::FindStyleIndex(const QString& uid) const
{
    for (int row = 0; row < m_rows.size(); ++row)
    {
        // With duplicate UIDs the first row wins.
        if (m_rows.at(row).value(ItemUIDRole).toString() == uid)
            return index(row, 0);
    }
    return QModelIndex();
}

void KLStyleItemModel::OnImageReady(QSharedPointer<QImage> image)
{
    // sender() tells which proxy has finished, so this has to run as a slot. An image whose proxy
    // has no row is dropped.
    const QModelIndex found = FindProxyIndex(sender());
    if (!found.isValid())
        return;
    m_pending.append(ColorTask{image, m_serials.at(found.row())});
    // A non-empty m_running means a batch is being converted, and its end will pick up the pending
    // images. Otherwise the first batch is started here.
    if (m_running.isEmpty())
        OnConvertComplete();
}

void KLStyleItemModel::OnSharedPreviewComplete()
{
    // Must be cleared before the restart, which would otherwise just set the pending flag again.
    m_busy = false;
    if (m_restartPending)
        StartSharedPreview();
}

void KLStyleItemModel::OnSharedPreviewReady(int index)
{
    const QRect changed = m_copyWatcher->resultAt(index);
    for (int row = 0; row < m_rows.size(); ++row)
    {
        ProxyAt(row)->AttachedImageChanged(changed);
        // A count above zero means out of date. A new row that sees three changes before it is
        // read stands at 4 and is still rendered once.
        ++m_dirty[row];
    }
    // The signal makes views read the rows again, and that read starts the renders.
    if (!m_rows.isEmpty())
        emit dataChanged(this->index(0, 0), this->index(m_rows.size() - 1, 0));
}

void KLStyleItemModel::OnConvertReady(int index)
{
    const ColorTask result = m_convertWatcher->resultAt(index);
    // If rows had serials 1, 2 and 3 and the first was removed, a result for serial 3 now goes to
    // row 1. A removed row gives -1 and its result is dropped.
    const int row = RowOfSerial(result.row);
    if (row < 0)
        return;
    m_rows[row].insert(ItemPreviewRole, QVariant::fromValue(result.image));
    m_rows[row].insert(Qt::DecorationRole, result.image ? *result.image : QImage());
    const QModelIndex changed = this->index(row, 0);
    emit dataChanged(changed, changed);
    emit PreviewChanged(changed);
}

void KLStyleItemModel::OnConvertComplete()
{
    if (m_pending.isEmpty())
    {
        m_running.clear();
        return;
    }
    // All images that arrived during the last batch form the next one: if B and C come in while A
    // is converted, they run together afterwards. The transform is copied here, so a change made
    // during a batch affects later batches.
    m_running = m_pending;
    m_pending.clear();
    m_convertWatcher->setFuture(QtConcurrent::mapped(m_running, ColorTransformation(m_transform)));
}

KLStyleProxy* KLStyleItemModel::ProxyAt(int row) const
{
    return static_cast<KLStyleProxy*>(m_rows.at(row).value(ItemProxyRole).value<void*>());
}

int KLStyleItemModel::RowOfSerial(quint64 serial) const
{
    return m_serials.indexOf(serial);
}

void KLStyleItemModel::LoadStyle(KLStyleProxy* proxy, const KLStyle& style)
{
    // The registered style keeps its effects: the excluded ones leave a copy.
    KLStyle copy(style.GetName(), style.GetUID(), nullptr, nullptr);
    style.CopyEffects(copy);
    for (const QString& excluded : qAsConst(m_excluded))
        copy.RemoveEffects(excluded);
    proxy->LoadFromStyle(&copy);
    // Rendering starts at once with the source and size known now, not at the next read.
    proxy->ProcessImage(m_source, m_imageSize);
}

void KLStyleItemModel::SetNames(int row, const QString& name, const QString& uid)
{
    // The name is stored under three roles, so a rename has to pass through here to keep display
    // text and tooltip in step.
    QMap<int, QVariant>& map = m_rows[row];
    map.insert(ItemNameRole, name);
    map.insert(Qt::DisplayRole, name);
    map.insert(Qt::ToolTipRole, name);
    map.insert(ItemUIDRole, uid);
}

void KLStyleItemModel::RenderIfDirty(const QModelIndex& index) const
{
    if (!index.isValid() || m_dirty.value(index.row()) == 0)
        return;
    ProxyAt(index.row())->ProcessImage(m_source, m_imageSize);
    // m_dirty is changed in a const method because data() is const and has to record that the
    // render was requested.
    m_dirty[index.row()] = 0;
}

void KLStyleItemModel::StartSharedPreview()
{
    if (m_busy)
    {
        // Requests during a copy are merged: three of them lead to one further copy, made from the
        // newest m_source.
        m_restartPending = true;
        return;
    }
    // The source pointer is captured by value, so the picture stays alive for the worker even if
    // m_source is replaced meanwhile.
    m_copyWatcher->setFuture(QtConcurrent::run([this, source = m_source] { return CopySharedPreview(source); }));
    m_busy = true;
    m_restartPending = false;
}

QRect KLStyleItemModel::CopySharedPreview(QSharedPointer<QImage> source)
{
    // Runs on a worker thread. The write lock keeps proxies that lock the shared picture from
    // reading it halfway through, and it is held until the rectangle has been read.
    KLSharedImageLockerForWrite<QImage> locker(&m_shared);
    // copy() is deep, so m_shared has pixels of its own. With no source it becomes a null image
    // and the returned rectangle is empty.
    static_cast<QImage&>(m_shared) = source ? source->copy() : QImage();
    return m_shared.rect();
}
