#pragma once
// The settings page of the colour theme and the interface language.
// Its form and stored values come with the page's own work; until then it
// is an empty page.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class GUI_EXPORT KLAppearanceWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KLAppearanceWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void Accept();
    void Reject();
};
