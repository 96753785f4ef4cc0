/*
 * Builds the option bar of the brush tool, with size, spacing, opacity, fill mode and blend mode,
 * and two buttons that open the brush settings and the pattern picker. The widgets themselves hold
 * the state: getters read them, and the base class calls the private setters for changes from
 * outside. Each button's toggled signal shows or hides its pop-up, and the event filter passes the
 * pop-up's events to the base, which releases the button when the pop-up hides. The buttons also
 * show the current brush and the chosen pattern as their icons.
 */
#include "VNBrushToolbar.h"

#include "KLBrushSettings.h"
#include "KLCommonComboBox.h"
#include "PatternSelectWidget.h"
#include "VNApplication.h"
#include "VNIconHelper.h"
#include "private/BrushBarBuilding.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace Ui
{
class BrushToolBar
{
public:
    void setupUi(QWidget* bar)
    {
        namespace B = BrushBarBuilding;
        const auto text = [](const char* source) { return QCoreApplication::translate("BrushToolBar", source); };
        if (bar->objectName().isEmpty())
            bar->setObjectName(QStringLiteral("BrushToolBar"));
        QHBoxLayout* row = B::MakeRow(bar, gridLayout);
        m_pPictureLabelMain = B::AddIcon(bar, row, "m_pPictureLabelMain", QStringLiteral("theme:tool-bar-brush.png"));
        frame_3 = B::AddSeparator(bar, row, "frame_3");
        B::AddGap(row);
        m_pSelectBrushBtn = B::AddPopupButton(bar, row, "m_pSelectBrushBtn", text("Brush Parameters Window"));
        B::AddGap(row);
        m_pPictureLabelUn = B::AddLabel(bar, row, "m_pPictureLabelUn", text("Size:"));
        m_pSizeSpn = B::AddSpin(bar, row, "m_pSizeSpn", text(" px"), 1, 2500, 1, 0, 0);
        B::AddGap(row);
        m_pPictureLabelSpacing = B::AddLabel(bar, row, "m_pPictureLabelSpacing", text("Spacing:"));
        m_pSpacingSpn = B::AddSpin(bar, row, "m_pSpacingSpn", text("%"), 1, 1000, 1, 0, 0);
        m_pSpacingSpn->setToolTip(text("Set brush spacing"));
        B::AddGap(row);
        m_pPictureLabelPressure = B::AddLabel(bar, row, "m_pPictureLabelPressure", text("Opacity:"));
        m_pOpacitySpn = B::AddSpin(bar, row, "m_pOpacitySpn", text("%"), 0, 100, 100, 0, 0);
        B::AddGap(row);
        frame_2 = B::AddSeparator(bar, row, "frame_2");
        B::AddGap(row);
        m_pSelectPatternBtn = B::AddPopupButton(bar, row, "m_pSelectPatternBtn", text("Texture Window"));
        B::AddGap(row);
        m_pFillModeCombo = B::AddCombo(bar, row, "m_pFillModeCombo", 150);
        // The position in this list is the style number that GetStyle returns and SetStyle
        // accepts: Color is 0 and Random Color is 5. Inserting or reordering entries changes the
        // meaning of numbers held by callers, so a new entry belongs at the end.
        m_pFillModeCombo->insertItems(0, {text("Color"), text("Pattern"), text("Pattern+Color"), text("Gradient"),
                                          text("Pattern+Gradient"), text("Random Color")});
        m_pFillModeCombo->setToolTip(text("Set Fill Mode"));
        B::AddGap(row);
        m_pBlendCombo = B::AddCombo(bar, row, "m_pBlendCombo", 170);
        B::FillBlendModes(m_pBlendCombo, "BrushToolBar");
        m_pBlendCombo->setToolTip(text("Set Painting Mode"));
        B::AddGap(row);
        frame_6 = B::AddSeparator(bar, row, "frame_6");
        B::AddStretch(row);
        bar->setWindowTitle(text("Brush toolbar"));
    }

    QGridLayout* gridLayout = nullptr;
    QLabel* m_pPictureLabelMain = nullptr;
    QFrame* frame_3 = nullptr;
    QToolButton* m_pSelectBrushBtn = nullptr;
    QLabel* m_pPictureLabelUn = nullptr;
    QSpinBox* m_pSizeSpn = nullptr;
    QLabel* m_pPictureLabelSpacing = nullptr;
    QSpinBox* m_pSpacingSpn = nullptr;
    QLabel* m_pPictureLabelPressure = nullptr;
    QSpinBox* m_pOpacitySpn = nullptr;
    QFrame* frame_2 = nullptr;
    QToolButton* m_pSelectPatternBtn = nullptr;
    KLCommonComboBox* m_pFillModeCombo = nullptr;
    KLCommonComboBox* m_pBlendCombo = nullptr;
    QFrame* frame_6 = nullptr;
};
} // namespace Ui

VNBrushToolbar::VNBrushToolbar(QWidget* parent)
    : VNBrushToolbarWidget(parent, true)
    , m_form(new Ui::BrushToolBar)
{
    // Creates the widgets that everything below connects to. The base constructor has already run
    // by now, and the form was not yet there for it to use.
    m_form->setupUi(this);
    connect(m_form->m_pSelectBrushBtn, &QToolButton::toggled, this, &VNBrushToolbar::OnShowSettingsMenu);
    // The base gives null for a bar without a picker; the pattern button then stays unconnected.
    if (PatternSelectWidget* patterns = GetPatterns())
    {
        connect(m_form->m_pSelectPatternBtn, &QToolButton::toggled, this, &VNBrushToolbar::OnShowPatternsMenu);
        connect(patterns, &PatternSelectWidget::ItemDoubleClicked, this, &VNBrushToolbar::OnHidePatterns);
        connect(patterns, &PatternSelectWidget::ItemSelected, this, &VNBrushToolbar::OnPatternChanged);
        // ItemSelected reports only later choices, so the application's current pattern is put on
        // the button by hand.
        OnPatternChanged(VNApplication::GetTexturePatternIndex());
    }
    // From here on, edits in the three spin boxes are emitted as the bar's own change signals; the
    // values set while building the form emit none.
    ForwardValues(m_form->m_pSizeSpn, m_form->m_pOpacitySpn, m_form->m_pSpacingSpn);
    connect(GetBrushes(), &KLBrushSettings::CurrentBrushChanged, this, &VNBrushToolbar::OnCurrentBrushChanged);
    connect(GetBrushes(), &KLBrushSettings::BrushParameterChanged, this, &VNBrushToolbar::OnCurrentBrushChanged);
}

VNBrushToolbar::~VNBrushToolbar()
{
    // The widgets are not freed here, only the struct that points to them.
    delete m_form;
}

int VNBrushToolbar::GetSize() const
{
    return m_form->m_pSizeSpn->value();
}

int VNBrushToolbar::GetSpacing() const
{
    return m_form->m_pSpacingSpn->value();
}

int VNBrushToolbar::GetOpacity() const
{
    return m_form->m_pOpacitySpn->value();
}

int VNBrushToolbar::GetBlendMode() const
{
    return BrushBarBuilding::BlendMode(m_form->m_pBlendCombo);
}

unsigned int VNBrushToolbar::GetStyle() const
{
    const int index = m_form->m_pFillModeCombo->currentIndex();
    // A combo box without a current entry reports -1, which would turn into a huge unsigned
    // number; it is read as style 0 instead.
    return index < 0 ? 0u : unsigned(index);
}

void VNBrushToolbar::SetStyle(unsigned int style)
{
    const unsigned count = unsigned(m_form->m_pFillModeCombo->count());
    // A number past the end selects the last entry: with six entries, style 9 becomes index 5. The
    // comparison is unsigned, so no negative index can come in.
    m_form->m_pFillModeCombo->setCurrentIndex(int(style < count ? style : count - 1));
}

void VNBrushToolbar::SetOpacityValue(int opacity)
{
    m_form->m_pOpacitySpn->setValue(opacity);
}

void VNBrushToolbar::SetSizeValue(int size)
{
    // Sizes outside 1 to 2500 are clamped by the spin box, and setting the size it already shows
    // emits no signal.
    m_form->m_pSizeSpn->setValue(size);
}

void VNBrushToolbar::SetSpacingValue(int spacing)
{
    m_form->m_pSpacingSpn->setValue(spacing);
}

void VNBrushToolbar::SetNextBlendMode()
{
    BrushBarBuilding::NextBlendMode(m_form->m_pBlendCombo);
}

void VNBrushToolbar::SetPreviousBlendMode()
{
    BrushBarBuilding::PreviousBlendMode(m_form->m_pBlendCombo);
}

void VNBrushToolbar::SetBlendModeValue(int mode)
{
    // The three blend mode setters work on the combo box, so a mode chosen by key is also the one
    // the bar displays and GetBlendMode returns.
    BrushBarBuilding::SetBlendMode(m_form->m_pBlendCombo, mode);
}

void VNBrushToolbar::OnShowSettingsMenu(bool on)
{
    ShowPopup(GetBrushes(), m_form->m_pSelectBrushBtn, on);
}

void VNBrushToolbar::OnShowPatternsMenu(bool on)
{
    // Called for both directions of the toggle; on false the pop-up is hidden and no longer
    // watched.
    ShowPopup(GetPatterns(), m_form->m_pSelectPatternBtn, on);
}

void VNBrushToolbar::OnPatternChanged(int index)
{
    PatternSelectWidget* patterns = GetPatterns();
    QImage image;
    // Without a picker, or when it has no image for the index, the button keeps its previous icon.
    if (!patterns || !patterns->GetItemImage(index, image))
        return;
    m_form->m_pSelectPatternBtn->setIcon(VNIconHelper::DisabledIcon(QPixmap::fromImage(image)));
}

void VNBrushToolbar::OnHidePatterns(int)
{
    // A double click closes the picker by way of the button: unchecking it emits toggled, which
    // calls OnShowPatternsMenu with false. Hiding the pop-up directly would bypass that path. The
    // index is not needed, since OnPatternChanged handles the selection.
    m_form->m_pSelectPatternBtn->setChecked(false);
}

void VNBrushToolbar::OnCurrentBrushChanged(IBrush* brush)
{
    // Serves both a change of brush and a change of the current brush's parameters, so the icon
    // follows edits made in the pop-up.
    ShowBrushIcon(m_form->m_pSelectBrushBtn, brush);
}

bool VNBrushToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GetBrushes())
    {
        // The brush bar does not raise its pop-up when a modal window goes.
        FilterSettingsEvent(event, m_form->m_pSelectBrushBtn, m_popupBlocked, false);
        return false;
    }
    // The picker may be null, so it is tested before the comparison. It needs no blocked flag,
    // unlike the settings pop-up.
    if (GetPatterns() && watched == GetPatterns())
    {
        FilterPatternEvent(event, m_form->m_pSelectPatternBtn);
        return false;
    }
    // Objects other than the two pop-ups are left to the base class, so its own filtering is not
    // cut off.
    return VNBrushToolbarWidget::eventFilter(watched, event);
}
