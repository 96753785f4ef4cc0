#pragma once
// The ruler: measures a line on the document and straightens by it.
// For now the tool has its activate action only: no widgets, no button and
// the view's own cursor.

#include "KLViewToolBase.h"

class RulerPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit RulerPrivate(QObject* parent);
    ~RulerPrivate() override;

    int GetToolButtonPosition() override;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

private:
    Q_DISABLE_COPY(RulerPrivate)
};
