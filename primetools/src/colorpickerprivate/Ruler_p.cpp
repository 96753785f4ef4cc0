#include "Ruler_p.h"

RulerPrivate::RulerPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
{
}

RulerPrivate::~RulerPrivate() = default;

int RulerPrivate::GetToolButtonPosition()
{
    return -1;
}

void RulerPrivate::CreateToolBar()
{
}

void RulerPrivate::CreateToolButton()
{
}

void RulerPrivate::CreateToolWidget()
{
}

QCursor RulerPrivate::GetToolCursor()
{
    return QCursor();
}
