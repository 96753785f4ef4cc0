#include "KLImageStyleWidget.h"

class KLImageStyleWidgetPrivate
{
};

KLImageStyleWidget::KLImageStyleWidget(QWidget* parent)
    : QWidget(parent)
    , d(new KLImageStyleWidgetPrivate)
{
}

KLImageStyleWidget::~KLImageStyleWidget()
{
    delete d;
}

bool KLImageStyleWidget::CanCloseDocument(const KLDocumentInterface* document, QWidget* parent)
{
    Q_UNUSED(document)
    Q_UNUSED(parent)
    return true;
}
