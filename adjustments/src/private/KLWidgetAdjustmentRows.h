#pragma once
// The helpers that the rows of KLWidgetAdjustment (KLWidgetAdjustment.h) are
// built from: the widget of a row, a role that holds a parameter record in
// its stream form, and the two jobs of a transformation made from the
// session's values.

#include "KLAdjustmentJob.h"
#include "KLWidgetAdjustment.h"
#include "private/KLAdjustmentDataStream.h"

namespace KLWidgetAdjustmentRows
{
using Values = KLWidgetAdjustmentRow::Values;

// A row's widget: no parent, no window flags.
template <class Widget>
KLAdjustmentWidget* CreateWidget(bool dialog)
{
    return new Widget(dialog, nullptr, Qt::WindowFlags());
}

// A role holding Widget::Params in its stream form (written and read with
// the record's stream operators, which log a damaged record and give the
// defaults; an absent role reads as an empty array). The widget's change
// signal is ValueChanged().
template <class Widget>
struct Record
{
    static QVariant FromWidget(QWidget* widget)
    {
        auto* typed = qobject_cast<Widget*>(widget);
        return typed ? QVariant(KLAdjustmentDataStream::WriteRecord(typed->GetValue())) : QVariant();
    }

    static void ToWidget(QWidget* widget, const QVariant& value)
    {
        if (auto* typed = qobject_cast<Widget*>(widget))
            typed->SetValue(Read(value));
    }

    static typename Widget::Params Read(const QVariant& value)
    {
        return KLAdjustmentDataStream::ReadRecord<typename Widget::Params>(value.toByteArray());
    }

    // The role of a new session: the default record.
    static KLWidgetAdjustmentRole Role(int role)
    {
        return {role, QVariant(KLAdjustmentDataStream::WriteRecord(typename Widget::Params())), SIGNAL(ValueChanged()),
                &FromWidget, &ToWidget};
    }
};

// Role 0 of every session, which holds the int 1 and is not edited.
KLWidgetAdjustmentRole MarkRole();

// A job applying transformation to image's pixels within rect.
template <class T, class Transformation>
VNAdjustmentJob* MakeJob(T* image, const QRect& rect, const Transformation& transformation)
{
    using Data = typename KLAdjustmentJobImplementation<T, Transformation>::Data;
    return new KLAdjustmentJobOf<T, Transformation>(Data{image, rect, transformation});
}

// The jobs of a row: Make builds the transformation from the session's
// values, the job applies it to the image's pixels within rect.
template <class Transformation, Transformation (*Make)(const Values&)>
struct Jobs
{
    template <class T>
    static VNAdjustmentJob* Job(const Values& values, T* image, const QRect& rect)
    {
        return MakeJob(image, rect, Make(values));
    }

    static constexpr auto ImageJob = &Job<KLWidgetAdjustmentRow::Image>;
    static constexpr auto QImageJob = &Job<QImage>;
};
} // namespace KLWidgetAdjustmentRows
