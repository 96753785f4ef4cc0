/*
 * Provides a pen entry that stays disabled: the constructor builds a greyed action owned by the
 * tool, the settings methods store nothing, and a null options widget tells callers there is
 * nothing to show.
 */
#include "PathFreePenTool.h"

#include "VNIconHelper.h"

#include <QtWidgets/QAction>

PathFreePenTool::PathFreePenTool(QObject* parent)
    : PathSubToolBase(parent)
    , m_action(new QAction(this))
{
    m_action->setText(tr("Freeform pen"));
    m_action->setIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:pen.png")));
    m_action->setEnabled(false);
}

PathFreePenTool::~PathFreePenTool() = default;

void PathFreePenTool::SaveSettings()
{
}

void PathFreePenTool::LoadSettings()
{
}

QAction* PathFreePenTool::GetAction()
{
    return m_action;
}

int PathFreePenTool::GetSubToolKind()
{
    return PathDrawingTool;
}

QWidget* PathFreePenTool::GetOptionsWidget()
{
    return nullptr;
}
