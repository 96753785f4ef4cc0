#pragma once
// The title bar of the kit's frameless windows: icon, title, buttons on the
// left and right and a row of widgets below, over a styled background.

#include "widgetkit_export.h"

#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

class QToolButton;
class KLTitleBarPrivate;

class WIDGETKIT_EXPORT KLTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit KLTitleBar(QWidget* parent = nullptr);
    ~KLTitleBar() override;

    QToolButton* AddButton(Qt::Alignment alignment, const QString& toolTip);
    QToolButton* AddButton(const QIcon& icon, Qt::Alignment alignment, const QString& toolTip);
    // Qt::AlignBottom: next row of the bottom layout; Qt::AlignLeft: next
    // column from the left; other non-zero values: next column from the right
    // inwards; 0: not placed in a layout.
    void AddWidget(QWidget* widget, Qt::Alignment alignment);
    void SetTitle(const QString& title);
    // A null icon hides the icon label.
    void SetIcon(const QIcon& icon);
    void SetContentsMargins(int left, int top, int right, int bottom);
    // Moves labels, buttons and added widgets onto `background`, which takes
    // the place (and the object name) of the current background widget.
    void ReplaceBackground(QWidget* background);

signals:
    void DoubleClicked(Qt::MouseButton button);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    KLTitleBarPrivate* d;
};
