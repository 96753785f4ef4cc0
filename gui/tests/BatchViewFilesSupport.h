#pragma once
// The batch view as its file tests meet it: a saved batch of one input file
// with an output folder, the view's settings page widgets, an answer for the
// view's file dialogs, and the view's own timers.

#include "BatchDialogTestSupport.h"
#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchOutputSettings.h"
#include "KLBatchView.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QFileInfo>
#include <QtCore/QTimerEvent>
#include <QtWidgets/QApplication>

namespace BatchViewFiles
{
template <class T>
using Answer = BatchDialogTest::ModalAnswer<T>;

// An input list node: a file (type 1, one file) or a folder (type 0) that
// holds files files.
inline KLBatchInputModel::Node* InputNode(const QString& path, int type = 1, int files = 1)
{
    auto* node = new KLBatchInputModel::Node;
    node->data.roles.insert(Qt::DisplayRole, QFileInfo(path).fileName());
    node->data.roles.insert(KLBatchInputModel::TypeRole, type);
    node->data.roles.insert(KLBatchInputModel::PathRole, path);
    node->data.roles.insert(KLBatchInputModel::ExistsRole, true);
    node->data.roles.insert(KLBatchInputModel::FileCountRole, files);
    return node;
}

// A batch of one input file with an output folder, as a saved batch (state 0).
inline KLBatchDocument* Batch(const QString& name, const QString& input, const QString& output)
{
    auto* batch = new KLBatchDocument(nullptr);
    batch->SetDocumentName(name);
    batch->GetInputModel()->InsertBranch(InputNode(input), QModelIndex());
    batch->GetOutputSettings()->SetPath(output);
    batch->SetModificationState(0);
    return batch;
}

// The widget of that name on one of the view's two pages (named by its
// form), which is a child of the view while shown and has no parent while
// the other page is shown.
template <class T>
T* OnPage(KLBatchView* view, const char* page, const char* name)
{
    if (QWidget* shown = view->findChild<QWidget*>(QLatin1String(page)))
        return shown->template findChild<T*>(QLatin1String(name));
    for (QWidget* widget : QApplication::allWidgets())
    {
        if (widget->objectName() != QLatin1String(page) || widget->parentWidget())
            continue;
        if (T* found = widget->template findChild<T*>(QLatin1String(name)))
            return found;
    }
    return nullptr;
}

// The widget of that name on the view's settings page.
template <class T>
T* Settings(KLBatchView* view, const char* name)
{
    return OnPage<T>(view, "BatchDocument", name);
}

// The id of the view's coarse timer of that interval, or 0 while none runs.
inline int ViewTimer(QObject* view, int interval)
{
    for (const QAbstractEventDispatcher::TimerInfo& timer :
         QAbstractEventDispatcher::instance()->registeredTimers(view))
        if (timer.interval == interval && timer.timerType == Qt::CoarseTimer)
            return timer.timerId;
    return 0;
}

// Counts the events of one type an object receives; for timer events only
// those of one timer.
class EventCounter : public QObject
{
public:
    EventCounter(QObject* target, QEvent::Type type, int timerId = 0)
        : m_type(type)
        , m_timerId(timerId)
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type
            && (m_type != QEvent::Timer || static_cast<QTimerEvent*>(event)->timerId() == m_timerId))
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
    int m_timerId;
};
} // namespace BatchViewFiles
