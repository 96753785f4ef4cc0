#pragma once
// The tools of the plug-in, one row each in the order the root builds them:
// how to make the tool, which adaptor hands it to the container, and the name
// and uid under which the application sees it.

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class QObject;

struct VNPrimeToolRow
{
    enum Adaptor
    {
        // The made object is the tool object itself.
        NoAdaptor,
        // A view tool, handed over inside a KLViewTool.
        ViewToolAdaptor,
        // A menu tool, handed over inside a KLMenuModalTool.
        MenuToolAdaptor
    };

    std::function<QObject*()> make;
    Adaptor adaptor = NoAdaptor;
    QString name;
    QString uid;
    // The tool shows on the tool-box button that the colour tools share; its
    // tool answers the invokable GetName and GetIcon.
    bool sharedButton = false;
};

// The eighteen prime tools.
QList<VNPrimeToolRow> PrimeToolTable();

// The tool object of the row, inside its adaptor if the row names one; an
// object of another kind than the adaptor takes is deleted and the adaptor
// holds no tool. *inner receives the tool inside the adaptor (the tool object
// itself without adaptor).
QObject* BuildPrimeTool(const VNPrimeToolRow& row, QObject** inner);
