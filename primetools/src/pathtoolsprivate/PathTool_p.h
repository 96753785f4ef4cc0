#pragma once
// The path tools: one view tool behind which the pen, free pen and edit
// tools (the paths group) and the five shape tools (the shapes group) live.
// It gives the tool box one button per group, shows one option bar, the
// "Path toolbar", shared by all sub-tools, and hands the document view,
// activation and the bar's form to whichever sub-tool is current.

#include "KLViewToolBase.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

class IDocumentView;
class OToolBoxButton;
class OToolBoxWidget;
class PathSubToolBase;
class QActionGroup;
class QMenu;
class QWidget;
namespace Ui
{
class PathsToolBar;
}

class PathToolPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit PathToolPrivate(QObject* parent);
    ~PathToolPrivate() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void AttachToolBox(OToolBoxWidget* toolBox) override;
    void SaveSettings() override;
    void LoadSettings() override;
    void Initialize(QObject* owner) override;
    QWidget* GetToolWidget() override;
    QWidget* GetToolBar() override;
    OToolBoxButton* GetToolButton() override;
    int GetToolButtonPosition() override;
    void ActivateControls(bool on) override;

    // The sub-tools of the two groups, in their orders.
    QList<PathSubToolBase*> GetPathsList() const { return m_paths; }
    QList<PathSubToolBase*> GetShapesList() const { return m_shapes; }
    PathSubToolBase* GetCurrentSubTool() const { return m_currentTool; }
    OToolBoxButton* GetPathsButton() const { return m_pathsButton; }
    OToolBoxButton* GetShapesButton() const { return m_shapesButton; }
    OToolBoxButton* GetCurrentButton() const { return m_currentButton; }
    int GetPathGroupMode() const { return m_pathGroupMode; }
    int GetShapeGroupMode() const { return m_shapeGroupMode; }

protected slots:
    void ToolBoxButtonPressed(OToolBoxButton* button) override;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

private slots:
    void ToolButtonPathsToggled(bool on);
    void ToolButtonShapesToggled(bool on);
    void ShapeLayersModeToggled(bool on);
    void PathsModeToggled(bool on);
    void FillPixelsModeToggled(bool on);
    void OnToolWantActivate(PathSubToolBase* tool);
    void DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void ShowGeometryOptions(bool show);
    void OnCurrentDocumentLocked(bool locked);
    void OnActivateSlot(bool on);

private:
    Q_DISABLE_COPY(PathToolPrivate)

    void CreateSubTools();
    // The group button with its menu for the sub-tools of one list.
    OToolBoxButton* CreateGroupButton(const QList<PathSubToolBase*>& tools, QMenu*& menu, const QKeySequence& shortcut,
                                      const QKeySequence& cycle, void (PathToolPrivate::*toggled)(bool));
    // Makes the group's button current and checks the mode button of the
    // group's mode; the other two mode buttons are disabled for good.
    void GroupButtonChosen(OToolBoxButton* button, int mode);
    void SetCurrentGroupMode(int mode);

    QPointer<OToolBoxButton> m_pathsButton;
    QPointer<OToolBoxButton> m_shapesButton;
    OToolBoxButton* m_currentButton = nullptr;
    QPointer<QWidget> m_bar;
    Ui::PathsToolBar* m_form = nullptr;
    QMenu* m_pathsMenu = nullptr;
    QMenu* m_shapesMenu = nullptr;
    QActionGroup* m_actionGroup = nullptr;
    QList<PathSubToolBase*> m_paths;
    QList<PathSubToolBase*> m_shapes;
    int m_pathGroupMode = 1;
    int m_shapeGroupMode = 1;
    PathSubToolBase* m_currentTool = nullptr;
    QPointer<QWidget> m_optionsWidget;
};
