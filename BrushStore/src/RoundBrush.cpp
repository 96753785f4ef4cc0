/*
 * Gives the basic round brush its kind id and its private part, a default one when made and a
 * duplicate of the other's when copied.
 */
#include "RoundBrush.h"

#include "RoundBrush_p.h"

RoundBrush::RoundBrush()
    : BrushBase(new RoundBrushPrivate)
{
}

RoundBrush::RoundBrush(const RoundBrush& other)
    : BrushBase(new RoundBrushPrivate(other.Private()))
{
}

RoundBrush::~RoundBrush() = default;

const QString& RoundBrush::KindId()
{
    // The preset files carry this id ahead of the brush, so a changed id would no longer match
    // them.
    static const QString id = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    return id;
}

const QString& RoundBrush::GetTypeID() const
{
    return KindId();
}

const RoundBrushPrivate& RoundBrush::Private() const
{
    return static_cast<const RoundBrushPrivate&>(*d);
}
