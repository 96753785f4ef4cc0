#pragma once
// What the drop shadow and inner shadow filters share: instead of repainting
// the selected (source) layer they make a new layer beside it when the dialog
// opens, refresh it with every preview (image, place, blend mode, opacity;
// the inner shadow its mask too), record it with one new-layer command on
// accept and delete it again on reject. The dialog's view and document are
// pinned when it opens; once the view goes nothing is touched any more.
// Neither filter is remembered for "Last filter".
//
// KLShadowFilter<Widget, Params> binds the base to a shadow widget class and
// its record.

#include "private/KLRecordFilter.h"
#include "KLShadowWidgetBase.h"

class KLDocumentInterface;
class NewRasterLayerData;
class VNDocumentView;

class KLShadowFilterBase : public KLRecordFilterBase
{
    Q_OBJECT
public:
    KLShadowFilterBase(const QString& name, const QString& uid, int menuKey, int separatorKey,
                       const char* logPath);
    ~KLShadowFilterBase() override;

    // Only the dialog session gets a widget.
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override;
    // Also into the layers panel's filters menu.
    void CreateMenuAction() override;
    void AttachPreviewSource() override;
    void TakePreviewResult() override;

    // The shadow layer's index, -1 while there is none.
    int GetShadowLayerIndex() const;
    // Where a shadow falls from the light's angle (degrees) at a distance.
    static QPoint ShadowDisplacement(int angle, int distance);

public slots:
    void OnAcceptFinished(int result) override;
    void OnRejectFinished(int result) override;

protected:
    // The values of a widget's record that place the shadow layer.
    struct Look
    {
        int angle;
        int opacity;
        int distance;
        int blendMode;
    };
    virtual Look WidgetLook(KLShadowWidgetBase* widget) const = 0;
    // Whether the new layer lies above the source (the source moves down).
    virtual bool Above() const = 0;
    virtual QString LayerName(const QString& source) const = 0;
    // Adds the empty shadow layer at index n (and its mask).
    virtual void AddShadowLayer(KLDocumentInterface* document, const QString& name, const QPoint& sourcePos,
                                const Look& look, uint n) = 0;
    // Writes the widget's result into layer n under its write lock.
    virtual void WriteResult(KLShadowWidgetBase* widget, KLDocumentInterface* document, uint n) = 0;
    virtual void ClearWidgetResult(KLShadowWidgetBase* widget) = 0;
    // The document's announcements of the written result, then the move of
    // what the result displaces (the layer or its mask): whether it moved
    // (the document then composes itself).
    virtual void AnnounceChange(KLDocumentInterface* document, uint n) = 0;
    virtual bool Place(KLDocumentInterface* document, uint n, const QPoint& position) = 0;
    // Fills the layer data of layer n.
    virtual void Record(KLDocumentInterface* document, uint n, NewRasterLayerData& data) = 0;

private slots:
    void OnShadowViewGone();

private:
    KLShadowWidgetBase* ShadowWidget();
    // Takes the widget's result into the shadow layer when it has one.
    void TakeResult(KLShadowWidgetBase* widget);
    void PushNewLayerCommand();
    void DeleteShadowLayer();
    void EndShadow(KLShadowWidgetBase* widget);

    const char* m_logPath;
    QPointer<VNDocumentView> m_view;
    QPointer<KLDocumentInterface> m_document;
    QPoint m_resultOffset;
    QPoint m_sourcePos;
    int m_shadowLayerIndex = -1;
    // A result reached the shadow layer since the dialog opened.
    bool m_delivered = false;
};

template <class Widget, class Params>
class KLShadowFilter : public KLShadowFilterBase
{
public:
    using KLShadowFilterBase::KLShadowFilterBase;

protected:
    VNAdjustmentWidget* NewWidget(bool) override { return new Widget(); }
    bool IsOwnWidget(QWidget* widget) const override { return qobject_cast<Widget*>(widget) != nullptr; }
    void ShowStored(QWidget* widget, const QMap<int, QVariant>& values) override
    {
        static_cast<Widget*>(widget)->SetValue(KLRecordInRole0::Read<Params>(values));
    }
    KLRecordSessionValues StoredForm(QWidget* widget) const override
    {
        return KLRecordInRole0::Write(static_cast<Widget*>(widget)->GetValue());
    }
    KLRecordSessionValues DefaultForm() const override { return KLRecordInRole0::Write(Params()); }
    int RecordRole() const override { return KLRecordInRole0::Role; }
    void ConnectEdits(QWidget* widget, QSignalMapper* mapper) override
    {
        QObject::connect(static_cast<Widget*>(widget), &Widget::ValueChanged, mapper,
                         static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
    }
    Look WidgetLook(KLShadowWidgetBase* widget) const override
    {
        const Params params = static_cast<Widget*>(widget)->GetValue();
        return Look{params.angle, params.opacity, params.distance, params.blendMode};
    }
};
