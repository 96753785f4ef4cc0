/*
 * Builds the option bar of the blur brush and connects its controls to the shared behaviour of the
 * brush bars. The form class creates the widgets and keeps bare pointers to them; the bar reads
 * its values straight from those widgets and stores no copies. Requests from outside reach the
 * private setters through the base class, and edits in the spin boxes leave as the base's change
 * signals. The brush button opens the settings pop-up, whose events come back through the event
 * filter so that button and pop-up stay in step.
 */
#include "VNBlurToolbar.h"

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
class BlurToolBar
{
public:
    void setupUi(QWidget* bar)
    {
        namespace B = BrushBarBuilding;
        // The context has to match the one in the translation files; with another context Qt finds
        // no translation and shows the source text. FillBlendModes gets the same context.
        const auto text = [](const char* source) { return QCoreApplication::translate("BlurToolBar", source); };
        if (bar->objectName().isEmpty())
            bar->setObjectName(QStringLiteral("BlurToolBar"));
        QHBoxLayout* row = B::MakeRow(bar, gridLayout);
        // The helper fills the three members at the end of the call; the constructor relies on
        // m_pSelectBrushBtn being set here.
        B::AddFamilyHead(bar, row, QStringLiteral("theme:tool-bar-blurbrush.png"), "frame_2",
                         text("Click to open Blur Brush Parameters Window"), m_pPictureLabelMain, frame_2, m_pSelectBrushBtn);
        m_pPictureLabelSize = B::AddLabel(bar, row, "m_pPictureLabelSize", text("Size:"));
        m_pPictureLabelSize->setToolTip(text("Size"));
        m_pSizeSpin = B::AddSpin(bar, row, "m_pSizeSpin", text(" px"), 1, 2500, 1, 60, 24);
        B::AddGap(row);
        m_pPictureLabelSpacing = B::AddLabel(bar, row, "m_pPictureLabelSpacing", text("Spacing:"));
        m_pSpacingSpn = B::AddSpin(bar, row, "m_pSpacingSpn", text("%"), 1, 1000, 1, 0, 0);
        m_pSpacingSpn->setToolTip(text("Set brush spacing"));
        B::AddGap(row);
        m_pPictureLabelOpacity = B::AddLabel(bar, row, "m_pPictureLabelOpacity", text("Strenght:"));
        m_pPictureLabelOpacity->setToolTip(text("Opacity"));
        m_pOpacitySpin = B::AddSpin(bar, row, "m_pOpacitySpin", text("%"), 0, 100, 100, 60, 24);
        B::AddGap(row);
        frame_3 = B::AddSeparator(bar, row, "frame_3");
        B::AddGap(row);
        m_pBlendCombo = B::AddCombo(bar, row, "m_pBlendCombo", 150);
        m_pBlendCombo->setMaximumHeight(24);
        B::FillBlendModes(m_pBlendCombo, "BlurToolBar");
        m_pBlendCombo->setToolTip(text("Painting mode"));
        B::AddGap(row);
        m_pSampleAllLayers = B::AddCheck(bar, row, "m_pSampleAllLayers", text(" Sample all layers"));
        B::AddGap(row);
        frame_6 = B::AddSeparator(bar, row, "frame_6");
        B::AddStretch(row);
        bar->setWindowTitle(text("Blur brush toolbar"));
    }

    QGridLayout* gridLayout = nullptr;
    QLabel* m_pPictureLabelMain = nullptr;
    QFrame* frame_2 = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    QLabel* m_pPictureLabelSize = nullptr;
    QSpinBox* m_pSizeSpin = nullptr;
    QLabel* m_pPictureLabelSpacing = nullptr;
    QSpinBox* m_pSpacingSpn = nullptr;
    QLabel* m_pPictureLabelOpacity = nullptr;
    QSpinBox* m_pOpacitySpin = nullptr;
    QFrame* frame_3 = nullptr;
    KLCommonComboBox* m_pBlendCombo = nullptr;
    QCheckBox* m_pSampleAllLayers = nullptr;
    QFrame* frame_6 = nullptr;
};
} // namespace Ui

VNBlurToolbar::VNBlurToolbar(QWidget* parent)
    : VNBrushToolbarWidget(parent, true)
    , m_form(new Ui::BlurToolBar)
{
    // The form's pointers are null until this call, so it comes before each connection and before
    // ForwardValues.
    m_form->setupUi(this);
    GetBrushes()->EnableDynamicProperty(KLBrushSettings::ColorDynamics, false);
    connect(m_form->m_pSelectBrushBtn, &QToolButton::toggled, this, &VNBlurToolbar::OnShowSettingsMenu);
    ForwardValues(m_form->m_pSizeSpin, m_form->m_pOpacitySpin, m_form->m_pSpacingSpn);
    connect(GetBrushes(), &KLBrushSettings::CurrentBrushChanged, this, &VNBlurToolbar::OnCurrentBrushChanged);
    // A change to the parameters of the current brush can alter its icon as well, so both signals
    // refresh the button.
    connect(GetBrushes(), &KLBrushSettings::BrushParameterChanged, this, &VNBlurToolbar::OnCurrentBrushChanged);
}

VNBlurToolbar::~VNBlurToolbar()
{
    // Frees only the struct of pointers; the form has no destructor that touches the widgets.
    delete m_form;
}

int VNBlurToolbar::GetSize() const
{
    return m_form->m_pSizeSpin->value();
}

int VNBlurToolbar::GetSpacing() const
{
    return m_form->m_pSpacingSpn->value();
}

void VNBlurToolbar::SetSizeValue(int size)
{
    // The spin box clamps to its range, so 5000 becomes 2500, and it emits valueChanged only when
    // the value really differs. That ends the exchange between the bar and its pop-up once both
    // hold the same number.
    m_form->m_pSizeSpin->setValue(size);
}

void VNBlurToolbar::SetSpacingValue(int spacing)
{
    m_form->m_pSpacingSpn->setValue(spacing);
}

int VNBlurToolbar::GetOpacity() const
{
    return m_form->m_pOpacitySpin->value();
}

void VNBlurToolbar::SetOpacityValue(int opacity)
{
    // The control labelled as strength is the base's opacity, 0 to 100 percent, so the opacity
    // keys of the base act on it.
    m_form->m_pOpacitySpin->setValue(opacity);
}

int VNBlurToolbar::GetBlendMode() const
{
    return BrushBarBuilding::BlendMode(m_form->m_pBlendCombo);
}

void VNBlurToolbar::SetNextBlendMode()
{
    BrushBarBuilding::NextBlendMode(m_form->m_pBlendCombo);
}

void VNBlurToolbar::SetPreviousBlendMode()
{
    BrushBarBuilding::PreviousBlendMode(m_form->m_pBlendCombo);
}

void VNBlurToolbar::SetBlendModeValue(int mode)
{
    BrushBarBuilding::SetBlendMode(m_form->m_pBlendCombo, mode);
}

bool VNBlurToolbar::SampleAll() const
{
    // The constructor connects nothing to this box, so the current choice has to be read here when
    // it is needed.
    return m_form->m_pSampleAllLayers->isChecked();
}

void VNBlurToolbar::SetSampleAll(bool all)
{
    m_form->m_pSampleAllLayers->setChecked(all);
}

void VNBlurToolbar::OnShowSettingsMenu(bool on)
{
    // Runs on every toggle of the button, also when the pop-up's Hide event releases it.
    ShowPopup(GetBrushes(), m_form->m_pSelectBrushBtn, on);
}

void VNBlurToolbar::OnCurrentBrushChanged(IBrush* brush)
{
    ShowBrushIcon(m_form->m_pSelectBrushBtn, brush);
}

bool VNBlurToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != GetBrushes())
        return VNBrushToolbarWidget::eventFilter(watched, event);
    // Unlike the brush bar's, this pop-up is raised when a modal window goes.
    FilterSettingsEvent(event, m_form->m_pSelectBrushBtn, m_popupBlocked, true);
    // False lets the pop-up still handle the event itself; the filter only observes it.
    return false;
}
