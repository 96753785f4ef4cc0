#pragma once
// The gaussian blur filter: its settings widget (KLGaussianBlurWidget) and
// record, its Filter menu entry, and its jobs for styles and batch processing.

#include "KLFilter.h"

#include <QtCore/QPointer>

class QAction;
class QSignalMapper;

class KLGaussianBlurFilter : public KLFilter
{
    Q_OBJECT
public:
    KLGaussianBlurFilter();
    ~KLGaussianBlurFilter() override;

    int GetFlags() override;
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override;
    void InitSessionData(const QString& session) override;
    void CreateMenuAction() override;
    void UpdateActionState() override;
    void OnSessionDataChanged(QString sessionUID, int role) override;
    // The stored radius, unrounded (within 0 .. 10000).
    VNAdjustmentJob* CreateImageJob(const QString& session, Image& image, const QRect& rect,
                                    const QSize& fullSize) override;
    // The stored radius scaled to the image's width against the full size,
    // rounded to whole pixels and kept within 0.1 .. 999.
    VNAdjustmentJob* CreateQImageJob(const QString& session, QImage& image, const QRect& rect,
                                     const QSize& fullSize) override;

    // The menu action, null before CreateMenuAction or without a menu.
    QAction* GetAction() const;

private slots:
    void OnParamChangedFromUser(QString sessionID);

private:
    // The Filter menu owns the entry and may go first.
    QPointer<QAction> m_action;
    QSignalMapper* m_mapper;
};
