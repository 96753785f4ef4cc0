#pragma once
// What the tests of the layer list's operations share: a list bound to a
// real view (with its undo stack) over a factory document, row selection,
// the names of the layers top first, and answers to the modal dialogs the
// operations open.

#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLayersListView.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>

#include <functional>

namespace LayerListOps
{
// The view is declared first so that the list lets go of it first.
struct Bound
{
    explicit Bound(KLDocumentInterface* document)
    {
        view.SetDocument(document);
        list.resize(300, 400);
        list.SetDocumentView(&view);
    }
    KLDocumentInterface* Document() const { return view.GetModel()->GetDocument(); }
    KeloUndoStack* Stack() const { return view.GetHistory(); }
    void Select(const QList<int>& rows)
    {
        QItemSelectionModel* selection = list.selectionModel();
        selection->clear();
        for (int row : rows)
            selection->select(list.model()->index(row, 0), QItemSelectionModel::Select);
    }
    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : list.selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    QStringList Names() const
    {
        QStringList names;
        for (uint index = 1; index < Document()->GetLayersCount(); ++index)
            names << Document()->GetLayerName(index);
        return names;
    }
    // The list's own main-menu action of that text (the actions of the
    // context menu belong to the menu).
    QAction* MenuAction(const QString& text) const
    {
        for (QAction* action : list.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
            if (action->text() == text)
                return action;
        return nullptr;
    }
    void Invoke(const char* slot) { QVERIFY(QMetaObject::invokeMethod(&list, slot)); }

    VNDocumentView view;
    KLLayersListView list;
};

// Once the next modal widget is up, runs answer on it.
inline void AnswerModal(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

// Clicks the modal widget's button whose text, without its mnemonic, is text.
inline void ClickButton(QWidget* modal, const QString& text)
{
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
        if (button->text().remove(QLatin1Char('&')) == text)
        {
            button->click();
            return;
        }
    QFAIL("No such button.");
}
} // namespace LayerListOps
