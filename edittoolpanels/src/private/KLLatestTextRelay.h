#pragma once
// Hands a stream of texts to a label, applying only the latest one once per
// pass of the event loop: a scan reports every entry it finds, far more often
// than the label can be painted, and each text set would cost a posted event
// and a new layout of the label.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QLabel;

class KLLatestTextRelay : public QObject
{
    Q_OBJECT
public:
    // A child of the label's window; the label is not owned.
    KLLatestTextRelay(QLabel* label, QObject* parent);

public slots:
    void SetText(const QString& text);

private slots:
    void Apply();

private:
    QPointer<QLabel> m_label;
    QString m_text;
    bool m_pending = false;
};
