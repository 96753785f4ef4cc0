#pragma once
// The pop-up list of KLComboBox: a kit window with a title bar, the item list
// and a footer bar.

#include "KLWidget.h"

class KLComboBox;
class KLPopupItemArea;
class KLPopupWidgetPrivate;

class WIDGETKIT_EXPORT KLPopupWidget : public KLWidget
{
    Q_OBJECT
public:
    // The item list (moc takes no nested classes, so it is declared beside).
    using KLPopupItemArea = ::KLPopupItemArea;

    explicit KLPopupWidget(QWidget* parent = nullptr);
    ~KLPopupWidget() override;

signals:
    void CurrentIndexChanged(int oldIndex, int newIndex);
    void ItemDataChanged(int first, int last);
    void ItemClicked(int index);
    void ItemDoubleClicked(int index);

public slots:
    void SetCurrentIndex(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void OnClicked(const QModelIndex& index);
    void OnDoubleClicked(const QModelIndex& index);
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

private:
    friend class KLComboBox;
    friend class KLComboBoxPrivate;
    KLPopupWidgetPrivate* d;
};
