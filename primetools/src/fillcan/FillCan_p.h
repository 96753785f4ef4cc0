#pragma once
// The fill can: fills a connected area of the current layer or mask.
// For now the tool has its activate action only: no widgets, no button and
// the view's own cursor.

#include "KLViewToolBase.h"

class FillCanPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit FillCanPrivate(QObject* parent);
    ~FillCanPrivate() override;

    int GetToolButtonPosition() override;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

private:
    Q_DISABLE_COPY(FillCanPrivate)
};
