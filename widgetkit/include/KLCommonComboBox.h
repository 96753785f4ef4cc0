#pragma once
// The system's plain combo box: a QComboBox whose drop-down list is a plain
// QListView, so that the theme's style sheet applies to its items.

#include "widgetkit_export.h"

#include <QtWidgets/QComboBox>

class WIDGETKIT_EXPORT KLCommonComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit KLCommonComboBox(QWidget* parent = nullptr);
    ~KLCommonComboBox() override;
};
