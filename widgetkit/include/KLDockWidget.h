#pragma once
// A dock widget of the kit's look: a KLTitleBar with the title and a hide
// button, named containers around the hosted widget, a footer bar and, while
// floating, a 3-pixel frame with resize cursors.

#include "widgetkit_export.h"

#include <QtWidgets/QDockWidget>

class KLFooterBar;
class KLTitleBar;
class KLDockWidgetPrivate;

class WIDGETKIT_EXPORT KLDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit KLDockWidget(const QString& title, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit KLDockWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLDockWidget() override;

    // Hosts `widget` (the previous one is deleted later); none only removes.
    void SetWidget(QWidget* widget);
    QWidget* GetWidget() const;
    KLTitleBar* TitleBar() const;
    // Hidden until a caller shows it and fills its Content().
    KLFooterBar* FooterBar() const;
    void SetTitle(const QString& title);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnTopLevelChanged(bool isFloating);

private:
    KLDockWidgetPrivate* d;
};
