/*
 * Walks from sub-window to document widget to view, and from view to model to document, passing
 * null on as soon as a link is missing.
 */
#include "VNEditToolViews.h"

#include "KLDocumentModel.h"
#include "KLMdiSubWindow.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

VNDocumentView* EditToolViewOf(KLMdiSubWindow* subWindow)
{
    auto* widget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
    return widget ? widget->GetView() : nullptr;
}

KLDocumentInterface* EditToolDocumentOf(VNDocumentView* view)
{
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}
