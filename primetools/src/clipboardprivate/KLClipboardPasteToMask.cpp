/*
 * Merges a pasted picture into a mask kept in the alpha channel, as a cancellable job with
 * progress. Process fills a result image with one start value, copies the old mask over it at its
 * position, then blends the picture's lightness into the alpha, in the second class weighted by a
 * selection. Both stages go row by row through RunStage, which stops at a cancel. SetCompleted is
 * reached only after both stages, so a cancelled job may leave a partly written m_result.
 */
#include "KLClipboardPasteToMask.h"

#include "KLBlender.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

#include <algorithm>

namespace
{
// The stage number picks the progress label and is passed to the row hook.
enum PasteToMaskStage
{
    PasteToMaskPrepare = 0,
    PasteToMaskConvert = 1
};

// A local static is built on first use, so the mutex exists however early a hook is set.
QMutex& PasteToMaskHookMutex()
{
    static QMutex mutex;
    return mutex;
}

KLClipboardMaskConversion::RowHook& PasteToMaskHook()
{
    static KLClipboardMaskConversion::RowHook hook;
    return hook;
}

// The HSL lightness of the picture pixel, the halving truncated.
int PasteToMaskLightness(const KLRGBA32i& p)
{
    // For r 200, g 100, b 51 this gives (200 + 51) >> 1 = 125.
    const int high = std::max({int(p.r), int(p.g), int(p.b)});
    const int low = std::min({int(p.r), int(p.g), int(p.b)});
    return (high + low) >> 1;
}

int PasteToMaskLaid(const KLRGBA32i& picture, int value)
{
    // Alpha 0 keeps the old value and alpha 255 replaces it by the lightness. With alpha 128,
    // lightness 125 and value 255 the result is (127 * 255 + 125 * 128) / 255 = 189. The result
    // stays within 0 to 255, so the callers' quint8 casts lose nothing.
    const int a = picture.a;
    return ((255 - a) * value + PasteToMaskLightness(picture) * a) / 255;
}

struct PasteToMaskPlainOp
{
    void operator()(const KLRGBA32i& s, KLRGBA32i& d) const { KLClipboardPasteToMask::BlendToMask(s, d); }
};

struct PasteToMaskSelectionOp
{
    void operator()(const KLRGBA32i& s, KLRGBA32i& d, const KLRGBA32i& m) const
    {
        KLClipboardPasteToMaskBySelection::BlendToMask(s, d, m);
    }
};

using PasteToMaskCopyBlender = KLBlend::KLBlender<KLRGBA32i, KLBlend::KLSource<0>>;
} // namespace

// Shared part ------------------------------------------------------------------

void KLClipboardMaskConversion::SetRowHook(const RowHook& hook)
{
    QMutexLocker locker(&PasteToMaskHookMutex());
    PasteToMaskHook() = hook;
}

KLClipboardMaskConversion::KLClipboardMaskConversion(QWidget* parent)
    : KLOperationProgress(parent, Qt::WindowFlags())
{
    // Queued, so the dialog's slots run in the dialog's own thread even when Process emits from
    // another one.
    connect(this, &KLClipboardMaskConversion::ConversionProgressRange, this, &KLOperationProgressDlg::SetProgressRange,
            Qt::QueuedConnection);
    connect(this, &KLClipboardMaskConversion::ConversionPosition, this, &KLOperationProgressDlg::SetProgressPos,
            Qt::QueuedConnection);
    connect(this, &KLClipboardMaskConversion::ConversionLabel, this, &KLOperationProgressDlg::SetProgressLabel,
            Qt::QueuedConnection);
    connect(this, &KLDialog::Rejected, this, &KLClipboardMaskConversion::OnCancel);
}

KLClipboardMaskConversion::~KLClipboardMaskConversion()
{
    // Process reads the members of this object and of the subclasses.
    WaitForFinished();
}

void KLClipboardMaskConversion::OnCancel()
{
    QWriteLocker locker(&m_lock);
    m_cancelled = true;
}

bool KLClipboardMaskConversion::IsCancelled() const
{
    QReadLocker locker(&m_lock);
    return m_cancelled;
}

KLRGBA32i KLClipboardMaskConversion::MaskStart(bool maskType)
{
    // The start value is alpha 255 with maskType set, otherwise 0; result pixels that the old mask
    // does not cover enter the second stage with it.
    return KLRGBA32i(maskType ? 0xFF000000u : 0u);
}

template <class Blender>
bool KLClipboardMaskConversion::RunStage(Blender& blender, int stage)
{
    const int rows = blender.GetRowCount();
    emit ConversionLabel(stage == PasteToMaskPrepare ? tr("Prepare conversion") : tr("Mask conversion"));
    emit ConversionProgressRange(0, rows);
    emit ConversionPosition(0);
    for (int i = 0; i < rows; ++i)
    {
        // The hook is copied under the mutex and called after unlocking, so it may itself call
        // SetRowHook without a deadlock. A replaced hook takes effect from the next row.
        RowHook hook;
        {
            QMutexLocker locker(&PasteToMaskHookMutex());
            hook = PasteToMaskHook();
        }
        if (hook)
            hook(this, stage, i);
        // Tested after the hook and before the step, so a cancel that arrives during the hook
        // leaves row i unblended.
        if (IsCancelled())
            return false;
        blender.Step();
        emit ConversionPosition(i + 1);
    }
    return true;
}

// Without a selection -----------------------------------------------------------

KLClipboardPasteToMask::KLClipboardPasteToMask(const Image& picture, const Image& mask, const QPoint* maskPosition,
                                               bool maskType, QWidget* parent)
    : KLClipboardMaskConversion(parent)
    , m_picture(picture)
    , m_mask(mask)
    , m_maskPosition(maskPosition ? *maskPosition : QPoint())
    , m_maskType(maskType)
{
}

KLClipboardPasteToMask::~KLClipboardPasteToMask()
{
    // Waiting only in the base destructor would be too late, because this class's members are
    // destroyed before that one runs and Process may still be using them.
    WaitForFinished();
}

void KLClipboardPasteToMask::BlendToMask(const KLRGBA32i& picture, KLRGBA32i& destination)
{
    destination.a = quint8(PasteToMaskLaid(picture, destination.a));
}

void KLClipboardPasteToMask::Process()
{
    // The result has the picture's size, not the mask's; parts of the mask that fall outside the
    // picture have no place in it.
    m_result = Image(unsigned(m_picture.GetWidth()), unsigned(m_picture.GetHeight()));
    m_result.Fill(MaskStart(m_maskType));
    // Result coordinates are canvas coordinates.
    PasteToMaskCopyBlender prepare(&m_mask, &m_result, m_mask.GetRect(), QRect(m_maskPosition, m_mask.GetSize()));
    if (!RunStage(prepare, PasteToMaskPrepare))
        return;
    KLBlend::KLBlender<KLRGBA32i, PasteToMaskPlainOp> convert(&m_picture, &m_result, m_picture.GetRect(),
                                                               m_result.GetRect());
    if (!RunStage(convert, PasteToMaskConvert))
        return;
    SetCompleted();
}

// Through the selection -----------------------------------------------------------

KLClipboardPasteToMaskBySelection::KLClipboardPasteToMaskBySelection(const Image& picture, const Image& mask,
                                                                     const Image& selectionMask,
                                                                     const QPoint* maskPosition,
                                                                     const QPoint* selectionPosition, bool maskType,
                                                                     QWidget* parent)
    : KLClipboardMaskConversion(parent)
    , m_picture(picture)
    , m_mask(mask)
    , m_selectionMask(selectionMask)
    , m_maskPosition(maskPosition ? *maskPosition : QPoint())
    , m_selectionPosition(selectionPosition ? *selectionPosition : QPoint())
    , m_maskType(maskType)
{
}

KLClipboardPasteToMaskBySelection::~KLClipboardPasteToMaskBySelection()
{
    // Needed here too, since the selection mask and the other members of this class go before the
    // base destructor waits.
    WaitForFinished();
}

void KLClipboardPasteToMaskBySelection::BlendToMask(const KLRGBA32i& picture, KLRGBA32i& destination,
                                                    const KLRGBA32i& selection)
{
    // The selection's alpha weighs the blended value against the old one. With s = 128, old value
    // 255 and inner 189 the result is (127 * 255 + 128 * 189) / 255 = 221; s = 0 leaves the mask
    // as it was.
    const int s = selection.a;
    const int inner = PasteToMaskLaid(picture, destination.a);
    destination.a = quint8(((255 - s) * destination.a + s * inner) / 255);
}

void KLClipboardPasteToMaskBySelection::Process()
{
    // Only the area that picture and selection mask have in common is computed, both counted from
    // their top left corners.
    const int width = std::min(m_picture.GetWidth(), m_selectionMask.GetWidth());
    const int height = std::min(m_picture.GetHeight(), m_selectionMask.GetHeight());
    // The lower bound of 0 comes before the cast, where a negative size would turn into a huge
    // unsigned one.
    m_result = Image(unsigned(std::max(width, 0)), unsigned(std::max(height, 0)));
    m_result.Fill(MaskStart(m_maskType));
    // Result coordinates start at the selection's corner, so the mask is shifted by it. A mask at
    // (10, 10) and a selection at (30, 40) put the mask at (-20, -30), and its pixel (20, 30)
    // lands on result pixel (0, 0).
    PasteToMaskCopyBlender prepare(&m_mask, &m_result, m_mask.GetRect(),
                                   QRect(m_maskPosition - m_selectionPosition, m_mask.GetSize()));
    if (!RunStage(prepare, PasteToMaskPrepare))
        return;
    KLBlend::KLSelectionBlender<KLRGBA32i, PasteToMaskSelectionOp, KLRGBA32i> convert(
        &m_picture, &m_result, &m_selectionMask, m_picture.GetRect(), m_result.GetRect(), m_selectionMask.GetRect());
    if (!RunStage(convert, PasteToMaskConvert))
        return;
    SetCompleted();
}
