#include "PathTool_p.h"

PathToolPrivate::PathToolPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
{
}

PathToolPrivate::~PathToolPrivate() = default;

int PathToolPrivate::GetToolButtonPosition()
{
    return -1;
}

void PathToolPrivate::CreateToolBar()
{
}

void PathToolPrivate::CreateToolButton()
{
}

void PathToolPrivate::CreateToolWidget()
{
}

QCursor PathToolPrivate::GetToolCursor()
{
    return QCursor();
}
