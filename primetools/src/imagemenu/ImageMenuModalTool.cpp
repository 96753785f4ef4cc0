#include "ImageMenuModalTool.h"

ImageMenuModalTool::ImageMenuModalTool(QObject* parent)
    : KLMenuModalToolBase(parent)
{
}

ImageMenuModalTool::~ImageMenuModalTool() = default;

QList<QMenu*> ImageMenuModalTool::GetMenus()
{
    return {};
}

QList<int> ImageMenuModalTool::GetMenuIds()
{
    return {};
}

std::set<MainMenuItem> ImageMenuModalTool::GetMenuItems()
{
    return {};
}
