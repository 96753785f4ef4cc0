#include "KLAdjustmentConstants.h"

const QString Adjustment::BaseSessionID = QStringLiteral("BaseSession");
const QString Adjustment::BrightnessContrastID = QStringLiteral("{00000000-0000-0000-0000-000000000012}");
