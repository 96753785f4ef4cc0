/*
 * Holds an ordered stack of adjustments as a flat, one-column Qt model and runs pictures through
 * the enabled ones. Each entry pairs an adjustment with a session that carries its current
 * parameters; an entry without a session stays in the list but is passed over when processing.
 * Processing copies the enabled entries into a snapshot under effectsLock and then works without
 * that lock, so the list can change meanwhile. ProcessImage with a shared pointer runs in the
 * background and answers through ImageReady, while the overloads taking a reference work in the
 * calling thread and change the picture in place. Running jobs are listed under jobsLock, where
 * CancelProcessing finds them.
 */
#include "KLStyleProxy.h"

#include "KLAdjustmentTriggers.h"
#include "KLLog.h"
#include "KLStyle.h"
#include "KLStyleProxy_p.h"
#include "VNAdjustment.h"
#include "VNAdjustmentManager.h"
#include "VNAdjustmentJob.h"
#include "VNStringHelper.h"

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtCore/QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QPixmap>

namespace
{
const char* const kStyleProxyPath = "src\\KLStyleProxy";

// Flags of VNAdjustment::GetFlags.
constexpr int kStyleUsable = 4;
constexpr int kFilterFlag = 8;

const QString kStyleProxyMime = QStringLiteral("KLStyleProxy/effect");

// The overload pairs here let the Process template ask either kind of picture for its size and
// extent in the same way.
bool StyleProxyHasSize(const KLStyleProxy::Image& image)
{
    return image.GetWidth() > 0 && image.GetHeight() > 0;
}

bool StyleProxyHasSize(const QImage& image)
{
    return image.width() >= 1 && image.height() >= 1;
}

QRect StyleProxyWholeImage(const KLStyleProxy::Image& image)
{
    return QRect(0, 0, image.GetWidth(), image.GetHeight());
}

QRect StyleProxyWholeImage(const QImage& image)
{
    return image.rect();
}
} // namespace

// Looks up an adjustment and lets it through only if its usable bit is set: flags of 12 pass,
// flags of 8 do not. An unknown uid gives null as well.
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

// The const overload does the checks, so a bad index never makes the list copy itself. The pointer
// outlives the lock taken here and is good only until the list is next changed or copied.
KLStyleProxy::Private::EffectEntry* KLStyleProxy::Private::Entry(const QModelIndex& index)
{
    if (!qAsConst(*this).Entry(index))
        return nullptr;
    // Writable access copies a list that shares its block, a change of the
    // list that processing threads must not meet.
    QWriteLocker locker(&effectsLock);
    return &effects[index.row()];
}

// Refuses an index of another model, which could otherwise match a row here by chance. Reading
// through at() leaves a shared list shared.
const KLStyleProxy::Private::EffectEntry* KLStyleProxy::Private::Entry(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != owner || index.column() != 0 || index.row() >= effects.size())
        return nullptr;
    return &effects.at(index.row());
}

// Gives the entry a session and hooks up the triggers that report its changes to the owner. An
// entry that has a session already, or no adjustment, is left alone, so repeated calls do no harm.
void KLStyleProxy::Private::OpenSession(EffectEntry& entry)
{
    if (!entry.adjustment || !entry.session.isEmpty())
        return;
    const QString session = entry.adjustment->CreateSession();
    {
        // The session is created before locking, so readers wait only for the identifier to be
        // stored.
        QWriteLocker locker(&effectsLock);
        entry.session = session;
    }
    const QString uid = entry.adjustment->GetAdjustmentUID();
    auto* changed = new KLAdjustmentChanged(uid, entry.session, entry.session, owner);
    QObject::connect(changed, &KLAdjustmentChanged::DataChanged, owner, &KLStyleProxy::OnAdjustmentDataChanged);
    auto* released = new KLAdjustmentSessionRelease(uid, entry.session, owner);
    released->Attach(changed);
    entry.adjustment->AddChangeTrigger(entry.session, changed);
    entry.adjustment->AddReleaseTrigger(entry.session, released);
    // Hands over the stored parameters once. From here on the session holds the current ones,
    // which is why GetSessionData asks the session and not entry.data.
    entry.adjustment->SetSessionData(entry.session, entry.data);
}

// Detaches the image, if one is attached, before the session is released. When the adjustment
// refuses the release, the identifier is kept and false is returned, so the entry still counts as
// open.
bool KLStyleProxy::Private::CloseSession(EffectEntry& entry)
{
    if (!entry.adjustment || entry.session.isEmpty())
        return false;
    if (entry.attached)
        entry.adjustment->DetachImage(entry.session);
    if (!entry.adjustment->ReleaseSession(entry.session))
        return false;
    QWriteLocker locker(&effectsLock);
    entry.session.clear();
    return true;
}

void KLStyleProxy::Private::ReplaceEffects(QList<EffectEntry> entries)
{
    {
        QWriteLocker locker(&effectsLock);
        // After the swap entries holds the old stack. Its sessions are closed below without the
        // lock, so that readers do not wait for the adjustments.
        effects.swap(entries);
    }
    for (EffectEntry& entry : entries)
        CloseSession(entry);
}

// Replaces the stack with the effects of a style. A null style empties the stack but leaves the
// style name and UID as they were.
void KLStyleProxy::Private::Load(const KLStyle* style)
{
    filter = false;
    if (!style)
    {
        ReplaceEffects({});
        return;
    }
    // The new stack is made whole, sessions open, before it replaces the old
    // one: processing threads see either stack, never a part of one.
    QList<EffectEntry> loaded;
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
        // The session is opened before the entry is appended, because the list stores a copy and
        // that copy needs the identifier.
        OpenSession(entry);
        loaded.append(entry);
    }
    ReplaceEffects(std::move(loaded));
    // Has to follow the replacement, since it reads the list now in place.
    UpdateFilterFlag();
    owner->SetStyleName(style->GetName());
    owner->SetStyleUID(style->GetUID());
}

// The flag is set when at least one enabled entry is a filter, so it has to be worked out again
// after a change of the list or of an enabled state.
void KLStyleProxy::Private::UpdateFilterFlag()
{
    filter = false;
    for (const EffectEntry& entry : qAsConst(effects))
        filter = filter || (entry.enabled && entry.filter);
}

void KLStyleProxy::Private::SetEntryEnabled(EffectEntry& entry, bool enabled)
{
    QWriteLocker locker(&effectsLock);
    entry.enabled = enabled;
}

// Copies adjustment and session of the enabled entries in stack order. Entries without a session
// are included, so users of the snapshot test for an empty session themselves.
KLStyleProxy::Private::Snapshot KLStyleProxy::Private::TakeSnapshot() const
{
    Snapshot snapshot;
    QReadLocker locker(&effectsLock);
    for (const EffectEntry& entry : effects)
    {
        if (entry.enabled)
            snapshot.append(qMakePair(entry.adjustment, entry.session));
    }
    return snapshot;
}

// Body of the background run. It gets what it needs as arguments and touches no member of the
// proxy, and it works on a deep copy, so the caller's image stays unchanged. A null image gives a
// null result.
QSharedPointer<QImage> KLStyleProxy::Private::Work(QSharedPointer<QImage> image, Snapshot snapshot, QSize size)
{
    if (!image)
        return {};
    auto copy = QSharedPointer<QImage>::create(image->copy());
    for (const auto& effect : snapshot)
    {
        if (effect.first && !effect.second.isEmpty())
            effect.first->Apply(effect.second, copy.data(), copy->rect(), size);
    }
    return copy;
}

void KLStyleProxy::Private::StartWorker(const QSharedPointer<QImage>& image, const QSize& size)
{
    resultWatcher.setFuture(QtConcurrent::run(&Private::Work, image, TakeSnapshot(), size));
    busy = true;
    // This comes last because image may be a reference to pendingImage itself, as it is when
    // OnProcessImageFinished calls. Resetting earlier would hand the worker a null image.
    pendingImage.reset();
}

// Runs one effect in the calling thread. An adjustment that offers no job is applied directly and
// counts as done; otherwise the job's own answer is returned, and false makes Process stop.
template <class Picture>
bool KLStyleProxy::Private::RunEffect(VNAdjustment* adjustment, const QString& session, Picture& image,
                                      const QRect& rect, const QSize& size, bool progress)
{
    VNAdjustmentJob* job = adjustment->CreateJob(session, &image, rect, size);
    if (!job)
    {
        adjustment->Apply(session, &image, rect, size);
        return true;
    }
    QThread* thread = QThread::currentThread();
    {
        QWriteLocker locker(&jobsLock);
        // Keyed by thread, as a thread runs one job at a time here. The job is listed before it
        // runs so that a cancel from another thread can reach it.
        runningJobs.insert(thread, job);
    }
    if (progress)
    {
        // Queued, because the job may run outside the owner's thread and the progress fields are
        // to be changed in the owner's thread only.
        QObject::connect(job, &VNAdjustmentJob::RangeChanged, owner, &KLStyleProxy::OnProgressRangeChanged,
                         Qt::QueuedConnection);
        QObject::connect(job, &VNAdjustmentJob::ProgressChanged, owner, &KLStyleProxy::OnProgressChanged,
                         Qt::QueuedConnection);
    }
    const bool done = job->Run();
    {
        // Under the lock, so that a cancel never reaches a job given back.
        QWriteLocker locker(&jobsLock);
        adjustment->ReleaseJob(job);
        runningJobs.remove(thread);
    }
    return done;
}

// Applies the snapshot to image in place, one effect after another. When an effect reports false
// the rest are left out, but what earlier effects did to the picture remains. A picture without
// pixels counts as done.
template <class Picture>
bool KLStyleProxy::Private::Process(Picture& image, const QSize& size, const QRect& rect, bool progress)
{
    if (!StyleProxyHasSize(image))
        return true;
    // A default QRect has right = -1 below left = 0, and such an empty rectangle stands for the
    // whole picture.
    const QRect area = rect.right() < rect.left() || rect.bottom() < rect.top() ? StyleProxyWholeImage(image) : rect;
    const Snapshot snapshot = TakeSnapshot();
    if (progress)
    {
        emit owner->InternalJobNumberChanged(0);
        // Each effect gets 100 units, so three enabled effects give a range of 0 to 300.
        emit owner->InternalRangeChanged(0, snapshot.size() * 100);
    }
    int processed = 0;
    for (const auto& effect : snapshot)
    {
        if (!effect.first || effect.second.isEmpty())
            continue;
        if (!RunEffect(effect.first, effect.second, image, area, size, progress))
            return false;
        ++processed;
        if (progress)
            emit owner->InternalJobNumberChanged(processed);
    }
    return true;
}

// Casts the stored pointer back to the type it had in AttachImage. The kind and the pointer must
// therefore be changed together; a mismatch would cast to the wrong type.
void KLStyleProxy::Private::HandAttachedImage(const EffectEntry& entry) const
{
    if (!entry.adjustment || !attachedImage)
        return;
    switch (attachedKind)
    {
    case AttachedRGBA:
        entry.adjustment->AttachImage(entry.session, static_cast<KLSharedImage<Image>*>(attachedImage), nullptr,
                                      QPoint(0, 0), true);
        break;
    case AttachedCMYK:
        entry.adjustment->AttachImage(entry.session, static_cast<KLSharedImage<CMYKImage>*>(attachedImage),
                                      nullptr, QPoint(0, 0), true);
        break;
    default:
        entry.adjustment->AttachImage(entry.session, static_cast<KLSharedImage<QImage>*>(attachedImage));
        break;
    }
}

// Common end of the AttachImage overloads. Setting the same image again does nothing, and null is
// passed on to DetachImage. Both fields are stored before the loop because HandAttachedImage reads
// them.
void KLStyleProxy::Private::Attach(void* image, int kind)
{
    if (kind == attachedKind && image == attachedImage)
        return;
    if (!image)
    {
        owner->DetachImage();
        return;
    }
    attachedKind = kind;
    attachedImage = image;
    for (const EffectEntry& entry : qAsConst(effects))
    {
        if (entry.attached)
            HandAttachedImage(entry);
    }
}

KLStyleProxy::KLStyleProxy(KLStyle* style, QObject* parent)
    : QAbstractItemModel(parent)
    , d(new Private(this))
{
    // Listeners on other threads receive ImageReady through queued calls.
    qRegisterMetaType<QSharedPointer<QImage>>();
    connect(&d->resultWatcher, &QFutureWatcher<QSharedPointer<QImage>>::resultReadyAt, this,
            &KLStyleProxy::OnProcessImageReadyAt);
    connect(&d->resultWatcher, &QFutureWatcher<QSharedPointer<QImage>>::finished, this,
            &KLStyleProxy::OnProcessImageFinished);
    connect(this, &QAbstractItemModel::modelReset, this, &KLStyleProxy::ModelChanged);
    // Process may emit this from any thread. The queued connection moves the call into the proxy's
    // thread, and the job number below takes the same way.
    connect(this, &KLStyleProxy::InternalRangeChanged, this, &KLStyleProxy::OnInternalRangeChanged,
            Qt::QueuedConnection);
    connect(this, &KLStyleProxy::InternalJobNumberChanged, this, &KLStyleProxy::OnInternalJobNumberChanged,
            Qt::QueuedConnection);
    // Loading here goes without a model reset, so building the proxy emits no ModelChanged through
    // modelReset.
    d->Load(style);
}

// The order matters: the waiting image is dropped so that it cannot start another run, the worker
// is waited for because it uses the sessions, and only then are the sessions closed.
KLStyleProxy::~KLStyleProxy()
{
    d->pendingImage.reset();
    d->resultWatcher.waitForFinished();
    d->ReplaceEffects({});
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
    const Private::EffectEntry* entry = qAsConst(*d).Entry(index);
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

// Only the check state can be edited. The value 2 switches the effect on and 0 switches it off,
// while 1, partly checked, is refused. Setting the state it already has succeeds without a signal.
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
        d->SetEntryEnabled(*entry, enabled);
        d->UpdateFilterFlag();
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

// Refused because a bare row would have no adjustment; rows come in through InsertEffect.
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

// Clips the range to the rows that exist and removes them together. Row -2 with count 5 becomes
// row 0 with count 3; in a list of four, row 2 with count 9 becomes count 2. A range that holds no
// row counts as success.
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
    // Reached only with a count of at least 1, as Qt expects the last row not to lie before the
    // first.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // The rows leave in one step, so that processing threads never see a
    // part of them gone.
    QList<Private::EffectEntry> removed;
    {
        QWriteLocker locker(&d->effectsLock);
        removed = d->effects.mid(row, count);
        d->effects.erase(d->effects.begin() + row, d->effects.begin() + row + count);
    }
    // Works on the removed copies after the lock is released, so processing threads are not held
    // up by the adjustments.
    for (const Private::EffectEntry& entry : qAsConst(removed))
    {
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
    // The invalid index stands for the space between the rows. Only it accepts drops, so a dragged
    // effect lands between others and not on one.
    if (!index.isValid())
        return flags | Qt::ItemIsDropEnabled;
    return qAsConst(*d).Entry(index) ? flags : Qt::NoItemFlags;
}

// Adds an effect at a row clipped to the list: with three effects, row 9 appends and row -1 puts
// it first. A uid that Accepted refuses changes nothing and returns false.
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
    // An insertion can only switch the flag on, so there is no need to go through the whole list.
    d->filter = d->filter || (entry.filter && enabled);
    Private::EffectEntry* inserted = nullptr;
    {
        QWriteLocker locker(&d->effectsLock);
        d->effects.insert(row, entry);
        // Taken under the write lock, since writable access can copy the list.
        inserted = &d->effects[row];
    }
    // Opens the session on the entry in the list and not on the local copy, so the identifier ends
    // up where processing looks for it. A snapshot taken just before meets an empty session and
    // skips the effect.
    d->OpenSession(*inserted);
    endInsertRows();
    emit ModelChanged();
    return true;
}

bool KLStyleProxy::AddEffect(const QString& uid, const QByteArray& data, bool enabled)
{
    return InsertEffect(d->effects.size(), uid, data, enabled);
}

// Does the same as ticking the box through setData, and keeps quiet when nothing changes.
void KLStyleProxy::SetEnabled(const QModelIndex& index, bool enabled)
{
    Private::EffectEntry* entry = d->Entry(index);
    if (!entry || entry->enabled == enabled)
        return;
    d->SetEntryEnabled(*entry, enabled);
    d->UpdateFilterFlag();
    emit dataChanged(index, index);
    emit ModelChanged();
}

bool KLStyleProxy::IsEnabled(const QModelIndex& index) const
{
    const Private::EffectEntry* entry = qAsConst(*d).Entry(index);
    return entry && entry->enabled;
}

QString KLStyleProxy::GetEffectUID(const QModelIndex& index) const
{
    const Private::EffectEntry* entry = qAsConst(*d).Entry(index);
    return entry && entry->adjustment ? entry->adjustment->GetAdjustmentUID() : QString();
}

QString KLStyleProxy::GetEffectName(const QModelIndex& index) const
{
    return data(index, Qt::DisplayRole).toString();
}

// Returns true only if this call opened the session; one that is open already gives false.
bool KLStyleProxy::StartSession(const QModelIndex& index)
{
    Private::EffectEntry* entry = d->Entry(index);
    if (!entry || !entry->adjustment || !entry->session.isEmpty())
        return false;
    d->OpenSession(*entry);
    return true;
}

// The effect stays in the list, but without a session it is skipped in processing until
// StartSession is called.
bool KLStyleProxy::ReleaseSession(const QModelIndex& index)
{
    Private::EffectEntry* entry = d->Entry(index);
    return entry && d->CloseSession(*entry);
}

bool KLStyleProxy::IsSesstionStarted(const QModelIndex& index) const
{
    const Private::EffectEntry* entry = qAsConst(*d).Entry(index);
    return entry && !entry->session.isEmpty();
}

// Reads the current parameters from the session. An entry without an open session gives an empty
// array.
QByteArray KLStyleProxy::GetSessionData(const QModelIndex& index) const
{
    const Private::EffectEntry* entry = qAsConst(*d).Entry(index);
    if (!entry || !entry->adjustment || entry->session.isEmpty())
        return QByteArray();
    return entry->adjustment->GetSessionData(entry->session);
}

// Uses the const lookup although it changes parameters: they belong to the session, so the list
// itself is not written and needs no lock.
bool KLStyleProxy::SetSessionData(const QModelIndex& index, const QByteArray& data)
{
    const Private::EffectEntry* entry = qAsConst(*d).Entry(index);
    if (!entry || !entry->adjustment || entry->session.isEmpty())
        return false;
    return entry->adjustment->SetSessionData(entry->session, data);
}

// Creates the widget only on the first call. A later call finds it and returns true as well.
bool KLStyleProxy::CreateSessionWidget(const QModelIndex& index)
{
    const Private::EffectEntry* entry = qAsConst(*d).Entry(index);
    if (!entry || !entry->adjustment || entry->session.isEmpty())
        return false;
    if (!entry->adjustment->GetSessionWidget(entry->session))
        entry->adjustment->CreateSessionWidget(entry->session);
    return true;
}

VNAdjustmentWidget* KLStyleProxy::GetSessionWidget(const QModelIndex& index) const
{
    const Private::EffectEntry* entry = qAsConst(*d).Entry(index);
    if (!entry || !entry->adjustment || entry->session.isEmpty())
        return nullptr;
    return entry->adjustment->GetSessionWidget(entry->session);
}

// The argument is compared with session identifiers, not with adjustment UIDs, so two entries of
// the same adjustment are told apart. The search ends at the first match.
void KLStyleProxy::OnAdjustmentDataChanged(QString uid)
{
    for (const Private::EffectEntry& entry : qAsConst(d->effects))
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

// The reset tells views to drop their indexes, and its end also emits ModelChanged through the
// connection made in the constructor.
void KLStyleProxy::LoadFromStyle(const KLStyle* style)
{
    beginResetModel();
    d->Load(style);
    endResetModel();
}

// Empties the style first, then writes the stack in order. The parameters come from the open
// sessions, so edits made since loading are kept.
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

QMimeData* KLStyleProxy::mimeData(const QModelIndexList& indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QModelIndex& at : indexes)
    {
        const Private::EffectEntry* entry = qAsConst(*d).Entry(at);
        if (!entry)
            continue;
        // Row, parameters, UID and state make one record. dropMimeData reads them in the same
        // order and with the same types, so both must be changed together.
        stream << qint32(at.row()) << GetSessionData(at) << GetEffectUID(at) << qint32(entry->enabled ? 1 : 0);
    }
    auto* data = new QMimeData;
    data->setData(kStyleProxyMime, bytes);
    return data;
}

// Inserts the dragged records one below the other: two records dropped at row 1 go to rows 1 and
// 2. A drop on an entry inserts in front of it, and row -1 appends. The source rows are not
// removed here; IndexMoved reports where each record came from and where it went.
bool KLStyleProxy::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent)
{
    if (!data || action != Qt::MoveAction)
        return false;
    int target = parent.isValid() ? parent.row() : row;
    if (target == -1)
        target = d->effects.size();
    QDataStream stream(data->data(kStyleProxyMime));
    while (!stream.atEnd())
    {
        qint32 source = 0;
        QByteArray effectData;
        QString uid;
        qint32 enabled = 0;
        stream >> source >> effectData >> uid >> enabled;
        // A record cut short is no record.
        if (stream.status() != QDataStream::Ok)
            break;
        InsertEffect(target, uid, effectData, enabled != 0);
        emit IndexMoved(source, target, uid, effectData, enabled != 0);
        ++target;
    }
    return true;
}

void KLStyleProxy::AttachImage(KLSharedImage<Image>* image)
{
    d->Attach(image, Private::AttachedRGBA);
}

void KLStyleProxy::AttachImage(KLSharedImage<CMYKImage>* image)
{
    d->Attach(image, Private::AttachedCMYK);
}

void KLStyleProxy::AttachImage(KLSharedImage<QImage>* image)
{
    d->Attach(image, Private::AttachedQImage);
}

// Tells the attached entries to let go of the image but leaves their attached marks set, so the
// next AttachImage reaches the same entries again.
void KLStyleProxy::DetachImage()
{
    if (!d->attachedImage)
        return;
    for (const Private::EffectEntry& entry : qAsConst(d->effects))
    {
        if (entry.attached && entry.adjustment)
            entry.adjustment->DetachImage(entry.session);
    }
    d->attachedImage = nullptr;
}

void KLStyleProxy::AttachedImageChanged(QRect rect)
{
    // The document calls this from its blending threads while the GUI thread
    // may change the list: the attached entries are read under the list's
    // lock, and the adjustments are called after it is released. The list is
    // only read here: a non-const walk would detach an empty list, a write
    // that several readers under the shared lock would make at once.
    QList<QPair<VNAdjustment*, QString>> attached;
    {
        QReadLocker locker(&d->effectsLock);
        for (const Private::EffectEntry& entry : qAsConst(d->effects))
        {
            if (entry.attached && entry.adjustment)
                attached.append(qMakePair(entry.adjustment, entry.session));
        }
    }
    for (const QPair<VNAdjustment*, QString>& entry : qAsConst(attached))
        entry.first->AttachedImageChanged(entry.second, rect);
}

// The mark is set even when there is no image yet; Attach then hands one over when it comes.
void KLStyleProxy::AddAttachment(const QModelIndex& index)
{
    Private::EffectEntry* entry = d->Entry(index);
    if (!entry || entry->attached)
        return;
    d->HandAttachedImage(*entry);
    // Marked after the image has been handed over, so that AttachedImageChanged does not report a
    // change to an adjustment that has not received it.
    QWriteLocker locker(&d->effectsLock);
    entry->attached = true;
}

void KLStyleProxy::RemoveAttachment(const QModelIndex& index)
{
    Private::EffectEntry* entry = d->Entry(index);
    if (!entry || !entry->attached)
        return;
    if (entry->adjustment)
        entry->adjustment->DetachImage(entry->session);
    QWriteLocker locker(&d->effectsLock);
    entry->attached = false;
}

void KLStyleProxy::ClearAttachments()
{
    for (int row = 0; row < d->effects.size(); ++row)
        RemoveAttachment(index(row, 0));
}

// Starts a background run, or keeps the image for later if one is going on. There is one waiting
// place: if B and then C arrive while A is processed, C replaces B and B gets no result.
void KLStyleProxy::ProcessImage(QSharedPointer<QImage> image, const QSize& size)
{
    if (!image)
        return;
    if (d->busy)
    {
        d->pendingImage = image;
        d->pendingSize = size;
        return;
    }
    d->StartWorker(image, size);
}

// Blocks until done and reports progress, which the QImage overload below does not.
bool KLStyleProxy::ProcessImage(Image& image, const QSize& size, const QRect& rect)
{
    return d->Process(image, size, rect, true);
}

bool KLStyleProxy::ProcessImage(QImage& image, const QSize& size, const QRect& rect)
{
    return d->Process(image, size, rect, false);
}

bool KLStyleProxy::ProcessImage(CMYKImage&, const QSize&, const QRect&)
{
    return true;
}

// Asks the jobs of all threads to stop. A read lock is enough, since the map is not changed, and
// it keeps RunEffect from releasing a job during the call. Background runs call Apply directly and
// list no job, so they go on to their end.
bool KLStyleProxy::CancelProcessing()
{
    QReadLocker locker(&d->jobsLock);
    for (VNAdjustmentJob* job : qAsConst(d->runningJobs))
        job->Cancel();
    return true;
}

int KLStyleProxy::GetEffectiveEffectCount() const
{
    return d->TakeSnapshot().size();
}

// Passes the rectangle through the effects in stack order, each taking the answer of the one
// before. If the first widens by 5 and the second by 3, a 10 by 10 area at (20, 20) becomes 26 by
// 26 at (12, 12).
QRect KLStyleProxy::GetProcessingRectangle(const QRect& rect) const
{
    QRect area = rect;
    for (const auto& effect : d->TakeSnapshot())
    {
        if (effect.first && !effect.second.isEmpty())
            area = effect.first->GetProcessingRectangle(effect.second, area);
    }
    return area;
}

bool KLStyleProxy::IsFilter() const
{
    return d->filter;
}

void KLStyleProxy::OnProcessImageReadyAt(int index)
{
    emit ImageReady(d->resultWatcher.resultAt(index));
}

// The busy mark is cleared first, and StartWorker sets it again if an image was waiting.
void KLStyleProxy::OnProcessImageFinished()
{
    d->busy = false;
    if (d->pendingImage)
        d->StartWorker(d->pendingImage, d->pendingSize);
}

void KLStyleProxy::OnProgressRangeChanged(int minVal, int maxVal)
{
    d->progressMinimum = minVal;
    d->progressMaximum = maxVal;
}

// Maps the value of the running job onto its 100 units in the total. With a job range of 0 to 50,
// value 25 and two effects finished, it reports 25 * 100 / 50 + 200 = 250. An empty range would
// divide by zero, so only the base is reported then.
void KLStyleProxy::OnProgressChanged(int val)
{
    const int span = d->progressMaximum - d->progressMinimum;
    const int base = d->jobNumber * 100;
    emit JobValueChanged(span == 0 ? base : (val - d->progressMinimum) * 100 / span + base);
}

void KLStyleProxy::OnInternalRangeChanged(int minimum, int maximum)
{
    emit JobRangeChanged(minimum, maximum);
}

// Counts finished effects. OnProgressChanged multiplies it by 100 to find where the running effect
// starts.
void KLStyleProxy::OnInternalJobNumberChanged(int number)
{
    d->jobNumber = number;
}
