#pragma once
// The base of every settings widget of an adjustment or filter. It tells its
// session when the user changed a parameter.

#include "pluginbase_export.h"

#include <QtWidgets/QWidget>

class PLUGINBASE_EXPORT VNAdjustmentWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VNAdjustmentWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    // Emitted whenever the user changes a parameter; the session connects it
    // to its preview.
    void AboutUserParamsChanged();
};
