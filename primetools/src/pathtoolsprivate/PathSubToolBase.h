#pragma once
// The base of the path tool's sub-tools: a view tool without button or bar of
// its own that the path tool makes current, hands the shared "Path toolbar"
// form and the bar widget, and switches on and off. It also turns a path into
// pixels of the selected layer or mask, or into a selection, each as one
// undoable step.

#include "KLViewToolBase.h"

#include <QtCore/QMetaType>
#include <QtGui/QPainterPath>

class QAction;
namespace Ui
{
class PathsToolBar;
}

class PathSubToolBase : public KLViewToolBase
{
    Q_OBJECT
public:
    // What kind of sub-tool it is; the edit tool gets no button on the bar.
    enum SubToolKind
    {
        PathDrawingTool = 0,
        ShapeTool = 1,
        EditTool = 2
    };

    explicit PathSubToolBase(QObject* parent);
    ~PathSubToolBase() override;

    int GetToolButtonPosition() override;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

public:
    virtual QAction* GetAction() = 0;
    virtual int GetSubToolKind() = 0;
    virtual QWidget* GetOptionsWidget() = 0;
    virtual QWidget* GetSubToolBar();

    void SetToolBarForm(Ui::PathsToolBar* form);
    Ui::PathsToolBar* GetToolBarForm() const;
    void SetSubToolBar(QWidget* bar);

    // The checked path combination button's value (1 add, 3 intersect,
    // 2 subtract, 4 exclude overlapping, tested in that order); 0 when none
    // is checked or there is no form.
    int GetPathOperation() const;

    // Asks for the fill options and paints the path (document coordinates)
    // into the selected layer or its mask as one undoable step.
    void FillPathWithDialog(const QPainterPath& path);
    // Asks how to combine and makes the path the selection as one step.
    void MakeSelectionFromPath(const QPainterPath& path);

signals:
    void ToolWantActivate(PathSubToolBase* tool);

private:
    Ui::PathsToolBar* m_form = nullptr;
    QWidget* m_subToolBar = nullptr;
};

Q_DECLARE_METATYPE(PathSubToolBase*)
