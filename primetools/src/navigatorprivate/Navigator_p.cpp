#include "Navigator_p.h"

NavigatorPrivate::NavigatorPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
{
}

NavigatorPrivate::~NavigatorPrivate() = default;

int NavigatorPrivate::GetToolButtonPosition()
{
    return -1;
}

void NavigatorPrivate::CreateToolBar()
{
}

void NavigatorPrivate::CreateToolButton()
{
}

void NavigatorPrivate::CreateToolWidget()
{
}

QCursor NavigatorPrivate::GetToolCursor()
{
    return QCursor();
}
