#include "TextTool_p.h"

TextToolPrivate::TextToolPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
{
}

TextToolPrivate::~TextToolPrivate() = default;

int TextToolPrivate::GetToolButtonPosition()
{
    return -1;
}

void TextToolPrivate::CreateToolBar()
{
}

void TextToolPrivate::CreateToolButton()
{
}

void TextToolPrivate::CreateToolWidget()
{
}

QCursor TextToolPrivate::GetToolCursor()
{
    return QCursor();
}
