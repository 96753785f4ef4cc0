#pragma once
// The page that manages the stored style presets outside any document.
// Its form and stored values come with the page's own work; until then it
// is an empty page.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class GUI_EXPORT KLStyleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KLStyleWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
};
