#pragma once
// A compact tool strip: a row of buttons and widgets ordered by position,
// in a frame painted as a tool button with a menu that shows or hides each
// widget.

#include "widgetkit_export.h"

#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

class QAction;
class QToolButton;
class KLToolBarContainerPrivate;

class WIDGETKIT_EXPORT KLToolBarContainer : public QWidget
{
    Q_OBJECT
public:
    explicit KLToolBarContainer(QWidget* parent = nullptr);
    ~KLToolBarContainer() override;

    QAction* AddAction(const QIcon& icon, const QString& text, const QString& toolTip, int position);
    void AddAction(QAction* action, int position);
    QToolButton* AddButton(const QString& text, const QIcon& icon, const QString& toolTip, int position);
    // Adds the widget to the row and a checkable menu entry titled with its window title.
    void AddWidget(QWidget* widget, int position);
    // Takes the widget out of the row; its menu entry stays until it is destroyed.
    void RemoveWidget(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void OnMenuAboutToHide();
    void OnWidgetDestroyed(QObject* object);
    void OnActionDestroyed(QObject* object);
    void OnActionChanged();

private:
    KLToolBarContainerPrivate* d;
};
