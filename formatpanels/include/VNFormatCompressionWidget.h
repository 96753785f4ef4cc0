#pragma once
// The base of the JPEG, PNG and TIFF option widgets: a settings page that
// shows a format's option record and hands it back as stored bytes.

#include "formatpanels_export.h"

#include "KLSettingsWidget.h"

#include <QtCore/QByteArray>

class FORMATPANELS_EXPORT VNFormatCompressionWidget : public KLSettingsWidget
{
    Q_OBJECT
public:
    explicit VNFormatCompressionWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VNFormatCompressionWidget() override;

    // The record stream of the current controls.
    virtual QByteArray SerializeSettings() const = 0;
    // Shows a record stream in the controls; empty or foreign bytes show the
    // format's fallback record.
    virtual void RestoreSettings(const QByteArray& settings) = 0;
};
