#pragma once
// The tools of the plug-in, one row each in the order the root builds,
// registers, sets up and loads them, and the tool-box group buttons that
// gather some of them.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QKeySequence>
#include <QtGui/QPixmap>

#include <functional>

class VNGeneralTool;

// What a group button shows for one of its tools.
struct VNEditToolFace
{
    QString caption;
    QPixmap icon;
};

struct VNEditToolRow
{
    enum Wrapper
    {
        // Handed out as a plain plug-in object.
        PluginWrapper,
        // Handed out as a brush plug-in object; the tool must be a brush tool.
        BrushPluginWrapper
    };

    std::function<VNGeneralTool*()> make;
    Wrapper wrapper = PluginWrapper;
    // The brush tool manager's main brush plug-in.
    bool mainBrush = false;
    // The entry of the tool in a group button; only for rows of a group.
    std::function<VNEditToolFace(VNGeneralTool*)> face;
};

struct VNEditToolGroup
{
    // Rows of the table, in the order of the button's entries.
    QList<int> rows;
    int position = -1;
    QKeySequence shortcut;
    QKeySequence cycleShortcut;
};

// The eleven tools of the plug-in.
QList<VNEditToolRow> EditToolTable();
// The healing group and the dodge/burn group over EditToolTable's rows.
QList<VNEditToolGroup> EditToolGroups();
