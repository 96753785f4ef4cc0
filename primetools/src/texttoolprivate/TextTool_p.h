#pragma once
// The text tool: types text layers in place.
// For now the tool has its activate action only: no widgets, no button and
// the view's own cursor.

#include "KLViewToolBase.h"

class TextToolPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit TextToolPrivate(QObject* parent);
    ~TextToolPrivate() override;

    int GetToolButtonPosition() override;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

private:
    Q_DISABLE_COPY(TextToolPrivate)
};
