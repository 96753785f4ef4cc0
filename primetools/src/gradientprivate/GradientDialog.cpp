// The gradient dialog: the list of gradients loaded from and saved to the
// preset file, the dialog's form and connections, the list commands, the
// editor zoom, the previews of the current gradient, the user colour palette
// and the type and outside settings that the tool bar changes.
#include "GradientTool_p.h"

#include "GradientDialogWidget.h"
#include "GradientFile.h"
#include "GradientPictures.h"
#include "GradientToolForms.h"
#include "KLColorComboBox.h"
#include "KLGradientItemDelegate.h"
#include "KeloPopupDialog.h"
#include "VNApplication.h"
#include "VNIconHelper.h"

#include <QtCore/QVariant>
#include <QtGui/QStandardItemModel>
#include <QtGui/QTransform>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <vector>

namespace
{
// The list's pictures and rows.
const QSize GradientListItemSize(475, 40);

// The user's preset file; empty without a user data folder, so that nothing
// is then read or written anywhere else.
QString GradientUserFile()
{
    const QString folder = VNApplication::GetUserDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/gradient.dat");
}

// The tool bar's button that opens the dialog, or null before the bar.
QToolButton* GradientDialogButton(const GradientPrivate& tool)
{
    return tool.m_toolBarForm ? tool.m_toolBarForm->m_pOpenGradientDlg : nullptr;
}

// Makes a row that carries a picture, a size and an alignment. The item has no owner until the
// caller appends it to the list model, which then deletes it with the row.
QStandardItem* GradientListItem(const QIcon& icon)
{
    auto* item = new QStandardItem;
    item->setSizeHint(GradientListItemSize);
    item->setTextAlignment(Qt::AlignRight);
    item->setIcon(icon);
    return item;
}
} // namespace

// Defined here because the form's full type is included here; deleting it through a mere forward
// declaration would skip its destructor. The widgets themselves are children of the dialog.
void GradientDialogFormDeleter::operator()(Ui::GradientDialogWidget* form) const
{
    delete form;
}

// The list and the file ---------------------------------------------------------

void GradientPrivate::InitGradientList()
{
    // Runs first because it sets both the list and the index tested next. If the index lies
    // outside the list, or the list is empty, a default gradient is appended and made current:
    // with three gradients and a stored index of 5, the default becomes number 3.
    LoadGradients();
    if (m_currentIndex >= 0 && m_currentIndex < m_gradients.size())
    {
        if (m_gradientDialog)
            UpdatePreviews();
        return;
    }
    m_gradients.append(DefaultGradient());
    m_currentIndex = m_gradients.size() - 1;
}

// Adds the file's gradients to m_gradients and takes over the stored index unchecked;
// InitGradientList does the range check. The index counts from the start of the file, so it fits
// m_gradients only if that was empty before. Without a user data folder the list and the index
// stay as they were.
void GradientPrivate::LoadGradients()
{
    const QString path = GradientUserFile();
    if (path.isEmpty())
        return;
    CopyDefaultGradientFile(VNApplication::GetResourcePath() + QStringLiteral("/settings/gradient.dat"), path);
    const GradientFileContents contents = ReadGradientFile(path);
    m_currentIndex = contents.index;
    m_gradients += contents.gradients;
}

// Writes the whole list with the current index, so new, copied and deleted gradients reach the
// file here, while SaveCurrentBtnClicked hands over a single gradient.
void GradientPrivate::saveGradients()
{
    WriteGradientFile(GradientUserFile(), m_currentIndex, m_gradients);
}

void GradientPrivate::SaveCurrentBtnClicked()
{
    if (const Gradient* gradient = CurrentGradient())
        SaveGradientChanges(GradientUserFile(), m_currentIndex, *gradient);
}

// Follows the list's selection and relies on row n of the model standing for m_gradients[n].
// Commands that add a row must therefore append the gradient before they select the row: a row
// beyond the end, like an invalid index, ends in a default gradient being appended and made
// current.
void GradientPrivate::setCurrentGradient(const QModelIndex& current, const QModelIndex&)
{
    if (current.isValid() && current.row() < m_gradients.size())
    {
        m_currentIndex = current.row();
        if (m_gradientDialog)
            UpdatePreviews();
        return;
    }
    // The list model does not get a row for it.
    m_gradients.append(DefaultGradient());
    m_currentIndex = m_gradients.size() - 1;
}

// The dialog --------------------------------------------------------------------

void GradientPrivate::SetUpGradientDialog()
{
    m_gradientDialog = new KeloPopupDialog(m_mainWidget);
    m_dialogForm.reset(new Ui::GradientDialogWidget);
    Ui::GradientDialogWidget& form = *m_dialogForm;
    form.setupUi(m_gradientDialog);

    QColor stored = VNApplication::GetUserValue(QStringLiteral("Gradient/UserColor"), QColor(Qt::black)).value<QColor>();
    if (!stored.isValid())
        stored = QColor(Qt::black);
    form.m_pCustomColor->setObjectName(QStringLiteral("GRADIENTPRIVATECUSTOMCOLORLIST"));
    form.m_pCustomColor->AddItems(DefaultUserColors());
    // Only the user colour is selected, when the palette holds it.
    form.m_pCustomColor->setCurrentIndex(-1);
    form.m_pCustomColor->view()->setMinimumWidth(140);
    // Differs from the stored colour unless that is transparent, which the
    // list then leaves unselected.
    m_userColor = stored;
    m_userColor.setAlpha(0);
    SetUserColor(stored);

    m_gradientDialog->setWindowFlags(m_gradientDialog->windowFlags() | Qt::Popup);
    m_gradientDialog->setWindowModality(Qt::NonModal);
    form.m_pTabWidget->setCurrentIndex(0);

    QListView* list = form.m_pGradientListView;
    list->setObjectName(QStringLiteral("m_pGradientListWidget"));
    list->setMouseTracking(true);
    list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    list->setAlternatingRowColors(false);
    list->setSelectionRectVisible(true);
    list->setFrameShape(QFrame::StyledPanel);
    list->setFrameShadow(QFrame::Sunken);
    if (!m_gradientListModel)
        m_gradientListModel = new QStandardItemModel;
    list->setModel(m_gradientListModel);
    list->setItemDelegate(new KLGradientItemDelegate(list));
    list->setIconSize(QSize(475, 38));
    m_gradientListView = list;
    for (const Gradient& gradient : qAsConst(m_gradients))
    {
        m_gradientListModel->appendRow(GradientListItem(
            VNIconHelper::DisabledIcon(GradientPicture(gradient, GradientListItemSize, m_transparencyBrush))));
        // Repeated after each append because the index is invalid until its row exists: with
        // m_currentIndex 2, the first two passes select nothing and the third selects row 2. The
        // slots are connected further down, so filling the list does not run setCurrentGradient.
        list->selectionModel()->setCurrentIndex(m_gradientListModel->index(m_currentIndex, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    }

    connect(list, &QAbstractItemView::doubleClicked, this, &GradientPrivate::GradientDblClicked);
    connect(list, &QAbstractItemView::clicked, this, &GradientPrivate::GradientClicked);
    connect(form.m_pTabWidget, &QTabWidget::currentChanged, this, &GradientPrivate::dialogTabChanged);
    // The selection model comes from setModel above, so this connection has to follow it; a model
    // set later would bring another selection model without this link.
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &GradientPrivate::setCurrentGradient);
    connect(form.m_pGradienTabNewBtn, &QPushButton::clicked, this, &GradientPrivate::newGradient);
    connect(form.m_pGradientTabSaveBtn, &QPushButton::clicked, this, &GradientPrivate::saveGradients);
    connect(form.m_pGradienTabDeleteBtn, &QPushButton::clicked, this, &GradientPrivate::DeleteGradient);
    const QPair<QPair<QSlider*, QSpinBox*>, void (GradientPrivate::*)(int)> channels[] = {
        {{form.m_pEditTabBlueSlider, form.m_pEditTabBlueSpin}, &GradientPrivate::blueColorChanged},
        {{form.m_pEditTabGreenSlider, form.m_pEditTabGreenSpin}, &GradientPrivate::greenColorChanged},
        {{form.m_pEditTabRedSlider, form.m_pEditTabRedSpin}, &GradientPrivate::redColorChanged},
        {{form.m_pEditTabOpacitySlider, form.m_pEditTabOpacitySpin}, &GradientPrivate::opacityChanged}};
    // setupUi has already linked each slider with its spin box, so one change makes both emit and
    // the channel's slot runs twice with the same value. The slots have to accept the repeat.
    for (const auto& channel : channels)
    {
        connect(channel.first.first, &QSlider::valueChanged, this, channel.second);
        connect(channel.first.second, qOverload<int>(&QSpinBox::valueChanged), this, channel.second);
    }
    // Not to be confused with DeleteGradient above: that one removes the current list row, this
    // one is tied to the editor's button for removing all stop points.
    connect(form.m_pEditTabDeleteBtn, &QPushButton::clicked, this, &GradientPrivate::deleteGradient);
    connect(form.m_pEditTabRemoveBtn, &QPushButton::clicked, this, &GradientPrivate::removeStop);
    connect(form.m_pEditTabNoZoomBtn, &QPushButton::clicked, this, &GradientPrivate::NoZoom);
    connect(form.m_pEditTabZoomInBtn, &QPushButton::clicked, this, &GradientPrivate::ZoomIn);
    connect(form.m_pEditTabZoomOutBtn, &QPushButton::clicked, this, &GradientPrivate::ZoomOut);
    connect(form.m_pEditTabBgColorBtn, &QPushButton::clicked, this, &GradientPrivate::BgColorBtnClicked);
    connect(form.m_pEditTabFgColorBtn, &QPushButton::clicked, this, &GradientPrivate::FgColorBtnClicked);
    // The activated signal comes from the user's choice alone, so the setCurrentIndex call in
    // SetUserColor does not lead back to this slot.
    connect(form.m_pCustomColor, qOverload<int>(&QComboBox::activated), this,
            &GradientPrivate::OnUserColorActivated);
    connect(form.m_pEditTabPickUpBtn, &QPushButton::toggled, this, &GradientPrivate::PickUpBtnToggled);
    connect(form.m_pCopyBtn, &QPushButton::clicked, this, &GradientPrivate::CopyBtnClicked);
    connect(form.m_pOKBtn, &QPushButton::clicked, this, &GradientPrivate::OKBtnClicked);
    connect(form.m_pSaveCurrentBtn, &QPushButton::clicked, this, &GradientPrivate::SaveCurrentBtnClicked);
    connect(m_gradientDialog, &QObject::destroyed, this, &GradientPrivate::DialogDestroyed);
    connect(m_gradientDialog, &QMenu::aboutToShow, this, &GradientPrivate::DlgAboutToShow);
    m_gradientDialog->installEventFilter(this);
}

// Removes the event filter from the editor's scene while the form still leads to it, then clears
// the stop editor, deletes the dialog and last drops the pointers to its widgets. The form, the
// scene and the dialog are tested first, since they may not exist yet.
void GradientPrivate::DestroyGradientDialog()
{
    QGraphicsView* editor = m_dialogForm ? m_dialogForm->m_pEditTabGraphicsView : nullptr;
    if (editor && editor->scene())
        editor->scene()->removeEventFilter(this);
    ClearStopEditor();
    if (m_gradientDialog)
    {
        m_gradientDialog->removeEventFilter(this);
        // The form's widgets go with the dialog.
        disconnect(m_gradientDialog, nullptr, this, nullptr);
        delete m_gradientDialog;
    }
    m_gradientListView = nullptr;
    m_dialogForm.reset();
}

// Colours are compared with their alpha, and an equal one ends the call before the settings are
// written. Without a form the colour is still kept and stored; the palette picks it up when the
// dialog is set up.
void GradientPrivate::SetUserColor(const QColor& color)
{
    if (color == m_userColor)
        return;
    if (m_dialogForm)
    {
        KLColorComboBox* list = m_dialogForm->m_pCustomColor;
        const int index = list->FindColor(color);
        if (index != list->currentIndex())
            list->setCurrentIndex(index);
    }
    m_userColor = color;
    VNApplication::SetUserValue(QStringLiteral("Gradient/UserColor"), color);
}

// Three runs of 16 colours and four of 8 give 80 entries, and the bounds of the loops keep each
// component within 0 to 255. Pure white is not among them, because the greys end at 240.
QList<QColor> GradientPrivate::DefaultUserColors()
{
    QList<QColor> colors;
    for (int v = 0; v <= 240; v += 16)
        colors << QColor(v, v, v);
    for (int v = 0; v <= 240; v += 16)
        colors << QColor(0, v, 255);
    for (int v = 0; v <= 240; v += 16)
        colors << QColor(255, v, 0);
    for (int v = 175; v >= 0; v -= 25)
        colors << QColor(v, 80, 0);
    for (int v = 25; v <= 200; v += 25)
        colors << QColor(v, v + 55, 0);
    for (int k = 0; k < 8; ++k)
        colors << QColor(255, 175 + 10 * k, 32 * k);
    for (int k = 0; k < 8; ++k)
        colors << QColor(0, 165 - 10 * k, 175);
    return colors;
}

// The list commands -------------------------------------------------------------

void GradientPrivate::newGradient()
{
    if (!m_gradientListModel)
        return;
    // The blank picture only fixes the size: UpdatePreviews asks the row's icon for its size and
    // draws the gradient at that size, which an empty icon could not supply.
    m_gradientListModel->appendRow(GradientListItem(VNIconHelper::DisabledIcon(QPixmap(GradientListItemSize))));
    // Must precede the selection below, which runs setCurrentGradient: with row 3 added and
    // m_gradients still holding three, that slot would append a default gradient of its own.
    m_gradients.append(DefaultGradient());
    m_currentIndex = m_gradients.size() - 1;
    if (m_gradientListView)
        m_gradientListView->selectionModel()->setCurrentIndex(
            m_gradientListModel->index(m_currentIndex, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    UpdateEditorPreview();
    UpdatePreviews();
    if (m_dialogForm)
        m_dialogForm->m_pTabWidget->setCurrentIndex(1);
}

void GradientPrivate::CopyBtnClicked()
{
    const Gradient* current = CurrentGradient();
    if (!current)
        return;
    // Copied out first, because appending can move the elements and leave the current pointer
    // dangling.
    const Gradient copy = *current;
    m_gradients.append(copy);
    m_currentIndex = m_gradients.size() - 1;
    if (m_gradientListModel && m_gradientListView)
    {
        const QStandardItem* shown = m_gradientListModel->item(m_gradientListView->currentIndex().row(), 0);
        QStandardItem* item = GradientListItem(shown ? shown->icon() : QIcon());
        if (shown)
            item->setText(shown->text());
        m_gradientListModel->appendRow(item);
        m_gradientListView->selectionModel()->setCurrentIndex(
            m_gradientListModel->index(m_gradientListModel->rowCount() - 1, 0),
            QItemSelectionModel::Clear | QItemSelectionModel::Select | QItemSelectionModel::Current);
    }
    if (m_dialogForm)
        m_dialogForm->m_pTabWidget->setCurrentIndex(1);
}

void GradientPrivate::DeleteGradient()
{
    int index = m_currentIndex;
    if (index < 0 || index >= m_gradients.size())
        return;
    if (m_gradientListModel && index < m_gradientListModel->rowCount())
    {
        // The view would make a neighbour current while the row goes, and
        // that row's gradient with it; the list decides below instead.
        const QSignalBlocker blocker(m_gradientListView ? m_gradientListView->selectionModel() : nullptr);
        m_gradientListModel->removeRow(index);
    }
    m_gradients.remove(index);
    // The gradient that moves into the gap becomes current, or the new last one after the end was
    // deleted: of three, deleting number 0 keeps index 0, deleting number 2 gives 1. Deleting the
    // only one leaves -1, and the preview is skipped.
    if (index >= m_gradients.size())
        index = m_gradients.size() - 1;
    m_currentIndex = index;
    if (index >= 0)
        UpdatePreviews();
    if (m_gradientListView && m_gradientListModel)
        m_gradientListView->selectionModel()->setCurrentIndex(
            m_gradientListModel->index(index, 0),
            QItemSelectionModel::Clear | QItemSelectionModel::Select | QItemSelectionModel::Current);
}

void GradientPrivate::OKBtnClicked()
{
    if (m_gradientDialog)
        m_gradientDialog->close();
}

void GradientPrivate::DlgAboutToShow()
{
    if (!m_gradientDialog || !m_mainWidget || m_gradientDialog->parent() || !m_toolBarForm)
        return;
    const QWidget* button = GradientDialogButton(*this);
    if (!button)
        return;
    const QRect geometry = button->geometry();
    m_gradientDialog->move(button->mapToGlobal(QPoint(geometry.left() - 5, geometry.bottom() - 4)));
}

void GradientPrivate::GradientDblClicked(const QModelIndex&)
{
    if (m_gradientDialog && m_gradientDialog->isVisible())
        m_gradientDialog->TakeOutOfParentAndClose();
}

void GradientPrivate::GradientClicked(const QModelIndex&)
{
}

void GradientPrivate::DialogDestroyed()
{
}

// Zoom and pictures -------------------------------------------------------------

void GradientPrivate::ZoomIn()
{
    // Zoom moves in steps of 25 between 100 and 300: from 275 one step reaches 300, and the next
    // would give 325 and is refused.
    if (m_editorZoom + 25 > 300)
        return;
    m_editorZoom += 25;
    ApplyEditorZoom();
}

void GradientPrivate::ZoomOut()
{
    if (!(m_editorZoom > 100))
        return;
    m_editorZoom -= 25;
    ApplyEditorZoom();
}

void GradientPrivate::NoZoom()
{
    // From 175 this takes three steps back to 100. At 100 it takes none, but the view and the
    // label are still set afresh.
    for (int steps = int((m_editorZoom - 100) / 25); steps > 0; --steps)
    {
        if (m_editorZoom > 100)
            m_editorZoom -= 25;
    }
    ApplyEditorZoom();
}

void GradientPrivate::ApplyEditorZoom()
{
    if (!m_dialogForm)
        return;
    m_dialogForm->m_pEditTabGraphicsView->setTransform(QTransform::fromScale(m_editorZoom / 100, 1));
    m_dialogForm->m_pEditTabZoomLabel->setText(QVariant(m_editorZoom).toString() + QLatin1Char('%'));
    UpdateEditorPreview();
}

// Fits the checkerboard to the zoom: at 200 the factor is 2 and 9 / (1 / 2) gives 18, at 150 the
// result is 13.5, cut to 13. At 100 the texture of the shared brush is used unchanged.
void GradientPrivate::UpdateEditorBrush()
{
    m_editorZoomFactor = m_editorZoom / 100;
    if (m_editorZoomFactor > 1)
    {
        const int square = int(9 / (1 / m_editorZoomFactor));
        m_editorTransparencyBrush.setTexture(GradientCheckerboard(square));
    }
    else
    {
        m_editorTransparencyBrush.setTexture(m_transparencyBrush.texture());
    }
}

// Redraws the current gradient on the tool bar's button first and then in the list's current row.
// Without a button or a current gradient it stops before the list, so the row keeps its old
// picture.
void GradientPrivate::UpdatePreviews()
{
    QToolButton* button = GradientDialogButton(*this);
    const Gradient* gradient = CurrentGradient();
    if (!button || !gradient)
        return;
    button->setIconSize(QSize(170, button->iconSize().height()));
    button->setIcon(VNIconHelper::DisabledIcon(GradientPicture(*gradient, QSize(170, 20), m_transparencyBrush)));
    if (!m_gradientListView || !m_gradientListModel)
        return;
    const QModelIndex current = m_gradientListView->currentIndex();
    QStandardItem* item = m_gradientListModel->item(current.row(), 0);
    if (!item)
        return;
    // An icon does not scale its pixmap up, so asking for far more than it holds returns its own
    // size, and the new picture keeps that size.
    const QSize size = item->icon().actualSize(QSize(1000, 1000));
    item->setIcon(VNIconHelper::DisabledIcon(GradientPicture(*gradient, size, m_transparencyBrush)));
    m_gradientListView->update(current);
}

// Type and outside settings -------------------------------------------------------

void GradientPrivate::TypeChanged(int type)
{
    if (type < 0 || type > 3)
        return;
    m_gradientType = type;
    // The tool bar's combo box is no action: choosing there rebuilds nothing.
    if (qobject_cast<QAction*>(sender()) && m_canvasScene)
        BuildGradientJob();
    SyncTypeControls();
}

// The tick box wins with mode 1; otherwise a count of zero or less gives 0 and a positive one
// gives 2. With the box off, a count of 3 gives 2.
void GradientPrivate::RepeatCountChanged(int count)
{
    if (!m_toolBarForm)
        return;
    m_outsideMode = m_toolBarForm->m_pGradientTBDrawOutsideCheck->isChecked() ? 1 : count <= 0 ? 0 : 2;
}

// Same rule as in RepeatCountChanged, so the order in which the two controls change does not
// matter: unticking the box with 3 still in the spin box brings mode 2 back.
void GradientPrivate::DrawOutside(bool on)
{
    if (!m_toolBarForm)
        return;
    m_outsideMode = on ? 1 : m_toolBarForm->m_pGradientTBRepeatSpin->value() <= 0 ? 0 : 2;
}

void GradientPrivate::SyncTypeControls()
{
    // The type indexes the images, the buttons and m_typeActions alike, so the order of these
    // arrays must agree with the combo box's entries.
    const int type = m_gradientType;
    if (type < 0 || type > 3 || !m_toolWidgetForm || !m_toolBarForm)
        return;
    static const char* const images[4] = {"theme:linear_gradient.png", "theme:circ_gradient.png",
                                          "theme:rect_gradient.png", "theme:angle_gradient.png"};
    GradientToolWidgetForm& widget = *m_toolWidgetForm;
    QPushButton* const buttons[4] = {widget.m_pGradientOptLinearGradientBtn, widget.m_pGradientOptCircleGradientBtn,
                                     widget.m_pGradientOptRectGradientBtn, widget.m_pGradientOptAngleGradientBtn};
    // The blockers live until the function returns, so the four buttons and the combo box stay
    // silent while they are set below.
    std::vector<QSignalBlocker> blockers;
    for (QPushButton* button : buttons)
        blockers.emplace_back(button);
    blockers.emplace_back(m_toolBarForm->m_pGradientTBTypeCombo);
    // The buttons are exclusive: checking one unchecks the others.
    buttons[type]->setChecked(true);
    // The actions stay unblocked: a newly checked action runs its type slot,
    // which comes back here and stops at the checked action.
    if (QAction* action = m_typeActions[size_t(type)])
    {
        action->setChecked(true);
        action->activate(QAction::Trigger);
    }
    m_toolBarForm->m_pGradientTBTypeCombo->setCurrentIndex(type);
    m_toolBarForm->m_pGradientTBIcon->setPixmap(QPixmap(QLatin1String(images[type])));
}
