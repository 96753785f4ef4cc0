#pragma once
// Hands a stream of progress ranges and values to a progress bar, applying
// only the latest of each once per pass of the event loop: a scan reports
// every entry it finds, and the bar repaints itself at once on most value
// changes, so that a burst of reports would hold the GUI thread in paints.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QProgressBar;

class KLLatestProgressRelay : public QObject
{
    Q_OBJECT
public:
    // A child of the bar's window; the bar is not owned.
    KLLatestProgressRelay(QProgressBar* bar, QObject* parent);

public slots:
    void SetRange(int minimum, int maximum);
    void SetValue(int value);

private slots:
    void Apply();

private:
    void Schedule();

    QPointer<QProgressBar> m_bar;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_value = 0;
    bool m_rangeSet = false;
    bool m_valueSet = false;
    // The value came after the range: it is applied last.
    bool m_valueLast = false;
    bool m_pending = false;
};
