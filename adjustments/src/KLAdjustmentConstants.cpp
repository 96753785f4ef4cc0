/*
 * Defines the text IDs of the base session and of the adjustments. An adjustment passes its
 * constant to its base class constructor as its uid, next to the translated name, so the ID stays
 * the same in whatever language the name is shown. The strings are globals built during static
 * initialisation, whose order between source files is not fixed, so initialisers of globals
 * elsewhere must not read them.
 */
#include "KLAdjustmentConstants.h"

// The one ID without braces, so it cannot equal an adjustment's ID.
const QString Adjustment::BaseSessionID = QStringLiteral("BaseSession");
// From here on the values must differ from one another, and the braces belong to the text. A new
// adjustment needs a value that is not in this list.
const QString Adjustment::BrightnessContrastID = QStringLiteral("{00000000-0000-0000-0000-000000000012}");
const QString Adjustment::HueSaturationID = QStringLiteral("{00000000-0000-0000-0000-000000000013}");
const QString Adjustment::ColorBalanceID = QStringLiteral("{20000000-0000-0000-0000-000000000000}");
const QString Adjustment::GammaCorrectionID = QStringLiteral("{90000000-0000-0000-0000-000000000000}");
const QString Adjustment::ExposureID = QStringLiteral("{40000000-0000-0000-0000-000000000000}");
const QString Adjustment::PosterizeID = QStringLiteral("{50000000-0000-0000-0000-000000000000}");
const QString Adjustment::LevelsID = QStringLiteral("{70000000-0000-0000-0000-000000000000}");
const QString Adjustment::CurvesID = QStringLiteral("{60000000-0000-0000-0000-000000000000}");
const QString Adjustment::InvertID = QStringLiteral("{00000000-0000-0000-0000-000000000014}");
const QString Adjustment::SignID = QStringLiteral("{00000000-0000-0000-0000-000000000015}");
const QString Adjustment::WatermarkID = QStringLiteral("{00000000-0000-0000-0000-000000000016}");
const QString Adjustment::ReplaceColorID = QStringLiteral("{00000000-0000-0000-0000-000000000017}");
const QString Adjustment::TintID = QStringLiteral("{00000000-0000-0000-0000-000000000018}");
const QString Adjustment::PhotoFilterID = QStringLiteral("{00000000-0000-0000-0000-000000000019}");
const QString Adjustment::ColorizeID = QStringLiteral("{00000000-0000-0000-0000-000000000030}");
const QString Adjustment::BlackAndWhiteID = QStringLiteral("{80000000-0000-0000-0000-000000000000}");
const QString Adjustment::DesaturateID = QStringLiteral("{00000000-0000-0000-0000-000000000031}");
const QString Adjustment::ThresholdID = QStringLiteral("{00000000-0000-0000-0000-000000000032}");
const QString Adjustment::ColorEnhancerID = QStringLiteral("{00000000-0000-0000-0000-000000000033}");
const QString Adjustment::TemperatureID = QStringLiteral("{00000000-0000-0000-0000-000000000034}");
