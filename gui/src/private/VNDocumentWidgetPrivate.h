#pragma once
// The form and the followed document of a document widget.

#include "ui_VNDocumentWidget.h"

class KLDocumentInterface;
class VNDocumentWidget;

class VNDocumentWidgetPrivate
{
public:
    explicit VNDocumentWidgetPrivate(VNDocumentWidget* owner);

    // Both rulers take the zoom and count from the document's top-left corner.
    void UpdateRulers();
    // "<name> @ <percent> %", or empty without a document.
    void UpdateTitle();
    void ShowProgress(bool on);
    void StopProgressTimer();
    void ConnectDocument(bool connectIt);

    VNDocumentWidget* owner;
    Ui::DocumentWidget form;
    KLDocumentInterface* document = nullptr;
    int progressTimer = -1;
};
