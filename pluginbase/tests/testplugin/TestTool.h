#pragma once
// A plain plug-in object that keeps the interface type of VNPlugin.

#include "TestPluginIds.h"
#include "VNPlugin.h"

class TestTool : public VNPlugin
{
    Q_OBJECT
public:
    QString GetName() override { return QStringLiteral("Test tool"); }
    int GetVersion() override { return 7; }
    QString GetUID() override { return QStringLiteral(TEST_TOOL_UID); }
};
