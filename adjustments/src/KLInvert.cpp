/*
 * Inverts the selected layer or its mask in place, and also supplies invert jobs for sessions. The
 * menu action and "apply last" share one path, which prefers a selected mask over the layer's
 * pixels; the layers panel's action goes straight to the mask. Pixels run through RunOnLayer of
 * the base class. Masks are handled here, because their rectangle can grow and the area outside it
 * is given by a type flag, and they end in PushMaskCommand.
 */
#include "KLInvert.h"

#include "CommandHandOver.h"
#include "KLAdjustmentConstants.h"
#include "KLAdjustmentMenuEntry.h"
#include "KLBlendModes.h"
#include "KLColorModelTransformations.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KeloUndoStack.h"
#include "LayerMaskInvertCommand.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayersWidget.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "private/KLInPlaceRun.h"
#include "private/KLWidgetAdjustmentRows.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>


namespace
{
using InvertImage = KLImageAdjustment::Image;

// Transparency, pixels and everything locked; the position lock does not matter.
constexpr uint InvertPaintLocks = 0x1 | 0x2 | 0x8;
const KLAdjustmentMenuEntry InvertMenuEntry{20, 19, int(Qt::CTRL | Qt::Key_I), "%1"};

// Inverting has no parameters; the argument is there for the signature that Jobs expects.
KLInvertTransformation InvertTransformationOf(const KLWidgetAdjustmentRows::Values&)
{
    return KLInvertTransformation();
}

using InvertJobs = KLWidgetAdjustmentRows::Jobs<KLInvertTransformation, &InvertTransformationOf>;

QRect InvertWhole(const InvertImage& image)
{
    return QRect(0, 0, int(image.GetWidth()), int(image.GetHeight()));
}

// Both sides must not be negative, as they are converted to unsigned.
InvertImage InvertFilled(const QSize& size, quint32 fill)
{
    InvertImage image{unsigned(size.width()), unsigned(size.height())};
    image.Fill(KLRGBA32i(fill));
    return image;
}

// The area outside a mask's rectangle: black (255) when the type is set.
quint32 InvertMaskFill(KLDocumentInterface* document, uint index)
{
    // Starts as true, so the fill is opaque black if GetMaskType leaves it untouched.
    bool type = true;
    document->GetMaskType(index, type);
    return type ? 0xFF000000u : 0u;
}

// Ties the wait cursor to a scope, so every way out, early returns included, restores it.
class InvertWaitCursor
{
public:
    InvertWaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~InvertWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so a copy would restore one more than was set.
    InvertWaitCursor(const InvertWaitCursor&) = delete;
    InvertWaitCursor& operator=(const InvertWaitCursor&) = delete;
};
} // namespace

KLInvert::KLInvert()
    : KLInPlaceAdjustment(tr("Invert"), Adjustment::InvertID)
{
}

KLInvert::~KLInvert()
{
    InvertMenuEntry.Delete(m_action, m_separator);
}

QIcon KLInvert::GetIcon()
{
    return QIcon();
}

int KLInvert::GetFlags()
{
    return Adjustment::FlagDialog | Adjustment::FlagAdjustmentLayer | Adjustment::FlagStyle;
}

void KLInvert::InitSessionData(const QString& session)
{
    SetSessionValue(session, QVariant(Adjustment::SessionMark), Adjustment::SessionMarkRole);
}

bool KLInvert::CanActivate()
{
    Target target;
    if (!ReadTarget(target) || target.document->GetLockState())
        return false;
    // A selected mask enables the action whatever the layer's type or paint locks. Without one,
    // only raster layers go on to the lock test.
    if (target.document->GetLayerType(target.index) != KLDocumentInterface::RasterLayer ||
        target.model->GetMaskSelected(target.row))
        return target.model->GetMaskSelected(target.row);
    // The mask of locks is 0xB: flags 0x4 alone leave the action enabled, while 0x5 disables it
    // because of 0x1.
    return (target.document->GetLockFlags(target.index) & InvertPaintLocks) == 0;
}

void KLInvert::CreateActions()
{
    m_action = InvertMenuEntry.Create(this, m_separator);
    if (m_action)
        connect(m_action, &QAction::triggered, this, &KLInvert::OnInvertAction);
    // The panel's action is connected only if the panel exists by now; nothing connects it later.
    if (LayersWidget* layers = LayersWidget::GetInstance())
    {
        if (QAction* invertMask = layers->GetInvertMaskAction())
            connect(invertMask, &QAction::triggered, this, &KLInvert::OnInvertMask);
    }
}

void KLInvert::UpdateActions()
{
    if (m_action)
        m_action->setEnabled(CanActivate());
}

QAction* KLInvert::GetAction() const
{
    return m_action;
}

VNAdjustmentJob* KLInvert::CreateQImageJob(const QString&, QImage* image, const QRect& rect, const QSize&)
{
    // Empty values are passed, since nothing stored in the session affects the result.
    return InvertJobs::QImageJob(KLWidgetAdjustmentRows::Values(), image, rect);
}

VNAdjustmentJob* KLInvert::CreateImageJob(const QString&, Image* image, const QRect& rect, const QSize&)
{
    return InvertJobs::ImageJob(KLWidgetAdjustmentRows::Values(), image, rect);
}

void KLInvert::ApplyLast()
{
    OnInvertAction();
}

void KLInvert::OnInvertAction()
{
    Target target;
    if (!ReadTarget(target))
        return;
    if (target.model->GetMaskSelected(target.row))
    {
        InvertMask(target);
    }
    else if (target.document->GetLayerType(target.index) == KLDocumentInterface::RasterLayer)
    {
        VNApplication::FlushData();
        RunOnLayer(target, &KLInPlaceRun::RunInPlace<KLInvertTransformation>);
    }
}

void KLInvert::OnInvertMask()
{
    Target target;
    if (ReadTarget(target))
        InvertMask(target);
}

// Works in one of three ways. With a selection, only the selected area is inverted and the mask
// grows to hold it. Without one, a mask that has no pixels just flips its type, and any other has
// its stored values inverted and its type flipped.
void KLInvert::InvertMask(const Target& target)
{
    KLDocumentInterface* document = target.document;
    const uint index = target.index;
    VNApplication::FlushData();
    if (!document->HasMask(index))
        return;
    const QRect maskRect = document->GetMaskOffset(index);
    const QString label = GetAdjustmentName() + QLatin1Char(':');

    if (document->HasSelection())
    {
        const QRect selectionGeometry = document->GetSelectionGeometry();
        // Clipped to the document, so the selection cannot make the mask grow past it. A selection
        // of 50 x 50 at (-10, 0) in a 100 x 100 document gives an area of 40 x 50 at (0, 0).
        const QRect area = selectionGeometry & QRect(QPoint(0, 0), document->GetSize());
        if (area.isEmpty())
        {
            ShowEmptyAreaMessage();
            return;
        }
        const quint32 fill = InvertMaskFill(document, index);
        KLAdjustmentProcessing::JobData data;
        {
            InvertWaitCursor cursor;
            {
                KLDocumentSelectionLockerForRead locker(document);
                data.selection = document->GetSelectionMask();
            }
            // In that example the offset is (-10, 0): the first pixel of the area lies ten columns
            // into the selection mask.
            data.selectionOffset = selectionGeometry.topLeft() - area.topLeft();
            data.selectionRect = QRect(QPoint(0, 0), selectionGeometry.size());
            // The source starts with the value that holds outside the mask, and the mask's own
            // pixels are laid over it. Selected pixels beyond the mask's rectangle are thus
            // inverted from the value they effectively had.
            data.source = InvertFilled(area.size(), fill);
            KLDocumentLayerLockerForRead locker(document, index);
            if (const Image* mask = document->GetMaskImage(index))
                BlendOn(*mask, area.translated(-maskRect.topLeft()), unsigned(KLBlendMode::Source), data.source,
                        QRect(QPoint(0, 0), area.size()), 1.0, false);
        }
        Image result;
        if (!KLInPlaceRun::RunInPlace<KLInvertAlphaTransformation>(label, std::move(data), result))
            return;

        InvertWaitCursor cursor;
        // A mask of 50 x 50 at (0, 0) and an area of 20 x 20 at (40, 40) grow to 60 x 60 at (0,
        // 0). An invalid rectangle is kept out of the union.
        const QRect grown = maskRect.isValid() ? (area | maskRect) : area;
        Image old;
        {
            KLDocumentLayerLockerForWrite locker(document, index);
            if (const Image* mask = document->GetMaskImage(index))
                old = *mask;
        }
        // Blending goes into this second image, because the old one is still needed for undo.
        Image changed = old;
        if (grown != maskRect)
        {
            // The added margin gets the outside value, so enlarging the mask alone changes nothing
            // visible. The old pixels keep their place: a mask at (40, 40) grown to start at (0,
            // 0) is drawn at (40, 40).
            changed = InvertFilled(grown.size(), fill);
            BlendOn(old, InvertWhole(old), unsigned(KLBlendMode::Source), changed,
                    InvertWhole(old).translated(maskRect.topLeft() - grown.topLeft()), 1.0, false);
        }
        BlendOn(result, QRect(QPoint(0, 0), area.size()), unsigned(KLBlendMode::Source), changed,
                area.translated(-grown.topLeft()), 1.0, false);
        // The type is not flipped here, as everything outside the selection has to stay as it was.
        PushMaskCommand(target, grown, maskRect, old, InvertWhole(old), changed, InvertWhole(changed), true, false);
        TellApplyLast();
        return;
    }

    if (!maskRect.isValid())
    {
        // A mask without pixels is its type alone: flipping it inverts it.
        auto invert = std::make_unique<LayerMaskInvertCommand>(document);
        invert->addLayerId(index);
        invert->setText(GetAdjustmentName());
        std::unique_ptr<KeloCommand> command = std::move(invert);
        HandOverCommand(target.view->GetHistory(), command, nullptr);
        return;
    }

    KLAdjustmentProcessing::JobData data;
    {
        KLDocumentLayerLockerForRead locker(document, index);
        if (const Image* mask = document->GetMaskImage(index))
            data.source = *mask;
    }
    // Taken before the data is moved into the run; it becomes the undo image.
    const Image source = data.source;
    Image result;
    if (!KLInPlaceRun::RunInPlace<KLInvertAlphaTransformation>(label, std::move(data), result))
        return;
    // The stored values inverted and the type flipped: the mask is
    // complemented inside its rectangle and outside it.
    const QRect current = document->GetMaskOffset(index);
    // Redo and undo share one rectangle, since only values and type change. If the outside counted
    // as 255, the flipped type makes it 0.
    PushMaskCommand(target, current, current, source, InvertWhole(source), result, InvertWhole(result), true, true);
    TellApplyLast();
}

// Builds the paint command and, if asked, a type flip, and hands them to the view's history.
void KLInvert::PushMaskCommand(const Target& target, const QRect& redoGeometry, const QRect& undoGeometry,
                               const Image& undoImage, const QRect& undoRect, const Image& redoImage,
                               const QRect& redoRect, bool applyOnPush, bool toggleType)
{
    auto* data = new LayerMaskPaintCommandData;
    data->SetLayerID(target.index);
    data->SetRedoGeometry(redoGeometry);
    data->SetUndoGeometry(undoGeometry);
    data->SetUndoImage(undoImage, undoRect);
    data->SetRedoImage(redoImage, redoRect);
    auto* paint = new LayerMaskPaintCommand(target.document, applyOnPush);
    paint->SetCommandData(data);
    LayerMaskInvertCommand* invert = nullptr;
    if (toggleType)
    {
        invert = new LayerMaskInvertCommand(target.document);
        invert->addLayerId(target.index);
    }
    else
    {
        // A lone command carries the name itself; a pair gets it from the macro below.
        paint->setText(GetAdjustmentName());
    }

    KeloUndoStack* history = target.view->GetHistory();
    if (!history)
    {
        // Nothing else writes the mask: the change is made here and not kept.
        paint->redoExec(data);
        if (invert)
            invert->redoExec(nullptr);
        // No history took the commands over, so they are deleted here after running once.
        delete paint;
        delete invert;
        return;
    }
    if (invert)
    {
        // The macro makes both commands one undo step. Pushed separately, a single undo would take
        // back the flip but leave the values inverted.
        history->beginMacro(GetAdjustmentName());
        history->push(paint);
        history->push(invert);
        history->endMacro();
    }
    else
    {
        history->push(paint);
    }
}
