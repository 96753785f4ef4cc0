#pragma once
// The brightness and contrast adjustment: its settings widget and record
// (KLBrightnessContrastWidget), its menu entry in "A&djust", and its jobs over
// the brightness and contrast transformation.

#include "KLImageAdjustment.h"

class QAction;
class QSignalMapper;

class KLBrightnessContrast : public KLImageAdjustment
{
    Q_OBJECT
public:
    KLBrightnessContrast();
    ~KLBrightnessContrast() override;

    QIcon GetIcon() override;
    int GetFlags() override;
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override;
    void InitSessionData(const QString& session) override;
    void CreateActions() override;
    void UpdateActions() override;
    void OnSessionDataChanged(QString sessionUID, int role) override;
    VNAdjustmentJob* CreateQImageJob(const QString& session, QImage* image, const QRect& rect,
                                     const QSize& referenceSize) override;
    VNAdjustmentJob* CreateImageJob(const QString& session, Image* image, const QRect& rect,
                                    const QSize& referenceSize) override;

    // The menu action, null before CreateActions or without a menu.
    QAction* GetAction() const;

private slots:
    void OnValueChangedFromUser(QString sessionID);

private:
    QSignalMapper* m_mapper;
    QAction* m_action = nullptr;
};
