#pragma once
// The editor of one part of a batch's output file names: the kind of text
// (original name, number, date, time, custom text or nothing) with the start
// number and digits of a number and the text of a custom part.

#include "KLBatchOutputSettings.h"

#include <QtWidgets/QWidget>

namespace Ui
{
class NamingTemplate;
}

class KLNamingTemplate : public QWidget
{
    Q_OBJECT
public:
    explicit KLNamingTemplate(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLNamingTemplate() override;

    KLBatchOutputSettings::NamingTemplate GetType() const;
    void SetType(KLBatchOutputSettings::NamingTemplate type);
    QString GetCustomString() const;
    void SetCustomString(const QString& text);
    int GetStartNumber() const;
    void SetStartNumber(int number);
    int GetDigitsCount() const;
    void SetDigitsCount(int count);

    // As if the number rows were shown and without the custom edit, so the
    // widget keeps its size whatever the type.
    QSize sizeHint() const override;

signals:
    void DataChanged();

public slots:
    void OnTypeChanged(int type);
    void OnCustomTextChanged(const QString& text);
    void OnNumberChanged(int number);
    void OnDigitsChanged(int digits);

private:
    Ui::NamingTemplate* m_pForm;
};
