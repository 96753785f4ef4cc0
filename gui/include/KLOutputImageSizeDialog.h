#pragma once
// The dialog that sets how a batch resizes its output images: the
// restriction, the size with its unit, the side it applies to and the
// resolution that turns physical units into pixels.

#include "KLBatchOutputSettings.h"
#include "KLDialog.h"
#include "gui_export.h"

class GUI_EXPORT KLOutputImageSizeDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLOutputImageSizeDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLOutputImageSizeDialog() override;

    KLBatchOutputSettings::Restriction GetRestriction() const;
    void SetRestriction(KLBatchOutputSettings::Restriction restriction);
    KLBatchOutputSettings::Unit GetUnit() const;
    // Selecting another unit converts the size text into it.
    void SetUnit(KLBatchOutputSettings::Unit unit);
    KLBatchOutputSettings::Side GetSide() const;
    void SetSide(KLBatchOutputSettings::Side side);
    // The size text read as a number; 0 when it is none.
    double GetSize() const;
    // Selects the item that shows the value in the current unit, or appends one.
    void SetSize(double size);
    // The resolution text read as an integer; 0 when it is none.
    int GetResolution() const;
    // Selects the item of the value, or appends one.
    void SetResolution(int resolution);

    // The item texts of the values; empty for any other value.
    static QString GetString(KLBatchOutputSettings::Restriction restriction);
    static QString GetString(KLBatchOutputSettings::Side side);
    static QString GetString(KLBatchOutputSettings::Unit unit);

public slots:
    void OnRestrictionIndexChanged(int index);
    void OnUnitsChanged(int index);
    // Closes the dialog only for a size within 1 to 10000 pixels.
    void OnAccepted();

private:
    class Private;
    Private* d;
};
