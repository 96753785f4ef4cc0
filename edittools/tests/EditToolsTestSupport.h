#pragma once
// Recording tools for the plug-in root and the tool bases: each writes what
// happens to it ("<name> init", "<name> load", "<name> save", "<name> deleted")
// into a log shared by the tools of one test, and the managers and the tool
// box that the tools use.

#include "OToolBoxWidget.h"
#include "VNBrushToolGeneral.h"
#include "VNBrushToolManager.h"
#include "VNMenuManager.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"

#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtWidgets/QGridLayout>

namespace EditToolsTest
{
// Overrides the set-up and settings hooks of the tool base to log them.
template <class Base>
class Recording : public Base
{
public:
    template <class... Args>
    Recording(QStringList* log, const QString& tag, Args&&... args)
        : Base(std::forward<Args>(args)...)
        , m_log(log)
        , m_tag(tag)
    {
        Record(QStringLiteral("made"));
    }
    ~Recording() override { Record(QStringLiteral("deleted")); }

    void Initialize() override
    {
        Base::Initialize();
        Record(QStringLiteral("init"));
    }
    void LoadSettings() override { Record(QStringLiteral("load")); }
    void SaveSettings() override { Record(QStringLiteral("save")); }

    void Record(const QString& what)
    {
        if (m_log)
            m_log->append(m_tag + QLatin1Char(' ') + what);
    }

private:
    QStringList* m_log;
    QString m_tag;
};

using RecordingGeneralTool = Recording<VNGeneralTool>;

// A tool with its own button at a tool-box position, or none for -1.
class RecordingUserTool : public Recording<VNUserInteractionTool>
{
public:
    RecordingUserTool(QStringList* log, const QString& tag, const QString& uid, int index)
        : Recording<VNUserInteractionTool>(log, tag, uid, tag, 1)
        , m_index(index)
    {
    }
    int GetToolBoxIndex() override { return m_index; }
    OToolBoxButton* CreateToolButton() override
    {
        return m_index < 0 ? nullptr : Recording<VNUserInteractionTool>::CreateToolButton();
    }
    QString GetCaption() const { return GetName() + QStringLiteral(" caption"); }
    QPixmap GetIcon() const { return QPixmap(); }

private:
    int m_index;
};

// A brush tool whose icon is a small red square.
class RecordingBrushTool : public Recording<VNBrushToolGeneral>
{
public:
    RecordingBrushTool(QStringList* log, const QString& tag, const QString& uid, int index)
        : Recording<VNBrushToolGeneral>(log, tag, uid, tag, QString(), tag + QStringLiteral(" caption"), QString())
        , m_index(index)
    {
    }
    int GetToolBoxIndex() override { return m_index; }
    OToolBoxButton* CreateToolButton() override
    {
        return m_index < 0 ? nullptr : Recording<VNBrushToolGeneral>::CreateToolButton();
    }
    QPixmap GetIcon() override
    {
        QPixmap icon(4, 4);
        icon.fill(Qt::red);
        return icon;
    }
    void StrokePath(const QPainterPath& path) override
    {
        Record(QStringLiteral("stroke %1").arg(path.elementCount()));
    }

private:
    int m_index;
};

// The registries that the tools use, and the tool box.
struct Managers
{
    explicit Managers(bool brushManager = true)
    {
        VNToolGroupManager::InitInstance();
        VNToolBarManager::InitInstance();
        VNToolWidgetManager::InitInstance();
        VNMenuManager::InitInstance();
        if (brushManager)
            VNBrushToolManager::InitInstance();
        OToolBoxWidget::InitInstance(nullptr);
    }
    ~Managers()
    {
        OToolBoxWidget::ReleaseInstance();
        VNBrushToolManager::ReleaseInstance();
        VNMenuManager::ReleaseInstance();
        VNToolWidgetManager::ReleaseInstance();
        VNToolBarManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }
    Managers(const Managers&) = delete;
    Managers& operator=(const Managers&) = delete;
};

// The grid cell (column, row) of a widget in the tool box, (-1, -1) when it is not there.
inline QPoint ToolBoxCell(QWidget* widget)
{
    OToolBoxWidget* box = OToolBoxWidget::GetInstance();
    auto* grid = box ? qobject_cast<QGridLayout*>(box->layout()) : nullptr;
    const int index = grid && widget ? grid->indexOf(widget) : -1;
    if (index < 0)
        return QPoint(-1, -1);
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    return QPoint(column, row);
}
} // namespace EditToolsTest
