#pragma once
// The path tools: draw and edit the paths of the document; they place
// their own tool buttons.
// For now the tool has its activate action only: no widgets, no button and
// the view's own cursor.

#include "KLViewToolBase.h"

class PathToolPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit PathToolPrivate(QObject* parent);
    ~PathToolPrivate() override;

    int GetToolButtonPosition() override;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

private:
    Q_DISABLE_COPY(PathToolPrivate)
};
