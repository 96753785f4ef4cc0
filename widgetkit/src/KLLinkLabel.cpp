#include "KLLinkLabel.h"

#include "KLLinkLabelPrivate.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStylePainter>

KLLinkLabel::KLLinkLabel(QWidget* parent)
    : QPushButton(parent)
    , d(new KLLinkLabelPrivate(this))
{
    setCursor(Qt::PointingHandCursor);
}

KLLinkLabel::~KLLinkLabel()
{
    delete d;
}

void KLLinkLabel::SetText(const QString& text)
{
    if (text == d->text)
        return;
    d->text = text;
    emit TextChanged();
    emit TextChanged(text);
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->invalidate();
    update();
}

QString KLLinkLabel::GetText() const
{
    return d->text;
}

void KLLinkLabel::SetData(const QVariant& value, int role)
{
    if (d->data.value(role) == value)
        return;
    d->data.insert(role, value);
    emit DataChanged(role);
}

QVariant KLLinkLabel::GetData(int role) const
{
    return d->data.value(role);
}

QSize KLLinkLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return QSize(metrics.horizontalAdvance(d->text) + margins.left() + margins.right(),
                 metrics.height() + margins.top() + margins.bottom());
}

void KLLinkLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::changeEvent(event);
}

void KLLinkLabel::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = fontMetrics().elidedText(d->text, Qt::ElideRight, contentsRect().width());
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);
}
