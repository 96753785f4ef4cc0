// The magic wand's controls: the tool widget, the tool bar, the tool box
// button, the selection modes with their keys and cursors, and the user values.

#include "MagicWandTool_p.h"

#include "IDocumentView.h"
#include "KLCommonComboBox.h"
#include "MagicWandTool.h"
#include "OToolBoxButton.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNIconHelper.h"
#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"
#include "ui_MWSelectionToolBar.h"
#include "ui_MWToolWidget.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QAction>

namespace
{
const char* const kWandToleranceKey = "MagicWandTool/Tolerance";
const char* const kWandModeKey = "MagicWandTool/Mode";
const char* const kWandSampleAllKey = "MagicWandTool/SampleAll";
const char* const kWandContiguousKey = "MagicWandTool/Contiguous";
const char* const kWandActiveKey = "MagicWandTool/Active";

// Mode box items in operation order: unite, intersect, subtract, replace.
const int kWandModeIndexOfOp[4] = {1, 3, 2, 0};
// Inverse of kWandModeIndexOfOp: index 3 gives Intersect, and Intersect gives 3 back. The two
// tables, the box's items and the indexes passed by the four button slots must change together.
const SelectionCommandData::LogicalOp kWandOpOfModeIndex[4] = {
    SelectionCommandData::Replace, SelectionCommandData::Add, SelectionCommandData::Subtract,
    SelectionCommandData::Intersect};

QCursor WandCursorOf(SelectionCommandData::LogicalOp op)
{
    const char* name = "theme:magic_ward_cursor.png";
    switch (op)
    {
    case SelectionCommandData::Add:
        name = "theme:magic_ward_plus_cursor.png";
        break;
    case SelectionCommandData::Intersect:
        name = "theme:magic_ward_delete_cursor.png";
        break;
    case SelectionCommandData::Subtract:
        name = "theme:magic_ward_minus_cursor.png";
        break;
    case SelectionCommandData::Replace:
        break;
    }
    return QCursor(QPixmap(QLatin1String(name)), 3, 3);
}
} // namespace

void MagicWandPrivate::BuildToolWidget()
{
    m_toolWidget = new QWidget(nullptr);
    // The form is a local helper: setupUi makes the controls children of the tool widget, so the
    // pointers copied to the members outlive it.
    Ui::MWToolWidget form;
    form.setupUi(m_toolWidget);
    m_toolWidget->setWindowTitle(tr("Magic wand"));
    m_modeCombo = form.m_pModeCombo;
    m_toleranceSlider = form.m_pToleranceSlider;
    m_toleranceSpin = form.m_pToleranceSpin;
    m_sampleAllLayers = form.m_pSampleAllLayers;
    m_contiguous = form.m_pContiguousAreas;
    VNToolWidgetManager::Add(m_toolWidget, m_toolWidget->windowTitle());
    m_toleranceSlider->setValue(32);
    // Connected after setupUi, so index changes made during the set-up reach no slot. qOverload
    // picks the int version, since activateGeometryOp also takes an operation.
    connect(m_modeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            qOverload<int>(&MagicWandPrivate::activateGeometryOp));
}

void MagicWandPrivate::BuildToolBar()
{
    m_toolBar = new QWidget(nullptr);
    Ui::MWSelectionToolBar form;
    form.setupUi(m_toolBar);
    m_toolBar->setWindowTitle(tr("Magic wand toolbar"));
    m_replace = form.m_pReplace;
    m_unite = form.m_pUnite;
    m_subtract = form.m_pSubtract;
    m_intersect = form.m_pIntersect;
    m_refineSelection = form.m_pRefineSelection;
    // toggled also fires when a button is unchecked; the slots ignore that half, so switching from
    // one button to another makes one choice.
    connect(m_replace, &QToolButton::toggled, this, &MagicWandPrivate::replaceActivated);
    connect(m_unite, &QToolButton::toggled, this, &MagicWandPrivate::uniteActivated);
    connect(m_subtract, &QToolButton::toggled, this, &MagicWandPrivate::subtractActivated);
    connect(m_intersect, &QToolButton::toggled, this, &MagicWandPrivate::intersectActivated);
    VNToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
}

void MagicWandPrivate::BuildToolButton(MagicWandTool* tool)
{
    m_toolButton = new OToolBoxButton(nullptr);
    auto* action = new QAction(tr("Magic Wand"), tool);
    action->setIcon(VNIconHelper::DisabledIcon(QPixmap(QStringLiteral("theme:tool-bar-wand.png"))));
    action->setCheckable(true);
    action->setChecked(true);
    // setDefaultAction copies the action's checked state to the button, so the button has to be
    // unchecked after this call, not before it.
    m_toolButton->setDefaultAction(action);
    m_toolButton->setChecked(false);
    m_toolButton->SetShortcut(QKeySequence(Qt::Key_W));
    connect(m_toolButton, &OToolBoxButton::LMousePressed, this, &MagicWandPrivate::ToolButtonPressed);
    connect(m_toolButton, &OToolBoxButton::RMousePressed, this, &MagicWandPrivate::ToolButtonPressed);
}

// Needs the tool widget, the tool bar, the tool button and m_activateAction to exist: the stored
// values, or the defaults given here, go straight into their controls.
void MagicWandPrivate::LoadSettings()
{
    const int tolerance = VNApplication::GetUserValue(QLatin1String(kWandToleranceKey), 32).toInt();
    const int mode = VNApplication::GetUserValue(QLatin1String(kWandModeKey), 0).toInt();
    const bool sampleAll = VNApplication::GetUserValue(QLatin1String(kWandSampleAllKey), true).toBool();
    const bool contiguous = VNApplication::GetUserValue(QLatin1String(kWandContiguousKey), true).toBool();
    const bool active = VNApplication::GetUserValue(QLatin1String(kWandActiveKey), false).toBool();
    // The spin box clamps the tolerance; a mode outside the box's items
    // reads as the first one.
    m_toleranceSpin->setValue(tolerance);
    // A changed index also sets the operation: a stored 2 checks the subtract button, whose slot
    // calls ChooseOperation with Subtract and 2. An index equal to the current one emits no signal
    // and leaves the operation as it is.
    m_modeCombo->setCurrentIndex(mode >= 0 && mode < m_modeCombo->count() ? mode : 0);
    m_sampleAllLayers->setChecked(sampleAll);
    m_contiguous->setChecked(contiguous);
    m_activateAction->SetChecked(active);
    m_toolButton->setChecked(active);
}

// Writes the same keys that LoadSettings reads; the mode is stored as the box's index, not as the
// operation's value.
void MagicWandPrivate::SaveSettings()
{
    VNApplication::SetUserValue(QLatin1String(kWandActiveKey), m_activateAction->IsChecked());
    VNApplication::SetUserValue(QLatin1String(kWandToleranceKey), m_toleranceSpin->value());
    VNApplication::SetUserValue(QLatin1String(kWandModeKey), m_modeCombo->currentIndex());
    VNApplication::SetUserValue(QLatin1String(kWandSampleAllKey), m_sampleAllLayers->isChecked());
    VNApplication::SetUserValue(QLatin1String(kWandContiguousKey), m_contiguous->isChecked());
}

// Makes an operation both the chosen and the effective one. Setting the box can call
// activateGeometryOp again, but the button is checked by then, so the round from box to button
// ends there.
void MagicWandPrivate::ChooseOperation(SelectionCommandData::LogicalOp op, int modeIndex)
{
    m_effectiveOp = op;
    m_chosenOp = op;
    m_modeCombo->setCurrentIndex(modeIndex);
    SetOperationCursor();
}

// Reacts to the checking half of the toggle. The index must agree with kWandModeIndexOfOp, or the
// box would switch to another operation.
void MagicWandPrivate::intersectActivated(bool checked)
{
    if (checked)
        ChooseOperation(SelectionCommandData::Intersect, 3);
}

void MagicWandPrivate::subtractActivated(bool checked)
{
    if (checked)
        ChooseOperation(SelectionCommandData::Subtract, 2);
}

void MagicWandPrivate::uniteActivated(bool checked)
{
    if (checked)
        ChooseOperation(SelectionCommandData::Add, 1);
}

void MagicWandPrivate::replaceActivated(bool checked)
{
    if (checked)
        ChooseOperation(SelectionCommandData::Replace, 0);
}

// Does not set the operation itself: it checks the matching button, whose toggled slot calls
// ChooseOperation.
void MagicWandPrivate::activateGeometryOp(SelectionCommandData::LogicalOp op)
{
    QToolButton* button = nullptr;
    switch (op)
    {
    case SelectionCommandData::Add:
        button = m_unite;
        break;
    case SelectionCommandData::Intersect:
        button = m_intersect;
        break;
    case SelectionCommandData::Subtract:
        button = m_subtract;
        break;
    case SelectionCommandData::Replace:
        button = m_replace;
        break;
    }
    if (button && !button->isChecked())
        button->setChecked(true);
}

void MagicWandPrivate::activateGeometryOp(int index)
{
    // The box reports -1 when it has no current item, which must not index the table.
    if (index >= 0 && index < 4)
        activateGeometryOp(kWandOpOfModeIndex[index]);
}

// Keeps the held keys as bits in m_modifiers. Both Alt keys share one bit, so releasing either
// clears it.
void MagicWandPrivate::KeyPressed(int key)
{
    if (key == Qt::Key_Shift)
        m_modifiers |= Qt::ShiftModifier;
    else if (key == Qt::Key_Control)
        m_modifiers |= Qt::ControlModifier;
    else if (key == Qt::Key_Alt || key == Qt::Key_AltGr)
        m_modifiers |= Qt::AltModifier;
    ApplyModifiers();
}

void MagicWandPrivate::KeyReleased(int key)
{
    if (key == Qt::Key_Shift)
        m_modifiers &= ~int(Qt::ShiftModifier);
    else if (key == Qt::Key_Control)
        m_modifiers &= ~int(Qt::ControlModifier);
    else if (key == Qt::Key_Alt || key == Qt::Key_AltGr)
        m_modifiers &= ~int(Qt::AltModifier);
    ApplyModifiers();
}

void MagicWandPrivate::ApplyModifiers()
{
    const int held = m_modifiers & (Qt::ShiftModifier | Qt::AltModifier);
    // Control suspends the other keys without forgetting them: with Shift held, Control brings
    // back the chosen operation, and releasing Control makes Add effective again.
    const int mode = (m_modifiers & Qt::ControlModifier) ? 0 : held;
    if (mode == m_modifierMode)
        return;
    m_modifierMode = mode;
    // Saved because the box change below can run ChooseOperation, which overwrites m_chosenOp.
    // With Replace chosen, Shift gives Add and box index 1, the unite slot makes Add the chosen
    // one, and the saved Replace is put back, so releasing Shift returns to it.
    const SelectionCommandData::LogicalOp chosen = m_chosenOp;
    if (mode == int(Qt::ShiftModifier | Qt::AltModifier))
        m_effectiveOp = SelectionCommandData::Intersect;
    else if (mode == int(Qt::ShiftModifier))
        m_effectiveOp = SelectionCommandData::Add;
    else if (mode == int(Qt::AltModifier))
        m_effectiveOp = SelectionCommandData::Subtract;
    else
        m_effectiveOp = chosen;
    // The box checks the button, whose slot makes the operation the chosen
    // one too; only the effective operation follows the keys.
    m_modeCombo->setCurrentIndex(kWandModeIndexOfOp[m_effectiveOp]);
    m_chosenOp = chosen;
    SetOperationCursor();
}

void MagicWandPrivate::SetOperationCursor()
{
    // The operation can change while the tool is inactive or has no view; the cursor is then left
    // alone.
    if (m_active && m_view)
        m_view->SetCursor(WandCursorOf(m_effectiveOp));
}

void MagicWandPrivate::OnRefineRegistered(QAction* action)
{
    if (action)
    {
        m_refineSelection->setDefaultAction(action);
        return;
    }
    // Removing the action leaves the button without one to supply its text and state, so both are
    // set by hand below.
    if (QAction* old = m_refineSelection->defaultAction())
        m_refineSelection->removeAction(old);
    m_refineSelection->setText(tr("Refine selection"));
    m_refineSelection->setEnabled(false);
}
