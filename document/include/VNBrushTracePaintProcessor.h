#pragma once
// The trace processor of a paint function: every dab, every rectangle the
// dabs changed and the start of every stroke go to the same-named members of
// an F object, which the processor does not own:
//   QRect F::PaintDab(const IBrush* brush, QPointF centre, int dab);
//   void F::ProcessInvalidatedRect(QRect rect);
//   void F::Clear();

#include "VNBrushTraceProcessor.h"

class IBrush;

template <class F>
class VNBrushTracePaintProcessor : public VNBrushTraceProcessor
{
public:
    explicit VNBrushTracePaintProcessor(F* function, QObject* parent = nullptr)
        : VNBrushTraceProcessor(parent)
        , function(function)
    {
    }

protected:
    // The painter hands over its brush copy, an IBrush, as an opaque pointer.
    QRect PaintDab(void* brush, const QPointF& position, unsigned index) override
    {
        return function->PaintDab(static_cast<const IBrush*>(brush), position, int(index));
    }
    void ProcessInvalidatedRect(const QRect& rect) override { function->ProcessInvalidatedRect(rect); }
    void Clear() override { function->Clear(); }

private:
    F* function;
};
