#pragma once
// The steps that the delayed one-value layer commands (opacity, blend mode)
// share: at the commit the value the layer is about to show becomes the new
// one; redo and undo give the layer the new or the old value and move the
// document state by one, whether or not the data held the value.

#include "KLDocumentInterface.h"
#include "KLLayerOpsSupport.h"

namespace KLLayerOps
{
template <class Data, class Value>
struct DelayedValue
{
    bool (Data::*getOld)(Value&) const;
    bool (Data::*getNew)(Value&) const;
    void (Data::*setNew)(Value);
    bool (Data::*getLayer)(unsigned int&) const;
    Value (KLDocumentInterface::*read)(uint) const;
    bool (KLDocumentInterface::*write)(uint, Value);
    const char* path;
    const char* message;
};

template <class Data, class Value>
void DelayedEnd(const DelayedValue<Data, Value>& steps, KLDocumentInterface* document, KeloCommandData* data)
{
    Data* values = Checked<Data>(document, data, steps.path, QString::fromLatin1(steps.message));
    if (!values)
        return;
    unsigned int layer = 0;
    if ((values->*steps.getLayer)(layer))
        (values->*steps.setNew)((document->*steps.read)(layer));
    ShiftState(document, -1);
}

template <class Data, class Value>
void DelayedApply(const DelayedValue<Data, Value>& steps, KLDocumentInterface* document, KeloCommandData* data,
                  bool redo)
{
    Data* values = Checked<Data>(document, data, steps.path, QString::fromLatin1(steps.message));
    if (!values)
        return;
    Value value{};
    unsigned int layer = 0;
    if ((values->*(redo ? steps.getNew : steps.getOld))(value) && (values->*steps.getLayer)(layer))
        (document->*steps.write)(layer, value);
    ShiftState(document, redo ? 1 : -1);
}
} // namespace KLLayerOps
