#pragma once
// The development parameters of a camera raw processor and their stored form:
// a big-endian stream of 168 bytes behind the tag m_dataHeader. The processors
// save and restore their parameters through it.

#include "formatpanels_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtCore/QString>

struct FORMATPANELS_EXPORT VNRAWSettingsRecord
{
    VNRAWSettingsRecord();

    // The tag, then the thirteen fields; the switches as the integers 1 and 0.
    QByteArray Serialize() const;
    // Takes every field from a stored record and answers true. Empty bytes
    // change nothing and answer false. A foreign tag, or a record that ends
    // before its last field, changes nothing, answers false and writes
    // "Unpack data error." to the log.
    bool Restore(const QByteArray& data);

    double m_customRed;
    double m_customGreen;
    double m_customBlue;
    double m_brightness;
    double m_gammaPower;
    double m_gammaSlope;
    // 0 as shot, 1 automatic, 2 grey card, 3 custom.
    qint32 m_whiteBalanceMode;
    // In upright full-size image pixels; null by default.
    QRect m_greyCardRect;
    bool m_noiseReduction;
    double m_noiseThreshold;
    bool m_aberrations;
    double m_aberrationRed;
    double m_aberrationBlue;

    static const QString m_dataHeader;
};
