// The gradient tool's tool-box button with its type menu, its settings widget
// and its option bar, and their wiring, which keeps the type, the repeat
// count and "Draw outside" the same in every control.

#include "GradientTool_p.h"

#include "GradientToolForms.h"
#include "KLCommonComboBox.h"
#include "KeloPopupDialog.h"
#include "OToolBoxButton.h"
#include "VNIconHelper.h"
#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"

#include <QtGui/QKeySequence>
#include <QtGui/QPixmap>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace
{
// The type actions: text, image and slot, in type order.
struct GradientTypeEntry
{
    // Kept untranslated, since the table is built before a translator need be installed; tr()
    // looks it up when the controls are made.
    const char* text;
    const char* image;
    void (GradientPrivate::*slot)(bool);
};

// The order matters: a row's position is its index in m_typeActions and in the option bar's type
// combo box, so row 2 is the rectangular gradient in both. A row moved here moves in both places.
const GradientTypeEntry GradientTypeEntries[4] = {
    {QT_TRANSLATE_NOOP("GradientPrivate", "Linear gradient"), "theme:linear_gradient.png",
     &GradientPrivate::linearGradientActivated},
    {QT_TRANSLATE_NOOP("GradientPrivate", "Circular gradient"), "theme:circ_gradient.png",
     &GradientPrivate::circleGradientActivated},
    {QT_TRANSLATE_NOOP("GradientPrivate", "Rectangular gradient"), "theme:rect_gradient.png",
     &GradientPrivate::rectGradientActivated},
    {QT_TRANSLATE_NOOP("GradientPrivate", "Angle gradient"), "theme:angle_gradient.png",
     &GradientPrivate::angleGradientActivated},
};
} // namespace

// The tool's controls -------------------------------------------------------------

void GradientPrivate::CreateToolButton()
{
    m_typeMenu = new QMenu(nullptr);
    m_toolButton = new OToolBoxButton(nullptr);
    m_toolButton->setMenu(m_typeMenu);
    // The button shows the type chosen last.
    connect(m_typeMenu, &QMenu::triggered, m_toolButton, &QToolButton::setDefaultAction);
    connect(m_toolButton, &OToolBoxButton::LMousePressed, this, &GradientPrivate::ToolButtonPressed);
    connect(m_toolButton, &OToolBoxButton::RMousePressed, this, &GradientPrivate::ToolButtonPressed);
    auto* group = new QActionGroup(m_typeMenu);
    for (int k = 0; k < 4; ++k)
    {
        const GradientTypeEntry& entry = GradientTypeEntries[k];
        // The action belongs to this object's parent, not to the menu: QMenu::addAction does not
        // take ownership of an action it is given.
        auto* action = new QAction(tr(entry.text), parent());
        action->setIcon(k == 0 ? VNIconHelper::DisabledIcon(QPixmap(QLatin1String(entry.image)))
                               : VNIconHelper::DisabledIcon(QString::fromLatin1(entry.image)));
        action->setIconVisibleInMenu(true);
        action->setCheckable(true);
        m_typeMenu->addAction(action);
        group->addAction(action);
        // toggled also fires for the action that goes off. In the exclusive group, going from
        // linear to circular calls linearGradientActivated(false) as well as
        // circleGradientActivated(true), so each slot has to heed its argument.
        connect(action, &QAction::toggled, this, entry.slot);
        m_typeActions[size_t(k)] = action;
        if (k == 0)
        {
            m_toolButton->setDefaultAction(action);
            m_toolButton->setChecked(false);
        }
    }
    group->setExclusive(true);
    m_toolButton->SetShortcut(QKeySequence(Qt::Key_G));
    m_toolButton->SetCycleShortcut(QKeySequence(Qt::SHIFT + Qt::Key_G));
}

// setupUi has to come before the registration, because it sets the window title that is passed to
// the manager.
void GradientPrivate::CreateToolWidget()
{
    m_toolWidget = new QWidget(nullptr);
    m_toolWidgetForm.reset(new GradientToolWidgetForm);
    m_toolWidgetForm->setupUi(m_toolWidget);
    VNToolWidgetManager::Add(m_toolWidget, m_toolWidget->windowTitle());
}

// Needs CreateToolWidget to have run, as it dereferences m_toolWidgetForm to link the two sets of
// controls, and needs m_gradientDialog to exist if the gradient button is to have a menu.
void GradientPrivate::CreateToolBar()
{
    m_toolBar = new QWidget(nullptr);
    m_toolBarForm.reset(new GradientToolbarForm);
    GradientToolbarForm& bar = *m_toolBarForm;
    bar.setupUi(m_toolBar);
    // Set after setupUi, which blanks the title through retranslateUi; the manager gets this title
    // at the end.
    m_toolBar->setWindowTitle(tr("Gradient toolbar"));
    // The dialog drops down from the gradient button.
    bar.m_pOpenGradientDlg->setMenu(m_gradientDialog);
    UpdatePreviews();

    // The combo box is filled and set to index 0 before TypeChanged is connected, so building the
    // bar does not report a change of type.
    for (const GradientTypeEntry& entry : GradientTypeEntries)
        bar.m_pGradientTBTypeCombo->addItem(QIcon(), tr(entry.text));
    bar.m_pGradientTBTypeCombo->setCurrentIndex(0);
    connect(bar.m_pGradientTBTypeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &GradientPrivate::TypeChanged);

    // On before it is connected: the tool starts in outside mode 1.
    bar.m_pGradientTBDrawOutsideCheck->setChecked(true);
    GradientToolWidgetForm& widget = *m_toolWidgetForm;
    // DrawOutside listens to the option bar alone. Clearing the box in the settings widget clears
    // the one in the bar, which calls DrawOutside(false) and passes the state back; that box is
    // already clear, so no further toggled is sent and the loop ends.
    connect(bar.m_pGradientTBDrawOutsideCheck, &QCheckBox::toggled, this, &GradientPrivate::DrawOutside);
    connect(bar.m_pGradientTBDrawOutsideCheck, &QCheckBox::toggled, widget.m_pGradientOptDrawOutsideCheck,
            &QCheckBox::setChecked);
    connect(widget.m_pGradientOptDrawOutsideCheck, &QCheckBox::toggled, bar.m_pGradientTBDrawOutsideCheck,
            &QCheckBox::setChecked);

    // The bar's spin box is the hub for the repeat count: the other two controls talk to it and
    // not to each other. Moving the slider to 7 sets the hub to 7, which calls
    // RepeatCountChanged(7) once, sets the other spin box to 7 and hands 7 back to the slider,
    // where nothing changes. This holds because all three run from 1 to 99; with a narrower range
    // in one of them, its clamped value would flow back.
    connect(bar.m_pGradientTBRepeatSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &GradientPrivate::RepeatCountChanged);
    connect(bar.m_pGradientTBRepeatSpin, qOverload<int>(&QSpinBox::valueChanged), widget.m_pGradientOptRepeatSpin,
            &QSpinBox::setValue);
    connect(widget.m_pGradientOptRepeatSpin, qOverload<int>(&QSpinBox::valueChanged), bar.m_pGradientTBRepeatSpin,
            &QSpinBox::setValue);
    connect(bar.m_pGradientTBRepeatSpin, qOverload<int>(&QSpinBox::valueChanged), widget.m_pGradientOptRepeatSlider,
            &QSlider::setValue);
    connect(widget.m_pGradientOptRepeatSlider, &QSlider::valueChanged, bar.m_pGradientTBRepeatSpin,
            &QSpinBox::setValue);

    // The form has already linked the slider and the spin box, so this call moves both from 1 to
    // 100 and the next one finds nothing to change.
    widget.m_pGradientOptOpacitySlider->setValue(100);
    widget.m_pGradientOptOpacitySpin->setValue(100);
    widget.m_pGradientOptTypeCombo->setCurrentIndex(0);

    // These buttons share their slots with the menu actions, and send false for the button that
    // goes off too. The form checks the linear button before this point, so that first state
    // reaches no slot.
    connect(widget.m_pGradientOptAngleGradientBtn, &QPushButton::toggled, this,
            &GradientPrivate::angleGradientActivated);
    connect(widget.m_pGradientOptLinearGradientBtn, &QPushButton::toggled, this,
            &GradientPrivate::linearGradientActivated);
    connect(widget.m_pGradientOptCircleGradientBtn, &QPushButton::toggled, this,
            &GradientPrivate::circleGradientActivated);
    connect(widget.m_pGradientOptRectGradientBtn, &QPushButton::toggled, this,
            &GradientPrivate::rectGradientActivated);
    VNToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
}
