#pragma once
// What the layers panel tests share: the panel bound to a real view over a
// factory document, its layer list and form widgets, and the selection of
// layer rows.

#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLayersListView.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "VNDocumentView.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

namespace LayersPanel
{
// The view is declared first so that the panel lets go of it first.
struct Bound
{
    explicit Bound(KLDocumentInterface* document)
    {
        view.SetDocument(document);
        panel.setDocumentView(&view);
        list = panel.findChild<KLLayersListView*>();
    }
    template <class T>
    T* Child(const char* name) const
    {
        return panel.findChild<T*>(QLatin1String(name));
    }
    QAbstractButton* Button(const char* name) const { return Child<QAbstractButton>(name); }
    QComboBox* Blend() const { return Child<QComboBox>("m_pBlendCombo"); }
    QSpinBox* Spin() const { return Child<QSpinBox>("m_pOpacitySpin"); }
    QSlider* Slider() const { return Child<QSlider>("m_pOpacitySlider"); }
    KLDocumentInterface* Document() const { return view.GetModel()->GetDocument(); }
    KeloUndoStack* Stack() const { return view.GetHistory(); }
    void Select(const QList<int>& rows)
    {
        QItemSelectionModel* selection = list->selectionModel();
        selection->clear();
        for (int row : rows)
            selection->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }

    VNDocumentView view;
    LayersWidget panel;
    KLLayersListView* list = nullptr;
};
} // namespace LayersPanel
