#pragma once
// The common base of the brush-driven tools. For now it keeps the tool's
// texts: its caption (the group button entry's text), its picture's path and
// the name of its brush preset file; painting comes with the brush framework.

#include "VNUserInteractionTool.h"

#include <QtGui/QPixmap>

class QPainterPath;

class VNBrushToolGeneral : public VNUserInteractionTool
{
    Q_OBJECT
public:
    VNBrushToolGeneral(const QString& uid, const QString& name, const QString& iconPath, const QString& caption,
                       const QString& presetFileName);
    ~VNBrushToolGeneral() override;

    // The tool's picture; empty in the base.
    virtual QPixmap GetIcon();
    // Paints the current brush along the path (image pixels).
    virtual void StrokePath(const QPainterPath& path);

    QString GetCaption() const;

private:
    Q_DISABLE_COPY(VNBrushToolGeneral)
    QString m_caption;
    QString m_iconPath;
    QString m_presetFileName;
};
