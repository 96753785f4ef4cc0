#pragma once
// The settings page of the colour theme and the interface language. Both are
// stored in Accept and take effect after the program restarts, which the page
// tells the user once for each on the first change.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class KLAppearanceWidgetPrivate;

class GUI_EXPORT KLAppearanceWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KLAppearanceWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLAppearanceWidget() override;

public slots:
    void Accept();
    void Reject();

private slots:
    void OnDarkToggled(bool checked);
    void OnLightToggled(bool checked);
    void OnLanguageChanged(int index);

private:
    KLAppearanceWidgetPrivate* const d;
};
