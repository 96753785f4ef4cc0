#pragma once
// The colour sampler: keeps colour samples of the document.
// Its place in the tool box is the button it shares with its sibling tool,
// which shows the tool under GetName and GetIcon (invokable, so that the
// plug-in root reaches them by name). For now the tool has its
// activate action only: no widgets and the view's own cursor.

#include "KLViewToolBase.h"

#include <QtGui/QIcon>

class ColorSamplerPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit ColorSamplerPrivate(QObject* parent);
    ~ColorSamplerPrivate() override;

    int GetToolButtonPosition() override;
    Q_INVOKABLE QIcon GetIcon();
    Q_INVOKABLE QString GetName();

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

private:
    Q_DISABLE_COPY(ColorSamplerPrivate)
};
