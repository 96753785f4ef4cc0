/*
 * Forwards the brush interfaces to the private part d, which holds the settings and the caches.
 * Some setters go through a BrushPrivate method that limits the value or drops cached pictures;
 * the others write the field directly. Serialize, Deserialize and SupportsHardness end in virtual
 * methods, so the kind's own private part answers them.
 */
#include "BrushBase.h"

#include "BrushPrivate.h"

#include <QtCore/QSize>

// The initializer sets the member from the parameter of the same name; from here on the brush owns
// the object and deletes it.
BrushBase::BrushBase(BrushPrivate* d)
    : d(d)
{
}

BrushBase::~BrushBase() = default;

bool BrushBase::GetFlipX() const { return d->flipX; }
bool BrushBase::GetFlipY() const { return d->flipY; }
double BrushBase::GetAngle() const { return d->angle; }
double BrushBase::GetHardness() const { return d->hardness; }
const QIcon& BrushBase::GetIcon(const QColor& color) const { return d->GetIcon(color); }
// The icon and the pixmap share one cache for a single colour, so a call with another colour
// replaces what an earlier reference shows.
const QPixmap& BrushBase::GetPixmap(const QColor& color) const { return d->GetPixmap(color); }
const QString& BrushBase::GetName() const { return d->name; }
const QImage& BrushBase::GetImage() const { return d->GetImage(); }
// The square of the nominal size, whatever the roundness or angle: size 16 gives 16 x 16.
QSize BrushBase::GetBoundingSize() const { return QSize(d->size, d->size); }
double BrushBase::GetRoundness() const { return d->roundness; }
const QPainterPath& BrushBase::GetShape() const { return d->GetShape(); }
int BrushBase::GetSize() const { return d->size; }
double BrushBase::GetSpacing() const { return d->spacing; }
bool BrushBase::SupportsHardness() const { return d->SupportsHardness(); }
bool BrushBase::SupportsResize() const { return true; }
void BrushBase::SetAngle(double angle) { d->SetAngle(angle); }
void BrushBase::SetFlipX(bool flip) { d->SetFlipX(flip); }
void BrushBase::SetFlipY(bool flip) { d->SetFlipY(flip); }
void BrushBase::SetSize(int size) { d->SetSize(size); }
void BrushBase::SetHardness(double hardness) { d->SetHardness(hardness); }
// The name is not part of the picture, so no cache is dropped.
void BrushBase::SetName(const QString& name) { d->name = name; }
void BrushBase::SetRoundness(double roundness) { d->SetRoundness(roundness); }
void BrushBase::SetSpacing(double spacing) { d->SetSpacing(spacing); }
bool BrushBase::GetUseAirbrush() const { return d->useAirbrush; }
void BrushBase::SetUseAirbrush(bool use) { d->useAirbrush = use; }
void BrushBase::SetAirbrushIntensity(double intensity) { d->airbrushIntensity = intensity; }
double BrushBase::GetAirbrushIntensity() const { return d->airbrushIntensity; }
bool BrushBase::Serialize(QIODevice* device) const { return d->Serialize(device); }
bool BrushBase::Deserialize(QIODevice* device) { return d->Deserialize(device); }
bool BrushBase::GetUseRoundness() const { return d->useRoundness; }
void BrushBase::SetUseRoundness(bool use) { d->useRoundness = use; }

bool BrushBase::GetUseSizeDynamics() const { return d->useSizeDynamics; }
void BrushBase::SetUseSizeDynamics(bool use) { d->useSizeDynamics = use; }
int BrushBase::GetSizeDynamicsSteps() const { return d->sizeSteps; }
// A percentage of the brush size, not pixels: 25 with size 200 means a last step of 50.
double BrushBase::GetSizeDynamicsMinSize() const { return d->finalSize; }
// Answers from the step settings even while useSizeDynamics is off; the caller has to check that
// flag.
int BrushBase::GetSizeAtStep(int step) const { return d->GetSizeAtStep(step); }
QImage BrushBase::GetImageAtStep(int step) const { return d->GetImageAtStep(step); }
void BrushBase::SetSizeDynamicsSteps(int steps) { d->SetSizeDynamicsSteps(steps); }
void BrushBase::SetSizeDynamicsMinSize(double percent) { d->SetSizeDynamicsMinSize(percent); }

bool BrushBase::GetUseColorDynamics() const { return d->useColorDynamics; }
void BrushBase::SetUseColorDynamics(bool use) { d->useColorDynamics = use; }
int BrushBase::GetColorDynamicsSteps() const { return d->colorSteps; }
void BrushBase::SetColorDynamicsSteps(int steps) { d->SetColorDynamicsSteps(steps); }
