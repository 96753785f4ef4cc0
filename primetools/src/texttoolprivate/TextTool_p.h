#pragma once
// The text tool. A left press on the document opens an edit: on the selected
// text layer when the press falls on its area (grown by 5 view pixels), else
// on a new text layer made at the press point. The user then types into the
// layer in place, with a caret, and applies (Enter, the apply button) or
// cancels (Escape, the cancel button) the edit; applying leaves one undo
// step, cancelling none. While an edit is open the tool holds the document
// lock, the application shortcuts are off and the view's layer order, path
// order and styling are blocked; every way out gives them back.
//
// Outside an edit the option bar restyles the selected text layer: font
// family, size, bold, italic, underline, strike-through, anti-aliasing,
// colour and warp. A run of such changes to one layer, with no other command
// on that document's undo stack in between, is one delayed "Change text
// layer" step. The bar follows the selected text layer without changing it.
//
// The option bar's own operations live in TextToolBar.cpp, the restyling in
// TextToolRestyle.cpp and the edit in TextToolEdit.cpp.

#include "KLImageHelper.h"
#include "KLViewToolBase.h"
#include "TextDeformation.h"

#include <QtCore/QItemSelection>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <memory>

namespace Ui
{
class TextToolBarWidget;
} // namespace Ui

class KLDocumentInterface;
class KeloUndoStack;
class PathStrokeItem;
class QBrush;
class QGraphicsScene;
class QItemSelectionModel;
class QKeyEvent;
class TextLayerChangeCommandData;

class TextToolPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit TextToolPrivate(QObject* parent);
    ~TextToolPrivate() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void SaveSettings() override;
    void LoadSettings() override;
    QWidget* GetToolBar() override;
    OToolBoxButton* GetToolButton() override;
    int GetToolButtonPosition() override;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

public:
    // During an edit asks whether to apply, cancel or stay.
    bool IsAllowChange() override;

    // The option bar. Setting a control runs the tool's slots only while
    // the bar is connected.
    void SetFontFamily(const QString& name);
    void SetFontSize(int size);
    void SetTextColor(const QColor& colour);
    QFont BuildFont() const;
    void ConnectToolBar();
    void DisconnectToolBar();

    bool IsEditing() const;
    // The caret of the open edit, in UTF-16 units of its text.
    int GetCaret() const;

signals:
    void EditEnter();
    void EditLeave();
    void TextHoverEnter();
    void TextHoverLeave();

public slots:
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnDocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void OnWantToClose(KLDocumentInterface* pDoc);
    void OnEditEnter();
    void OnEditLeave();
    void OnCommit();
    void OnCancel();
    void OnStackIndexChanged(int index);
    void OnDocumentAboutToClose(KLDocumentInterface* pDocument);
    void OnBold(bool on);
    void OnItalic(bool on);
    void OnUnderline(bool on);
    void OnStrikeThrough(bool on);
    void OnFamilyChanged(int index);
    void OnAntialiasing(bool on);
    void OnTextColor();
    void OnWarp();
    void OnSizeTextChanged(const QString& text);
    void OnTextSizeEditFinished();
    void OnTextLayerChanged(uint layerID);
    void OnDeformationChanged();
    void OnTextHoverEnter();
    void OnTextHoverLeave();

private:
    Q_DISABLE_COPY(TextToolPrivate)

    // The open restyling step of one document: the layer it records and the
    // stack it went to.
    struct ChangeGroup
    {
        int layerIndex = -1;
        QPointer<KeloUndoStack> stack;
        QPointer<KLDocumentInterface> document;
    };

    // The bar's form while its widget lives, else null.
    Ui::TextToolBarWidget* Bar() const;
    int StyleBits() const;
    void SetStyleButtons(int bits);
    static int DefaultFontSize();

    // Scene events.
    bool ShortcutOverride(QKeyEvent* event);
    bool KeyPress(QKeyEvent* event);
    void LeftPress(const QPointF& point);
    void TrackHover(const QPointF& point);

    // The selected layer's index when it is a text layer of the current
    // document, else -1.
    int SelectedTextLayer() const;
    // The layer's rectangle grown by 5 view pixels contains the point.
    bool InLayerArea(int index, const QPointF& point) const;

    // The edit.
    bool StartEditing(const QPointF& point);
    void PlaceCaret(const QPointF& point);
    void ShowCaret(int position);
    void RemoveCaret();
    void InsertKeyText(const QString& text);
    void DeleteBackward();
    void DeleteForward();
    void WriteEditText();
    void TakeSnapshot(KLDocumentInterface* document, int index);
    // Writes the snapshot back into the layer and draws it again.
    void RestoreSnapshot(KLDocumentInterface* document, int index);
    void CommitNewLayer(KLDocumentInterface* document, int index, KeloUndoStack* stack);
    // 0x4000 apply, 0x10000 leave without applying, anything else stay.
    int AskLeaveEditing(const QString& leaveText);
    void CreateTextLayerInDocument(int index, const QString& name, const QFont& font, const QBrush& brush,
                                   const QPoint& position, const TextDeformation& deformation, bool antialiasing,
                                   uint blendMode);

    // Selection operations, each without acting on its own changes.
    void SelectLayer(int index);
    void SelectAfterRemove(int index);
    void RestoreSelection();
    void FollowSelection(bool on);

    // Restyling.
    void Restyle();
    void BeginChangeCommand();
    void ForgetChangeGroup(KLDocumentInterface* document);
    void ApplyFontToLayer();
    void ApplyColorToLayer();
    void ApplyDeformation(const TextDeformation& deformation);
    TextDeformation GetLayerDeformation(int index) const;
    void SyncToolBar();
    void RedrawTextLayer();

    QPointer<OToolBoxButton> m_toolButton;
    // Guarded: the managers that show the bar may dispose of it first.
    QPointer<QWidget> m_toolBar;
    std::unique_ptr<Ui::TextToolBarWidget> m_bar;
    QList<QMetaObject::Connection> m_barLinks;

    int m_editing = 0;
    int m_editExisting = 0;
    QPointF m_anchor;
    int m_caret = 0;
    QString m_text;
    KLImageHelper m_renderer;
    QList<PathStrokeItem*> m_caretItems;
    QPointer<QGraphicsScene> m_caretScene;
    QMap<KLDocumentInterface*, ChangeGroup> m_changeGroups;
    std::unique_ptr<TextLayerChangeCommandData> m_snapshot;
    QList<int> m_savedSelection;
    QColor m_color = QColor(Qt::transparent);
    bool m_hover = false;
    // A Delete shortcut override removed a character; the key press that
    // follows it removes none.
    bool m_deleteOverridden = false;

    // What the tool follows and what an edit blocked, so that each is given
    // back where it was taken.
    QPointer<QItemSelectionModel> m_layerSelection;
    QPointer<KLDocumentInterface> m_followedDocument;
    QPointer<KLDocumentInterface> m_editDocument;
    QPointer<VNDocumentView> m_editView;
};
