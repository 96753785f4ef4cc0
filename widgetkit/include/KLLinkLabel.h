#pragma once
// A push button that looks and acts like a one-line text link, elided at the
// right when space is short, with extra data per role.

#include "widgetkit_export.h"

#include <QtWidgets/QPushButton>

class KLLinkLabelPrivate;

class WIDGETKIT_EXPORT KLLinkLabel : public QPushButton
{
    Q_OBJECT
public:
    explicit KLLinkLabel(QWidget* parent = nullptr);
    ~KLLinkLabel() override;

    void SetText(const QString& text);
    QString GetText() const;
    void SetData(const QVariant& value, int role);
    QVariant GetData(int role) const;

    QSize sizeHint() const override;

signals:
    void TextChanged();
    void TextChanged(const QString& text);
    void DataChanged(int role);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    KLLinkLabelPrivate* d;
};
