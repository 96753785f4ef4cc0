#pragma once
// A word of state flags of a tool; nothing reads its bits.

#include <QtCore/QObject>

class IDocumentViewState
{
public:
    virtual ~IDocumentViewState() = default;
    virtual quint64 GetDocumentStateFlags() = 0;
    virtual void DocumentStateChanged(quint64 oldState, quint64 newState) = 0;
};

#define IDocumentViewState_iid "IDocumentViewState/1.0"
Q_DECLARE_INTERFACE(IDocumentViewState, IDocumentViewState_iid)
