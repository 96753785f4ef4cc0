#pragma once
// The settings widgets whose record is one whole number edited in one spin
// box (box blur, sharpen, smoothen): the value, kept apart from what the spin
// box shows until the user edits it, and the spin box's edit connection.

#include "filterpanels_export.h"
#include "KLFilterRecordWidget.h"

class QSpinBox;

class FILTERPANELS_EXPORT KLSingleValueFilterWidget : public KLFilterRecordWidget
{
    Q_OBJECT
public:
    KLSingleValueFilterWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLSingleValueFilterWidget() override;

public slots:
    // A user's edit: the value, then the three signals of an edit.
    void OnRadiusChanged(int value);

protected:
    // The spin box that edits the value, and the record's value it starts
    // with (the spin box keeps the form's).
    void Attach(QSpinBox* spin, int value);
    int Value() const;
    // Stores the value and shows it within the spin box's range, silently.
    void ShowValue(int value);

private:
    void Connect();
    void Disconnect();

    QSpinBox* m_spin = nullptr;
    int m_value = 0;
};
