#include "FillCan_p.h"

FillCanPrivate::FillCanPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
{
}

FillCanPrivate::~FillCanPrivate() = default;

int FillCanPrivate::GetToolButtonPosition()
{
    return -1;
}

void FillCanPrivate::CreateToolBar()
{
}

void FillCanPrivate::CreateToolButton()
{
}

void FillCanPrivate::CreateToolWidget()
{
}

QCursor FillCanPrivate::GetToolCursor()
{
    return QCursor();
}
