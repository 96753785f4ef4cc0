#pragma once
// The image style panel: the layer style of the active document, its stored
// presets and the effects of the style being edited.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class KLDocumentInterface;
class KLImageStyleWidgetPrivate;

class GUI_EXPORT KLImageStyleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KLImageStyleWidget(QWidget* parent = nullptr);
    ~KLImageStyleWidget() override;

    // Asked before a document closes: false keeps it open because its edited
    // style still waits for the user's answer. Dialogs use the parent.
    static bool CanCloseDocument(const KLDocumentInterface* document, QWidget* parent);

private:
    KLImageStyleWidgetPrivate* d;
};
