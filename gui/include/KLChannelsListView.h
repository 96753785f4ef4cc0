#pragma once
// The list of the channels panel: the channels model of the current document
// shown through the channel row delegate, main channels first, then the
// document's extra channels. It keeps its own row selection (Shift and Ctrl
// rules), toggles visibility by a click in the visibility column, binds each
// main channel's key to a shortcut, and runs the panel's four channel
// operations as undoable commands, reporting through four signals which of
// them are possible now.

#include "gui_export.h"

#include <QtCore/QPointer>
#include <QtWidgets/QListView>

class KLChannelDelegate;
class KLChannelModel;
class KLColorTransformBase;
class KLDocumentInterface;
class KLShortcut;
class KeloCommand;
class KeloCommandData;
class KeloUndoStack;
class QAction;
class QMenu;

class GUI_EXPORT KLChannelsListView : public QListView
{
    Q_OBJECT
public:
    explicit KLChannelsListView(QWidget* parent = nullptr);
    ~KLChannelsListView() override;

    // Where the channel commands go; without one each is carried out once.
    void SetHistory(KeloUndoStack* stack);
    // Not owned; handed to every delegate.
    void SetColorTransformation(KLColorTransformBase* transform);

    bool IsNewLayerAllow() const;
    bool IsSaveAsChannelAllow() const;
    bool IsDeleteAllow() const;
    bool IsLoadAsSelectionAllow() const;

    void setModel(QAbstractItemModel* model) override;

    // "New channel %1" with one more than the largest number found in the
    // names of the document's extra channels; empty without a document.
    QString NewChannelName() const;

public slots:
    void OnSetCanvasSize(const QSize& size);
    void OnLoadChannelAsSelection();
    void OnSaveSelectionAsChannel();
    void OnNewChannel();
    void OnDeleteCurrentChannel();

signals:
    void DeleteAllow(bool allow);
    void NewLayerAllow(bool allow);
    void SaveAsChannelAllow(bool allow);
    void LoadAsSelectionAllow(bool allow);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

protected slots:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private slots:
    void OnNoThumbnail(bool checked);
    void OnSmallThumbnail(bool checked);
    void OnMediumThumbnail(bool checked);
    void OnLargeThumbnail(bool checked);
    void OnCustomContextMenuRequested(const QPoint& pos);
    void OnChannelShortcut();
    void OnDocumentSelectionChanged();

private:
    KLChannelModel* ChannelModel() const;
    KLDocumentInterface* Document() const;
    // The model, or null with the log line when it has no document.
    KLChannelModel* ModelWithDocument() const;
    bool IsExtraChannel(const QModelIndex& index) const;
    void ReplaceDelegate(double ratio, int type);
    void ClearChannelShortcuts();
    void MakeChannelShortcuts();
    void EmitAllowances();
    void SelectIndex(const QModelIndex& index);
    void AddToSelection(const QModelIndex& index);
    void SelectContiguous(const QModelIndex& index);
    void SelectAsCurrent(const QModelIndex& index);
    void InsertChannel(int action, const QString& text);
    // Pushes the command with its data, or without a stack runs it once and
    // deletes both.
    void Run(KeloCommand* command, KeloCommandData* data, const QString& text);

    KLChannelDelegate* m_pDelegate;
    QMenu* m_pMenu;
    QAction* m_pNoThumbnail;
    QAction* m_pSmallThumbnail;
    QAction* m_pMediumThumbnail;
    QAction* m_pLargeThumbnail;
    QList<KLShortcut*> m_shortcuts;
    KLColorTransformBase* m_pTransform = nullptr;
    QPointer<KeloUndoStack> m_pHistory;
};
