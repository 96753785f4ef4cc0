#pragma once
// Fixtures of the gradient dialog and stop editor tests: the user's preset
// file written for a test, the tool built over it with its dialog, and the
// stop editor shown on its "Edit" tab with its nodes in bar order.

#include "ControlNode.h"
#include "GradientTestApplication.h"
#include "KLColorComboBox.h"
#include "PolylineItem.h"
#include "VNApplication.h"
#include "gradientprivate/GradientDialogWidget.h"
#include "gradientprivate/GradientFile.h"
#include "gradientprivate/GradientTool.h"
#include "gradientprivate/GradientTool_p.h"
#include "gradientprivate/KeloPopupDialog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>

#include <algorithm>
#include <memory>

namespace GradientDialogTest
{
inline QString UserFile()
{
    return VNApplication::GetUserDataFolder() + QStringLiteral("/gradient.dat");
}

inline QByteArray UserFileBytes()
{
    QFile file(UserFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteUserBytes(const QByteArray& bytes)
{
    QFile file(UserFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qWarning("cannot write the preset file");
}

inline void RemoveUserFile()
{
    QFile::remove(UserFile());
}

// A gradient of the positions, stop k of colour (k, 2k, 3k, 255).
inline Gradient Stops(const QVector<double>& positions)
{
    Gradient gradient;
    for (int k = 0; k < positions.size(); ++k)
        gradient.append(GradientStop(positions.at(k), QColor(k, 2 * k, 3 * k, 255)));
    return gradient;
}

// The tool over the preset file as it is when the bench is made.
struct GradientBench
{
    GradientBench()
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        tool.reset(new GradientTool);
        d = tool->findChild<GradientPrivate*>();
    }

    Ui::GradientDialogWidget& Form() const { return *d->m_dialogForm; }
    KeloPopupDialog* Dialog() const { return d->m_gradientDialog; }
    QListView* List() const { return Form().m_pGradientListView; }
    Gradient Current() const { return *d->CurrentGradient(); }

    // Shows the dialog on the "Edit" tab, which builds the stop line.
    bool ShowEditor()
    {
        Dialog()->resize(564, 341);
        Dialog()->show();
        if (!QTest::qWaitForWindowExposed(Dialog()))
            return false;
        Form().m_pTabWidget->setCurrentIndex(1);
        return Line() != nullptr;
    }

    int BarWidth() const { return Form().m_pEditTabGraphicsView->viewport()->width(); }
    PolylineItem* Line() const
    {
        QGraphicsScene* scene = Form().m_pEditTabGraphicsView->scene();
        return scene ? GradientPrivate::FindStopLine(scene) : nullptr;
    }
    // The stop nodes from left to right.
    QList<ControlNode*> Nodes() const
    {
        QList<ControlNode*> nodes = Line() ? Line()->controlNodes() : QList<ControlNode*>();
        std::sort(nodes.begin(), nodes.end(),
                  [](const ControlNode* a, const ControlNode* b) { return a->pos().x() < b->pos().x(); });
        return nodes;
    }
    void Select(int node) const
    {
        Line()->scene()->clearSelection();
        Nodes().at(node)->setSelected(true);
    }
    QString Label() const { return Form().m_pEditTabColorIndLabel->text(); }

    std::unique_ptr<GradientTool> tool;
    GradientPrivate* d = nullptr;
};
} // namespace GradientDialogTest
