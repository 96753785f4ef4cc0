#include "KLStyleProxy.h"

#include "KLAdjustmentTriggers.h"
#include "KLLog.h"
#include "KLStyle.h"
#include "KLStyleProxy_p.h"
#include "VNAdjustment.h"
#include "VNAdjustmentManager.h"
#include "VNStringHelper.h"

#include <QtGui/QPixmap>

namespace
{
const char* const kStyleProxyPath = "src\\KLStyleProxy";

// Flags of VNAdjustment::GetFlags.
constexpr int kStyleUsable = 4;
constexpr int kFilterFlag = 8;
} // namespace

VNAdjustment* KLStyleProxy::Private::Accepted(const QString& uid)
{
    VNAdjustmentManager* manager = VNAdjustmentManager::GetInstance();
    if (!manager)
    {
        KL_LOG_ERROR(kStyleProxyPath, QStringLiteral("Effect manager is not available."));
        return nullptr;
    }
    VNAdjustment* adjustment = manager->GetAdjustment(uid);
    return adjustment && (adjustment->GetFlags() & kStyleUsable) ? adjustment : nullptr;
}

KLStyleProxy::Private::EffectEntry* KLStyleProxy::Private::Entry(const QModelIndex& index)
{
    if (!index.isValid() || index.model() != owner || index.column() != 0 || index.row() >= effects.size())
        return nullptr;
    return &effects[index.row()];
}

const KLStyleProxy::Private::EffectEntry* KLStyleProxy::Private::Entry(const QModelIndex& index) const
{
    return const_cast<Private*>(this)->Entry(index);
}

void KLStyleProxy::Private::OpenSession(EffectEntry& entry)
{
    if (!entry.adjustment || !entry.session.isEmpty())
        return;
    entry.session = entry.adjustment->CreateSession();
    const QString uid = entry.adjustment->GetAdjustmentUID();
    auto* changed = new KLAdjustmentChanged(uid, entry.session, entry.session, owner);
    QObject::connect(changed, &KLAdjustmentChanged::DataChanged, owner, &KLStyleProxy::OnAdjustmentDataChanged);
    auto* released = new KLAdjustmentSessionRelease(uid, entry.session, owner);
    released->Attach(changed);
    entry.adjustment->AddChangeTrigger(entry.session, changed);
    entry.adjustment->AddReleaseTrigger(entry.session, released);
    entry.adjustment->SetSessionData(entry.session, entry.data);
}

bool KLStyleProxy::Private::CloseSession(EffectEntry& entry)
{
    if (!entry.adjustment || entry.session.isEmpty())
        return false;
    if (entry.attached)
        entry.adjustment->DetachImage(entry.session);
    if (!entry.adjustment->ReleaseSession(entry.session))
        return false;
    entry.session.clear();
    return true;
}

void KLStyleProxy::Private::CloseAllSessions()
{
    for (EffectEntry& entry : effects)
        CloseSession(entry);
}

void KLStyleProxy::Private::Load(const KLStyle* style)
{
    CloseAllSessions();
    effects.clear();
    filter = false;
    if (!style)
        return;
    for (int i = 0; i < style->GetEffectCount(); ++i)
    {
        // Effects that no registered adjustment can take are left out.
        VNAdjustment* adjustment = Accepted(style->EffectAt(i));
        if (!adjustment)
            continue;
        EffectEntry entry;
        entry.adjustment = adjustment;
        entry.data = style->DataAt(i);
        entry.enabled = style->IsEnabled(i);
        entry.filter = (adjustment->GetFlags() & kFilterFlag) != 0;
        effects.append(entry);
        OpenSession(effects.last());
    }
    UpdateFilterFlag();
    owner->SetStyleName(style->GetName());
    owner->SetStyleUID(style->GetUID());
}

void KLStyleProxy::Private::UpdateFilterFlag()
{
    filter = false;
    for (const EffectEntry& entry : effects)
        filter = filter || (entry.enabled && entry.filter);
}

KLStyleProxy::KLStyleProxy(KLStyle* style, QObject* parent)
    : QAbstractItemModel(parent)
    , d(new Private(this))
{
    connect(this, &QAbstractItemModel::modelReset, this, &KLStyleProxy::ModelChanged);
    d->Load(style);
}

KLStyleProxy::~KLStyleProxy()
{
    d->CloseAllSessions();
    delete d;
}

QModelIndex KLStyleProxy::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= d->effects.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex KLStyleProxy::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int KLStyleProxy::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : d->effects.size();
}

int KLStyleProxy::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant KLStyleProxy::data(const QModelIndex& index, int role) const
{
    const Private::EffectEntry* entry = d->Entry(index);
    if (!entry)
        return QVariant();
    switch (role)
    {
    case Qt::DisplayRole:
        return entry->adjustment ? QVariant(entry->adjustment->GetAdjustmentName()) : QVariant();
    case Qt::DecorationRole:
        return entry->filter ? QVariant(QPixmap(VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:filter.png"))))
                             : QVariant();
    case Qt::CheckStateRole:
        return entry->enabled ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

bool KLStyleProxy::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Private::EffectEntry* entry = d->Entry(index);
    if (!entry || role != Qt::CheckStateRole)
        return false;
    const int state = value.toInt();
    if (state != Qt::Checked && state != Qt::Unchecked)
        return false;
    const bool enabled = state == Qt::Checked;
    if (entry->enabled != enabled)
    {
        entry->enabled = enabled;
        emit dataChanged(index, index);
        emit ModelChanged();
    }
    return true;
}

QMap<int, QVariant> KLStyleProxy::itemData(const QModelIndex&) const
{
    return {};
}

QStringList KLStyleProxy::mimeTypes() const
{
    return {QStringLiteral("KLStyleProxy/effect")};
}

Qt::DropActions KLStyleProxy::supportedDropActions() const
{
    return Qt::MoveAction;
}

bool KLStyleProxy::insertRows(int, int, const QModelIndex&)
{
    return false;
}

bool KLStyleProxy::insertColumns(int, int, const QModelIndex&)
{
    return false;
}

bool KLStyleProxy::removeColumns(int, int, const QModelIndex&)
{
    return false;
}

bool KLStyleProxy::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid())
        return true;
    if (row < 0)
    {
        count += row;
        row = 0;
    }
    const int total = d->effects.size();
    if (row >= total)
        return true;
    if (count > total - row)
        count = total - row;
    if (count < 1)
        return true;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
    {
        Private::EffectEntry entry = d->effects.takeAt(row);
        // The image is not detached first: the session goes as a whole.
        if (entry.adjustment && !entry.session.isEmpty())
            entry.adjustment->ReleaseSession(entry.session);
    }
    d->UpdateFilterFlag();
    endRemoveRows();
    emit ModelChanged();
    return true;
}

Qt::ItemFlags KLStyleProxy::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    if (!index.isValid())
        return flags | Qt::ItemIsDropEnabled;
    return d->Entry(index) ? flags : Qt::NoItemFlags;
}

bool KLStyleProxy::InsertEffect(int row, const QString& uid, const QByteArray& data, bool enabled)
{
    VNAdjustment* adjustment = Private::Accepted(uid);
    if (!adjustment)
        return false;
    row = qBound(0, row, d->effects.size());
    beginInsertRows(QModelIndex(), row, row);
    Private::EffectEntry entry;
    entry.adjustment = adjustment;
    entry.data = data;
    entry.enabled = enabled;
    entry.filter = (adjustment->GetFlags() & kFilterFlag) != 0;
    d->filter = d->filter || (entry.filter && enabled);
    d->effects.insert(row, entry);
    d->OpenSession(d->effects[row]);
    endInsertRows();
    emit ModelChanged();
    return true;
}

bool KLStyleProxy::AddEffect(const QString& uid, const QByteArray& data, bool enabled)
{
    return InsertEffect(d->effects.size(), uid, data, enabled);
}

void KLStyleProxy::SetEnabled(const QModelIndex& index, bool enabled)
{
    Private::EffectEntry* entry = d->Entry(index);
    if (!entry || entry->enabled == enabled)
        return;
    entry->enabled = enabled;
    d->UpdateFilterFlag();
    emit dataChanged(index, index);
    emit ModelChanged();
}

bool KLStyleProxy::IsEnabled(const QModelIndex& index) const
{
    const Private::EffectEntry* entry = d->Entry(index);
    return entry && entry->enabled;
}

QString KLStyleProxy::GetEffectUID(const QModelIndex& index) const
{
    const Private::EffectEntry* entry = d->Entry(index);
    return entry && entry->adjustment ? entry->adjustment->GetAdjustmentUID() : QString();
}

QString KLStyleProxy::GetEffectName(const QModelIndex& index) const
{
    return data(index, Qt::DisplayRole).toString();
}

bool KLStyleProxy::StartSession(const QModelIndex& index)
{
    Private::EffectEntry* entry = d->Entry(index);
    if (!entry || !entry->adjustment || !entry->session.isEmpty())
        return false;
    d->OpenSession(*entry);
    return true;
}

bool KLStyleProxy::ReleaseSession(const QModelIndex& index)
{
    Private::EffectEntry* entry = d->Entry(index);
    return entry && d->CloseSession(*entry);
}

bool KLStyleProxy::IsSesstionStarted(const QModelIndex& index) const
{
    const Private::EffectEntry* entry = d->Entry(index);
    return entry && !entry->session.isEmpty();
}

QByteArray KLStyleProxy::GetSessionData(const QModelIndex& index) const
{
    const Private::EffectEntry* entry = d->Entry(index);
    if (!entry || !entry->adjustment || entry->session.isEmpty())
        return QByteArray();
    return entry->adjustment->GetSessionData(entry->session);
}

bool KLStyleProxy::SetSessionData(const QModelIndex& index, const QByteArray& data)
{
    Private::EffectEntry* entry = d->Entry(index);
    if (!entry || !entry->adjustment || entry->session.isEmpty())
        return false;
    return entry->adjustment->SetSessionData(entry->session, data);
}

bool KLStyleProxy::CreateSessionWidget(const QModelIndex& index)
{
    Private::EffectEntry* entry = d->Entry(index);
    if (!entry || !entry->adjustment || entry->session.isEmpty())
        return false;
    if (!entry->adjustment->GetSessionWidget(entry->session))
        entry->adjustment->CreateSessionWidget(entry->session);
    return true;
}

VNAdjustmentWidget* KLStyleProxy::GetSessionWidget(const QModelIndex& index) const
{
    const Private::EffectEntry* entry = d->Entry(index);
    if (!entry || !entry->adjustment || entry->session.isEmpty())
        return nullptr;
    return entry->adjustment->GetSessionWidget(entry->session);
}

void KLStyleProxy::OnAdjustmentDataChanged(QString uid)
{
    for (const Private::EffectEntry& entry : d->effects)
    {
        if (entry.session != uid)
            continue;
        // Parameters of a disabled effect do not show.
        if (entry.enabled)
            emit ModelChanged();
        return;
    }
}

QString KLStyleProxy::GetStyleName() const
{
    return d->styleName;
}

void KLStyleProxy::SetStyleName(const QString& name)
{
    if (name == d->styleName)
        return;
    d->styleName = name;
    emit StyleNameChanged(name);
}

QString KLStyleProxy::GetStyleUID() const
{
    return d->styleUID;
}

void KLStyleProxy::SetStyleUID(const QString& uid)
{
    if (uid == d->styleUID)
        return;
    d->styleUID = uid;
    emit StyleUIDChanged(uid);
}

void KLStyleProxy::LoadFromStyle(const KLStyle* style)
{
    beginResetModel();
    d->Load(style);
    endResetModel();
}

void KLStyleProxy::SaveToStyle(KLStyle& style) const
{
    style.Clear();
    for (int row = 0; row < d->effects.size(); ++row)
    {
        const Private::EffectEntry& entry = d->effects.at(row);
        if (!entry.adjustment)
            continue;
        const QModelIndex at = index(row, 0);
        style.AppendEffect(entry.adjustment->GetAdjustmentUID(), GetSessionData(at), entry.enabled);
    }
}

// Attachments of effects to the picture come with the processing of images
// through the stack; until then the proxy only keeps the picture.
void KLStyleProxy::AttachImage(KLSharedImage<Image>* image)
{
    d->attachedImage = image;
}

void KLStyleProxy::DetachImage()
{
    d->attachedImage = nullptr;
}

void KLStyleProxy::AttachedImageChanged(QRect)
{
}

bool KLStyleProxy::CancelProcessing()
{
    return true;
}

// No effect is applied to images yet, so none counts.
int KLStyleProxy::GetEffectiveEffectCount() const
{
    return 0;
}

QRect KLStyleProxy::GetProcessingRectangle(const QRect& rect) const
{
    return rect;
}

bool KLStyleProxy::ProcessImage(Image&, const QSize&, const QRect&)
{
    return true;
}
