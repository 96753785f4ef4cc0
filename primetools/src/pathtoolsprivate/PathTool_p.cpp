/*
 * Hosts the path and shape sub-tools behind two toolbox buttons and one shared toolbar. Initialize
 * builds the action, the sub-tools, the bar and the buttons, in an order where later steps read
 * what earlier ones made. A sub-tool that emits ToolWantActivate becomes the current one and
 * receives the document view, the form and the bar; later view changes and activation are passed
 * on to it. Pressing a toolbox button sets m_currentButton, which decides the group that mode
 * changes apply to and that the settings remember.
 */
#include "PathTool_p.h"

#include "EllipsePathTool.h"
#include "KLLog.h"
#include "LinePathTool.h"
#include "OToolBoxButton.h"
#include "OToolBoxWidget.h"
#include "PathEditTool.h"
#include "PathFreePenTool.h"
#include "PathPenTool.h"
#include "PathToolSettings.h"
#include "PolygonPathTool.h"
#include "RectanglePathTool.h"
#include "RoundRectanglePathTool.h"
#include "VNActivateAction.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"
#include "ui_PathsToolBar.h"

#include <QtGui/QCursor>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QMenu>

namespace
{
const QString PathToolActiveKey = QStringLiteral("PathTool/Active");
const QString PathToolShapeModeKey = QStringLiteral("PathTool/Shape/Mode");
const QString PathToolPathModeKey = QStringLiteral("PathTool/Path/Mode");
const QString PathToolPathGroupKey = QStringLiteral("PathTool/PathGroupIndex");
const QString PathToolShapeGroupKey = QStringLiteral("PathTool/ShapeGroupIndex");
const QString PathToolButtonKey = QStringLiteral("PathTool/ButtonIndex");

// The position in the list of the sub-tool whose action the button shows;
// 0 when there is none.
int PathToolGroupIndex(const OToolBoxButton* button, const QList<PathSubToolBase*>& tools)
{
    QAction* action = button ? button->defaultAction() : nullptr;
    if (!action)
        return 0;
    for (int i = 0; i < tools.size(); ++i)
        if (tools.at(i)->GetAction() == action)
            return i;
    return 0;
}

// The group button shows the sub-tool at the stored index (0 when outside).
void PathToolSetGroupIndex(OToolBoxButton* button, const QList<PathSubToolBase*>& tools, int index)
{
    if (!button || tools.isEmpty())
        return;
    if (index < 0 || index >= tools.size())
        index = 0;
    button->setDefaultAction(tools.at(index)->GetAction());
}
} // namespace

PathToolPrivate::PathToolPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
    , m_actionGroup(new QActionGroup(this))
{
    // CreateToolBar puts the actions of both groups in here, so checking a shape's action also
    // unchecks a path tool's action.
    m_actionGroup->setExclusive(true);
    connect(this, &KLViewToolBase::OnDocumentViewChanged, this, &PathToolPrivate::DocumentViewChangedSlot);
    connect(this, &KLViewToolBase::CurrentDocumentLocked, this, &PathToolPrivate::OnCurrentDocumentLocked);
    connect(this, &KLViewToolBase::OnActivate, this, &PathToolPrivate::OnActivateSlot);
}

PathToolPrivate::~PathToolPrivate()
{
    if (m_optionsWidget)
        m_optionsWidget->removeEventFilter(this);
    // The buttons, the bar and the menus are created without a parent, and the form is a plain
    // object outside Qt's ownership tree, so they are deleted by hand.
    delete m_pathsButton;
    delete m_shapesButton;
    delete m_bar;
    delete m_form;
    delete m_pathsMenu;
    delete m_shapesMenu;
}

// Watches the current sub-tool's options popup to keep the geometry button in step with it. Events
// of other objects go to the base class.
bool PathToolPrivate::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_optionsWidget || watched != m_optionsWidget)
        return KLViewToolBase::eventFilter(watched, event);
    QToolButton* button = m_form ? m_form->m_pGeometryOptBtn : nullptr;
    switch (event->type())
    {
    case QEvent::Destroy:
        m_optionsWidget = nullptr;
        break;
    case QEvent::Hide:
        // When the popup closes by itself, unchecking the button calls ShowGeometryOptions(false),
        // and hiding an already hidden widget sends no second event. When the button caused the
        // hiding, it is already unchecked and nothing happens here.
        if (button && button->isChecked())
            button->setChecked(false);
        break;
    case QEvent::WindowDeactivate:
        // A click on the checked button toggles it, which hides the popup.
        if (!(button && button->isChecked() && button->rect().contains(button->mapFromGlobal(QCursor::pos()))))
            m_optionsWidget->hide();
        break;
    default:
        break;
    }
    // Returning false lets the popup process the event itself as well.
    return false;
}

// Moves the two group buttons from the old toolbox to the new one; null just takes them out. The
// buttons must exist by then, so Initialize has to come first: attaching earlier adds nothing, and
// repeating the call with the same toolbox returns at once.
void PathToolPrivate::AttachToolBox(OToolBoxWidget* toolBox)
{
    OToolBoxWidget* old = GetToolBoxWidget();
    if (toolBox == old)
        return;
    for (OToolBoxButton* button : {m_pathsButton.data(), m_shapesButton.data()})
        if (old && button)
            old->RemoveButton(button);
    if (toolBox && m_pathsButton)
        toolBox->AddToolButton(m_pathsButton, 16);
    if (toolBox && m_shapesButton)
        toolBox->AddToolButton(m_shapesButton, 17);
    SetToolBoxWidget(toolBox);
}

void PathToolPrivate::SaveSettings()
{
    if (VNActivateAction* action = GetActivateAction())
        PathToolSettings::Write(PathToolActiveKey, action->IsChecked());
    for (PathSubToolBase* tool : m_paths + m_shapes)
        tool->SaveSettings();
    if (m_form)
    {
        // The numbers are the ones LoadSettings uses to pick a button. 0 stands for replace, which
        // is stored when none of the other four shape buttons is checked.
        int shapeMode = 0;
        if (m_form->m_pUniteSBtn->isChecked())
            shapeMode = 1;
        else if (m_form->m_pIntersectSBtn->isChecked())
            shapeMode = 3;
        else if (m_form->m_pSubtractSBtn->isChecked())
            shapeMode = 2;
        else if (m_form->m_pExcludeSBtn->isChecked())
            shapeMode = 4;
        // The path buttons have no replace, so their values start at 1 and add is the fallback.
        int pathMode = 1;
        if (m_form->m_pUnitePBtn->isChecked())
            pathMode = 1;
        else if (m_form->m_pIntersectPBtn->isChecked())
            pathMode = 3;
        else if (m_form->m_pSubtractPBtn->isChecked())
            pathMode = 2;
        else if (m_form->m_pExcludePBtn->isChecked())
            pathMode = 4;
        PathToolSettings::Write(PathToolShapeModeKey, shapeMode);
        PathToolSettings::Write(PathToolPathModeKey, pathMode);
    }
    PathToolSettings::Write(PathToolPathGroupKey, PathToolGroupIndex(m_pathsButton, m_paths));
    PathToolSettings::Write(PathToolShapeGroupKey, PathToolGroupIndex(m_shapesButton, m_shapes));
    // Stores 1 for the shapes group and 0 for the paths group, also when no button has been chosen
    // yet.
    PathToolSettings::Write(PathToolButtonKey,
                                m_currentButton && m_currentButton == m_shapesButton.data() ? 1 : 0);
}

// Restores the sub-tools first, then the combination buttons, the sub-tool shown by each group
// button, the current group and last the active state. Without an activate action the last step is
// left out, but the rest is still restored.
void PathToolPrivate::LoadSettings()
{
    for (PathSubToolBase* tool : m_paths + m_shapes)
        tool->LoadSettings();
    if (m_form)
    {
        // The buttons are auto-exclusive: a value outside the table leaves
        // the button that was checked.
        QToolButton* const shapeButtons[] = {m_form->m_pReplaceSBtn, m_form->m_pUniteSBtn, m_form->m_pSubtractSBtn,
                                             m_form->m_pIntersectSBtn, m_form->m_pExcludeSBtn};
        // The table is ordered by stored value: 3 picks m_pIntersectSBtn, just as SaveSettings
        // wrote it.
        const int shapeMode = PathToolSettings::ReadInt(PathToolShapeModeKey, 0);
        if (shapeMode >= 0 && shapeMode <= 4)
            shapeButtons[shapeMode]->setChecked(true);
        QToolButton* const pathButtons[] = {m_form->m_pUnitePBtn, m_form->m_pSubtractPBtn, m_form->m_pIntersectPBtn,
                                            m_form->m_pExcludePBtn};
        const int pathMode = PathToolSettings::ReadInt(PathToolPathModeKey, 1);
        // Path values start at 1 and the table at 0, so a stored 3 picks entry 2,
        // m_pIntersectPBtn.
        if (pathMode >= 1 && pathMode <= 4)
            pathButtons[pathMode - 1]->setChecked(true);
    }
    PathToolSetGroupIndex(m_pathsButton, m_paths, PathToolSettings::ReadInt(PathToolPathGroupKey, 0));
    PathToolSetGroupIndex(m_shapesButton, m_shapes, PathToolSettings::ReadInt(PathToolShapeGroupKey, 0));
    m_currentButton = PathToolSettings::ReadInt(PathToolButtonKey, 0) != 0 ? m_shapesButton.data() : m_pathsButton.data();

    VNActivateAction* action = GetActivateAction();
    if (!action)
        return;
    const bool active = PathToolSettings::Read(PathToolActiveKey, false).toBool();
    action->SetChecked(active);
    // Both group buttons are cleared first, so one left checked from before cannot stay on beside
    // the current one.
    for (OToolBoxButton* button : {m_pathsButton.data(), m_shapesButton.data()})
        if (button)
            button->setChecked(false);
    // Checking the button fires its toggled signal, which runs GroupButtonChosen and thereby
    // restores the group's mode button too.
    if (m_currentButton)
        m_currentButton->setChecked(active);
}

void PathToolPrivate::Initialize(QObject* owner)
{
    // The parent must be set before CreateSubTools, which passes parent() to the sub-tools. The
    // sub-tools must in turn exist before the bar and the buttons, which are filled from their
    // actions; with empty lists no group button would be made.
    setParent(owner);
    CreateActivateAction();
    CreateSubTools();
    CreateToolWidget();
    CreateToolBar();
    CreateToolButton();
}

QWidget* PathToolPrivate::GetToolWidget()
{
    return nullptr;
}

QWidget* PathToolPrivate::GetToolBar()
{
    return m_bar;
}

// No single button is reported, because AttachToolBox adds the two group buttons itself.
OToolBoxButton* PathToolPrivate::GetToolButton()
{
    return nullptr;
}

int PathToolPrivate::GetToolButtonPosition()
{
    return -1;
}

// Switching off just unchecks the current button and its action. The toolbar and the tool widget
// are changed when switching on only.
void PathToolPrivate::ActivateControls(bool on)
{
    if (m_currentButton)
    {
        m_currentButton->setChecked(on);
        if (QAction* action = m_currentButton->defaultAction())
            action->setChecked(on);
    }
    if (!on)
        return;
    if (m_currentTool)
        VNToolBarManager::Activate(m_currentTool->GetSubToolBar());
    VNToolWidgetManager::Activate(nullptr);
}

void PathToolPrivate::ToolBoxButtonPressed(OToolBoxButton* button)
{
    VNActivateAction* action = GetActivateAction();
    if (!action || !button)
        return;
    // An inactive tool must first be accepted by the group manager. If that is refused, the
    // current group and the checked states stay as they were.
    if (!action->IsChecked() && !VNToolGroupManager::Activate(action))
        return;
    m_currentButton = button;
    button->setChecked(true);
    if (QAction* chosen = button->defaultAction())
        chosen->setChecked(true);
    OToolBoxButton* other = button == m_pathsButton.data() ? m_shapesButton.data() : m_pathsButton.data();
    if (other && other != button)
    {
        other->setChecked(false);
        // The other group's action is unchecked along with its button, unless both buttons show
        // the same action, which has just been checked and must stay on.
        if (QAction* otherAction = other->defaultAction())
            if (otherAction != button->defaultAction())
                otherAction->setChecked(false);
    }
}

void PathToolPrivate::CreateToolBar()
{
    m_bar = new QWidget(nullptr);
    m_form = new Ui::PathsToolBar;
    m_form->setupUi(m_bar);
    m_bar->setWindowTitle(tr("Path toolbar"));
    m_form->m_pUniteSBtn->setShortcut(QKeySequence(QStringLiteral("+")));
    m_form->m_pSubtractSBtn->setShortcut(QKeySequence(QStringLiteral("-")));
    // These checks run before the signals are connected, so no mode slot is called during setup.
    // The last button checked is m_pPathsModeBtn.
    m_form->m_pShapeLayersModeBtn->setChecked(true);
    m_form->m_pPathsModeBtn->setChecked(true);
    m_form->m_pFillPixelsModeBtn->setChecked(true);
    m_form->m_pPathsModeBtn->setChecked(true);
    connect(m_form->m_pShapeLayersModeBtn, &QToolButton::toggled, this, &PathToolPrivate::ShapeLayersModeToggled);
    connect(m_form->m_pPathsModeBtn, &QToolButton::toggled, this, &PathToolPrivate::PathsModeToggled);
    connect(m_form->m_pFillPixelsModeBtn, &QToolButton::toggled, this, &PathToolPrivate::FillPixelsModeToggled);
    connect(m_form->m_pGeometryOptBtn, &QToolButton::toggled, this, &PathToolPrivate::ShowGeometryOptions);

    int column = 0;
    for (PathSubToolBase* tool : m_paths + m_shapes)
    {
        QAction* action = tool->GetAction();
        // An EditTool gets no button and uses up no column, yet its action still joins the
        // exclusive group below, so choosing it unchecks the other sub-tools.
        if (tool->GetSubToolKind() != PathSubToolBase::EditTool)
        {
            auto* button = new QToolButton(m_form->m_pSubtoolsFrame);
            button->setDefaultAction(action);
            button->setMinimumSize(m_form->m_pPathsModeBtn->minimumSize());
            button->setMaximumSize(m_form->m_pPathsModeBtn->maximumSize());
            m_form->m_pSubtoolsLayout->addWidget(button, 0, column++);
        }
        if (action)
            m_actionGroup->addAction(action);
    }
    VNToolBarManager::Add(m_bar, m_bar->windowTitle());
}

void PathToolPrivate::CreateToolButton()
{
    if (!m_paths.isEmpty())
        m_pathsButton = CreateGroupButton(m_paths, m_pathsMenu, QKeySequence(Qt::Key_P),
                                          QKeySequence(Qt::SHIFT + Qt::Key_P), &PathToolPrivate::ToolButtonPathsToggled);
    if (!m_shapes.isEmpty())
        m_shapesButton =
            CreateGroupButton(m_shapes, m_shapesMenu, QKeySequence(Qt::Key_U), QKeySequence(Qt::SHIFT + Qt::Key_U),
                              &PathToolPrivate::ToolButtonShapesToggled);
}

// Builds the toolbox button for one group. The list must not be empty, since its first tool is
// read without a test; CreateToolButton checks that. The menu argument is written only for two or
// more tools.
OToolBoxButton* PathToolPrivate::CreateGroupButton(const QList<PathSubToolBase*>& tools, QMenu*& menu,
                                                   const QKeySequence& shortcut, const QKeySequence& cycle,
                                                   void (PathToolPrivate::*toggled)(bool))
{
    auto* button = new OToolBoxButton(nullptr);
    connect(button, &OToolBoxButton::LMousePressed, this, &PathToolPrivate::ToolBoxButtonPressed);
    connect(button, &OToolBoxButton::RMousePressed, this, &PathToolPrivate::ToolBoxButtonPressed);
    connect(button, &QToolButton::toggled, this, toggled);
    button->SetShortcut(shortcut);
    button->SetCycleShortcut(cycle);
    if (tools.size() >= 2)
    {
        // QToolButton::setMenu does not take ownership, so the menu is kept in the caller's member
        // and deleted by the destructor.
        menu = new QMenu(nullptr);
        button->setMenu(menu);
        for (PathSubToolBase* tool : tools)
        {
            QAction* action = tool->GetAction();
            if (!action)
                continue;
            menu->addAction(action);
            action->setCheckable(true);
            action->setIconVisibleInMenu(true);
        }
        button->setDefaultAction(tools.first()->GetAction());
        // setDefaultAction copies the action's checked state to the button, so the button is
        // unchecked after it, not before.
        button->setChecked(false);
        // The sub-tool picked from the menu becomes the button's default action, which is also
        // what PathToolGroupIndex looks up when the settings are saved.
        connect(menu, &QMenu::triggered, button, &QToolButton::setDefaultAction);
    }
    else if (QAction* action = tools.first()->GetAction())
    {
        button->setDefaultAction(action);
        action->setCheckable(true);
        button->setChecked(false);
    }
    return button;
}

void PathToolPrivate::CreateToolWidget()
{
}

QCursor PathToolPrivate::GetToolCursor()
{
    return QCursor();
}

void PathToolPrivate::CreateSubTools()
{
    QObject* owner = parent();
    const auto add = [this](QList<PathSubToolBase*>& list, PathSubToolBase* tool) {
        list.append(tool);
        connect(tool, &PathSubToolBase::ToolWantActivate, this, &PathToolPrivate::OnToolWantActivate);
    };
    // The order within each list is part of the stored settings: a stored path index of 1 means
    // PathFreePenTool. Inserting or moving an entry would make old values select another sub-tool.
    add(m_paths, new PathPenTool(owner));
    add(m_paths, new PathFreePenTool(owner));
    add(m_paths, new PathEditTool(owner));
    add(m_shapes, new RectanglePathTool(owner));
    add(m_shapes, new RoundRectanglePathTool(owner));
    add(m_shapes, new EllipsePathTool(owner));
    add(m_shapes, new PolygonPathTool(owner));
    add(m_shapes, new LinePathTool(owner));
}

void PathToolPrivate::GroupButtonChosen(OToolBoxButton* button, int mode)
{
    // The current button must be set before a mode button is checked, because the mode slots store
    // the mode for the current group. With shapes and mode 2, checking m_pFillPixelsModeBtn leads
    // to FillPixelsModeToggled, which writes 2 back to m_shapeGroupMode.
    m_currentButton = button;
    if (!m_form)
        return;
    QToolButton* const modeButtons[] = {m_form->m_pShapeLayersModeBtn, m_form->m_pPathsModeBtn,
                                        m_form->m_pFillPixelsModeBtn};
    if (mode >= 0 && mode <= 2)
        modeButtons[mode]->setChecked(true);
    m_form->m_pFillPixelsModeBtn->setEnabled(false);
    m_form->m_pShapeLayersModeBtn->setEnabled(false);
}

void PathToolPrivate::ToolButtonPathsToggled(bool on)
{
    // The paths group knows only modes 0 and 1 here, so any other value, such as 2, is taken as 1.
    if (on)
        GroupButtonChosen(m_pathsButton, m_pathGroupMode != 0 ? 1 : 0);
}

void PathToolPrivate::ToolButtonShapesToggled(bool on)
{
    if (on)
        GroupButtonChosen(m_shapesButton, m_shapeGroupMode);
}

// Remembers the mode for the group in use, so that each group gets its own mode back when it is
// chosen again. Before a group has been chosen, nothing is stored.
void PathToolPrivate::SetCurrentGroupMode(int mode)
{
    if (!m_currentButton)
        return;
    if (m_currentButton == m_shapesButton.data())
        m_shapeGroupMode = mode;
    else if (m_currentButton == m_pathsButton.data())
        m_pathGroupMode = mode;
}

void PathToolPrivate::ShapeLayersModeToggled(bool on)
{
    if (on)
        SetCurrentGroupMode(0);
}

void PathToolPrivate::PathsModeToggled(bool on)
{
    if (on)
        SetCurrentGroupMode(1);
}

void PathToolPrivate::FillPixelsModeToggled(bool on)
{
    if (!on || !m_currentButton)
        return;
    if (m_currentButton == m_shapesButton.data())
    {
        m_shapeGroupMode = 2;
    }
    else if (m_currentButton == m_pathsButton.data())
    {
        // Filling pixels is treated as an error for the paths group: it is logged and the group's
        // mode becomes 0, so the next time the group is chosen GroupButtonChosen checks
        // m_pShapeLayersModeBtn.
        KL_LOG_ERROR("src/pathtoolsprivate/PathTool_p", "Error state toggled for path subtool with PathSubtool type.");
        m_pathGroupMode = 0;
    }
}

void PathToolPrivate::OnToolWantActivate(PathSubToolBase* tool)
{
    // The filter comes off the previous popup first, so this object watches one options widget at
    // a time.
    if (m_optionsWidget)
        m_optionsWidget->removeEventFilter(this);
    if (tool)
    {
        // The view, form and bar are handed over before the tool becomes current, so it has them
        // when its bar is activated.
        tool->SetDocumentView(GetDocumentView());
        tool->SetToolBarForm(m_form);
        tool->SetSubToolBar(m_bar);
        m_optionsWidget = tool->GetOptionsWidget();
        // The previous sub-tool loses its view. The comparison matters when the current tool asks
        // again: without it the view just set would be taken away.
        if (m_currentTool && m_currentTool != tool)
            m_currentTool->SetDocumentView(nullptr);
        m_currentTool = tool;
        VNToolBarManager::Activate(tool->GetSubToolBar());
        VNToolWidgetManager::Activate(nullptr);
    }
    else
    {
        // A null tool drops the options popup but leaves m_currentTool as it is.
        m_optionsWidget = nullptr;
    }
    if (m_optionsWidget)
        m_optionsWidget->installEventFilter(this);
    // The geometry button can be used only while the sub-tool offers an options widget.
    if (m_form)
        m_form->m_pGeometryOptBtn->setEnabled(m_optionsWidget != nullptr);
}

// Only the current sub-tool follows the view; another one receives the view in OnToolWantActivate
// when it takes over.
void PathToolPrivate::DocumentViewChangedSlot(IDocumentView*, IDocumentView* newDocumentView)
{
    if (m_currentTool)
        m_currentTool->SetDocumentView(newDocumentView);
}

void PathToolPrivate::ShowGeometryOptions(bool show)
{
    if (!m_optionsWidget)
        return;
    if (!show)
    {
        m_optionsWidget->hide();
        return;
    }
    QToolButton* button = m_form->m_pGeometryOptBtn;
    // The popup opens one pixel below the button, aligned with its left edge: for a button 20
    // pixels high the offset is (0, 21), mapped to screen coordinates.
    m_optionsWidget->move(button->mapToGlobal(QPoint(0, button->height() + 1)));
    m_optionsWidget->show();
    m_optionsWidget->setFocus(Qt::OtherFocusReason);
}

void PathToolPrivate::OnCurrentDocumentLocked(bool)
{
}

void PathToolPrivate::OnActivateSlot(bool on)
{
    // Activation reaches the current sub-tool alone. Until one has asked to be activated there is
    // nothing to pass on.
    if (m_currentTool)
        m_currentTool->SetActivated(on);
}
