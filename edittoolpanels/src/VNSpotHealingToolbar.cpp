/*
 * Builds the option bar of the spot healing tool and links its controls to the brush settings
 * shared with the base class. The form class creates the widgets in one row, and the toolbar class
 * reads and writes them through m_form. Toggling the settings button passes its state to
 * ShowPopup, while brush changes reported by GetBrushes() come back as a new icon on that same
 * button. Events of the settings object pass through eventFilter, which works with the button and
 * m_popupBlocked.
 */
#include "VNSpotHealingToolbar.h"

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
class SpotHealingToolBar
{
public:
    // The controls appear from left to right in the order of the Add calls, so moving a call moves
    // its control. The created widgets are children of the bar; the members here are plain
    // pointers to them.
    void setupUi(QWidget* bar)
    {
        namespace B = BrushBarBuilding;
        const auto text = [](const char* source) { return QCoreApplication::translate("SpotHealingToolBar", source); };
        // A name set before this call is kept.
        if (bar->objectName().isEmpty())
            bar->setObjectName(QStringLiteral("SpotHealingToolBar"));
        QHBoxLayout* row = B::MakeRow(bar, gridLayout);
        B::AddFamilyHead(bar, row, QStringLiteral("theme:healing-brush_white.png"), "frame_4",
                         text("Click to open the Healing Brush Parameters Window"), m_pPictureLabelMain, frame_4, m_pSelectBrushBtn);
        m_pPictureLabelFade_2 = B::AddLabel(bar, row, "m_pPictureLabelFade_2", text("Size:"));
        // The range is 1 to 2500 with a start value of 1; the last two numbers fix the box at 50
        // by 24 pixels. The spacing box passes a width of 0 instead, so the layout chooses its
        // width.
        m_pSizeSpn = B::AddSpin(bar, row, "m_pSizeSpn", text(" px"), 1, 2500, 1, 50, 24);
        B::AddGap(row);
        m_pPictureLabelSpacing = B::AddLabel(bar, row, "m_pPictureLabelSpacing", text("Spacing:"));
        m_pSpacingSpn = B::AddSpin(bar, row, "m_pSpacingSpn", text("%"), 1, 1000, 1, 0, 24);
        B::AddGap(row);
        frame_5 = B::AddSeparator(bar, row, "frame_5");
        B::AddStretch(row);
        bar->setWindowTitle(text("Spot healing toolbar"));
    }

    QGridLayout* gridLayout = nullptr;
    QLabel* m_pPictureLabelMain = nullptr;
    QFrame* frame_4 = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    QLabel* m_pPictureLabelFade_2 = nullptr;
    QSpinBox* m_pSizeSpn = nullptr;
    QLabel* m_pPictureLabelSpacing = nullptr;
    QSpinBox* m_pSpacingSpn = nullptr;
    QFrame* frame_5 = nullptr;
};
} // namespace Ui

// setupUi must come first, since the lines after it use the widgets it creates. Colour dynamics,
// opacity and hardness are then switched off in the brush settings.
VNSpotHealingToolbar::VNSpotHealingToolbar(QWidget* parent)
    : VNBrushToolbarWidget(parent, false)
    , m_form(new Ui::SpotHealingToolBar)
{
    m_form->setupUi(this);
    GetBrushes()->EnableDynamicProperty(KLBrushSettings::ColorDynamics, false);
    GetBrushes()->EnableDynamicProperty(KLBrushSettings::Opacity, false);
    GetBrushes()->EnableDynamicProperty(KLBrushSettings::Hardness, false);
    connect(m_form->m_pSelectBrushBtn, &QToolButton::toggled, this, &VNSpotHealingToolbar::OnShowSettingsMenu);
    // The empty second place is where the stamp bar passes its opacity box; this bar has none.
    ForwardValues(m_form->m_pSizeSpn, nullptr, m_form->m_pSpacingSpn);
    // Both signals lead to one slot, so editing a parameter of the current brush refreshes the
    // icon just as choosing another brush does.
    connect(GetBrushes(), &KLBrushSettings::CurrentBrushChanged, this, &VNSpotHealingToolbar::OnCurrentBrushChanged);
    connect(GetBrushes(), &KLBrushSettings::BrushParameterChanged, this, &VNSpotHealingToolbar::OnCurrentBrushChanged);
}

VNSpotHealingToolbar::~VNSpotHealingToolbar()
{
    // The form is no QObject and has no parent to free it, hence the delete. Its widgets belong to
    // the bar and go with it afterwards.
    delete m_form;
}

int VNSpotHealingToolbar::GetSize() const
{
    return m_form->m_pSizeSpn->value();
}

int VNSpotHealingToolbar::GetSpacing() const
{
    return m_form->m_pSpacingSpn->value();
}

// The spin box clamps the value to its range: 3000 becomes 2500 and 0 becomes 1. Setting the value
// it already holds emits no change signal.
void VNSpotHealingToolbar::SetSizeValue(int size)
{
    m_form->m_pSizeSpn->setValue(size);
}

// Clamped to 1 to 1000 percent by the spin box.
void VNSpotHealingToolbar::SetSpacingValue(int spacing)
{
    m_form->m_pSpacingSpn->setValue(spacing);
}

void VNSpotHealingToolbar::OnShowSettingsMenu(bool on)
{
    ShowPopup(GetBrushes(), m_form->m_pSelectBrushBtn, on);
}

void VNSpotHealingToolbar::OnCurrentBrushChanged(IBrush* brush)
{
    ShowBrushIcon(m_form->m_pSelectBrushBtn, brush);
}

// Events of other objects are left to the base class. For the settings object the result is false,
// so the event still reaches it after the button and the block state have been handled; returning
// true would swallow it.
bool VNSpotHealingToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != GetBrushes())
        return VNBrushToolbarWidget::eventFilter(watched, event);
    // Unlike the brush bar's, this pop-up is raised when a modal window goes.
    FilterSettingsEvent(event, m_form->m_pSelectBrushBtn, m_popupBlocked, true);
    return false;
}
