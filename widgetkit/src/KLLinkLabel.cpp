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
    // The style (and a style sheet's border and padding) frames the text; the
    // hint asks for the frame as well so that the whole text fits inside it.
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    const QSize text(metrics.horizontalAdvance(d->text) + margins.left() + margins.right(),
                     metrics.height() + margins.top() + margins.bottom());
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = d->text;
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this);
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
    // Elided to the room the style leaves for the label inside its frame.
    const QRect label = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this) & contentsRect();
    option.text = fontMetrics().elidedText(d->text, Qt::ElideRight, label.width());
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);
}
