/*
 * Moves the crop tool's options between its form and the application's user values. LoadSettings
 * reads through the typed helpers, which fall back to a default for a missing or unusable value,
 * and SaveSettings writes the same keys from the current widgets and m_shieldColor.
 */
#include "CropTool_p.h"

#include "OToolBoxButton.h"
#include "VNActivateAction.h"
#include "VNApplication.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

namespace
{
// These strings name the stored values. Changing one, even its spelling, leaves values saved under
// the old name unread.
const char kCropActiveKey[] = "CropTool/Active";
const char kCropShieldKey[] = "CropTool/Shield";
const char kCropShieldColorKey[] = "CropTool/Shield/Color";
const char kCropShieldOpacityKey[] = "CropTool/Shield/Opacity";
const char kCropAreaKey[] = "CropTool/Area";
const char kCropGuideKey[] = "CropTool/GroupGide";

// A stored value of another type (a hand-edited file) reads as the default.
bool CropUserBool(const char* key, bool fallback)
{
    const QVariant value = VNApplication::GetUserValue(QLatin1String(key), fallback);
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    // Text is compared trimmed and in lower case, so " TRUE " and a stored number 1 read as true,
    // while "yes" gives the fallback.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

int CropUserInt(const char* key, int fallback)
{
    bool ok = false;
    const int value = VNApplication::GetUserValue(QLatin1String(key), fallback).toInt(&ok);
    // Text that is not a number clears ok, which keeps it from being read as 0.
    return ok ? value : fallback;
}

QColor CropUserColor(const char* key, const QColor& fallback)
{
    const QVariant value = VNApplication::GetUserValue(QLatin1String(key), fallback);
    if (value.userType() == QMetaType::QColor)
    {
        const QColor colour = value.value<QColor>();
        return colour.isValid() ? colour : fallback;
    }
    const QString text = value.toString();
    // Text such as "#ff0000" is accepted as a colour too.
    return QColor::isValidColor(text) ? QColor(text) : fallback;
}
} // namespace

void CropToolPrivate::LoadSettings()
{
    m_cropForm.m_pShieldChb->setChecked(CropUserBool(kCropShieldKey, true));
    CurrendShielColorChanged(CropUserColor(kCropShieldColorKey, QColor(Qt::gray)));
    // A number outside the range is clamped, so 250 becomes 100.
    m_cropForm.m_pOpacitySpin->setValue(qBound(0, CropUserInt(kCropShieldOpacityKey, 50), 100));
    // One flag stands for two choices: true is delete and false is hide, which is why SaveSettings
    // stores just the delete state.
    if (CropUserBool(kCropAreaKey, true))
        m_cropForm.m_pDeleteChb->setChecked(true);
    else
        m_cropForm.m_pHideChb->setChecked(true);
    const int guide = CropUserInt(kCropGuideKey, 0);
    // An index outside 0 to 2 selects entry 0 and is not clamped to the nearest.
    m_cropForm.m_pGuideOverlay->setCurrentIndex(guide >= 0 && guide <= 2 ? guide : 0);
    const bool active = CropUserBool(kCropActiveKey, false);
    // The action and the button, if there is one, get the same state. SaveSettings reads it back
    // from the action.
    m_action->SetChecked(active);
    if (m_toolButton)
        m_toolButton->setChecked(active);
}

void CropToolPrivate::SaveSettings()
{
    VNApplication::SetUserValue(QLatin1String(kCropActiveKey), m_action->IsChecked());
    VNApplication::SetUserValue(QLatin1String(kCropShieldKey), m_cropForm.m_pShieldChb->isChecked());
    VNApplication::SetUserValue(QLatin1String(kCropShieldColorKey), m_shieldColor);
    VNApplication::SetUserValue(QLatin1String(kCropShieldOpacityKey), m_cropForm.m_pOpacitySpin->value());
    VNApplication::SetUserValue(QLatin1String(kCropAreaKey), m_cropForm.m_pDeleteChb->isChecked());
    VNApplication::SetUserValue(QLatin1String(kCropGuideKey), m_cropForm.m_pGuideOverlay->currentIndex());
}
