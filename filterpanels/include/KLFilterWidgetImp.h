#pragma once
// The computation side of a filter settings widget over its result type T:
// one QFutureWatcher<T> per running computation and the last finished result
// (KLOperationWidgetJobs.h). A concrete widget starts its computation in
// StartWatching and sets the future on the watcher it is given.

#include "KLFilterWidgetBase.h"
#include "KLOperationWidgetJobs.h"

template <class T>
class KLFilterWidgetImp : public KLOperationWidgetJobs<KLFilterWidgetBase, T>
{
public:
    KLFilterWidgetImp(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : KLOperationWidgetJobs<KLFilterWidgetBase, T>(dialog, parent, flags)
    {
    }
};
