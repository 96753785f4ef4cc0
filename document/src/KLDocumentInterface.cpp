/*
 * Keeps the document state that does not belong to a single layer, such as the selection mask,
 * resolution, name, metadata and paths, and reports changes through Qt signals. The selection is a
 * mask plus an offset, guarded by one read-write lock, while the colour profile and the EXIF list
 * share a second one. A selection edit runs from BeginEditSelection, through changes to the mask
 * it returns, to EndEditSelection, which works out again what is derived from the mask. Selection
 * signals are sent with the lock free, so a directly connected receiver can take it.
 */
#include "KLDocumentInterface.h"

#include "KLColorSampleModel.h"
#include "KLLog.h"
#include "KLMaskScan.h"
#include "KLPathsListModel.h"
#include "KLSelectionMaskHelper.h"
#include "KLTransformImage.h"

#include <QtCore/QMetaType>

namespace
{
const char* const DocumentInterfaceSource = "src\\KLDocumentInterface";

// Queued connections copy their arguments by type name, so a signal that carries QList<uint>, such
// as LayersSequenceChanged, needs the type registered before it can cross threads. The local
// static makes the registration run once, however many documents are built.
void RegisterMetaTypes()
{
    static const int id = qRegisterMetaType<QList<uint>>("QList<uint>");
    Q_UNUSED(id);
}
} // namespace

KLDocumentInterface::KLDocumentInterface()
    : QObject(nullptr)
    , m_pathsModel(new KLPathsListModel(this))
    , m_colorSamples(new KLColorSampleModel(this))
{
    RegisterMetaTypes();
}

// Copies the resolution, profile, EXIF list and paths into a document with models of its own. The
// selection, name, document state and colour samples are not taken over, and neither are signal
// connections, which QObject does not copy.
KLDocumentInterface::KLDocumentInterface(const KLDocumentInterface& other)
    : QObject(nullptr)
    , m_pathsModel(new KLPathsListModel(this))
    , m_colorSamples(new KLColorSampleModel(this))
    , m_dpi(other.m_dpi)
{
    RegisterMetaTypes();
    // The metadata getters are non-const because they take the metadata lock, hence the cast; the
    // source's values are not changed.
    auto& source = const_cast<KLDocumentInterface&>(other);
    m_profile = source.GetICCProfile();
    m_exif = source.GetExif();
    m_pathsModel->SetSpaceSize(other.GetSize());
    const QList<KLPath> paths = other.GetPathListModel()->GetPaths();
    for (int i = 0; i < paths.size(); ++i)
        m_pathsModel->PushBackPath(paths.at(i), other.GetPathListModel()->GetPathName(i));
}

// Deleting a child takes it off its parent's list, so the QObject destructor does not delete the
// paths model again. The colour samples are left to that destructor.
KLDocumentInterface::~KLDocumentInterface()
{
    delete m_pathsModel;
}

// The document lock is a flag, not a mutex: a second Lock returns false at once instead of
// waiting, and sends no signal. The caller that got true is the one to call Unlock.
bool KLDocumentInterface::Lock()
{
    if (m_lockState)
        return false;
    m_lockState = true;
    KL_LOG_ERROR(DocumentInterfaceSource, QStringLiteral("Document lock state: %1").arg(1));
    emit Locked();
    return true;
}

bool KLDocumentInterface::Unlock()
{
    if (!m_lockState)
        return false;
    m_lockState = false;
    KL_LOG_ERROR(DocumentInterfaceSource, QStringLiteral("Document lock state: %1").arg(0));
    emit Unlocked();
    return true;
}

bool KLDocumentInterface::GetLockState() const
{
    return m_lockState;
}

// Hands out a reference without locking, so the caller has to hold the selection lock for as long
// as it reads through it.
const KLDocumentInterface::Image& KLDocumentInterface::GetSelectionMask() const
{
    return m_selectionMask;
}

// Gives the mask itself for editing in place. The selection flag and bounding rectangle stay as
// they were until EndEditSelection, which takes the write lock itself: a thread still holding the
// read lock there would wait for itself.
KLDocumentInterface::Image& KLDocumentInterface::BeginEditSelection()
{
    return m_selectionMask;
}

const QPoint& KLDocumentInterface::GetSelectionMaskOffset() const
{
    return m_selectionOffset;
}

bool KLDocumentInterface::HasSelection() const
{
    return m_hasSelection;
}

// Covers the whole mask, selected or not: an offset of (10, 20) and a 100 x 50 mask give a 100 x
// 50 rectangle at (10, 20).
QRect KLDocumentInterface::GetSelectionGeometry()
{
    return QRect(m_selectionOffset, m_selectionMask.GetSize());
}

// The stored rectangle is relative to the mask, which is why a move changes nothing but the
// offset. One at (5, 5) with an offset of (10, 20) is returned at (15, 25).
QRect KLDocumentInterface::GetSelectionBoundingRect()
{
    return m_selectionBoundingRect.translated(m_selectionOffset);
}

void KLDocumentInterface::SetSelectionMask(const Image& mask, const QPoint& offset)
{
    m_selectionLock.lockForWrite();
    m_selectionMask = mask;
    m_selectionOffset = offset;
    // The mask is not scanned here, so the rectangle spans all of it until EndEditSelection
    // narrows it.
    m_selectionBoundingRect = QRect(QPoint(0, 0), mask.GetSize());
    m_selectionLock.unlock();
    emit SelectionChanged();
}

// The selection lock is taken alone, like every other holder of it, and
// given back before the signal: its receivers read the selection.
void KLDocumentInterface::ClearSelection()
{
    // The old mask's tiles are let go after the lock, so readers do not wait
    // for them to be freed.
    Image old;
    {
        QWriteLocker locker(&m_selectionLock);
        m_hasSelection = false;
        m_selectionBoundingRect = QRect();
        old = m_selectionMask;
        m_selectionMask = Image();
    }
    emit SelectionChanged();
}

// Ends what BeginEditSelection started. A pixel with alpha 1 already meets the test for a
// selection; with alpha 0 everywhere the rectangle becomes null. Flag and rectangle are set under
// the same write lock, so readers holding the lock see both match the mask.
void KLDocumentInterface::EndEditSelection()
{
    {
        QWriteLocker locker(&m_selectionLock);
        m_hasSelection = ScanMaskAlpha(m_selectionMask, [](int, int, quint8 alpha) { return alpha != 0; });
        m_selectionBoundingRect =
            m_hasSelection ? KLSelectionMaskHelper::GetSelectionBoundRect(m_selectionMask) : QRect();
    }
    emit SelectionChanged();
}

void KLDocumentInterface::MoveToSelection(const QPoint& pos)
{
    if (pos == m_selectionOffset)
        return;
    // Sent before the offset changes and outside the lock, so direct receivers can still read the
    // selection at its old place.
    emit AboutSelectionMove();
    const QPoint old = m_selectionOffset;
    {
        // Readers take the mask and its offset together under this lock.
        QWriteLocker locker(&m_selectionLock);
        m_selectionOffset = pos;
    }
    emit SelectionMovedTo(old, pos);
}

// With an offset of (10, 20), a delta of (5, -5) moves the selection to (15, 15). A zero delta
// ends in MoveToSelection's early return, without signals.
void KLDocumentInterface::TranslateSelection(const QPoint& delta)
{
    MoveToSelection(m_selectionOffset + delta);
}

// The comparison is strict: a threshold of 127 needs an alpha of 128 or more, and 255 can never be
// exceeded. The mask is read without locking here.
bool KLDocumentInterface::HasAboveSelected(uchar threshold)
{
    return ScanMaskAlpha(m_selectionMask, [threshold](int, int, quint8 alpha) { return alpha > threshold; });
}

QImage KLDocumentInterface::GetTransformedSelection(const QTransform& transform, const QSize& size) const
{
    QImage result(size, QImage::Format_ARGB32);
    // A QImage built from a size has undefined pixels, so those the transform does not write must
    // be cleared to transparent first.
    result.fill(0);
    TransformImage(m_selectionMask, transform, result, QRect());
    return result;
}

void KLDocumentInterface::LockSelectionMaskForRead() const
{
    m_selectionLock.lockForRead();
}

void KLDocumentInterface::LockSelectionMaskForWrite()
{
    m_selectionLock.lockForWrite();
}

// QReadWriteLock has one unlock for both modes, so this ends a read as well as a write lock.
void KLDocumentInterface::UnlockSelectionMask() const
{
    m_selectionLock.unlock();
}

int KLDocumentInterface::GetDPI() const
{
    return m_dpi;
}

// An unchanged value returns before the signal, so a receiver that writes the same value back
// cannot start a loop.
void KLDocumentInterface::SetDPI(int dpi)
{
    if (dpi == m_dpi)
        return;
    m_dpi = dpi;
    emit DPIChanged(dpi);
}

QString KLDocumentInterface::GetDocumentName()
{
    return m_documentName;
}

void KLDocumentInterface::SetDocumentName(const QString& name)
{
    if (name == m_documentName)
        return;
    m_documentName = name;
    emit DocumentNameChanged(name);
}

int KLDocumentInterface::GetDocumentState() const
{
    return m_documentState;
}

void KLDocumentInterface::SetDocumentState(int state)
{
    if (state == m_documentState)
        return;
    m_documentState = state;
    emit DocumentStateChanged(state);
}

// Returns a copy made under the lock, which stays usable while another thread calls SetExif.
QList<VNEXIFElement> KLDocumentInterface::GetExif()
{
    QReadLocker locker(&m_metadataLock);
    return m_exif;
}

void KLDocumentInterface::SetExif(const QList<VNEXIFElement>& list)
{
    QWriteLocker locker(&m_metadataLock);
    m_exif = list;
}

VNCMSProfile KLDocumentInterface::GetICCProfile()
{
    QReadLocker locker(&m_metadataLock);
    return m_profile;
}

void KLDocumentInterface::SetICCProfile(const VNCMSProfile& profile)
{
    QWriteLocker locker(&m_metadataLock);
    m_profile = profile;
}

// KLDocumentModel sets this pointer when it attaches to the document and clears it when it
// detaches or is destroyed; the document does not delete it.
KLDocumentModel* KLDocumentInterface::GetModel() const
{
    return m_layersModel;
}

KLPathsListModel* KLDocumentInterface::GetPathListModel() const
{
    return m_pathsModel;
}

KLColorSampleModel* KLDocumentInterface::GetColorSamples() const
{
    return m_colorSamples;
}

void KLDocumentInterface::MarkRectAsChanged(uint layerIndex, const QRect& rect)
{
    emit DataChanged(layerIndex, rect);
}

void KLDocumentInterface::AdditionalLayerDataChangedExternal(uint layerIndex, QRect rect)
{
    emit AdditionalLayerDataChanged(layerIndex, rect);
}

void KLDocumentInterface::AdditionalLayerSizeChangedExternally(uint layerIndex, const QSize& size)
{
    emit AdditionalLayerSizeChanged(layerIndex, size);
}

void KLDocumentInterface::ChannelChangedExternal(uint channelIndex)
{
    emit ChannelChanged(channelIndex);
}

void KLDocumentInterface::NotifyAboutWantToClose()
{
    emit WantToClose(this);
}

void KLDocumentInterface::EmitAboutRequesAdditionalLayer(uint layerIndex)
{
    emit AboutRequesAdditionalLayer(layerIndex);
}

void KLDocumentInterface::EmitAboutRequesAdditionalMask(uint layerIndex)
{
    emit AboutRequesAdditionalMask(layerIndex);
}

void KLDocumentInterface::SetCompositionFocus(const QRect&)
{
}

QRect KLDocumentInterface::GetCompositionFocus() const
{
    return QRect();
}

// Grants every request without looking at the rectangles.
bool KLDocumentInterface::CheckResourceRequest(const QList<QRect>&, const QList<QRect>&) const
{
    return true;
}

double KLDocumentInterface::GetRequestedOpacity(uint index) const
{
    return GetOpacity(index);
}

void KLDocumentInterface::LayerDataChangedExternal(uint index)
{
    emit LayerDataChanged(index);
}

void KLDocumentInterface::LayerMaskChangedExternal(uint index)
{
    emit LayerMaskChanged(index);
}

void KLDocumentInterface::BlockStylization(bool)
{
}
