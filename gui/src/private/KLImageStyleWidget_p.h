#pragma once
// The image style panel's state and operations: the groups and presets lists
// in step with the style library, the active document followed through the
// document area, presets applied as "Change style" steps, the effects pane
// with its undoable edits, the save questions and the enabled buttons.

#include "ui_KLImageStyleWidget.h"

#include <QtCore/QItemSelection>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QSharedPointer>
#include <QtCore/QSize>
#include <QtGui/QImage>

class KLDocumentInterface;
class KLImageStyleWidget;
class KLMdiSubWindow;
class KLStyle;
class KLStyleGroup;
class KLStyleItemModel;
class KLStyleProxy;
class KeloUndoStack;
class VNAdjustmentWidget;
class VNDocumentView;

class KLImageStyleWidgetPrivate
{
public:
    // Values of the pending change.
    enum PendingChange
    {
        NoPendingChange = 0,
        PendingStyleData = 1,
        PendingStyle = 2
    };

    explicit KLImageStyleWidgetPrivate(KLImageStyleWidget* owner);
    KLImageStyleWidgetPrivate(const KLImageStyleWidgetPrivate&) = delete;
    KLImageStyleWidgetPrivate& operator=(const KLImageStyleWidgetPrivate&) = delete;

    void Init();

    // The current sub-window's document view, its document, undo stack and
    // document proxy; each may be null.
    VNDocumentView* View() const;
    KLDocumentInterface* Document() const;
    KeloUndoStack* UndoStack() const;
    KLStyleProxy* DocumentProxy() const;

    // Groups and presets lists.
    void UpdateGroups();
    QString GetCurrentGroupUID() const;
    void SelectGroup(const QString& uid);
    void OnGroupIndexChanged(int index);
    void OnNewGroupRegistered(const QString& uid);
    void OnGroupUnregistered(const QString& uid);
    void OnNewStyleRegistered(const QString& uid);
    void OnStyleInserted(KLStyleGroup* group, KLStyle* style);
    void OnStyleGroupChanged(KLStyle* style, KLStyleGroup* group);
    void OnStyleChanged(KLStyle* style);
    void OnStyleUnregistered(const QString& uid);
    void ListStyle(KLStyle* style);
    void ConnectGroup(KLStyleGroup* group);
    void DisconnectGroups();
    void ConnectStyle(KLStyle* style);
    void DisconnectStyle(KLStyle* style);
    void DisconnectStyles();

    // The active document.
    void OnSubwindowActivated(KLMdiSubWindow* window);
    void DisconnectDocument();
    void UpdatePreviewImage(bool activation);
    void OnDocumentStyleUIDChanged(const QString& uid);
    void OnWorkingRGBIndexChanged(int index);

    // Presets selection and application.
    void OnStyleSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    QModelIndexList SelectedStyles() const;
    KLStyleProxy* RowProxy(const QModelIndex& index) const;
    QString RowUID(const QModelIndex& index) const;
    void SelectStyle(const QString& uid);
    void SelectAndApplyStyle(const QString& uid);
    void ApplySelectedStyle();
    void SelectOnly(const QModelIndex& index);
    void RestoreSelection(const QModelIndex& previous);
    void RecordStyleChange();
    void LoadRowIntoDocument(KLStyleProxy* rowProxy);
    void ShowDocumentEffects();
    void SetDocumentStyleUID(const QString& uid);
    void SetDragAndDrop(bool on);

    // Saving, questions and buttons.
    bool AskToSaveStyle(KLStyleProxy* proxy, const QModelIndex& previous);
    void OnSaveStyle();
    void OnSaveStyleAs();
    void OnAddStyle();
    void OnRemoveStyle();
    void UpdateButtons();
    // The new style dialog on parent, proposing name in the group of
    // groupUID; when accepted (*accepted true) the style created with the
    // chosen name and group, or null when the style manager made none.
    static KLStyle* CreateStyleWithDialog(QWidget* parent, const QString& groupUID, const QString& name,
                                          bool* accepted);
    // The question box: title and icon only when title is not empty; the
    // text shown literally; buttons Yes, No and, unless empty, Cancel.
    static int Ask(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                   const QString& no, const QString& cancel);

    // Effects pane.
    void SetEffectsModel(KLStyleProxy* proxy);
    void SetEffectWidget(VNAdjustmentWidget* widget);
    void OnEffectSelectionChanged();
    void OnAddEffect();
    void OnRemoveEffect();
    void OnIndexMoved(int source, int destination, const QString& effectUID, const QByteArray& effectData,
                      bool isEnabled);
    void OnStyleEffectAboutToChange();

    static bool ProxyEqualsStyle(const KLStyleProxy* proxy, const KLStyle* style);
    static bool ProxyEqualsProxy(const KLStyleProxy* first, const KLStyleProxy* second);

    static constexpr const char* LogPath = "src/private/KLImageStyleWidget_p";
    static constexpr int GroupUIDRole = Qt::UserRole + 1;
    static constexpr int StyleUIDRole = Qt::UserRole + 2;
    static constexpr int StyleProxyRole = Qt::UserRole + 4;
    // The "All" pseudo-group's uid, never translated.
    static QString AllGroupUID() { return QStringLiteral("All"); }
    // The colour replacement adjustment: left out of thumbnails and additions.
    static QString ExcludedEffectUID() { return QStringLiteral("{00000000-0000-0000-0000-000000000017}"); }

    KLImageStyleWidget* const q;
    Ui::ImageStyle form;
    QPointer<KLMdiSubWindow> currentSubWindow;
    QMap<QString, QPointer<KLStyle>> listedStyles;
    QMap<QString, QPointer<KLStyleGroup>> knownGroups;
    int pendingChange = NoPendingChange;
    KLStyleItemModel* model = nullptr;
    // Guards standing for the disconnections around the panel's own changes.
    bool groupIndexBlocked = false;
    bool styleSelectionBlocked = false;
    bool documentUIDBlocked = false;
    // Set when a question answered "stay" and the previous selection came back.
    bool selectionStayed = false;

    static QSharedPointer<QImage> DefaultPreview();
    static QSize DefaultPreviewSize();
};
