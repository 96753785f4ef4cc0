#pragma once
// The identifiers and shared constants of the adjustments. The ids are stored
// in documents, styles and batch files next to the session data and never
// change.

#include <QtCore/QString>

namespace Adjustment
{
// The session of the interactive dialog; its widget is made in dialog mode.
extern const QString BaseSessionID;
extern const QString BrightnessContrastID;
extern const QString HueSaturationID;
extern const QString ColorBalanceID;
extern const QString GammaCorrectionID;
extern const QString ExposureID;
extern const QString PosterizeID;
extern const QString LevelsID;
extern const QString CurvesID;
extern const QString InvertID;
extern const QString SignID;
extern const QString WatermarkID;
extern const QString ReplaceColorID;
extern const QString TintID;
extern const QString PhotoFilterID;
extern const QString ColorizeID;
extern const QString BlackAndWhiteID;
extern const QString DesaturateID;
extern const QString ThresholdID;
extern const QString ColorEnhancerID;
extern const QString TemperatureID;

// Session roles: 0 holds the int 1, 1 the parameter record's stream form.
constexpr int SessionMarkRole = 0;
constexpr int SessionRecordRole = 1;
constexpr int SessionMark = 1;

// Flags: a dialog, offered for adjustment layers, usable in styles and batches.
constexpr int FlagDialog = 1;
constexpr int FlagAdjustmentLayer = 2;
constexpr int FlagStyle = 4;

// The "A&djust" menu of the menu manager.
constexpr int AdjustMenuRole = 5;
constexpr int Version = 1;
} // namespace Adjustment
