/*
 * Keeps the full text apart from what the label shows and, at each resize, displays it as one line
 * cut with an ellipsis to the new width.
 */
#include "KLElidedTextLabel.h"

#include <QtGui/QResizeEvent>

KLElidedTextLabel::KLElidedTextLabel(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
}

void KLElidedTextLabel::SetFullText(const QString& text)
{
    m_fullText = text;
}

QString KLElidedTextLabel::GetFullText() const
{
    return m_fullText;
}

void KLElidedTextLabel::resizeEvent(QResizeEvent* event)
{
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, event->size().width(), Qt::TextSingleLine));
    QWidget::resizeEvent(event);
}
