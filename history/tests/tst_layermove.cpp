// The layer move command over a real stack that writes its data out before
// every undo and redo: every kind of move on six layers (orders, rebuilt
// layers and selected rows after redo and undo), adjacent layers, a text
// layer and a disabled mask carried through, and each refused move.

#include "HistoryFixture.h"
#include "LayerCommandFixture.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerMoveCommand.h"
#include "LayerMoveCommandData.h"
#include "LayerOpsFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace
{
using MoveType = LayerMoveCommandData::CommandType;

QStringList LayerMoveNames(KLDocumentInterface* document)
{
    QStringList names;
    for (unsigned int index = 1; index < document->GetLayersCount(); ++index)
        names << document->GetLayerName(index);
    return names;
}

// P, Q, R, S, T, U at indices 1 to 6 over 90 x 70, each with pixels and a
// place of its own: R has a disabled mask, T is a text layer with all its
// settings, S is hidden with blend mode 2 and opacity 0.6, Q has an enabled
// linked mask of type true, U is the background; Q, R and T are locked.
KLDocumentInterface* LayerMoveDocument()
{
    const QSize size(90, 70);
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->SetSize(size);
    document->AddLayer(QStringLiteral("U"), HistoryFixture::Filled(size, 0xFF304050));
    document->CreateTextLayer(QStringLiteral("T"), 1);
    QFont font(QStringLiteral("DejaVu Sans"));
    // The saved record keeps the point size (not a pixel size), the weight
    // as bold or normal and the italic flag.
    font.setPointSize(17);
    font.setBold(true);
    font.setItalic(true);
    document->SetLayerText(1, QStringLiteral("moved"));
    document->SetLayerFont(1, font);
    document->SetLayerBrush(1, QBrush(QColor(200, 10, 60), Qt::SolidPattern));
    document->SetTextLayerOffset(1, QPoint(3, 4));
    document->SetTextLayerStyle(1, 2);
    document->SetTextLayerOrientation(1, true);
    document->SetTextLayerBend(1, 0.3);
    document->SetTextLayerHDistortion(1, -0.2);
    document->SetTextLayerVDistortion(1, 0.1);
    QMatrix4x4 turn;
    turn.rotate(20, 0, 0, 1);
    document->SetTextLayerTransformation(1, turn);
    document->SetLayerImage(1, HistoryFixture::Pattern(QSize(40, 14), 20));
    document->TranslateLayer(1, QPoint(11, 12));
    const char* const names[] = {"S", "R", "Q", "P"};
    for (int i = 0; i < 4; ++i)
        document->AddLayer(QString::fromLatin1(names[i]), HistoryFixture::Pattern(QSize(30 + i, 20 + i), quint32(i)),
                           QPoint(2 * i, 3 * i), 0, 1.0, 1);
    // Now P 1, Q 2, R 3, S 4, T 5, U 6.
    document->CreateMask(2, HistoryFixture::Pattern(QSize(12, 9), 30), true);
    document->SetMaskOffset(2, QPoint(5, 6));
    document->SetMaskLinked(2, true);
    document->CreateMask(3, HistoryFixture::Pattern(QSize(15, 8), 31), false);
    document->SetMaskOffset(3, QPoint(-4, 9));
    document->SetMaskEnabled(3, false);
    document->SetVisible(4, false);
    document->SetBlendingMode(4, 2);
    document->SetOpacity(4, 0.6);
    // Lock flags of their own on R, T and Q, which the moved layers keep.
    document->SetLockFlags(3, 0x3);
    document->SetLockFlags(5, 0x5);
    document->SetLockFlags(2, 0x8);
    return document;
}

// The snapshots of before in the order of names.
QList<LayerSnapshot> LayerMoveReordered(const QList<LayerSnapshot>& before, const QStringList& names)
{
    QList<LayerSnapshot> reordered;
    for (const QString& name : names)
    {
        for (const LayerSnapshot& layer : before)
        {
            if (layer.name == name)
                reordered.append(layer);
        }
    }
    return reordered;
}

LayerMoveCommandData* LayerMoveData(LayerOpsView& view, int type, const QList<unsigned int>& indices,
                                    unsigned int position)
{
    auto* data = new LayerMoveCommandData(MoveType(type), &view.model, &view.selection, 0);
    data->SetPos(position);
    for (unsigned int index : indices)
        data->AddLayer(index);
    return data;
}
} // namespace

class TestLayerMove : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void moves_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<unsigned int>>("indices");
        QTest::addColumn<unsigned int>("position");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<int>>("rows");
        using Indices = QList<unsigned int>;
        QTest::newRow("to top") << 1 << Indices{3, 5} << 0u << "RTPQSU" << QList<int>{0, 1};
        QTest::newRow("up") << 2 << Indices{3, 5} << 0u << "PRQTSU" << QList<int>{1, 3};
        QTest::newRow("down") << 3 << Indices{3, 5} << 0u << "PQSRUT" << QList<int>{3, 5};
        QTest::newRow("to bottom") << 4 << Indices{3, 5} << 0u << "PQSURT" << QList<int>{4, 5};
        QTest::newRow("reverse") << 5 << Indices{3, 5} << 0u << "PQTSRU" << QList<int>{2, 4};
        QTest::newRow("reverse three") << 5 << Indices{1, 3, 5} << 0u << "TQRSPU" << QList<int>{0, 2, 4};
        QTest::newRow("to position below") << 6 << Indices{3} << 6u << "PQSTRU" << QList<int>{4};
        QTest::newRow("to the bottom position") << 6 << Indices{3} << 7u << "PQSTUR" << QList<int>{5};
        QTest::newRow("to position above") << 6 << Indices{5} << 2u << "PTQRSU" << QList<int>{1};
        QTest::newRow("to position 1") << 6 << Indices{3} << 1u << "RPQSTU" << QList<int>{0};
        QTest::newRow("adjacent up") << 2 << Indices{3, 4} << 0u << "PRSQTU" << QList<int>{1, 2};
        QTest::newRow("adjacent down") << 3 << Indices{3, 4} << 0u << "PQTRSU" << QList<int>{3, 4};
        QTest::newRow("adjacent to top") << 1 << Indices{4, 5} << 0u << "STPQRU" << QList<int>{0, 1};
        QTest::newRow("adjacent to bottom") << 4 << Indices{4, 5} << 0u << "PQRUST" << QList<int>{4, 5};
    }

    // Redo gives the order with every moved layer rebuilt as it was (text
    // settings and masks, a disabled one included) and its rows selected;
    // undo gives the first order and selection back.
    void moves()
    {
        QFETCH(int, type);
        QFETCH(QList<unsigned int>, indices);
        QFETCH(unsigned int, position);
        QFETCH(QString, order);
        QFETCH(QList<int>, rows);
        LayerCommandFixture fixture;
        KLDocumentInterface* document = LayerMoveDocument();
        QTRY_COMPARE(document->GetOpacity(4), 0.6);
        LayerOpsView view(document, m_dir.path());
        view.Select({0, 2});
        const QList<LayerSnapshot> before = LayerCommandFixture::TakeAll(document);
        const QStringList first = LayerMoveNames(document);
        QStringList moved;
        for (const QChar name : order)
            moved << QString(name);
        const QList<LayerSnapshot> after = LayerMoveReordered(before, moved);
        const int state = document->GetDocumentState();
        auto* command = new LayerMoveCommand(document, true);
        command->SetCommandData(LayerMoveData(view, type, indices, position));
        view.stack.push(command);
        for (int round = 0; round < 2; ++round)
        {
            QCOMPARE(LayerMoveNames(document), moved);
            QTRY_COMPARE(LayerCommandFixture::Differences(LayerCommandFixture::TakeAll(document), after), QString());
            QCOMPARE(view.SelectedRows(), rows);
            QCOMPARE(document->GetDocumentState(), state + 1);
            view.Undo();
            QCOMPARE(LayerMoveNames(document), first);
            QTRY_COMPARE(LayerCommandFixture::Differences(LayerCommandFixture::TakeAll(document), before), QString());
            QCOMPARE(view.SelectedRows(), (QList<int>{0, 2}));
            QCOMPARE(document->GetDocumentState(), state);
            view.Redo();
        }
    }

    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<unsigned int>>("indices");
        QTest::addColumn<unsigned int>("position");
        QTest::addColumn<QString>("message");
        using Indices = QList<unsigned int>;
        const QString noData = QStringLiteral("Error to get data.");
        QTest::newRow("up from the top") << 0 << 2 << Indices{1, 3} << 0u << noData;
        QTest::newRow("down from the bottom") << 0 << 3 << Indices{4, 6} << 0u << noData;
        QTest::newRow("position with two layers") << 0 << 6 << Indices{2, 3} << 5u << noData;
        QTest::newRow("position 0") << 0 << 6 << Indices{3} << 0u << noData;
        QTest::newRow("position onto the composite") << 0 << 6 << Indices{1} << 1u << noData;
        QTest::newRow("position past the bottom") << 0 << 6 << Indices{3} << 8u << noData;
        QTest::newRow("reverse over an adjustment") << 1 << 5 << Indices{2, 7} << 0u << noData;
        QTest::newRow("saved layer gone") << 2 << 1 << Indices{6} << 0u << noData;
        QTest::newRow("released data") << 3 << 1 << Indices{3} << 0u << noData;
        QTest::newRow("no document") << 4 << 1 << Indices{3} << 0u << "Wrong document.";
        QTest::newRow("foreign data") << 5 << 1 << Indices{3} << 0u << "Error input data.";
        QTest::newRow("mask paint data") << 6 << 1 << Indices{3} << 0u << "Error input data.";
    }

    // Each refused step logs its line and changes nothing.
    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(int, type);
        QFETCH(QList<unsigned int>, indices);
        QFETCH(unsigned int, position);
        QFETCH(QString, message);
        LayerOpsAdjustments adjustments;
        LayerCommandFixture fixture;
        KLDocumentInterface* document = LayerMoveDocument();
        if (kind == 1)
            document->CreateAdjustmentLayer(QStringLiteral("Levels"), 7, &adjustments.adjustment);
        LayerOpsView view(document, m_dir.path());
        KeloCommandData* data = nullptr;
        if (kind == 5)
            data = new EmptyCommandData;
        else if (kind == 6)
            data = new LayerMaskPaintCommandData;
        else
            data = LayerMoveData(view, type, indices, position);
        if (kind == 2)
            document->DeleteLayer(1);
        if (kind == 3)
            data->ReleaseSerializeData();
        QTRY_COMPARE(document->GetOpacity(kind == 2 ? 3 : 4), 0.6);
        const QList<LayerSnapshot> before = LayerCommandFixture::TakeAll(document);
        const int state = document->GetDocumentState();
        LayerMoveCommand command(kind == 4 ? nullptr : document, true);
        command.SetCommandData(data);
        const QRegularExpression line(QRegularExpression::escape(message) + QStringLiteral("$"));
        QTest::ignoreMessage(QtDebugMsg, line);
        command.redoExec(data);
        QTest::ignoreMessage(QtDebugMsg, line);
        command.undoExec(data);
        QCOMPARE(LayerCommandFixture::Differences(LayerCommandFixture::TakeAll(document), before), QString());
        QCOMPARE(document->GetDocumentState(), state);
    }

    // The mask paint command tells move data from its own by class, though
    // both carry the number 23.
    void maskPaintRefusesMoveData()
    {
        LayerCommandFixture fixture;
        KLDocumentInterface* document = LayerMoveDocument();
        QTRY_COMPARE(document->GetOpacity(4), 0.6);
        LayerOpsView view(document, m_dir.path());
        const QList<LayerSnapshot> before = LayerCommandFixture::TakeAll(document);
        LayerMoveCommandData* data = LayerMoveData(view, LayerMoveCommandData::MoveUp, {2}, 0);
        LayerMaskPaintCommand command(document, true);
        command.SetCommandData(data);
        const QRegularExpression line(QStringLiteral("Error input data\\.$"));
        QTest::ignoreMessage(QtDebugMsg, line);
        command.redoExec(data);
        QTest::ignoreMessage(QtDebugMsg, line);
        command.undoExec(data);
        QCOMPARE(LayerCommandFixture::Differences(LayerCommandFixture::TakeAll(document), before), QString());
    }
};

VARNEX_TEST_MAIN(TestLayerMove)
#include "tst_layermove.moc"
