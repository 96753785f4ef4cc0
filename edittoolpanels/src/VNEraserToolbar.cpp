/*
 * Builds the eraser bar, whose size, opacity and spacing boxes are all tied in both directions to
 * the brush settings popup of the base class. An edit in a box reaches the popup through
 * ForwardValues, and a change in the popup returns through the Set...Value methods, which write to
 * the boxes. The digit keys of the base class end in SetOpacityValue too. The form must be built
 * before anything else in the constructor, since every connection to a control needs the pointers
 * it fills in.
 */
#include "VNEraserToolbar.h"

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
class EraserToolBar
{
public:
    void setupUi(QWidget* bar)
    {
        namespace B = BrushBarBuilding;
        const auto text = [](const char* source) { return QCoreApplication::translate("EraserToolBar", source); };
        if (bar->objectName().isEmpty())
            bar->setObjectName(QStringLiteral("EraserToolBar"));
        // Controls stand in the row in the order in which they are added below.
        QHBoxLayout* row = B::MakeRow(bar, gridLayout);
        // Besides the icon and the separator this creates the button that opens the popup.
        B::AddFamilyHead(bar, row, QStringLiteral("theme:eraser.png"), "frame_4",
                         text("Click to open the Eraser Parameters Window"), m_pPictureLabelMain, frame_4, m_pSelectBrushBtn);
        m_pPictureLabelFade_2 = B::AddLabel(bar, row, "m_pPictureLabelFade_2", text("Size:"));
        m_pSizeSpn = B::AddSpin(bar, row, "m_pSizeSpn", text(" px"), 1, 2500, 1, 50, 24);
        B::AddGap(row);
        m_pPictureLabelSpacing = B::AddLabel(bar, row, "m_pPictureLabelSpacing", text("Spacing:"));
        m_pSpacingSpn = B::AddSpin(bar, row, "m_pSpacingSpn", text("%"), 1, 1000, 1, 0, 24);
        B::AddGap(row);
        m_pPictureLabelPressure = B::AddLabel(bar, row, "m_pPictureLabelPressure", text("Opacity:"));
        m_pOpacitySpn = B::AddSpin(bar, row, "m_pOpacitySpn", text("%"), 0, 100, 100, 0, 24);
        B::AddGap(row);
        m_pIgnorePressure = new QCheckBox(text("Ignore pressure"), bar);
        m_pIgnorePressure->setObjectName(QStringLiteral("m_pIgnorePressure"));
        m_pIgnorePressure->setEnabled(false);
        row->addWidget(m_pIgnorePressure);
        B::AddGap(row);
        frame_5 = B::AddSeparator(bar, row, "frame_5");
        B::AddStretch(row);
        bar->setWindowTitle(text("Eraser toolbar"));
    }

    QGridLayout* gridLayout = nullptr;
    QLabel* m_pPictureLabelMain = nullptr;
    QFrame* frame_4 = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    // Despite its name this is the caption of the size box.
    QLabel* m_pPictureLabelFade_2 = nullptr;
    QSpinBox* m_pSizeSpn = nullptr;
    QLabel* m_pPictureLabelSpacing = nullptr;
    QSpinBox* m_pSpacingSpn = nullptr;
    // The caption of the opacity box, not of a pressure control.
    QLabel* m_pPictureLabelPressure = nullptr;
    QSpinBox* m_pOpacitySpn = nullptr;
    QCheckBox* m_pIgnorePressure = nullptr;
    QFrame* frame_5 = nullptr;
};
} // namespace Ui

// This bar asks for no pattern popup, so FilterPatternEvent would return at once for it.
VNEraserToolbar::VNEraserToolbar(QWidget* parent)
    : VNBrushToolbarWidget(parent, false)
    , m_form(new Ui::EraserToolBar)
{
    m_form->setupUi(this);
    // Opacity dynamics are not switched off here, unlike in the dodge bar, and this bar does have
    // an opacity box.
    GetBrushes()->EnableDynamicProperty(KLBrushSettings::ColorDynamics, false);
    connect(m_form->m_pSelectBrushBtn, &QToolButton::toggled, this, &VNEraserToolbar::OnShowSettingsMenu);
    // From here on a change in any of the three boxes reaches the popup; the values set during
    // setupUi came earlier and were not sent.
    ForwardValues(m_form->m_pSizeSpn, m_form->m_pOpacitySpn, m_form->m_pSpacingSpn);
    connect(GetBrushes(), &KLBrushSettings::CurrentBrushChanged, this, &VNEraserToolbar::OnCurrentBrushChanged);
    connect(GetBrushes(), &KLBrushSettings::BrushParameterChanged, this, &VNEraserToolbar::OnCurrentBrushChanged);
}

VNEraserToolbar::~VNEraserToolbar()
{
    // Frees the pointers only; a widget such as the check box belongs to the bar as its child. The
    // base destructor, which deletes the popup, runs after this.
    delete m_form;
}

int VNEraserToolbar::GetSize() const
{
    return m_form->m_pSizeSpn->value();
}

int VNEraserToolbar::GetSpacing() const
{
    return m_form->m_pSpacingSpn->value();
}

void VNEraserToolbar::SetSizeValue(int size)
{
    // Setting the value the box already has emits nothing, which stops the circle between box and
    // popup.
    m_form->m_pSizeSpn->setValue(size);
}

void VNEraserToolbar::SetSpacingValue(int spacing)
{
    m_form->m_pSpacingSpn->setValue(spacing);
}

int VNEraserToolbar::GetOpacity() const
{
    return m_form->m_pOpacitySpn->value();
}

void VNEraserToolbar::SetOpacityValue(int opacity)
{
    // Digit 5, for example, arrives as 50. If that changes the box, OpacityChanged carries it on
    // to the popup, so the key needs no separate call for it.
    m_form->m_pOpacitySpn->setValue(opacity);
}

void VNEraserToolbar::OnShowSettingsMenu(bool on)
{
    // The checked state of the button is the request: true opens the popup beneath it, false
    // closes it.
    ShowPopup(GetBrushes(), m_form->m_pSelectBrushBtn, on);
}

void VNEraserToolbar::OnCurrentBrushChanged(IBrush* brush)
{
    ShowBrushIcon(m_form->m_pSelectBrushBtn, brush);
}

bool VNEraserToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // m_popupBlocked is handed on by reference and remembers between events that a modal window is
    // open.
    if (watched != GetBrushes())
        return VNBrushToolbarWidget::eventFilter(watched, event);
    // Unlike the brush bar's, this pop-up is raised when a modal window goes.
    FilterSettingsEvent(event, m_form->m_pSelectBrushBtn, m_popupBlocked, true);
    // The popup still has to process its own hide and activation events.
    return false;
}
