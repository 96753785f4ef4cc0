#pragma once
// The Image menu tools: image size, canvas size and automatic crop. For now a
// least body without menus or entries.

#include "KLMenuModalToolBase.h"

class ImageMenuModalTool : public KLMenuModalToolBase
{
    Q_OBJECT
public:
    explicit ImageMenuModalTool(QObject* parent);
    ~ImageMenuModalTool() override;

    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;

private:
    Q_DISABLE_COPY(ImageMenuModalTool)
};
