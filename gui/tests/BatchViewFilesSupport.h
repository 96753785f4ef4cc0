#pragma once
// The batch view as its file tests meet it: a saved batch of one input file
// with an output folder, the view's settings page widgets, and an answer for
// the view's file dialogs.

#include "BatchDialogTestSupport.h"
#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchOutputSettings.h"
#include "KLBatchView.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

namespace BatchViewFiles
{
template <class T>
using Answer = BatchDialogTest::ModalAnswer<T>;

// A batch of one input file with an output folder, as a saved batch (state 0).
inline KLBatchDocument* Batch(const QString& name, const QString& input, const QString& output)
{
    auto* batch = new KLBatchDocument(nullptr);
    batch->SetDocumentName(name);
    auto* node = new KLBatchInputModel::Node;
    node->data.roles.insert(Qt::DisplayRole, QFileInfo(input).fileName());
    node->data.roles.insert(KLBatchInputModel::TypeRole, 1);
    node->data.roles.insert(KLBatchInputModel::PathRole, input);
    node->data.roles.insert(KLBatchInputModel::ExistsRole, true);
    node->data.roles.insert(KLBatchInputModel::FileCountRole, 1);
    batch->GetInputModel()->InsertBranch(node, QModelIndex());
    batch->GetOutputSettings()->SetPath(output);
    batch->SetModificationState(0);
    return batch;
}

// The widget of that name on the view's settings page, which is a child of
// the view or, once shown, one of the application's widgets.
template <class T>
T* Settings(KLBatchView* view, const char* name)
{
    if (QWidget* page = view->findChild<QWidget*>(QStringLiteral("BatchDocument")))
        return page->template findChild<T*>(QLatin1String(name));
    for (QWidget* widget : QApplication::allWidgets())
    {
        if (widget->objectName() != QLatin1String("BatchDocument"))
            continue;
        if (widget->parentWidget() && widget->parentWidget() != view)
            continue;
        if (T* found = widget->template findChild<T*>(QLatin1String(name)))
            return found;
    }
    return nullptr;
}
} // namespace BatchViewFiles
