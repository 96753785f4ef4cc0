#pragma once
// A bar with one content widget, put under dock contents and combo box pop-ups.

#include "widgetkit_export.h"

#include <QtWidgets/QWidget>

class WIDGETKIT_EXPORT KLFooterBar : public QWidget
{
    Q_OBJECT
public:
    explicit KLFooterBar(QWidget* parent = nullptr);
    ~KLFooterBar() override;

    // The widget callers fill; named "KLFOOTERBARCONTENT" for the style sheet.
    QWidget* Content() const;

private:
    QWidget* m_content;
};
