/*
 * Builds the dodge bar and links its size and spacing boxes and its settings button to the brush
 * settings popup of the base class. The constructor builds the form first, then connects it, so
 * the starting values set during the build are not sent to the popup. After that, size and spacing
 * travel both ways through the base class, while range and exposure are plain values that callers
 * read and write through the accessors. The settings button opens and closes the popup, and the
 * event filter unchecks the button when the popup goes away by itself.
 */
#include "VNDodgeToolbar.h"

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
class DodgeToolBar
{
public:
    void setupUi(QWidget* bar)
    {
        namespace B = BrushBarBuilding;
        const auto text = [](const char* source) { return QCoreApplication::translate("DodgeToolBar", source); };
        // A name the caller has already given is kept.
        if (bar->objectName().isEmpty())
            bar->setObjectName(QStringLiteral("DodgeToolBar"));
        // The helpers add to this row one after another, so the order of the calls is the order of
        // the controls from left to right.
        QHBoxLayout* row = B::MakeRow(bar, gridLayout);
        // Also fills in m_pSelectBrushBtn, which the constructor connects right after setupUi.
        B::AddFamilyHead(bar, row, QStringLiteral("theme:tool-bar-dodge.png"), "frame_2",
                         text("Click to open Brush Parameters Window"), m_pPictureLabelMain, frame_2, m_pSelectBrushBtn);
        m_pPictureLabelSize = B::AddLabel(bar, row, "m_pPictureLabelSize", text("Size:"));
        m_pPictureLabelSize->setToolTip(text("Size"));
        m_pSizeSpin = B::AddSpin(bar, row, "m_pSizeSpin", text(" px"), 1, 2500, 1, 60, 24);
        m_pSizeSpin->setToolTip(text("Set brush size"));
        B::AddGap(row);
        m_pPictureLabelSpacing = B::AddLabel(bar, row, "m_pPictureLabelSpacing", text("Spacing:"));
        m_pSpacingSpn = B::AddSpin(bar, row, "m_pSpacingSpn", text("%"), 1, 1000, 1, 0, 0);
        m_pSpacingSpn->setToolTip(text("Set brush spacing"));
        B::AddGap(row);
        frame_4 = B::AddSeparator(bar, row, "frame_4");
        B::AddGap(row);
        m_pRangeLabel = B::AddLabel(bar, row, "m_pRangeLabel", text("Range:"));
        m_pRangeLabel->setToolTip(text("Opacity"));
        m_pRange = B::AddCombo(bar, row, "m_pRange", 100);
        m_pRange->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The order of the items is the meaning of GetRange and SetRange: 0 is Shadows, 1 Midtones
        // and 2 Highlights. Reordering them changes what callers get.
        m_pRange->insertItems(0, {text("Shadows"), text("Midtones"), text("Highlights")});
        m_pRange->setToolTip(text("Painting mode"));
        // Must follow insertItems: while the list is empty there is no item 2 to select.
        m_pRange->setCurrentIndex(2);
        B::AddGap(row);
        m_pExposureLabel = B::AddLabel(bar, row, "m_pExposureLabel", text("Exposure:"));
        m_pExposureLabel->setToolTip(text("Exposure"));
        m_pExposure = B::AddSpin(bar, row, "m_pExposure", text("%"), 0, 100, 50, 60, 24);
        m_pExposure->setToolTip(text("Set exposure for stroke"));
        B::AddGap(row);
        frame_6 = B::AddSeparator(bar, row, "frame_6");
        B::AddStretch(row);
        bar->setWindowTitle(text("Dodge brush toolbar"));
    }

    QGridLayout* gridLayout = nullptr;
    QLabel* m_pPictureLabelMain = nullptr;
    QFrame* frame_2 = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    QLabel* m_pPictureLabelSize = nullptr;
    QSpinBox* m_pSizeSpin = nullptr;
    QLabel* m_pPictureLabelSpacing = nullptr;
    QSpinBox* m_pSpacingSpn = nullptr;
    QFrame* frame_4 = nullptr;
    QLabel* m_pRangeLabel = nullptr;
    KLCommonComboBox* m_pRange = nullptr;
    QLabel* m_pExposureLabel = nullptr;
    QSpinBox* m_pExposure = nullptr;
    QFrame* frame_6 = nullptr;
};
} // namespace Ui

VNDodgeToolbar::VNDodgeToolbar(QWidget* parent)
    : VNBrushToolbarWidget(parent, true)
    , m_form(new Ui::DodgeToolBar)
{
    m_form->setupUi(this);
    GetBrushes()->EnableDynamicProperty(KLBrushSettings::ColorDynamics, false);
    // The bar has no opacity box either, so ForwardValues gets null for it below.
    GetBrushes()->EnableDynamicProperty(KLBrushSettings::Opacity, false);
    connect(m_form->m_pSelectBrushBtn, &QToolButton::toggled, this, &VNDodgeToolbar::OnShowSettingsMenu);
    ForwardValues(m_form->m_pSizeSpin, nullptr, m_form->m_pSpacingSpn);
    // The button shows the brush's own icon, so it is redrawn both when another brush is chosen
    // and when a parameter of the current one changes.
    connect(GetBrushes(), &KLBrushSettings::CurrentBrushChanged, this, &VNDodgeToolbar::OnCurrentBrushChanged);
    connect(GetBrushes(), &KLBrushSettings::BrushParameterChanged, this, &VNDodgeToolbar::OnCurrentBrushChanged);
}

VNDodgeToolbar::~VNDodgeToolbar()
{
    // The form has no destructor, so this frees only the set of pointers and no widget. Nothing
    // may read m_form from here on.
    delete m_form;
}

int VNDodgeToolbar::GetSize() const
{
    return m_form->m_pSizeSpin->value();
}

int VNDodgeToolbar::GetSpacing() const
{
    return m_form->m_pSpacingSpn->value();
}

void VNDodgeToolbar::SetSizeValue(int size)
{
    // Reached from the popup through the base SetSize. The box clamps a size outside its range,
    // and if its value changes, the value it really took goes back to the popup through
    // SizeChanged.
    m_form->m_pSizeSpin->setValue(size);
}

void VNDodgeToolbar::SetSpacingValue(int spacing)
{
    m_form->m_pSpacingSpn->setValue(spacing);
}

int VNDodgeToolbar::GetRange() const
{
    return m_form->m_pRange->currentIndex();
}

void VNDodgeToolbar::SetRange(int range)
{
    // An index outside the list leaves the combo box with no current item, and GetRange then
    // returns -1.
    m_form->m_pRange->setCurrentIndex(range);
}

int VNDodgeToolbar::GetExposure() const
{
    return m_form->m_pExposure->value();
}

void VNDodgeToolbar::SetExposure(int exposure)
{
    m_form->m_pExposure->setValue(exposure);
}

void VNDodgeToolbar::SetIcon(const QString& path)
{
    // A path that cannot be loaded gives a null pixmap, which leaves the label empty.
    m_form->m_pPictureLabelMain->setPixmap(QPixmap(path));
}

void VNDodgeToolbar::OnShowSettingsMenu(bool on)
{
    // Runs on each toggle of the button, including the uncheck that FilterSettingsEvent makes
    // after the popup has hidden itself; hiding it once more then has no effect.
    ShowPopup(GetBrushes(), m_form->m_pSelectBrushBtn, on);
}

void VNDodgeToolbar::OnCurrentBrushChanged(IBrush* brush)
{
    // A null brush leaves the icon as it is.
    ShowBrushIcon(m_form->m_pSelectBrushBtn, brush);
}

bool VNDodgeToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // Only the settings popup is handled here; events of other watched objects go to the base
    // class.
    if (watched != GetBrushes())
        return VNBrushToolbarWidget::eventFilter(watched, event);
    // Unlike the brush bar's, this pop-up is raised when a modal window goes.
    FilterSettingsEvent(event, m_form->m_pSelectBrushBtn, m_popupBlocked, true);
    // The event is only observed: false lets the popup process it as usual.
    return false;
}
