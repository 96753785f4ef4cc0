/*
 * Gives tests a colour adjustment from a plain name and the stored bytes of its settings from
 * plain values. Make and Names share one set of spellings, so a test can loop over Names and
 * create each adjustment. The record builders start from a widget's default Params, overwrite the
 * fields passed in, and end in Bytes, which writes the record.
 */
#pragma once
// Support for the tests of the colour adjustments (tint, photo filter,
// colorize, black and white, desaturate, threshold, colour enhancer, colour
// temperature): each made by its name, and the stored records of their
// settings built from the widgets' records.

#include "KLBlackAndWhite.h"
#include "KLBlackAndWhiteWidget.h"
#include "KLColorEnhancer.h"
#include "KLColorEnhancerWidget.h"
#include "KLColorize.h"
#include "KLColorizeWidget.h"
#include "KLDesaturate.h"
#include "KLPhotoFilter.h"
#include "KLPhotoFilterWidget.h"
#include "KLTemperature.h"
#include "KLTemperatureWidget.h"
#include "KLThreshold.h"
#include "KLThresholdWidget.h"
#include "KLTint.h"
#include "KLTintWidget.h"
#include "private/KLAdjustmentDataStream.h"

#include <memory>

namespace ColorAdjustmentsTest
{
inline std::unique_ptr<KLImageAdjustment> Make(const QString& name)
{
    // The comparison is exact and case-sensitive: "Tint" matches no branch and ends in the null
    // result.
    if (name == QLatin1String("tint"))
        return std::make_unique<KLTint>();
    if (name == QLatin1String("photo filter"))
        return std::make_unique<KLPhotoFilter>();
    if (name == QLatin1String("colorize"))
        return std::make_unique<KLColorize>();
    if (name == QLatin1String("black and white"))
        return std::make_unique<KLBlackAndWhite>();
    if (name == QLatin1String("desaturate"))
        return std::make_unique<KLDesaturate>();
    if (name == QLatin1String("threshold"))
        return std::make_unique<KLThreshold>();
    if (name == QLatin1String("enhancer"))
        return std::make_unique<KLColorEnhancer>();
    if (name == QLatin1String("temperature"))
        return std::make_unique<KLTemperature>();
    // An unknown name gives null rather than a default adjustment, so a caller must check the
    // pointer before using a name that is not in Names.
    return nullptr;
}

inline const QStringList& Names()
{
    // Each entry must be spelled as in Make, or a loop over the names gets a null adjustment. A
    // new adjustment needs a line in both places.
    static const QStringList names{QStringLiteral("tint"),       QStringLiteral("photo filter"),
                                   QStringLiteral("colorize"),   QStringLiteral("black and white"),
                                   QStringLiteral("desaturate"), QStringLiteral("threshold"),
                                   QStringLiteral("enhancer"),   QStringLiteral("temperature")};
    return names;
}

template <class Params>
QByteArray Bytes(const Params& params)
{
    // The settings widgets' role helper, KLWidgetAdjustmentRows::Record, stores its values with
    // the same writer, so these bytes have the form a session holds.
    return KLAdjustmentDataStream::WriteRecord(params);
}

inline QByteArray Tint(int type, int amount, QColor black = QColor(0, 0, 0), QColor white = QColor(255, 255, 255))
{
    KLTintWidget::Params params;
    // The number is cast unchecked, so the caller has to pass the value of an existing enumerator.
    params.type = KLTintWidget::Type(type);
    params.amount = amount;
    params.blackTone = black;
    params.whiteTone = white;
    return Bytes(params);
}

inline QByteArray PhotoFilter(const QColor& color, int density)
{
    KLPhotoFilterWidget::Params params;
    params.color = color;
    params.density = density;
    return Bytes(params);
}

inline QByteArray Colorize(const QColor& color, int amount)
{
    KLColorizeWidget::Params params;
    params.color = color;
    params.amount = amount;
    return Bytes(params);
}

// The three default shares are equal and add up to 0.999, slightly less than 1, which matters to a
// test that expects exact results.
inline QByteArray BlackAndWhite(int mode, float red = 0.333f, float green = 0.333f, float blue = 0.333f)
{
    KLBlackAndWhiteWidget::Params params;
    params.mode = mode;
    params.red = red;
    params.green = green;
    params.blue = blue;
    return Bytes(params);
}

inline QByteArray Threshold(int level)
{
    KLThresholdWidget::Params params;
    // The level is put into the record as given; no range is checked here.
    params.level = level;
    return Bytes(params);
}

// Both arguments are plain ints, so swapping them still compiles: Enhancer(50, 2) means amount 50
// and affected 2.
inline QByteArray Enhancer(int amount, int affected)
{
    KLColorEnhancerWidget::Params params;
    params.amount = amount;
    params.affected = affected;
    return Bytes(params);
}

// The order is temperature, tint, strength: (10, 20, 30) stores a tint of 20 and a strength of 30.
inline QByteArray Temperature(int temperature, int tint, int strength)
{
    KLTemperatureWidget::Params params;
    params.temperature = temperature;
    params.tint = tint;
    params.strength = strength;
    return Bytes(params);
}
} // namespace ColorAdjustmentsTest
