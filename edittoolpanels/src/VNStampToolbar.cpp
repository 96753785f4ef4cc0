/*
 * Builds the option bar of the stamp tool: size, spacing, opacity, painting mode and two check
 * boxes in one row. The spin boxes are handed to the base class through ForwardValues, and the
 * check boxes are relayed straight to Aligned and AllLayers. The blend mode is the index in the
 * combo box, and BrushBarBuilding holds the rules for reading and stepping it. The settings button
 * opens the pop-up of GetBrushes(), whose brush changes return as the button's icon. The widgets
 * hold the values, so the getters read them directly and no second copy has to be kept in step.
 */
#include "VNStampToolbar.h"

#include "KLBrushSettings.h"
#include "KLCommonComboBox.h"
#include "private/BrushBarBuilding.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace Ui
{
class StampToolBar
{
public:
    // Creates the controls from left to right in call order. Nothing is connected yet, so the
    // start values set here reach no slot of the toolbar.
    void setupUi(QWidget* bar)
    {
        namespace B = BrushBarBuilding;
        const auto text = [](const char* source) { return QCoreApplication::translate("StampToolBar", source); };
        if (bar->objectName().isEmpty())
            bar->setObjectName(QStringLiteral("StampToolBar"));
        QHBoxLayout* row = B::MakeRow(bar, gridLayout);
        B::AddFamilyHead(bar, row, QStringLiteral("theme:tool-bar-stamp.png"), "frame_4",
                         text("Click to open Stamp Parameters Window"), m_pPictureLabelMain, frame_4, m_pSelectBrushBtn);
        m_pPictureLabelSize = B::AddLabel(bar, row, "m_pPictureLabelSize", text("Size:"));
        m_pPictureLabelSize->setToolTip(text("Size"));
        m_pSizeSpn = B::AddSpin(bar, row, "m_pSizeSpn", text(" px"), 1, 2500, 1, 60, 24);
        B::AddGap(row);
        m_pPictureLabelSpacing = B::AddLabel(bar, row, "m_pPictureLabelSpacing", text("Spacing:"));
        m_pSpacingSpn = B::AddSpin(bar, row, "m_pSpacingSpn", text("%"), 1, 1000, 1, 0, 24);
        B::AddGap(row);
        m_pPictureLabelOpacity = B::AddLabel(bar, row, "m_pPictureLabelOpacity", text("Opacity:"));
        m_pPictureLabelOpacity->setToolTip(text("Opacity"));
        // Unlike size and spacing, opacity may be 0. It starts at 100, the top of its range.
        m_pOpacitySpn = B::AddSpin(bar, row, "m_pOpacitySpn", text("%"), 0, 100, 100, 60, 24);
        B::AddGap(row);
        frame_3 = B::AddSeparator(bar, row, "frame_3");
        B::AddGap(row);
        m_pBlendCombo = B::AddCombo(bar, row, "m_pBlendCombo", 150);
        m_pBlendCombo->setMaximumHeight(24);
        // The context must be the one under which the mode names are translated for this bar; a
        // name without a translation there shows its English source text.
        B::FillBlendModes(m_pBlendCombo, "StampToolBar");
        m_pBlendCombo->setToolTip(text("Painting mode"));
        B::AddGap(row);
        // AddCheck returns a ticked box, so IsAllLayers and IsAligned both give true until a box
        // is changed.
        m_pCloneAllLayers = B::AddCheck(bar, row, "m_pCloneAllLayers", text(" Clone all layers"));
        B::AddGap(row);
        m_pAlignedSample = B::AddCheck(bar, row, "m_pAlignedSample", text("Aligned"));
        m_pAlignedSample->setToolTip(text("Use same offset for each stroke"));
        B::AddGap(row);
        frame_7 = B::AddSeparator(bar, row, "frame_7");
        B::AddStretch(row);
        bar->setWindowTitle(text("Stamp toolbar"));
    }

    QGridLayout* gridLayout = nullptr;
    QLabel* m_pPictureLabelMain = nullptr;
    QFrame* frame_4 = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    QLabel* m_pPictureLabelSize = nullptr;
    QSpinBox* m_pSizeSpn = nullptr;
    QLabel* m_pPictureLabelSpacing = nullptr;
    QSpinBox* m_pSpacingSpn = nullptr;
    QLabel* m_pPictureLabelOpacity = nullptr;
    QSpinBox* m_pOpacitySpn = nullptr;
    QFrame* frame_3 = nullptr;
    KLCommonComboBox* m_pBlendCombo = nullptr;
    QCheckBox* m_pCloneAllLayers = nullptr;
    QCheckBox* m_pAlignedSample = nullptr;
    QFrame* frame_7 = nullptr;
};
} // namespace Ui

// Builds the form before anything uses its widgets. Only colour dynamics is switched off in the
// brush settings here, so this bar, which has an opacity box, leaves the opacity property alone.
VNStampToolbar::VNStampToolbar(QWidget* parent)
    : VNBrushToolbarWidget(parent, false)
    , m_form(new Ui::StampToolBar)
{
    m_form->setupUi(this);
    GetBrushes()->EnableDynamicProperty(KLBrushSettings::ColorDynamics, false);
    connect(m_form->m_pSelectBrushBtn, &QToolButton::toggled, this, &VNStampToolbar::OnShowSettingsMenu);
    ForwardValues(m_form->m_pSizeSpn, m_form->m_pOpacitySpn, m_form->m_pSpacingSpn);
    connect(GetBrushes(), &KLBrushSettings::CurrentBrushChanged, this, &VNStampToolbar::OnCurrentBrushChanged);
    connect(GetBrushes(), &KLBrushSettings::BrushParameterChanged, this, &VNStampToolbar::OnCurrentBrushChanged);
    // The check boxes are connected after setupUi has ticked them, so their start state is not
    // announced; a listener has to read it through IsAligned and IsAllLayers.
    connect(m_form->m_pAlignedSample, &QCheckBox::toggled, this, &VNStampToolbar::Aligned);
    connect(m_form->m_pCloneAllLayers, &QCheckBox::toggled, this, &VNStampToolbar::AllLayers);
}

VNStampToolbar::~VNStampToolbar()
{
    // Frees only the struct of pointers. The widgets are children of the bar and are destroyed
    // with it.
    delete m_form;
}

int VNStampToolbar::GetSize() const
{
    return m_form->m_pSizeSpn->value();
}

int VNStampToolbar::GetSpacing() const
{
    return m_form->m_pSpacingSpn->value();
}

// Values outside 1 to 2500 are clamped by the spin box, so GetSize may return another number than
// was passed.
void VNStampToolbar::SetSizeValue(int size)
{
    m_form->m_pSizeSpn->setValue(size);
}

void VNStampToolbar::SetSpacingValue(int spacing)
{
    m_form->m_pSpacingSpn->setValue(spacing);
}

int VNStampToolbar::GetOpacity() const
{
    return m_form->m_pOpacitySpn->value();
}

// Clamped to 0 to 100: 120 is stored as 100.
void VNStampToolbar::SetOpacityValue(int opacity)
{
    m_form->m_pOpacitySpn->setValue(opacity);
}

// The result is a position in the list of FillBlendModes: 0 is Normal, 1 Multiply, 12 Addition.
// With no current item it is 0 as well.
int VNStampToolbar::GetBlendMode() const
{
    return BrushBarBuilding::BlendMode(m_form->m_pBlendCombo);
}

// Steps from Addition (12) round to Normal (0), and does nothing while the combo box is disabled.
void VNStampToolbar::SetNextBlendMode()
{
    BrushBarBuilding::NextBlendMode(m_form->m_pBlendCombo);
}

void VNStampToolbar::SetPreviousBlendMode()
{
    BrushBarBuilding::PreviousBlendMode(m_form->m_pBlendCombo);
}

// Ignored while the combo box is disabled, so GetBlendMode may still give the old mode afterwards.
void VNStampToolbar::SetBlendModeValue(int mode)
{
    BrushBarBuilding::SetBlendMode(m_form->m_pBlendCombo, mode);
}

bool VNStampToolbar::IsAligned() const
{
    return m_form->m_pAlignedSample->isChecked();
}

bool VNStampToolbar::IsAllLayers() const
{
    return m_form->m_pCloneAllLayers->isChecked();
}

// A real change emits toggled and so also Aligned, just like a click; setting the present state
// emits nothing. SetAllLayers works the same way with AllLayers.
void VNStampToolbar::SetAligned(bool aligned)
{
    m_form->m_pAlignedSample->setChecked(aligned);
}

void VNStampToolbar::SetAllLayers(bool all)
{
    m_form->m_pCloneAllLayers->setChecked(all);
}

// Called with the new checked state of the settings button, so one slot serves both opening and
// closing.
void VNStampToolbar::OnShowSettingsMenu(bool on)
{
    ShowPopup(GetBrushes(), m_form->m_pSelectBrushBtn, on);
}

void VNStampToolbar::OnCurrentBrushChanged(IBrush* brush)
{
    ShowBrushIcon(m_form->m_pSelectBrushBtn, brush);
}

// Only events of the settings object are handled here, and they are passed on to it because the
// result is false. Everything else goes to the base class, whose answer decides whether the event
// stops.
bool VNStampToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != GetBrushes())
        return VNBrushToolbarWidget::eventFilter(watched, event);
    // Unlike the brush bar's, this pop-up is raised when a modal window goes.
    FilterSettingsEvent(event, m_form->m_pSelectBrushBtn, m_popupBlocked, true);
    return false;
}
