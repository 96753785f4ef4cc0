#include "KLFillTool.h"

KLFillTool::KLFillTool(QObject* parent)
    : KLDialogViewToolBase(parent)
{
}

KLFillTool::~KLFillTool() = default;

void KLFillTool::CreateToolBar()
{
}

void KLFillTool::CreateToolButton()
{
}

void KLFillTool::CreateToolWidget()
{
}

QCursor KLFillTool::GetToolCursor()
{
    return QCursor();
}

QWidget* KLFillTool::GetDialog()
{
    return nullptr;
}

void KLFillTool::OnDialogOpened()
{
}

void KLFillTool::OnDialogClosed()
{
}

void KLFillTool::OnDialogAccepted()
{
}

void KLFillTool::OnDialogRejected()
{
}
