/*
 * Keeps the newest text and queues one Apply for it; texts that arrive before that call runs
 * overwrite it and queue nothing more.
 */
#include "KLLatestTextRelay.h"

#include <QtWidgets/QLabel>

KLLatestTextRelay::KLLatestTextRelay(QLabel* label, QObject* parent)
    : QObject(parent)
    , m_label(label)
{
}

void KLLatestTextRelay::SetText(const QString& text)
{
    m_text = text;
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &KLLatestTextRelay::Apply, Qt::QueuedConnection);
}

void KLLatestTextRelay::Apply()
{
    m_pending = false;
    if (m_label)
        m_label->setText(m_text);
}
