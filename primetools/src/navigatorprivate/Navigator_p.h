#pragma once
// The navigator: a reduced picture of the document with the visible part.
// For now the tool has its activate action only: no widgets, no button and
// the view's own cursor.

#include "KLViewToolBase.h"

class NavigatorPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit NavigatorPrivate(QObject* parent);
    ~NavigatorPrivate() override;

    int GetToolButtonPosition() override;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

private:
    Q_DISABLE_COPY(NavigatorPrivate)
};
