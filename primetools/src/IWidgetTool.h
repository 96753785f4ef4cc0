#pragma once
// A tool that is handed the main window's widget.

#include <QtCore/QObject>

class QWidget;

class IWidgetTool
{
public:
    virtual ~IWidgetTool() = default;
    virtual void SetMainWidget(QWidget* mainWidget) = 0;
};

#define IWidgetTool_iid "IWidgetTool/1.0"
Q_DECLARE_INTERFACE(IWidgetTool, IWidgetTool_iid)
