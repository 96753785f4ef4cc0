/*
 * Runs the brush settings panel, which edits the one current brush through spin boxes, sliders and
 * check boxes. A user edit reaches a slot that writes the value into the brush and then calls
 * Announce(), which emits BrushParameterChanged and hands the brush to the preview. In the other
 * direction, the Load methods copy brush values into the controls while those slots are cut, so
 * loading does not count as editing. The slots are grouped in sets that are connected and cut
 * together, and SetCurrentBrush() switches the dynamics sets on or off to suit the new brush.
 */
#include "KLBrushSettings.h"

#include "BrushPreview.h"
#include "BrushRoundnessControl.h"
#include "BrushView.h"
#include "IBrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushShapeDynamics.h"
#include "KLTitleBar.h"
#include "VNFileDialog.h"
#include "private/KLBrushSettingsPrivate.h"
#include "private/TruncateToRange.h"
#include "ui_KLBrushSettings.h"

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace
{
// Cuts the change slots of every set while brush values go into the
// controls, and restores each set as it was.
class BrushSettingsSilence
{
public:
    // A set that is already cut is noted as false, so silences can be nested: the inner one
    // restores nothing and the outer one reconnects at the end. Links between spin boxes and
    // sliders, and signals such as SizeChanged, are outside the sets and stay live.
    explicit BrushSettingsSilence(KLBrushSettingsPrivate* d)
        : d(d)
    {
        for (int set = 0; set < KLBrushSettingsPrivate::SlotSetCount; ++set)
        {
            was[set] = d->IsConnected(KLBrushSettingsPrivate::SlotSet(set));
            d->Disconnect(KLBrushSettingsPrivate::SlotSet(set));
        }
    }
    ~BrushSettingsSilence()
    {
        for (int set = 0; set < KLBrushSettingsPrivate::SlotSetCount; ++set)
        {
            if (was[set])
                d->Connect(KLBrushSettingsPrivate::SlotSet(set));
        }
    }

private:
    KLBrushSettingsPrivate* d;
    bool was[KLBrushSettingsPrivate::SlotSetCount];
};

// A null brush and a brush without the interface both give null, so callers need one test for both
// cases. The result is the brush itself seen through another interface, not a new object.
IBrushShapeDynamics* BrushSettingsShape(IBrush* brush)
{
    return dynamic_cast<IBrushShapeDynamics*>(brush);
}

IBrushColorDynamics* BrushSettingsColor(IBrush* brush)
{
    return dynamic_cast<IBrushColorDynamics*>(brush);
}
} // namespace

KLBrushSettingsPrivate::KLBrushSettingsPrivate(KLBrushSettings* q)
    : q(q)
    , form(new Ui::BrushSettings)
{
}

KLBrushSettingsPrivate::~KLBrushSettingsPrivate() = default;

// Connecting a set twice would run its slots twice per change, hence the early return. The handles
// are kept so that Disconnect() cuts just these connections and leaves others on the same spin
// box, such as the one to SizeChanged.
void KLBrushSettingsPrivate::Connect(SlotSet set)
{
    if (IsConnected(set))
        return;
    const auto valueChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    QVector<QMetaObject::Connection>& c = connections[set];
    Ui::BrushSettings* f = form.get();
    switch (set)
    {
    case CommonSlots:
        c << QObject::connect(f->m_pSizeSpn, valueChanged, q, &KLBrushSettings::OnSizeChanged)
          << QObject::connect(f->m_pSpacingSpn, valueChanged, q, &KLBrushSettings::OnSpacingChanged)
          << QObject::connect(f->m_pHardnessSpn, valueChanged, q, &KLBrushSettings::OnHardnessChanged)
          << QObject::connect(f->m_pAngleSpn, valueChanged, q, &KLBrushSettings::OnAngleChanged)
          << QObject::connect(f->m_pRoundnessSpn, valueChanged, q, &KLBrushSettings::OnRoundnessChanged)
          << QObject::connect(f->m_pFlipXChb, &QCheckBox::toggled, q, &KLBrushSettings::OnFlipXChanged)
          << QObject::connect(f->m_pFlipYChb, &QCheckBox::toggled, q, &KLBrushSettings::OnFlipYChanged)
          << QObject::connect(f->m_pUseRoundness, &QCheckBox::toggled, q, &KLBrushSettings::OnUseRoundness);
        break;
    case AirbrushSlots:
        c << QObject::connect(f->m_pAirbrushGroup, &QGroupBox::toggled, q, &KLBrushSettings::OnUseAirbrush)
          << QObject::connect(f->m_pIntensitySpn, valueChanged, q, &KLBrushSettings::OnAirbrushIntesityChanged);
        break;
    case SizeDynamicsSlots:
        c << QObject::connect(f->m_pSizeDynamicsGroup, &QGroupBox::toggled, q, &KLBrushSettings::OnUseSizeDynamics)
          << QObject::connect(f->m_pSizeStepsSpn, valueChanged, q, &KLBrushSettings::OnSizeDynamicsStepsChanged)
          << QObject::connect(f->m_pMinSizeSpn, valueChanged, q, &KLBrushSettings::OnSizeDynamicsMinSizeChanged);
        break;
    case ColorDynamicsSlots:
        c << QObject::connect(f->m_pColorDynamicsGroup, &QGroupBox::toggled, q, &KLBrushSettings::OnUseColorDynamics)
          << QObject::connect(f->m_pColorStepsSpn, valueChanged, q, &KLBrushSettings::OnColorDynamicsStepsChanged);
        break;
    case SlotSetCount:
        break;
    }
}

void KLBrushSettingsPrivate::Disconnect(SlotSet set)
{
    for (const QMetaObject::Connection& connection : qAsConst(connections[set]))
        QObject::disconnect(connection);
    connections[set].clear();
}

// SetCurrentBrush() calls this while currentBrush is still the old brush. Without the silence,
// setValue() would run slots such as OnSizeChanged() and write the new brush's values into the old
// one. A null brush leaves the controls as they are.
void KLBrushSettingsPrivate::LoadBrushControls(IBrush* brush)
{
    if (!brush)
        return;
    BrushSettingsSilence silence(this);
    Ui::BrushSettings* f = form.get();
    f->m_pSizeSpn->setValue(brush->GetSize());
    f->m_pSpacingSpn->setValue(TruncateToRange(brush->GetSpacing(), f->m_pSpacingSpn->minimum(), f->m_pSpacingSpn->maximum()));
    f->m_pUseRoundness->setChecked(brush->GetUseRoundness());
    f->m_pFlipXChb->setChecked(brush->GetFlipX());
    f->m_pFlipYChb->setChecked(brush->GetFlipY());
    // Angle and roundness go to the round control; the links made in the constructor carry its
    // change signals on to the spin boxes.
    f->m_pRoundnessControl->SetAngle(TruncateToRange(brush->GetAngle(), -180, 180));
    f->m_pRoundnessControl->SetRoundness(TruncateToRange(brush->GetRoundness(), 0, 100));
    if (brush->SupportsHardness())
    {
        f->m_pHardnessSpn->setEnabled(true);
        f->m_pHardnessSldr->setEnabled(true);
        f->m_pHardnessSpn->setValue(TruncateToRange(brush->GetHardness(), 0, 100));
    }
    else
    {
        // The slider's link moves the spin box to 100 as well. The user then sees a fixed 100, and
        // the brush is not written because the common slots are cut.
        f->m_pHardnessSldr->setValue(100);
        f->m_pHardnessSpn->setEnabled(false);
        f->m_pHardnessSldr->setEnabled(false);
    }
    if (Allowed(KLBrushSettings::Airbrush))
    {
        const bool airbrush = brush->GetUseAirbrush();
        f->m_pAirbrushGroup->setChecked(airbrush);
        // The brush holds a fraction and the control shows percent, so 0.5 becomes 50. With the
        // airbrush off the control shows 100, whatever the brush holds.
        f->m_pIntensitySpn->setValue(airbrush ? TruncateToRange(brush->GetAirbrushIntensity() * 100, 0, 100) : 100);
    }
}

// A brush without shape dynamics changes nothing here; disabling the group for it is left to the
// caller.
void KLBrushSettingsPrivate::LoadSizeDynamics(IBrush* brush)
{
    IBrushShapeDynamics* dynamics = BrushSettingsShape(brush);
    if (!dynamics)
        return;
    BrushSettingsSilence silence(this);
    const bool on = dynamics->GetUseSizeDynamics();
    form->m_pSizeDynamicsGroup->setChecked(on);
    if (!on)
        return;
    form->m_pSizeStepsSpn->setValue(dynamics->GetSizeDynamicsSteps());
    form->m_pMinSizeSpn->setValue(TruncateToRange(dynamics->GetSizeDynamicsMinSize(), 0, 100));
}

void KLBrushSettingsPrivate::LoadColorDynamics(IBrush* brush)
{
    IBrushColorDynamics* dynamics = BrushSettingsColor(brush);
    if (!dynamics)
        return;
    BrushSettingsSilence silence(this);
    const bool on = dynamics->GetUseColorDynamics();
    form->m_pColorDynamicsGroup->setChecked(on);
    if (on)
        form->m_pColorStepsSpn->setValue(dynamics->GetColorDynamicsSteps());
}

// The set is cut before the controls go back to 100; in the other order the slots would write 100
// into a brush that is still current. The group's check mark stays as it was. Opacity and Hardness
// have no slot set and end in the default case.
void KLBrushSettingsPrivate::SwitchOff(KLBrushSettings::DynamicProperty property)
{
    switch (property)
    {
    case KLBrushSettings::SizeDynamics:
        form->m_pSizeDynamicsGroup->setEnabled(false);
        Disconnect(SizeDynamicsSlots);
        form->m_pSizeStepsSpn->setValue(100);
        form->m_pMinSizeSpn->setValue(100);
        break;
    case KLBrushSettings::ColorDynamics:
        form->m_pColorDynamicsGroup->setEnabled(false);
        Disconnect(ColorDynamicsSlots);
        form->m_pColorStepsSpn->setValue(100);
        break;
    case KLBrushSettings::Airbrush:
        form->m_pAirbrushGroup->setEnabled(false);
        Disconnect(AirbrushSlots);
        form->m_pIntensitySpn->setValue(100);
        break;
    default:
        break;
    }
}

// Loads no values; the caller does that, before or after this call, because BrushSettingsSilence
// leaves a cut set cut and a connected set connected.
void KLBrushSettingsPrivate::SwitchOn(KLBrushSettings::DynamicProperty property)
{
    switch (property)
    {
    case KLBrushSettings::SizeDynamics:
        form->m_pSizeDynamicsGroup->setEnabled(true);
        Connect(SizeDynamicsSlots);
        break;
    case KLBrushSettings::ColorDynamics:
        form->m_pColorDynamicsGroup->setEnabled(true);
        Connect(ColorDynamicsSlots);
        break;
    case KLBrushSettings::Airbrush:
        form->m_pAirbrushGroup->setEnabled(true);
        Connect(AirbrushSlots);
        break;
    default:
        break;
    }
}

// Must run after the brush has been written, so that listeners and the preview read the new value.
// The slots return before this point when there is no current brush.
void KLBrushSettingsPrivate::Announce()
{
    emit q->BrushParameterChanged(currentBrush);
    form->m_pPreviewWidget->SetBrush(currentBrush);
}

// QSpinBox holds the value within its own minimum and maximum, so callers need not check the
// result of their arithmetic. A real change then takes the same path as a user edit.
void KLBrushSettingsPrivate::StepSize(int value)
{
    form->m_pSizeSpn->setValue(value);
}

KLBrushSettings::KLBrushSettings(QWidget* parent)
    : KLWidget(parent, Qt::Tool)
    , d(new KLBrushSettingsPrivate(this))
{
    Ui::BrushSettings* f = d->form.get();
    // Fills in the widget pointers, so it has to come before any use of them through f.
    f->setupUi(Content());
    f->m_pDeletePreset->setEnabled(false);
    if (TitleBar())
        TitleBar()->hide();
    IgnoreResize(true);
    IgnoreTitleMove(true);

    // The menu is a child of this widget and owns its actions, so Qt deletes them all with the
    // panel.
    d->importMenu = new QMenu(this);
    d->importFromDocument = d->importMenu->addAction(tr("Import from document"));
    d->importFromClipboard = d->importMenu->addAction(tr("Import from clipboard"));
    d->importFromFile = d->importMenu->addAction(tr("Import from file"));
    connect(d->importFromDocument, &QAction::triggered, this, &KLBrushSettings::ImportFromDocument);
    connect(d->importFromClipboard, &QAction::triggered, this, &KLBrushSettings::ImportFromClipboard);
    connect(d->importFromFile, &QAction::triggered, this, &KLBrushSettings::OnImportFromFile);

    // Spin boxes and sliders tied both ways; angle and roundness follow the
    // roundness control and drive it.
    const auto valueChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    // Each two-way link settles by itself, because setValue() emits nothing for an unchanged
    // value: spin box 40 moves the slider to 40, which sets the spin box to 40 again and stops. No
    // slot set holds these links, so sliders also follow while a brush is loaded.
    const QList<QPair<QSpinBox*, QSlider*>> pairs{
        {f->m_pSizeSpn, f->m_pSizeSldr},           {f->m_pSpacingSpn, f->m_pSpacingSldr},
        {f->m_pOpacitySpn, f->m_pOpacitySldr},     {f->m_pHardnessSpn, f->m_pHardnessSldr},
        {f->m_pSizeStepsSpn, f->m_pSizeStepsSldr}, {f->m_pMinSizeSpn, f->m_pMinSizeSldr},
        {f->m_pColorStepsSpn, f->m_pColorStepsSldr}, {f->m_pIntensitySpn, f->m_pIntensitySldr}};
    for (const auto& pair : pairs)
    {
        connect(pair.first, valueChanged, pair.second, &QSlider::setValue);
        connect(pair.second, &QSlider::valueChanged, pair.first, &QSpinBox::setValue);
    }
    connect(f->m_pAngleSpn, valueChanged, f->m_pRoundnessControl, &BrushRoundnessControl::SetAngle);
    connect(f->m_pRoundnessControl, &BrushRoundnessControl::AngleChanged, f->m_pAngleSpn, &QSpinBox::setValue);
    connect(f->m_pRoundnessSpn, valueChanged, f->m_pRoundnessControl, &BrushRoundnessControl::SetRoundness);
    connect(f->m_pRoundnessControl, &BrushRoundnessControl::RoundnessChanged, f->m_pRoundnessSpn, &QSpinBox::setValue);

    // All sets start connected, whether or not a brush is chosen; the slots return at once while
    // currentBrush is null.
    for (int set = 0; set < KLBrushSettingsPrivate::SlotSetCount; ++set)
        d->Connect(KLBrushSettingsPrivate::SlotSet(set));
    connect(f->m_pSavePresetBtn, &QToolButton::clicked, this, &KLBrushSettings::SavePreset);
    connect(f->m_pDeletePreset, &QToolButton::clicked, this, &KLBrushSettings::DeletePreset);
    connect(f->m_pImportBtn, &QToolButton::clicked, this, &KLBrushSettings::OnImport);
    connect(f->m_pNewBrushBtn, &QToolButton::clicked, this, &KLBrushSettings::OnNewBrush);
    connect(f->m_pBrushView, &BrushView::BrushSelect, this, &KLBrushSettings::SetCurrentBrush);
    // Opacity has no slot set: its value leaves through this signal and is not written to the
    // brush. The three signals after it are also sent when a brush is loaded, since
    // BrushSettingsSilence does not cut them.
    connect(f->m_pOpacitySpn, valueChanged, this, &KLBrushSettings::OpacityChanged);
    connect(f->m_pSizeSpn, valueChanged, this, &KLBrushSettings::SizeChanged);
    connect(f->m_pSpacingSpn, valueChanged, this, &KLBrushSettings::SpacingChanged);
    connect(f->m_pHardnessSpn, valueChanged, this, &KLBrushSettings::HardnessChanged);

    // The links act on changes only, so the control needs its starting values set by hand.
    f->m_pRoundnessControl->SetAngle(f->m_pAngleSpn->value());
    f->m_pRoundnessControl->SetRoundness(f->m_pRoundnessSpn->value());

    d->allowed = {{SizeDynamics, true}, {ColorDynamics, true}, {Airbrush, true}};
    if (QClipboard* clipboard = QApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &KLBrushSettings::OnClipboardDataChanged);
}

KLBrushSettings::~KLBrushSettings() = default;

bool KLBrushSettings::AddBrush(IBrush* brush)
{
    d->form->m_pBrushView->AddBrush(brush);
    EnableSave(true);
    return true;
}

void KLBrushSettings::RemoveBrush(IBrush* brush)
{
    // Dropping the brush first empties the controls, so no later edit reaches a brush that has
    // left the list.
    if (brush && brush == d->currentBrush)
        SetCurrentBrush(nullptr);
    d->form->m_pBrushView->RemoveBrush(brush);
    EnableSave(true);
}

void KLBrushSettings::Clear()
{
    d->form->m_pBrushView->Clear();
    EnableSave(true);
}

IBrush* KLBrushSettings::GetCurrentBrush() const
{
    return d->currentBrush;
}

// Returns false when a dynamics group is turned on but the current brush lacks the interface, or
// when the property is unknown. The permission is stored first, because LoadBrushControls()
// consults it below and later brushes are judged by it, even if this call returns early.
bool KLBrushSettings::EnableDynamicProperty(DynamicProperty property, bool on)
{
    d->allowed[property] = on;
    Ui::BrushSettings* f = d->form.get();
    switch (property)
    {
    case SizeDynamics:
    case ColorDynamics:
    {
        QGroupBox* group = property == SizeDynamics ? f->m_pSizeDynamicsGroup : f->m_pColorDynamicsGroup;
        if (group->isEnabled() == on)
            return true;
        if (!on)
        {
            group->setEnabled(false);
            group->hide();
            d->SwitchOff(property);
            return true;
        }
        group->setEnabled(true);
        group->show();
        // This is also false with no current brush. The group then stays visible but disabled, and
        // SetCurrentBrush() enables it once a brush with the interface arrives.
        const bool has = property == SizeDynamics ? BrushSettingsShape(d->currentBrush) != nullptr
                                                  : BrushSettingsColor(d->currentBrush) != nullptr;
        if (!has)
        {
            group->setEnabled(false);
            return false;
        }
        if (property == SizeDynamics)
            d->LoadSizeDynamics(d->currentBrush);
        else
            d->LoadColorDynamics(d->currentBrush);
        d->SwitchOn(property);
        return true;
    }
    case Airbrush:
        if (f->m_pAirbrushGroup->isEnabled() == on)
            return true;
        if (!on)
        {
            f->m_pAirbrushGroup->setEnabled(false);
            f->m_pAirbrushGroup->hide();
            d->SwitchOff(Airbrush);
            return true;
        }
        f->m_pAirbrushGroup->setEnabled(true);
        f->m_pAirbrushGroup->show();
        // Airbrush values are part of IBrush itself, so no interface test is needed. This call
        // reloads the common controls too, and does nothing without a brush.
        d->LoadBrushControls(d->currentBrush);
        d->SwitchOn(Airbrush);
        return true;
    // Opacity and hardness are only shown or hidden; their values and connections stay.
    case Opacity:
        f->m_pOpacitySldr->setVisible(on);
        f->m_pOpacitySpn->setVisible(on);
        f->m_pOpacityLbl->setVisible(on);
        return true;
    case Hardness:
        f->m_pHardnessSldr->setVisible(on);
        f->m_pHardnessSpn->setVisible(on);
        f->m_pHardnessLbl->setVisible(on);
        return true;
    }
    return false;
}

// A non-null brush becomes current only after its values are loaded, with the slots silenced
// meanwhile. Choosing the current brush again reloads nothing; BrushParamsChanged() does that.
bool KLBrushSettings::SetCurrentBrush(IBrush* brush)
{
    Ui::BrushSettings* f = d->form.get();
    f->m_pDeletePreset->setEnabled(brush != nullptr);
    if (brush == d->currentBrush)
        return true;
    if (brush)
    {
        // Undoes the disabling done for a null brush. It has to come before LoadBrushControls(),
        // which may disable hardness again for a brush that does not support it.
        for (QWidget* w : QList<QWidget*>{f->m_pSizeSpn, f->m_pSizeSldr, f->m_pHardnessSpn, f->m_pHardnessSldr,
                                          f->m_pSpacingSpn, f->m_pSpacingSldr})
            w->setEnabled(true);
        if (d->Allowed(Airbrush) && !f->m_pAirbrushGroup->isEnabled())
            d->SwitchOn(Airbrush);
        d->LoadBrushControls(brush);
        if (d->Allowed(SizeDynamics))
        {
            // A disabled group is switched on and loaded if the brush has shape dynamics, and
            // otherwise stays off. An enabled group is reloaded or switched off: going from a
            // brush with shape dynamics to one without shows 100 for both values and leaves the
            // old brush unwritten.
            const bool has = BrushSettingsShape(brush) != nullptr;
            if (!f->m_pSizeDynamicsGroup->isEnabled())
            {
                if (has)
                {
                    d->SwitchOn(SizeDynamics);
                    d->LoadSizeDynamics(brush);
                }
            }
            else if (has)
            {
                d->LoadSizeDynamics(brush);
            }
            else
            {
                d->SwitchOff(SizeDynamics);
            }
        }
        if (d->Allowed(ColorDynamics))
        {
            // Decided apart from size dynamics, since a brush may have either interface, both or
            // neither.
            const bool has = BrushSettingsColor(brush) != nullptr;
            if (!f->m_pColorDynamicsGroup->isEnabled())
            {
                if (has)
                {
                    d->SwitchOn(ColorDynamics);
                    d->LoadColorDynamics(brush);
                }
            }
            else if (has)
            {
                d->LoadColorDynamics(brush);
            }
            else
            {
                d->SwitchOff(ColorDynamics);
            }
        }
    }
    else
    {
        // Nothing below writes into the brush that was current.
        d->currentBrush = nullptr;
        if (f->m_pSizeDynamicsGroup->isEnabled())
            d->SwitchOff(SizeDynamics);
        if (f->m_pColorDynamicsGroup->isEnabled())
            d->SwitchOff(ColorDynamics);
        if (f->m_pAirbrushGroup->isEnabled())
            d->SwitchOff(Airbrush);
        // The common slots are still connected here, so setting 16, 100 and 10 does run them; they
        // return because currentBrush is already null. Listeners to SizeChanged and its siblings
        // still hear of values that differ.
        f->m_pSizeSpn->setEnabled(false);
        f->m_pSizeSpn->setValue(16);
        f->m_pHardnessSpn->setEnabled(false);
        f->m_pHardnessSpn->setValue(100);
        f->m_pSpacingSpn->setEnabled(false);
        f->m_pSpacingSpn->setValue(10);
        f->m_pSizeSldr->setEnabled(false);
        f->m_pHardnessSldr->setEnabled(false);
        f->m_pSpacingSldr->setEnabled(false);
        f->m_pSizeSldr->setValue(16);
        f->m_pHardnessSldr->setValue(100);
        f->m_pSpacingSldr->setValue(10);
    }
    f->m_pPreviewWidget->SetBrush(brush);
    d->currentBrush = brush;
    emit CurrentBrushChanged(brush);
    // currentBrush is already set, so if the list answers with BrushSelect for the same brush, the
    // equality test at the top ends the recursion.
    return f->m_pBrushView->SelectBrush(brush);
}

// Refreshes the controls after the current brush was changed elsewhere. Loading is silenced, so no
// BrushParameterChanged goes out, and a listener that calls this in reply to that signal starts no
// loop.
void KLBrushSettings::BrushParamsChanged(IBrush* brush)
{
    if (!brush || brush != d->currentBrush)
        return;
    d->LoadBrushControls(brush);
    if (d->Allowed(SizeDynamics) && BrushSettingsShape(brush))
        d->LoadSizeDynamics(brush);
    if (d->Allowed(ColorDynamics) && BrushSettingsColor(brush))
        d->LoadColorDynamics(brush);
    d->form->m_pPreviewWidget->SetBrush(brush);
}

// Acts like a user edit: the slider follows, OnSizeChanged() writes the current brush and
// SizeChanged is emitted. Setting the value already shown does nothing. SetSpacing() and
// SetHardness() work the same way.
void KLBrushSettings::SetSize(int size)
{
    d->form->m_pSizeSpn->setValue(size);
}

void KLBrushSettings::SetSpacing(int spacing)
{
    d->form->m_pSpacingSpn->setValue(spacing);
}

void KLBrushSettings::SetHardness(int hardness)
{
    d->form->m_pHardnessSpn->setValue(hardness);
}

void KLBrushSettings::SetOpacity(int opacity)
{
    d->form->m_pOpacitySpn->setValue(opacity);
}

void KLBrushSettings::EnableSave(bool on)
{
    d->form->m_pSavePresetBtn->setEnabled(on);
}

void KLBrushSettings::EnableImportFromDocument(bool on)
{
    d->importFromDocument->setEnabled(on);
}

// Holds until the next clipboard change, when OnClipboardDataChanged() decides afresh.
void KLBrushSettings::EnableImportFromClipboard(bool on)
{
    d->importFromClipboard->setEnabled(on);
}

void KLBrushSettings::EnableImportFromFile(bool on)
{
    d->importFromFile->setEnabled(on);
}

// The step grows with the size: 9 goes to 10, 10 to 15, 100 to 110, 200 to 250 and 500 to 600.
void KLBrushSettings::IncreaseBrush()
{
    const int v = d->form->m_pSizeSpn->value();
    int step = 100;
    if (v < 10)
        step = 1;
    else if (v < 100)
        step = 5;
    else if (v < 200)
        step = 10;
    else if (v < 500)
        step = 50;
    d->StepSize(v + step);
}

// The limits are inclusive here, unlike in IncreaseBrush(), so that a step down from a limit
// matches the step up to it: 100 shrinks to 95 and grows back to 100. With a plain less-than, 100
// would drop to 90.
void KLBrushSettings::ShrinkBrush()
{
    const int v = d->form->m_pSizeSpn->value();
    int step = 100;
    if (v <= 10)
        step = 1;
    else if (v <= 100)
        step = 5;
    else if (v <= 200)
        step = 10;
    else if (v <= 500)
        step = 50;
    d->StepSize(v - step);
}

// Integer division gives 0 below 4, where a quarter would change nothing, so the size grows by 1
// instead: 3 goes to 4, 16 to 20.
void KLBrushSettings::Increase25Brush()
{
    const int v = d->form->m_pSizeSpn->value();
    d->StepSize(v / 4 ? v + v / 4 : v + 1);
}

// Not the exact reverse of Increase25Brush(), since the quarter is taken from the larger size: 16
// grows to 20, but 20 shrinks to 15.
void KLBrushSettings::Shrink25Brush()
{
    const int v = d->form->m_pSizeSpn->value();
    d->StepSize(v / 4 ? v - v / 4 : v - 1);
}

void KLBrushSettings::FirstBrush()
{
    d->form->m_pBrushView->SelectFirstBrush();
}

void KLBrushSettings::LastBrush()
{
    d->form->m_pBrushView->SelectLastBrush();
}

void KLBrushSettings::NextBrush()
{
    d->form->m_pBrushView->SelectNextBrush();
}

void KLBrushSettings::PreviousBrush()
{
    d->form->m_pBrushView->SelectPreviousBrush();
}

// Escape hides the panel and is not passed to the base class; the current brush stays chosen.
void KLBrushSettings::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
    {
        hide();
        return;
    }
    KLWidget::keyPressEvent(event);
}

// The value slots below share this order: leave if there is no brush, write the value, then
// announce it.
void KLBrushSettings::OnSizeChanged(int value)
{
    if (!d->currentBrush)
        return;
    d->currentBrush->SetSize(value);
    d->Announce();
}

void KLBrushSettings::OnSpacingChanged(int value)
{
    if (!d->currentBrush)
        return;
    d->currentBrush->SetSpacing(double(value));
    d->Announce();
}

void KLBrushSettings::OnHardnessChanged(int value)
{
    if (!d->currentBrush)
        return;
    d->currentBrush->SetHardness(double(value));
    d->Announce();
}

void KLBrushSettings::OnAngleChanged(int value)
{
    if (!d->currentBrush)
        return;
    d->currentBrush->SetAngle(double(value));
    d->Announce();
}

void KLBrushSettings::OnRoundnessChanged(int value)
{
    if (!d->currentBrush)
        return;
    d->currentBrush->SetRoundness(double(value));
    d->Announce();
}

void KLBrushSettings::OnAirbrushIntesityChanged(int value)
{
    if (!d->currentBrush)
        return;
    // Dividing by 100.0 keeps the fraction: 50 becomes 0.5, where integer division would give 0.
    d->currentBrush->SetAirbrushIntensity(value / 100.0);
    d->Announce();
}

void KLBrushSettings::OnSizeDynamicsStepsChanged(int value)
{
    IBrushShapeDynamics* dynamics = BrushSettingsShape(d->currentBrush);
    if (!dynamics)
        return;
    dynamics->SetSizeDynamicsSteps(value);
    d->Announce();
}

void KLBrushSettings::OnSizeDynamicsMinSizeChanged(int value)
{
    IBrushShapeDynamics* dynamics = BrushSettingsShape(d->currentBrush);
    if (!dynamics)
        return;
    // Passed on as shown, 25 as 25.0, and not as a fraction like the airbrush intensity.
    dynamics->SetSizeDynamicsMinSize(double(value));
    d->Announce();
}

void KLBrushSettings::OnColorDynamicsStepsChanged(int value)
{
    IBrushColorDynamics* dynamics = BrushSettingsColor(d->currentBrush);
    if (!dynamics)
        return;
    dynamics->SetColorDynamicsSteps(value);
    d->Announce();
}

void KLBrushSettings::OnFlipXChanged(bool on)
{
    if (!d->currentBrush)
        return;
    d->currentBrush->SetFlipX(on);
    d->Announce();
}

void KLBrushSettings::OnFlipYChanged(bool on)
{
    if (!d->currentBrush)
        return;
    d->currentBrush->SetFlipY(on);
    d->Announce();
}

void KLBrushSettings::OnUseRoundness(bool on)
{
    if (!d->currentBrush)
        return;
    d->currentBrush->SetUseRoundness(on);
    d->Announce();
}

void KLBrushSettings::OnUseAirbrush(bool on)
{
    if (!d->currentBrush)
        return;
    d->currentBrush->SetUseAirbrush(on);
    {
        // The intensity is shown, not written back.
        BrushSettingsSilence silence(d.get());
        // Were the slots live, switching off would write the displayed 100 into the brush as 1.0.
        // The inner block ends the silence before Announce(), so the slots are connected again
        // when listeners run.
        d->form->m_pIntensitySpn->setValue(on ? TruncateToRange(d->currentBrush->GetAirbrushIntensity() * 100, 0, 100)
                                              : 100);
    }
    d->Announce();
}

void KLBrushSettings::OnUseSizeDynamics(bool on)
{
    IBrushShapeDynamics* dynamics = BrushSettingsShape(d->currentBrush);
    if (!dynamics)
        return;
    dynamics->SetUseSizeDynamics(on);
    d->Announce();
}

void KLBrushSettings::OnUseColorDynamics(bool on)
{
    IBrushColorDynamics* dynamics = BrushSettingsColor(d->currentBrush);
    if (!dynamics)
        return;
    dynamics->SetUseColorDynamics(on);
    d->Announce();
}

void KLBrushSettings::OnImport()
{
    QToolButton* button = d->form->m_pImportBtn;
    const QPoint at = mapToParent(button->pos());
    // popup() returns at once; the choice arrives later through the actions' triggered signals.
    d->importMenu->popup(QPoint(at.x(), at.y() + button->height() + 1));
}

void KLBrushSettings::OnImportFromFile()
{
    // The blocked and unblocked events are sent as a pair around the dialog, so both must stay on
    // every path. sendEvent() delivers at once and does not take ownership, which is why the
    // events can live on the stack.
    QEvent blocked(QEvent::WindowBlocked);
    QApplication::sendEvent(this, &blocked);
    const QString path = VNFileDialog::GetOpenFileName(tr("Select image file"), QDir::current().path(),
                                                       tr("Image Files (*.png *.jpg *.bmp)"));
    QEvent unblocked(QEvent::WindowUnblocked);
    QApplication::sendEvent(this, &unblocked);
    // A cancelled dialog gives an empty path, and then nothing is emitted.
    if (!path.isEmpty())
        emit ImportFromFile(path);
}

void KLBrushSettings::OnClipboardDataChanged()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard || !d->importFromClipboard)
        return;
    const QMimeData* data = clipboard->mimeData();
    // Clipboard data may be null, which counts as no image. Text alone also disables the action.
    d->importFromClipboard->setEnabled(data && data->hasImage());
}

void KLBrushSettings::OnNewBrush()
{
    // The current brush may be null here, so receivers must allow for that.
    emit NewBrush(d->currentBrush);
}

// Changes the preview alone; the current brush stays, and the next Announce() shows it again.
void KLBrushSettings::UpdateBrushPreview(IBrush* brush)
{
    d->form->m_pPreviewWidget->SetBrush(brush);
}
