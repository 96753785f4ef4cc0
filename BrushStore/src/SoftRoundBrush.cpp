/*
 * Gives the soft round brush its kind id and its private part, which does the drawing and the
 * storing.
 */
#include "SoftRoundBrush.h"

#include "SoftRoundBrush_p.h"

SoftRoundBrush::SoftRoundBrush()
    : BrushBase(new SoftRoundBrushPrivate)
{
}

// BrushBase starts a fresh QObject here, so the copy takes over no parent and no connections from
// the other brush.
SoftRoundBrush::SoftRoundBrush(const SoftRoundBrush& other)
    : BrushBase(new SoftRoundBrushPrivate(other.Private()))
{
}

SoftRoundBrush::~SoftRoundBrush() = default;

const QString& SoftRoundBrush::KindId()
{
    static const QString id = QStringLiteral("{00000000-0000-0000-0000-000000000003}");
    return id;
}

const QString& SoftRoundBrush::GetTypeID() const
{
    return KindId();
}

const SoftRoundBrushPrivate& SoftRoundBrush::Private() const
{
    return static_cast<const SoftRoundBrushPrivate&>(*d);
}
