#pragma once
// The system's tool bar: buttons, widgets, separators and spacers in one row,
// ordered by position numbers the callers give.

#include "widgetkit_export.h"

#include <QtWidgets/QToolBar>

class QToolButton;
class KLToolBarPrivate;

class WIDGETKIT_EXPORT KLToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit KLToolBar(const QString& title, QWidget* parent = nullptr);
    explicit KLToolBar(QWidget* parent = nullptr);
    ~KLToolBar() override;

    // Position -1 places after the last placed widget; equal positions keep
    // the order of adding.
    void AddWidget(QWidget* widget);
    void AddWidget(QWidget* widget, int position);
    void AddSeparator(int position);
    void AddSpacer(int position);
    QToolButton* AddButton(const QIcon& icon, const QString& toolTip);
    QToolButton* AddButton(const QString& text, const QIcon& icon, const QString& toolTip, int position);
    void AddAction(QAction* action);
    void AddAction(QAction* action, int position);
    QAction* AddAction(const QIcon& icon, const QString& text, const QString& toolTip);
    QList<QAction*> Actions() const;
    // Takes the widget out of the row; it is neither deleted nor reparented.
    void RemoveWidget(QWidget* widget);

private slots:
    void OnActionDestroyed(QObject* object);
    void OnTopLevelChanged(bool floating);

private:
    KLToolBarPrivate* d;
};
