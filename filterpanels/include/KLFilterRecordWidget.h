#pragma once
// What the settings widgets of the filters with one parameter record share:
// the signal of a user's edit, the three signals every edit sends (the
// base's AboutUserParamsChanged, ValueChanged, then DataChanged, which
// restarts the preview in the dialog), and the colour swatch of a colour
// button.

#include "filterpanels_export.h"
#include "KLFilterWidget.h"

class QPushButton;

class FILTERPANELS_EXPORT KLFilterRecordWidget : public KLFilterWidget
{
    Q_OBJECT
public:
    KLFilterRecordWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLFilterRecordWidget() override;

signals:
    void ValueChanged();

protected:
    void EmitEdit();
    // The button's icon becomes a swatch of its icon size filled with colour.
    static void ShowColor(QPushButton* button, const QColor& color);
};
