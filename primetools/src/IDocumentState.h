#pragma once
// A word of state flags of a tool that is no view tool; the same two
// operations as IDocumentViewState under an id of its own.

#include <QtCore/QObject>

class IDocumentState
{
public:
    virtual ~IDocumentState() = default;
    virtual quint64 GetDocumentStateFlags() = 0;
    virtual void DocumentStateChanged(quint64 oldState, quint64 newState) = 0;
};

#define IDocumentState_iid "IDocumentState/1.0"
Q_DECLARE_INTERFACE(IDocumentState, IDocumentState_iid)
