#pragma once
// A row of widgets ordered by position numbers, painted with the style
// sheet's background; the row of KLToolBarContainer.

#include "widgetkit_export.h"

#include <QtWidgets/QWidget>

class KLOrderedRow;

class WIDGETKIT_EXPORT KLToolBarWidgetContainer : public QWidget
{
    Q_OBJECT
public:
    explicit KLToolBarWidgetContainer(QWidget* parent = nullptr);
    ~KLToolBarWidgetContainer() override;

    // Position -1 places after the last widget; false for a null or placed widget.
    bool Insert(QWidget* widget, int position);
    // The widget leaves the row; the others keep their columns until the next insertion.
    void Remove(QWidget* widget);
    QList<QWidget*> Widgets() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void OnWidgetDestroyed(QObject* object);

private:
    KLOrderedRow* m_row;
};
