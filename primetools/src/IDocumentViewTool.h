#pragma once
// A tool that works on the active document view, reached through the one
// view handle of the tool container.

#include <QtCore/QObject>

class IDocumentView;

class IDocumentViewTool
{
public:
    virtual ~IDocumentViewTool() = default;
    // The handle of the active document view, or null while none is active.
    virtual bool SetDocumentView(IDocumentView* documentView) = 0;
};

#define IDocumentViewTool_iid "IDocumentViewTool/1.0"
Q_DECLARE_INTERFACE(IDocumentViewTool, IDocumentViewTool_iid)
