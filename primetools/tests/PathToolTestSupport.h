#pragma once
// Fixtures of the path tool tests: the path tool in its adaptor over a shown
// document view with stored values kept in a map, its sub-tools and form,
// the paths model and path selection of the view, and path comparisons.

#include "KLPathsListModel.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "OToolBoxButton.h"
#include "ViewToolMouseSupport.h"
#include "pathtoolsprivate/PathSubToolBase.h"
#include "pathtoolsprivate/PathToolSettings.h"
#include "pathtoolsprivate/PathTool_p.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAction>
#include <QtWidgets/QToolButton>

#include <cmath>

// Test data rows carry outlines.
Q_DECLARE_METATYPE(QPainterPath)

namespace PathToolTest
{
// The stored values of one test, in a map in place of the user values.
struct StoredValues
{
    StoredValues() { PathToolSettings::SetStore(&values); }
    ~StoredValues() { PathToolSettings::SetStore(nullptr); }
    StoredValues(const StoredValues&) = delete;
    StoredValues& operator=(const StoredValues&) = delete;
    QVariantMap values;
};

// The path tool over a shown 200 x 150 view, its settings loaded from the
// stored values given.
struct PathBench
{
    explicit PathBench(const QVariantMap& stored = QVariantMap(), const QSize& size = QSize(200, 150))
    {
        store.values = stored;
        bench.reset(new ViewToolMouse::ToolBench<PathToolPrivate>(size));
        bench->tool->LoadSettings();
    }
    ~PathBench() { bench.reset(); }
    PathBench(const PathBench&) = delete;
    PathBench& operator=(const PathBench&) = delete;

    PathToolPrivate* Tool() const { return bench->tool; }
    QWidget* Bar() const { return Tool()->GetToolBar(); }
    template <class T = QToolButton>
    T* Find(const char* name) const
    {
        return Bar()->findChild<T*>(QLatin1String(name));
    }
    VNDocumentView* View() const { return bench->shown->View(); }
    ViewToolMouse::ShownView& Shown() const { return *bench->shown; }
    KLDocumentInterface* Document() const { return bench->shown->document; }
    KLPathsListModel* Paths() const { return Document()->GetPathListModel(); }
    QItemSelectionModel* PathSelection() const { return View()->GetPathSelection(); }
    KeloUndoStack* Stack() const { return View()->GetHistory(); }
    // Presses a group button as the user does.
    void PressGroup(OToolBoxButton* button) const { emit button->LMousePressed(button); }
    // Makes the sub-tool current through its action, as its menu entry does.
    void Choose(PathSubToolBase* tool) const
    {
        OToolBoxButton* button = Tool()->GetPathsList().contains(tool) ? Tool()->GetPathsButton()
                                                                        : Tool()->GetShapesButton();
        button->setDefaultAction(tool->GetAction());
        PressGroup(button);
    }
    static void Key(int key, bool press)
    {
        if (press)
            emit KeloAppKeyHook::instance()->KeyPressed(key);
        else
            emit KeloAppKeyHook::instance()->KeyReleased(key);
    }

    StoredValues store;
    std::unique_ptr<ViewToolMouse::ToolBench<PathToolPrivate>> bench;
};

// The points of the path's elements, rounded to 1e-6.
inline QList<QPointF> PathPoints(const QPainterPath& path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
    {
        const QPainterPath::Element element = path.elementAt(i);
        points << QPointF(std::round(element.x * 1e6) / 1e6, std::round(element.y * 1e6) / 1e6);
    }
    return points;
}

inline bool NearlyEqual(const QRectF& a, const QRectF& b, double tolerance = 1e-6)
{
    return std::abs(a.left() - b.left()) < tolerance && std::abs(a.top() - b.top()) < tolerance &&
           std::abs(a.right() - b.right()) < tolerance && std::abs(a.bottom() - b.bottom()) < tolerance;
}
} // namespace PathToolTest
