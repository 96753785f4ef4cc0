/*
 * Hands the parent and window flags on to QWidget and sets up nothing more.
 */
#include "VNAdjustmentWidget.h"

VNAdjustmentWidget::VNAdjustmentWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}
