#pragma once
// The freeform pen: present in the paths group as a disabled entry, without
// drawing behaviour.

#include "PathSubToolBase.h"

class PathFreePenTool : public PathSubToolBase
{
    Q_OBJECT
public:
    explicit PathFreePenTool(QObject* parent);
    ~PathFreePenTool() override;

    void SaveSettings() override;
    void LoadSettings() override;
    QAction* GetAction() override;
    int GetSubToolKind() override;
    QWidget* GetOptionsWidget() override;

private:
    QAction* m_action;
};
