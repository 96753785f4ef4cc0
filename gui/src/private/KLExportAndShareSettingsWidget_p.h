#pragma once
// The private part of the export and share page: the form, the Delete actions
// of the two lists and the editing both lists share, described per list.

#include "KLExportAndShareSettingsWidget.h"
#include "ui_KLExportAndShareSettingsWidget.h"

#include <QtGui/QStandardItemModel>

#include <functional>

class QAction;

class KLExportAndShareSettingsWidget::Private
{
public:
    // Lets rows be reordered by dragging: drops only between rows, no editing.
    class StandardItemModel : public QStandardItemModel
    {
    public:
        using QStandardItemModel::QStandardItemModel;
        Qt::ItemFlags flags(const QModelIndex& index) const override;
    };

    // What tells the dimensions list and the sizes list apart.
    struct List
    {
        QListView* view = nullptr;
        QPushButton* edit = nullptr;
        QPushButton* remove = nullptr;
        QAction* deleteAction = nullptr;
        std::function<QString(const QVariant&)> text;
        // New rows go before the first row with a greater key.
        std::function<qint64(const QVariant&)> orderKey;
        // Runs the input dialog, preset unless invalid; invalid when cancelled.
        std::function<QVariant(const QString& title, const QVariant& preset)> ask;
        QString addTitle;
        QString editTitle;
        QString removeTitle;
        QString duplicateText;
        QString removeText;
    };

    QStandardItemModel* NewModel(const QString& header);
    static QAction* NewDeleteAction(QListView* view, QPushButton* button);
    static void InsertRow(QStandardItemModel* model, int row, const QVariant& value, const QString& text);
    static List NewList(QListView* view, QPushButton* edit, QPushButton* remove, QAction* deleteAction);
    List Resolutions();
    List Sizes();
    static int FindRow(const QAbstractItemModel* model, const QVariant& value);
    // The one selected row; -1 when none or several are selected.
    static int SelectedRow(const List& list);
    void WarnDuplicate(const List& list, const QVariant& value);
    void Add(const List& list);
    void Edit(const List& list);
    void Remove(const List& list);
    static void SelectionChanged(const List& list);

    KLExportAndShareSettingsWidget* owner = nullptr;
    Ui::ExportAndShare form;
    QAction* deleteResolution = nullptr;
    QAction* deleteSize = nullptr;
};
