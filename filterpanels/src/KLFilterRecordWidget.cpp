/*
 * Announces a user's edit as three signals in a fixed order and paints colour swatches on buttons.
 */
#include "KLFilterRecordWidget.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QPushButton>

KLFilterRecordWidget::KLFilterRecordWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLFilterWidget(dialog, parent, flags)
{
}

KLFilterRecordWidget::~KLFilterRecordWidget() = default;

void KLFilterRecordWidget::EmitEdit()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KLFilterRecordWidget::ShowColor(QPushButton* button, const QColor& color)
{
    // The swatch takes the button's icon size, so the form decides how large it is.
    QPixmap swatch(button->iconSize());
    swatch.fill(color);
    button->setIcon(QIcon(swatch));
}
