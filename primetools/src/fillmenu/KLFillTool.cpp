/*
 * Adds a separator, an alpha cleanup action and a submenu of ready-made fills to the Edit menu,
 * and enables them according to whether the selected layer or mask can take a fill.
 * CreateToolButton builds the entries; ConnectView ties the signals of the current view, model and
 * document to UpdateActions, which asks CanFill again on each change. A chosen fill picks its
 * brush and goes through Fill, which sends it to the mask or the layer of the first selected
 * index. The tool has no bar or dialog of its own, so those hooks do nothing.
 */
#include "KLFillTool.h"

#include "IDocumentView.h"
#include "KLDialog.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLFillOptionsDialog.h"
#include "KLMdiArea.h"
#include "KeloAppKeyHook.h"
#include "LayersWidget.h"
#include "VNApplication.h"
#include "VNDocumentView.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

namespace
{
// The Edit menu's role with the menu manager and the order keys of the
// tool's three entries in it.
constexpr int kFillMenuEditRole = 1;
constexpr int kFillMenuSeparatorKey = 11;
constexpr int kFillMenuCleanupKey = 12;
constexpr int kFillMenuSubmenuKey = 13;

// Bits of GetLockFlags. A transparency lock alone leaves the fills available and turns off only
// the alpha cleanup.
constexpr uint kFillMenuLockTransparent = 1;
constexpr uint kFillMenuLockPixels = 2;
constexpr uint kFillMenuLockAll = 8;

// Source-over blends the brush with what is there; source replaces it, alpha included.
constexpr unsigned kFillMenuSourceOver = QPainter::CompositionMode_SourceOver;
constexpr unsigned kFillMenuSource = QPainter::CompositionMode_Source;

const char* const kFillMenuForegroundKeys = "Alt+backspace";
} // namespace

KLFillTool::KLFillTool(QObject* parent)
    : KLDialogViewToolBase(parent)
{
    connect(this, &KLViewToolBase::OnDocumentViewChanged, this, &KLFillTool::OnCurrentDocumentChanged);
    connect(this, &KLViewToolBase::CurrentDocumentLocked, this, &KLFillTool::OnDocumentLocked);
}

KLFillTool::~KLFillTool()
{
    // The menu was created without a parent, so the tool deletes it; the separator and the cleanup
    // action are children of the tool and go with it.
    delete m_fillMenu;
    m_menuItems.clear();
}

std::set<MainMenuItem> KLFillTool::GetMenuItems()
{
    return m_menuItems;
}

void KLFillTool::CreateToolBar()
{
}

void KLFillTool::CreateToolButton()
{
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    m_menuItems.insert(MainMenuItem(separator, {kFillMenuEditRole, kFillMenuSeparatorKey}));

    m_cleanupAlpha = new QAction(tr("Clean up alpha"), this);
    m_cleanupAlpha->setEnabled(false);
    connect(m_cleanupAlpha, &QAction::triggered, this, &KLFillTool::OnCleanupAlpha);
    m_menuItems.insert(MainMenuItem(m_cleanupAlpha, {kFillMenuEditRole, kFillMenuCleanupKey}));

    m_fillMenu = new QMenu(tr("&Fill"));
    m_menuItems.insert(MainMenuItem(m_fillMenu, {kFillMenuEditRole, kFillMenuSubmenuKey}));

    // Builds one submenu entry: disabled at first, with an application-wide shortcut when keys is
    // not null. The caller may keep the returned action, as is done for Foreground.
    const auto add = [this](const QString& text, const char* keys, void (KLFillTool::*slot)()) {
        QAction* action = m_fillMenu->addAction(text);
        action->setEnabled(false);
        if (keys)
        {
            action->setShortcut(QKeySequence(QString::fromLatin1(keys), QKeySequence::NativeText));
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_foreground = add(tr("Foreground"), kFillMenuForegroundKeys, &KLFillTool::OnForeground);
    // Qt does not trigger an action whose shortcut is ambiguous, so the key hook's signals lead to
    // OnActivatedAmbiguously, which runs the fill itself.
    connect(KeloAppKeyHook::instance(), &KeloAppKeyHook::ShortcutActivatedAmbiguously, this,
            &KLFillTool::OnActivatedAmbiguously);
    connect(KeloAppKeyHook::instance(), &KeloAppKeyHook::UnregisteredActivatedAmbiguously, this,
            &KLFillTool::OnActivatedAmbiguously);
    add(tr("Background"), "Ctrl+backspace", &KLFillTool::OnBackground);
    add(tr("Transparent"), nullptr, &KLFillTool::OnTransparent);
    add(tr("Custom"), "Shift+backspace", &KLFillTool::OnCustom);
    m_fillMenu->addSeparator()->setEnabled(false);
    add(tr("Dark grey"), nullptr, &KLFillTool::OnGrey25);
    add(tr("Grey"), nullptr, &KLFillTool::OnGrey50);
    add(tr("Light grey"), nullptr, &KLFillTool::OnGrey75);
    add(tr("White"), nullptr, &KLFillTool::OnWhite);
    add(tr("Red"), nullptr, &KLFillTool::OnRed);
    add(tr("Green"), nullptr, &KLFillTool::OnGreen);
    add(tr("Blue"), nullptr, &KLFillTool::OnBlue);
    add(tr("Cyan"), nullptr, &KLFillTool::OnCyan);
    add(tr("Magenta"), nullptr, &KLFillTool::OnMagenta);
    add(tr("Yellow"), nullptr, &KLFillTool::OnYellow);
    add(tr("Black"), nullptr, &KLFillTool::OnBlack);
}

void KLFillTool::CreateToolWidget()
{
}

QCursor KLFillTool::GetToolCursor()
{
    return QCursor();
}

QWidget* KLFillTool::GetDialog()
{
    return nullptr;
}

void KLFillTool::OnDialogOpened()
{
}

void KLFillTool::OnDialogClosed()
{
}

void KLFillTool::OnDialogAccepted()
{
}

void KLFillTool::OnDialogRejected()
{
}

// True only for exactly one selected layer row in an unlocked document. A selected mask is stopped
// by the full lock only; a layer also by the pixel lock and by being an adjustment or text layer.
// With lock bits 2 the mask can be filled and the layer cannot.
bool KLFillTool::CanFill() const
{
    KLDocumentInterface* document = GetDocument();
    VNDocumentView* view = GetView();
    if (!document || !view || document->GetLockState())
        return false;
    QItemSelectionModel* layers = view->GetLayerSelection();
    KLDocumentModel* model = view->GetModel();
    if (!layers || !model)
        return false;
    const QModelIndexList rows = layers->selectedRows(0);
    if (rows.size() != 1)
        return false;
    const int row = rows.first().row();
    const uint index = uint(row) + 1;
    const uint locks = document->GetLockFlags(index);
    if (model->GetMaskSelected(uint(row)))
        return !(locks & kFillMenuLockAll);
    const KLDocumentInterface::LayerType type = document->GetLayerType(index);
    return type != KLDocumentInterface::AdjustmentLayer && type != KLDocumentInterface::TextLayer &&
           !(locks & (kFillMenuLockPixels | kFillMenuLockAll));
}

void KLFillTool::UpdateActions()
{
    const bool enabled = CanFill();
    for (const MainMenuItem& item : m_menuItems)
    {
        // The entries inside the submenu are switched, not the submenu itself, so it can still be
        // opened to show them greyed out.
        if (QMenu* menu = item.GetMenu())
        {
            for (QAction* action : menu->actions())
                action->setEnabled(enabled);
        }
        else if (QAction* action = item.GetAction())
        {
            action->setEnabled(enabled);
        }
    }
    // Must follow the loop, which has just set this action to the result of CanFill; here it is
    // narrowed further. With lock bits 1 on a layer the fills stay on and the cleanup goes off; a
    // selected mask turns it off as well.
    if (m_cleanupAlpha)
        m_cleanupAlpha->setEnabled(m_cleanupAlpha->isEnabled() && !IsMaskSelected() &&
                                   !(GetSelectedLayerLocks() & kFillMenuLockTransparent));
}

// Looks at the first selected index, the same one Fill paints on, so the choice of colour and the
// choice of target agree. No selection, or index 0, counts as no mask.
bool KLFillTool::IsMaskSelected() const
{
    VNDocumentView* view = GetView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    const QList<int> indexes = GetSelectedLayerIndexes();
    if (!model || indexes.isEmpty() || indexes.first() < 1)
        return false;
    return model->GetMaskSelected(uint(indexes.first() - 1));
}

uint KLFillTool::GetSelectedLayerLocks() const
{
    KLDocumentInterface* document = GetDocument();
    const QList<int> indexes = GetSelectedLayerIndexes();
    if (!document || indexes.size() != 1)
        return 0;
    return document->GetLockFlags(uint(indexes.first()));
}

void KLFillTool::Fill(const QBrush& brush, unsigned mode, double opacity)
{
    const QList<int> indexes = GetSelectedLayerIndexes();
    if (indexes.isEmpty())
        return;
    if (IsMaskSelected())
        FillMask(brush, mode, opacity, unsigned(indexes.first()));
    else
        FillLayer(brush, mode, opacity, unsigned(indexes.first()));
}

void KLFillTool::Fill(const QBrush& brush, unsigned mode, double opacity, const QString& text)
{
    const QList<int> indexes = GetSelectedLayerIndexes();
    if (indexes.isEmpty())
        return;
    if (IsMaskSelected())
        FillMask(brush, mode, opacity, unsigned(indexes.first()), text);
    else
        FillLayer(brush, mode, opacity, unsigned(indexes.first()), text);
}

// Full opacity and source-over: an opaque colour covers the pixels completely, while a colour with
// alpha would blend with them.
void KLFillTool::FillColour(const QColor& colour, const QString& text)
{
    Fill(QBrush(colour, Qt::SolidPattern), kFillMenuSourceOver, 1.0, text);
}

// Connects or disconnects the same four signals, so both halves have to be changed together: a
// signal missing from the second would keep updating the menu for a view left behind. A null
// handle or view is skipped, as when no document was open before or none follows.
void KLFillTool::ConnectView(IDocumentView* handle, bool connectIt)
{
    VNDocumentView* view = handle ? handle->GetView() : nullptr;
    if (!view)
        return;
    QItemSelectionModel* layers = view->GetLayerSelection();
    KLDocumentModel* model = view->GetModel();
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (connectIt)
    {
        if (layers)
            connect(layers, &QItemSelectionModel::selectionChanged, this, &KLFillTool::OnCurrentLayerSelChanged);
        if (model)
        {
            connect(model, &KLDocumentModel::LayerSelectedChanged, this, &KLFillTool::OnLayerSelectionChanged);
            connect(model, &KLDocumentModel::MaskSelectedChanged, this, &KLFillTool::OnMaskSelectionChanged);
        }
        if (document)
            connect(document, &KLDocumentInterface::LocksChanged, this, &KLFillTool::OnLayerLocksChanged);
        return;
    }
    if (layers)
        disconnect(layers, &QItemSelectionModel::selectionChanged, this, &KLFillTool::OnCurrentLayerSelChanged);
    if (model)
    {
        disconnect(model, &KLDocumentModel::LayerSelectedChanged, this, &KLFillTool::OnLayerSelectionChanged);
        disconnect(model, &KLDocumentModel::MaskSelectedChanged, this, &KLFillTool::OnMaskSelectionChanged);
    }
    if (document)
        disconnect(document, &KLDocumentInterface::LocksChanged, this, &KLFillTool::OnLayerLocksChanged);
}

void KLFillTool::OnCurrentDocumentChanged(IDocumentView* oldDocumentView, IDocumentView* newDocumentView)
{
    // The old view goes first. If both handles lead to the same view, the reverse order would
    // remove the connections just made, because disconnect drops every match.
    ConnectView(oldDocumentView, false);
    ConnectView(newDocumentView, true);
    UpdateActions();
}

void KLFillTool::OnCurrentLayerSelChanged(const QItemSelection&, const QItemSelection&)
{
    UpdateActions();
}

void KLFillTool::OnLayerSelectionChanged(bool)
{
    UpdateActions();
}

void KLFillTool::OnMaskSelectionChanged(bool)
{
    UpdateActions();
}

void KLFillTool::OnLayerLocksChanged(uint, uint)
{
    UpdateActions();
}

void KLFillTool::OnDocumentLocked(bool)
{
    // The flag is not needed: CanFill reads the lock state from the document.
    UpdateActions();
}

void KLFillTool::OnForeground()
{
    const QColor colour = IsMaskSelected() ? VNApplication::GetMaskForeground() : VNApplication::GetForeground();
    FillColour(colour, tr("Fill with foreground"));
}

void KLFillTool::OnBackground()
{
    const QColor colour = IsMaskSelected() ? VNApplication::GetMaskBackground() : VNApplication::GetBackground();
    FillColour(colour, tr("Fill with background"));
}

void KLFillTool::OnTransparent()
{
    KLDocumentInterface* document = GetDocument();
    // With a selection the work is handed to the layers widget; if that widget does not exist,
    // nothing happens.
    if (document && document->HasSelection())
    {
        if (LayersWidget* layers = LayersWidget::GetInstance())
            layers->DeleteSelection(tr("Fill with transparent"));
        return;
    }
    // A mask gets opaque black in place of transparency. Source mode is needed for the layer: a
    // transparent brush drawn source-over would change nothing.
    const QColor colour = IsMaskSelected() ? QColor(Qt::black) : QColor(Qt::transparent);
    Fill(QBrush(colour, Qt::SolidPattern), kFillMenuSource, 1.0, tr("Fill with transparent"));
}

void KLFillTool::OnCustom()
{
    KLFillOptionsDialog dialog(KLMdiArea::MainWindow(), Qt::WindowFlags());
    dialog.SetRenderOptionsVisible(false);
    if (dialog.Exec() != 1)
        return;
    const double opacity = dialog.GetOpacity() / 100.0;
    const unsigned mode = unsigned(dialog.GetCompositionMode());
    const QBrush brush = IsMaskSelected() ? dialog.GetContentsMaskBrush() : dialog.GetContentsBrush();
    Fill(brush, mode, opacity);
}

void KLFillTool::OnGrey25()
{
    FillColour(Qt::darkGray, tr("Fill with dark grey"));
}

void KLFillTool::OnGrey50()
{
    // Qt::gray is (160, 160, 164), lighter than Qt::darkGray at 128 and darker than Qt::lightGray
    // at 192.
    Fill(QBrush(QColor(Qt::gray), Qt::SolidPattern), kFillMenuSourceOver, 1.0);
}

void KLFillTool::OnGrey75()
{
    FillColour(Qt::lightGray, tr("Fill with light grey"));
}

void KLFillTool::OnWhite()
{
    FillColour(Qt::white, tr("Fill with white"));
}

void KLFillTool::OnRed()
{
    FillColour(Qt::red, tr("Fill with red"));
}

void KLFillTool::OnGreen()
{
    FillColour(Qt::green, tr("Fill with green"));
}

void KLFillTool::OnBlue()
{
    FillColour(Qt::blue, tr("Fill with blue"));
}

void KLFillTool::OnCyan()
{
    FillColour(Qt::cyan, tr("Fill with cyan"));
}

void KLFillTool::OnMagenta()
{
    FillColour(Qt::magenta, tr("Fill with magenta"));
}

void KLFillTool::OnYellow()
{
    FillColour(Qt::yellow, tr("Fill with yellow"));
}

void KLFillTool::OnBlack()
{
    FillColour(Qt::black, tr("Fill with black"));
}

// Stands in for the action's own trigger when several shortcuts share the keys. The hook may
// report other sequences, hence the exact match with Alt+backspace; and since this path bypasses
// the action, it must check for itself that the entry is enabled.
void KLFillTool::OnActivatedAmbiguously(QKeySequence seq, int)
{
    const QKeySequence keys(QString::fromLatin1(kFillMenuForegroundKeys), QKeySequence::NativeText);
    if (seq.matches(keys) == QKeySequence::ExactMatch && m_foreground && m_foreground->isEnabled())
        OnForeground();
}
