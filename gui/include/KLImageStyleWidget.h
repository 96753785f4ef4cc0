#pragma once
// The image style panel: the layer style of the active document among the
// stored style presets (shown as thumbnails rendered on the document's
// picture), applying a preset as one undoable step, editing the document's
// effects with an undo step per edit, saving presets and asking before an
// edited style is lost.

#include "gui_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QItemSelection>
#include <QtCore/QModelIndex>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class KLDocumentInterface;
class KLImageStyleWidgetPrivate;
class KLMdiSubWindow;
class KLStyle;
class KLStyleGroup;

class GUI_EXPORT KLImageStyleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KLImageStyleWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLImageStyleWidget() override;

    // Asked before a document closes: whether its style is to be saved first.
    // True lets the document close; false keeps it open. Dialogs use parent.
    static bool CanCloseDocument(const KLDocumentInterface* document, QWidget* parent);

private slots:
    void OnNewGroupRegistered(QString uid);
    void OnNewStyleRegistered(QString uid);
    void OnStyleUnregistered(QString uid);
    void OnGroupUnregistered(QString uid);
    void OnGroupIndexChanged(int index);
    void OnSubwindowActivated(KLMdiSubWindow* window);
    void OnCurrentDocumentDestroyed();
    void OnCurrentDocumentPreviewChanged();
    void OnPreviewChanged(QModelIndex index);
    void OnStyleSelectionChanged(QItemSelection selected, QItemSelection deselected);
    void OnEffectSelectionChanged(QItemSelection selected, QItemSelection deselected);
    void OnAddStyle();
    void OnRemoveStyle();
    void OnSaveStyle();
    void OnSaveStyleAs();
    void OnAddEffect();
    void OnRemoveEffect();
    void OnStyleEffectInserted(int index);
    void OnStyleEffectRemoved(int index);
    void OnStyleEffectUpdated(int index);
    void OnStyleNameChanged(QString name);
    void OnStyleGroupChanged(KLStyleGroup* group);
    void OnStyleInserted(KLStyle* style);
    void OnUndoIndexChanged(int index);
    void OnStyleEffectAboutToChange();
    void OnDocumentStyleUIDChanged(QString uid);
    void OnIndexMoved(int source, int destination, QString effectUID, QByteArray effectData, bool isEnabled);
    void OnWorkingRGBIndexChanged(int index);
    void OnDocumentLocked();
    void OnDocumentUnlocked();

private:
    friend class KLImageStyleWidgetPrivate;
    KLImageStyleWidgetPrivate* d;
};
