/*
 * The setters only record the newest report and queue a single Apply, which later hands the
 * recorded range and value to the bar in the order they were last reported.
 */
#include "KLLatestProgressRelay.h"

#include <QtWidgets/QProgressBar>

KLLatestProgressRelay::KLLatestProgressRelay(QProgressBar* bar, QObject* parent)
    : QObject(parent)
    , m_bar(bar)
{
}

void KLLatestProgressRelay::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_rangeSet = true;
    m_valueLast = false;
    Schedule();
}

void KLLatestProgressRelay::SetValue(int value)
{
    m_value = value;
    m_valueSet = true;
    m_valueLast = true;
    Schedule();
}

void KLLatestProgressRelay::Schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &KLLatestProgressRelay::Apply, Qt::QueuedConnection);
}

void KLLatestProgressRelay::Apply()
{
    m_pending = false;
    const bool range = m_rangeSet;
    const bool value = m_valueSet;
    m_rangeSet = m_valueSet = false;
    if (!m_bar)
        return;
    // The bar ignores a value outside its current range, so the order counts: after a change from
    // 0-50 to 0-100, a value of 80 set before the range would be lost.
    if (value && !m_valueLast)
        m_bar->setValue(m_value);
    if (range)
        m_bar->setRange(m_minimum, m_maximum);
    if (value && m_valueLast)
        m_bar->setValue(m_value);
}
