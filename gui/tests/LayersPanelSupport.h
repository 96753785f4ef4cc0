#pragma once
// What the layers panel tests share: the panel bound to a real view over a
// factory document, its layer list and form widgets, the selection of
// layer rows, and a square path made the panel's current path.

#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLayersListView.h"
#include "KLPathsListModel.h"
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

// A closed square path, as the path tools record it.
inline KLPath SquarePath(const QRect& square)
{
    KLPathNodes nodes;
    nodes.append(KLPathElement(square.topLeft(), KLPathElement::ElementType(0)));
    nodes.append(KLPathElement(QPointF(square.right() + 1, square.top()), KLPathElement::ElementType(1)));
    nodes.append(KLPathElement(QPointF(square.right() + 1, square.bottom() + 1), KLPathElement::ElementType(1)));
    nodes.append(KLPathElement(QPointF(square.left(), square.bottom() + 1), KLPathElement::ElementType(1)));
    nodes.append(KLPathElement(square.topLeft(), KLPathElement::ElementType(1)));
    KLPath path;
    path.append(qMakePair(nodes, int(KLPathsListModel::Add)));
    return path;
}

// The panel also showing the document's paths.
struct PathBound : Bound
{
    explicit PathBound(KLDocumentInterface* document)
        : Bound(document)
    {
        panel.setPathsModel(document->GetPathListModel(), view.GetPathSelection());
    }
    // The top layer, or its mask, selected and the first path made current.
    void Target(bool mask)
    {
        Select({0});
        view.GetModel()->SetLayerSelected(0, !mask);
        view.GetModel()->SetMaskSelected(0, mask);
        view.GetPathSelection()->setCurrentIndex(Document()->GetPathListModel()->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current |
                                                     QItemSelectionModel::Rows);
    }
};
} // namespace LayersPanel
