// What the adjustments add to the image operations: raster layers only, the
// Adjust menu's action, the adjustments' "apply last" and their jobs.
#include "KLImageAdjustment.h"

#include "KLApplyLast.h"
#include "KLDocumentInterface.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"

#include <QtWidgets/QMainWindow>

namespace
{
const char* const ImageAdjustmentLogPath = "src/KLImageAdjustment";
} // namespace

KLImageAdjustment::KLImageAdjustment(const QString& name, const QString& uid)
    : KLImageOperation(name, uid, ImageAdjustmentLogPath)
{
}

KLImageAdjustment::~KLImageAdjustment() = default;

void KLImageAdjustment::CreateActions()
{
}

// The base version is called by its qualified name on purpose: MayChangeAction of this class calls
// back into this method, so an unqualified call would recurse without end.
bool KLImageAdjustment::IsActionEnabled()
{
    return KLImageOperation::MayChangeAction();
}

bool KLImageAdjustment::MayChangeAction()
{
    return IsActionEnabled();
}

// Brings the adjustment's own action up to date first, then lets "apply last" follow. Without a
// KLApplyLast instance the second step is skipped.
void KLImageAdjustment::RefreshAction()
{
    UpdateActions();
    if (Adjustment::KLApplyLast* applyLast = Adjustment::KLApplyLast::Instance())
        applyLast->RefreshFor(this);
}

// The layer type alone decides here; locks and a selected mask are not looked at. The document
// must not be null.
bool KLImageAdjustment::TakesLayer(KLDocumentInterface* document, uint layer)
{
    return document->GetLayerType(layer) == KLDocumentInterface::RasterLayer;
}

// Any outcome other than Asked ends in the empty area message.
void KLImageAdjustment::OnActivateAdjustment()
{
    if (OpenOnFollowedLayer() != Opening::Asked)
        ShowEmptyAreaMessage();
}

void KLImageAdjustment::OpenFromAction()
{
    OnActivateAdjustment();
}

// The adjustment's name fills the placeholder: one named "Invert" gives "Cannot apply Invert to an
// empty area."
void KLImageAdjustment::ShowEmptyAreaMessage()
{
    KLMessageBox::Information(KLMdiArea::MainWindow(), tr("Varnex"),
                              tr("Cannot apply %1 to an empty area.").arg(GetAdjustmentName()), KLMessageBox::Close,
                              KLMessageBox::Close);
}

void KLImageAdjustment::RememberAccepted()
{
    if (Adjustment::KLApplyLast* applyLast = Adjustment::KLApplyLast::Instance())
        applyLast->SetLastAdjustment(this);
}

void KLImageAdjustment::SetSessionValueFromWidget(const QString& session, const QVariant& value, int role)
{
    SetSessionValueQuietly(session, value, role);
}

void KLImageAdjustment::PushLayerPaintCommand(const Image& undoImage)
{
    PushPaintCommand(undoImage);
}

// Null stands for "no job", and callers have to expect it from an adjustment that supplies none
// for this kind of image.
VNAdjustmentJob* KLImageAdjustment::CreateQImageJob(const QString&, QImage*, const QRect&, const QSize&)
{
    return nullptr;
}

VNAdjustmentJob* KLImageAdjustment::CreateImageJob(const QString&, Image*, const QRect&, const QSize&)
{
    return nullptr;
}

// The image type picks the overload, and each one forwards to the matching creation method, so a
// null job from there reaches the caller unchanged.
VNAdjustmentJob* KLImageAdjustment::CreateOperationJob(const QString& session, QImage* image, const QRect& rect,
                                                       const QSize& referenceSize)
{
    return CreateQImageJob(session, image, rect, referenceSize);
}

VNAdjustmentJob* KLImageAdjustment::CreateOperationJob(const QString& session, Image* image, const QRect& rect,
                                                       const QSize& referenceSize)
{
    return CreateImageJob(session, image, rect, referenceSize);
}
