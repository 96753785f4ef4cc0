#pragma once
// A combo box of the kit: paints itself with the style's combo box control,
// draws its current item through a KLComboBoxItemDelegate and opens a kit
// pop-up with a title bar, the item list and a footer bar.

#include "widgetkit_export.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

class KLComboBoxItemDelegate;
class KLFooterBar;
class KLComboBoxPrivate;

class WIDGETKIT_EXPORT KLComboBox : public QWidget
{
    Q_OBJECT
public:
    explicit KLComboBox(QWidget* parent = nullptr);
    ~KLComboBox() override;

    int CurrentIndex() const;
    int GetItemCount() const;
    QVariant GetItemData(int index, int role) const;
    void SetItemData(int index, const QVariant& value, int role);
    // Indexes outside the list change nothing and emit nothing.
    void InsertItem(int index);
    void RemoveItem(int index);
    // Moves the item with its data to the top and makes it current.
    void RaiseItem(int index);
    void SetItemDelegate(KLComboBoxItemDelegate* delegate);
    KLComboBoxItemDelegate* GetItemDelegate() const;
    KLFooterBar* GetPopupFooter() const;
    void ShowPopupFooterBar();
    void HidePopupFooterBar();
    void SetPopupTitle(const QString& title);
    void ShowPopupTitleBar();
    void HidePopupTitleBar();
    QSize GetIconSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void CurrentIndexChanged(int oldIndex, int newIndex);
    void CurrentIndexChanged(int newIndex);
    void ItemDataChanged(int first, int last);
    void ItemRemoved(int index);
    void ItemInserted(int index);

public slots:
    void SetCurrentIndex(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void OnCurrentIndexChanged(int oldIndex, int newIndex);
    void OnItemClicked(int index);
    void OnItemDoubleClicked(int index);
    void OnItemDataChanged(int first, int last);

private:
    KLComboBoxPrivate* d;
};
