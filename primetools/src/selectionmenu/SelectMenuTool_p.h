#pragma once
// The Select menu's entries: select all, deselect, invert, the "Arrange
// Selection" submenu that moves the selection outline to an edge or the
// centre, and the two layer selection entries. Each change of the selection
// is one command on the view's undo stack; the entries follow the document's
// selection, its lock, the view's layer order block and the layer selection.

#include "MainMenuItem.h"

#include <QtCore/QItemSelection>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <set>

class IDocumentView;
class KLDocumentInterface;
class KeloCommand;
class KeloCommandData;
class QAction;
class QMenu;

class SelectionMenuToolPrivate : public QObject
{
    Q_OBJECT
public:
    explicit SelectionMenuToolPrivate(QObject* parent);
    ~SelectionMenuToolPrivate() override;

    bool SetDocumentView(IDocumentView* view);

    QList<int> GetMenuIds() const { return m_menuIds; }
    QList<QMenu*> GetMenus() const { return m_menus; }
    std::set<MainMenuItem> GetMenuItems() const { return m_menuItems; }

    // Called with the command's text just before a command is recorded; a
    // test throws from it to reach the error handling. GUI thread only.
    using RecordHook = std::function<void(const QString& text)>;
    static void SetRecordHook(const RecordHook& hook);

private slots:
    void SelectAll();
    void Deselect();
    void InvertSelection();
    void DocumentSelectionChanged();
    void DocumentLocked();
    void DocumentUnlocked();
    void AlignCenter();
    void AlignHorizontalCenter();
    void AlignVerticalCenter();
    void AlignLeft();
    void AlignRight();
    void AlignTop();
    void AlignBottom();
    void OnAllLayers();
    void OnDeselectLayers();
    void OnBlockLayerOrder(bool block);
    void OnLayersSelectionChanged(const QItemSelection& selected = QItemSelection(),
                                  const QItemSelection& deselected = QItemSelection());

private:
    Q_DISABLE_COPY(SelectionMenuToolPrivate)

    void CreateActions();
    void UpdateLayerActions();
    void PushAlignMove(const QPoint& move, const QString& text);
    // The document of the current view, or null after logging the state error.
    KLDocumentInterface* DocumentOrLog() const;
    // Pushes the command on the view's stack, or runs its redo and deletes it.
    void Record(std::unique_ptr<KeloCommand> command, KeloCommandData* data);
    // Runs one selection change: a std::exception is logged and shown, any
    // other exception logged, shown and thrown on; the wait cursor, when the
    // change set one, is taken back first.
    void RunChange(const QString& failure, const std::function<void()>& change);
    // Every selection entry and the submenu on or off.
    void EnableSelectionEntries(bool all, bool withSelection);
    void ConnectView(IDocumentView* view, bool connect);
    // The move that aligns the selection by the rule; no command for (0, 0).
    void Align(const std::function<QPoint(const QRect& selection, const QSize& canvas)>& rule, const QString& text);

    QList<int> m_menuIds;
    QList<QAction*> m_actions;
    QList<QMenu*> m_menus;
    std::set<MainMenuItem> m_menuItems;
    QMenu* m_arrangeMenu = nullptr;
    QAction* m_alignCenter = nullptr;
    QAction* m_alignHorizontalCenter = nullptr;
    QAction* m_alignVerticalCenter = nullptr;
    QAction* m_alignLeft = nullptr;
    QAction* m_alignRight = nullptr;
    QAction* m_alignTop = nullptr;
    QAction* m_alignBottom = nullptr;
    QAction* m_allLayers = nullptr;
    QAction* m_deselectLayers = nullptr;
    IDocumentView* m_view = nullptr;
    // The connections are undone on the objects they were made with.
    QPointer<QObject> m_connectedDocument;
    QPointer<QObject> m_connectedView;
    QPointer<QObject> m_connectedLayerSelection;
    bool m_waitCursor = false;
};
