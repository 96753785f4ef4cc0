/*
 * Connects the text tool to its surroundings: it makes the button and cursor, stores and reloads
 * the option bar's values, turns scene events into edit operations and follows the current view.
 * Scene events enter through eventFilter; a left press opens an edit or moves its caret, while
 * keys act only as long as m_editing is set. The caret position and m_text are counted in UTF-16
 * units, so key handling steps over surrogate pairs as a whole. When the view changes, an open
 * edit is committed first, and only then are the selection and document connections moved from the
 * old view to the new one.
 */
#include "TextTool_p.h"

#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "OToolBoxButton.h"
#include "TextLayerChangeCommandData.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNIconHelper.h"
#include "ui_TextToolBarWidget.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QFontInfo>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QAction>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

namespace
{
const char* const kTextActiveKey = "TextTool/Active";
const char* const kTextFamilyKey = "TextTool/Font/Family";
const char* const kTextSizeKey = "TextTool/Font/Size";
const char* const kTextStyleKey = "TextTool/Font/Style";
const char* const kTextColorKey = "TextTool/Color";
const char* const kTextAntialiasingKey = "TextTool/Antialiasing";

// A stored size: a whole number from 1 to 300, else the fallback.
int TextStoredSize(const QVariant& stored, int fallback)
{
    bool ok = false;
    // " 12 " gives 12, while "0", "301", "12.5" and an empty value give the fallback.
    const int size = stored.toString().trimmed().toInt(&ok, 10);
    return ok && size >= 1 && size <= 300 ? size : fallback;
}
} // namespace

TextToolPrivate::TextToolPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
    , m_snapshot(new TextLayerChangeCommandData)
{
    connect(this, &TextToolPrivate::EditEnter, this, &TextToolPrivate::OnEditEnter);
    connect(this, &TextToolPrivate::EditLeave, this, &TextToolPrivate::OnEditLeave);
    connect(this, &TextToolPrivate::TextHoverEnter, this, &TextToolPrivate::OnTextHoverEnter);
    connect(this, &TextToolPrivate::TextHoverLeave, this, &TextToolPrivate::OnTextHoverLeave);
    // Told while the old handle still wraps the old view, so that an open
    // edit ends on the document it was made on.
    connect(this, &KLViewToolBase::OnDocumentViewChange, this, &TextToolPrivate::OnDocumentViewChangedSlot);
    // The bar and the Warp button follow the new view once the base holds it.
    connect(this, &KLViewToolBase::OnDocumentViewChanged, this,
            [this] { OnSelectionChanged(QItemSelection(), QItemSelection()); });
}

// Has to be defined where TextLayerChangeCommandData and Ui::TextToolBarWidget are complete types,
// because the unique_ptr members delete them here and the header only declares them.
TextToolPrivate::~TextToolPrivate()
{
    // An edit still open gives back its shortcuts, blocks and caret; the
    // base gives back the document lock.
    if (m_editing)
    {
        // OnEditLeave is called directly and EditLeave is not emitted, so other listeners hear
        // nothing from a tool that is being destroyed.
        m_editing = 0;
        OnEditLeave();
    }
    // Done before the widgets go, so that deleting them cannot run the tool's slots. Both pointers
    // are QPointers: a widget already disposed of elsewhere reads as null, and deleting null does
    // nothing.
    DisconnectToolBar();
    delete m_toolBar;
    delete m_toolButton;
}

// Widgets, cursor and settings -----------------------------------------------

QWidget* TextToolPrivate::GetToolBar()
{
    return m_toolBar;
}

OToolBoxButton* TextToolPrivate::GetToolButton()
{
    return m_toolButton;
}

int TextToolPrivate::GetToolButtonPosition()
{
    return 14;
}

void TextToolPrivate::CreateToolWidget()
{
}

void TextToolPrivate::CreateToolButton()
{
    // Made without a parent, so the destructor deletes it unless something else has done so
    // before.
    m_toolButton = new OToolBoxButton(nullptr);
    connect(m_toolButton, &OToolBoxButton::LMousePressed, this, &TextToolPrivate::ToolBoxButtonPressed);
    connect(m_toolButton, &OToolBoxButton::RMousePressed, this, &TextToolPrivate::ToolBoxButtonPressed);
    m_toolButton->SetShortcut(QKeySequence(Qt::Key_T));
    auto* action = new QAction(tr("Text tool"), parent());
    action->setCheckable(true);
    action->setIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:tool-bar-text.png")));
    action->setChecked(true);
    m_toolButton->setDefaultAction(action);
    m_toolButton->setChecked(false);
}

QCursor TextToolPrivate::GetToolCursor()
{
    // Hover is tested before the edit: during an edit the pointer still changes over the layer's
    // area, and the editing cursor shows only outside it.
    if (m_hover)
        return QCursor(QPixmap(QStringLiteral("theme:edit_text_cursor.png")), 12, 12);
    if (m_editing)
        return QCursor(QPixmap(QStringLiteral("theme:text_cursor_editing.png")), 7, 12);
    return QCursor(QPixmap(QStringLiteral("theme:text_cursor.png")), 0, 0);
}

int TextToolPrivate::DefaultFontSize()
{
    const int size = QFont().pointSize();
    // QFont reports -1 when its size was set in pixels; QFontInfo then gives the point size of the
    // font really used.
    return size == -1 ? QFontInfo(QFont()).pointSize() : size;
}

void TextToolPrivate::SaveSettings()
{
    VNActivateAction* action = GetActivateAction();
    Ui::TextToolBarWidget* bar = Bar();
    // Nothing is stored unless both the action and the bar exist, so the settings are not half
    // written.
    if (!action || !bar)
        return;
    VNApplication::SetUserValue(QLatin1String(kTextActiveKey), action->IsChecked());
    // Without a current entry the family stored earlier is kept instead of being replaced by an
    // empty name.
    if (bar->m_pFontFamily->currentIndex() >= 0)
        VNApplication::SetUserValue(QLatin1String(kTextFamilyKey), bar->m_pFontFamily->currentData().toString());
    // Text that is no number is stored as 0, which TextStoredSize rejects on loading in favour of
    // the default size.
    VNApplication::SetUserValue(QLatin1String(kTextSizeKey), bar->m_pFontSize->currentText().toInt());
    VNApplication::SetUserValue(QLatin1String(kTextStyleKey), StyleBits());
    VNApplication::SetUserValue(QLatin1String(kTextColorKey), m_color);
    VNApplication::SetUserValue(QLatin1String(kTextAntialiasingKey), bar->m_pAliasing->isChecked());
}

void TextToolPrivate::LoadSettings()
{
    VNActivateAction* action = GetActivateAction();
    Ui::TextToolBarWidget* bar = Bar();
    if (!action || !bar)
        return;
    SetFontFamily(VNApplication::GetUserValue(QLatin1String(kTextFamilyKey), QFont().family()).toString());
    const int fallback = DefaultFontSize();
    SetFontSize(TextStoredSize(VNApplication::GetUserValue(QLatin1String(kTextSizeKey), fallback), fallback));
    // Keeps the four style bits that SetStyleButtons is given elsewhere; a stored 19 (binary
    // 10011) becomes 3, bold and italic.
    SetStyleButtons(VNApplication::GetUserValue(QLatin1String(kTextStyleKey), 0).toInt() & 0xF);
    const QColor colour =
        VNApplication::GetUserValue(QLatin1String(kTextColorKey), QColor(Qt::black)).value<QColor>();
    // A stored value that does not convert to a colour arrives as an invalid QColor and is
    // replaced by black.
    SetTextColor(colour.isValid() ? colour : QColor(Qt::black));
    bar->m_pAliasing->setChecked(VNApplication::GetUserValue(QLatin1String(kTextAntialiasingKey), true).toBool());
    const bool active = VNApplication::GetUserValue(QLatin1String(kTextActiveKey), false).toBool();
    // Action and button are set from the same value, so that they agree after loading.
    action->SetChecked(active);
    if (m_toolButton)
        m_toolButton->setChecked(active);
}

bool TextToolPrivate::IsEditing() const
{
    return m_editing != 0;
}

int TextToolPrivate::GetCaret() const
{
    return m_caret;
}

// Scene events ------------------------------------------------------------------

bool TextToolPrivate::eventFilter(QObject* watched, QEvent* event)
{
    // Only events of the current view's scene are handled here; the rest, and all events while
    // there is no view, go to the base class.
    IDocumentView* handle = GetDocumentView();
    QGraphicsScene* scene = handle ? handle->GetScene() : nullptr;
    if (!scene || watched != scene)
        return KLViewToolBase::eventFilter(watched, event);
    switch (event->type())
    {
    // Key events return the handlers' result directly and do not reach the base class, whereas
    // mouse moves are only observed and passed on.
    case QEvent::ShortcutOverride:
        return ShortcutOverride(static_cast<QKeyEvent*>(event));
    case QEvent::KeyPress:
        return KeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::GraphicsSceneMousePress:
    {
        auto* press = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (press->button() == Qt::LeftButton)
            LeftPress(press->scenePos());
        // Every press stays with this tool.
        return true;
    }
    case QEvent::GraphicsSceneMouseMove:
        TrackHover(static_cast<QGraphicsSceneMouseEvent*>(event)->scenePos());
        break;
    default:
        break;
    }
    return KLViewToolBase::eventFilter(watched, event);
}

bool TextToolPrivate::ShortcutOverride(QKeyEvent* event)
{
    if (!m_editing || !event->matches(QKeySequence::Delete))
        return false;
    // The character is removed here already, and the flag tells the key press that follows an
    // accepted override not to remove another. With "abc" and the caret at 1, Delete leaves "ac";
    // without the flag the second event would leave "a".
    DeleteForward();
    m_deleteOverridden = true;
    event->accept();
    return true;
}

bool TextToolPrivate::KeyPress(QKeyEvent* event)
{
    if (!m_editing)
        return false;
    // Taken and cleared on each key press of an edit, whatever the key, so a flag left over from
    // one Delete lasts no longer than the next key.
    const bool deleteOverridden = m_deleteOverridden;
    m_deleteOverridden = false;
    const int key = event->key();
    const int length = m_text.size();
    // A surrogate pair is one character for the caret.
    const bool pairBefore = m_caret >= 2 && m_caret <= length && m_text.at(m_caret - 1).isLowSurrogate() &&
                            m_text.at(m_caret - 2).isHighSurrogate();
    // The bounds check keeps at(m_caret + 1) inside the text. For "a" followed by one emoji the
    // length is 3: Right moves the caret from 1 to 3 and Left takes it back to 1, never between
    // the two halves.
    const bool pairAt = m_caret >= 0 && m_caret + 1 < length && m_text.at(m_caret).isHighSurrogate() &&
                        m_text.at(m_caret + 1).isLowSurrogate();
    // Keys from 32 up to just below Key_Escape, where Qt's codes for non-character keys begin,
    // insert their text. Only Ctrl on its own is turned away, so AltGr characters, which Windows
    // reports as Ctrl+Alt, can still be typed.
    if (key == Qt::Key_Enter || key == Qt::Key_Return)
        OnCommit();
    else if (key == Qt::Key_Escape)
        OnCancel();
    else if (key >= 32 && key < Qt::Key_Escape && event->modifiers() != Qt::ControlModifier)
        InsertKeyText(event->text());
    else if (key == Qt::Key_Backspace)
        DeleteBackward();
    else if (key == Qt::Key_Delete)
    {
        if (!deleteOverridden)
            DeleteForward();
    }
    else if (key == Qt::Key_Left && m_caret > 0)
    {
        m_caret -= pairBefore ? 2 : 1;
        ShowCaret(m_caret);
    }
    else if (key == Qt::Key_Right && m_caret < length)
    {
        m_caret += pairAt ? 2 : 1;
        ShowCaret(m_caret);
    }
    else if (key == Qt::Key_End && m_caret < length)
    {
        // The end is the position after the last unit, so the caret ranges from 0 to length
        // inclusive.
        m_caret = length;
        ShowCaret(m_caret);
    }
    else if (key == Qt::Key_Home)
    {
        m_caret = 0;
        ShowCaret(m_caret);
    }
    // Every key press of an edit stays with it, also one that changes nothing.
    return true;
}

// The first press both opens the edit and puts the caret at the point; later presses only move the
// caret. If no edit could be started, the press has no effect.
void TextToolPrivate::LeftPress(const QPointF& point)
{
    if (!m_editing && !StartEditing(point))
        return;
    PlaceCaret(point);
}

int TextToolPrivate::SelectedTextLayer() const
{
    KLDocumentInterface* document = GetDocument();
    const int index = GetSelectedLayerIndex();
    // Index 0 is refused as well as a missing selection, and the upper bound guards against an
    // index beyond the current layers. Callers may therefore use any result other than -1 without
    // further checks.
    if (!document || index < 1 || index >= int(document->GetLayersCount()))
        return -1;
    return document->GetLayerType(uint(index)) == KLDocumentInterface::TextLayer ? index : -1;
}

bool TextToolPrivate::InLayerArea(int index, const QPointF& point) const
{
    KLDocumentInterface* document = GetDocument();
    if (!document || index < 1)
        return false;
    VNDocumentView* view = GetView();
    // The point is in scene units, so the margin is divided by the zoom: 2.5 units at scale 2, 10
    // units at scale 0.5. A missing view or a scale of 0 counts as 1, which avoids dividing by
    // zero.
    const double scale = view && view->GetScale() > 0 ? view->GetScale() : 1.0;
    const double margin = 5.0 / scale;
    return QRectF(document->GetLayerOffset(uint(index))).adjusted(-margin, -margin, margin, margin).contains(point);
}

void TextToolPrivate::TrackHover(const QPointF& point)
{
    if (GetSelectedLayerIndexes().size() != 1)
        return;
    const int index = SelectedTextLayer();
    const bool inside = index > 0 && InLayerArea(index, point);
    // The signals are sent only when the pointer crosses the border, not on each move. m_hover
    // changes first, so that GetToolCursor already sees the new state when the slot updates the
    // cursor.
    if (inside && !m_hover)
    {
        m_hover = true;
        emit TextHoverEnter();
    }
    else if (!inside && m_hover)
    {
        m_hover = false;
        emit TextHoverLeave();
    }
}

void TextToolPrivate::OnTextHoverEnter()
{
    UpdateCursor();
}

void TextToolPrivate::OnTextHoverLeave()
{
    UpdateCursor();
}

// View changes ------------------------------------------------------------------

void TextToolPrivate::OnDocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView)
{
    Q_UNUSED(oldDocumentView)
    // The handle still wraps the old view: an open edit is applied there, so
    // no key reaches another document.
    if (m_editing)
        OnCommit();
    // Must run before m_layerSelection is replaced, as it disconnects whatever that member points
    // to.
    FollowSelection(false);
    if (m_followedDocument)
    {
        // These four signals have to match the four connected below; one left out here would let
        // the old document go on changing the bar. If that document is gone, the pointer is null
        // and Qt has dropped the connections itself.
        disconnect(m_followedDocument, &KLDocumentInterface::LayerFontChanged, this,
                   &TextToolPrivate::OnTextLayerChanged);
        disconnect(m_followedDocument, &KLDocumentInterface::LayerBrushChanged, this,
                   &TextToolPrivate::OnTextLayerChanged);
        disconnect(m_followedDocument, &KLDocumentInterface::LayerDataChanged, this,
                   &TextToolPrivate::OnTextLayerChanged);
        disconnect(m_followedDocument, &KLDocumentInterface::LayerTextDeformationChanged, this,
                   &TextToolPrivate::OnTextLayerChanged);
    }
    // Taken from the argument, because GetDocumentView still gives the old view here. A null view
    // leaves both followed pointers null, and nothing is connected.
    VNDocumentView* view = newDocumentView ? newDocumentView->GetView() : nullptr;
    m_layerSelection = view ? view->GetLayerSelection() : nullptr;
    FollowSelection(true);
    m_followedDocument = newDocumentView ? newDocumentView->GetDocument() : nullptr;
    if (m_followedDocument)
    {
        connect(m_followedDocument, &KLDocumentInterface::LayerFontChanged, this,
                &TextToolPrivate::OnTextLayerChanged);
        connect(m_followedDocument, &KLDocumentInterface::LayerBrushChanged, this,
                &TextToolPrivate::OnTextLayerChanged);
        connect(m_followedDocument, &KLDocumentInterface::LayerDataChanged, this,
                &TextToolPrivate::OnTextLayerChanged);
        connect(m_followedDocument, &KLDocumentInterface::LayerTextDeformationChanged, this,
                &TextToolPrivate::OnTextLayerChanged);
    }
}

void TextToolPrivate::FollowSelection(bool on)
{
    if (!m_layerSelection)
        return;
    // The unique connection makes repeated calls harmless: following twice still gives one
    // OnSelectionChanged per change, and a single call with false ends it.
    if (on)
        connect(m_layerSelection, &QItemSelectionModel::selectionChanged, this,
                &TextToolPrivate::OnSelectionChanged, Qt::UniqueConnection);
    else
        disconnect(m_layerSelection, &QItemSelectionModel::selectionChanged, this,
                   &TextToolPrivate::OnSelectionChanged);
}
