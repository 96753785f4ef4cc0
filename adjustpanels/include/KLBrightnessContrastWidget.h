#pragma once
// The brightness and contrast settings: their parameter record and its
// stream form, which documents, styles and batch files store.

#include "adjustpanels_export.h"

#include <QtCore/QtGlobal>

class QDataStream;

class ADJUSTPANELS_EXPORT KLBrightnessContrastWidget
{
public:
    // Values as the controls give them, -127..127; the record clamps nothing.
    struct ADJUSTPANELS_EXPORT Params
    {
        Params();
        Params(const Params& other) = default;
        Params& operator=(const Params& other);

        // The tag "VNBrightnessContrast 1.00000" as raw bytes, then brightness
        // and contrast as qint32, in the stream's byte order (36 bytes in all).
        // False when the tag could not be written whole or the stream failed.
        bool Write(QDataStream& stream) const;
        // False when the tag is short or differs (any other version included;
        // the record is then left as it was and the integers are not read) or
        // when the integers could not be read.
        bool Read(QDataStream& stream);

        qint32 brightness;
        qint32 contrast;
    };
};

// A record that cannot be read is logged and becomes the defaults (0, 0).
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLBrightnessContrastWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLBrightnessContrastWidget::Params& params);
