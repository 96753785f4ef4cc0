/*
 * Passes the parent and window flags on to KLSettingsWidget and adds nothing else.
 */
#include "VNFormatCompressionWidget.h"

VNFormatCompressionWidget::VNFormatCompressionWidget(QWidget* parent, Qt::WindowFlags flags)
    : KLSettingsWidget(parent, flags)
{
}

VNFormatCompressionWidget::~VNFormatCompressionWidget() {}
